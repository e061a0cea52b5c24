#pragma once
// The desk's sender of ready notices: a thread of its own with a connection of its own to the
// shop's database, so that no window ever waits for a mail server or a gateway. It looks for
// due notices every few seconds, and at once when woken (a notice was just queued here); every
// desk runs one, and of several desks exactly one takes each notice (data/Outbox.h).
//
// A try's outcome is stored in the notice's row; one that cannot be stored (the database busy
// or gone for a moment) is kept and stored before anything else is sent, so a notice delivered
// is never left 'sending' by a desk that still runs.
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "data/Settings.h"

class QThread;

namespace pd::notices {

class NoticeSender : public QObject {
    Q_OBJECT
public:
    // How often the sender looks for due notices (queued by other desks, due again after a
    // failure) when nobody wakes it.
    static constexpr int kLookEverySeconds = 10;

    struct Config {
        QString database;          // the shop's file or server URL, as the desk opened it
        QString databasePassword;  // never shown or logged
        QString desk;              // this desk's key: its claims carry it
        QString shopName;          // the mail's sender and subject
        NoticeSettings settings;
        int lookEveryMs = kLookEverySeconds * 1000;
    };

    explicit NoticeSender(Config config, QObject* parent = nullptr);
    ~NoticeSender() override;  // stops the thread (a transfer under way is given up at once)

    void start();
    void stop();
    bool isRunning() const;
    // Looks for due notices now.
    void wake();
    // How many looks have ended (each after the notices due at its start were tried); a test
    // waits for the next one after a wake.
    int completedLooks() const;

    // The sender of the running program (started with start()), for the windows that queue.
    static NoticeSender* running();
    // Wakes the running sender, if there is one.
    static void wakeRunning();

signals:
    // A notice's row changed (sent, failed, to be tried again): lists showing it read it again.
    // Emitted on the sender's thread; connect with a queued connection.
    void noticeChanged(qint64 id);
    // The sender itself could not work (the database could not be opened, ...): for the log.
    void trouble(const QString& what, const QString& detail);

private:
    void run();
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace pd::notices
