#pragma once
// The check of the whole shop file for damage, off the desk's way. SQLite's integrity check
// finds every kind of damage (pages, the free list, each index against its table, the
// constraints), but it reads the whole file under one read lock, which would hold every other
// desk's commit for as long (seconds in a large shop). So the check runs on a copy: a consistent
// copy of the file is taken in small steps on a connection of its own (engine/SteppedCopy.h: no
// desk waits for more than one step), into a temporary file of the owner's only, and the
// integrity check reads that copy on a thread of its own. The online backup copies the pages as
// they are, so the copy holds whatever damage the file holds.
//
// The opening of the desk reads a few pages only; the data module starts this check shortly
// after it (TDM), and once it finds damage the desk writes nothing more into the file.
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>

namespace pd {

struct DamageReport {
    bool damaged = false;
    QStringList problems;  // what the integrity check (or the copy) found, the first few
    QString error;         // why the check could not be made (not damage: a full temporary disk)
    bool cancelled = false;
    // The problems as one text for the log and the message's details.
    QString detail() const;
};

// The whole check, on the calling thread: the copy in steps, then the integrity check of the
// copy. `cancel` (set from any thread) stops it soon; the report says so.
DamageReport checkFileForDamage(const QString& databasePath,
                                const std::atomic<bool>* cancel = nullptr);

// The check on a thread of its own; `finished` comes on the thread that started it.
class DamageCheck : public QObject {
    Q_OBJECT
public:
    // How long after the opening the data module starts the check: the login window comes up
    // first. With the check's own time, damage is found well inside a minute of the opening
    // (bench/bench_opening.cpp measures it).
    static constexpr int kDelayMs = 2000;

    explicit DamageCheck(QObject* parent = nullptr);
    ~DamageCheck() override;  // stops the check and waits for its thread

    // Starts checking the file (nothing when a check runs already).
    void start(const QString& databasePath);
    // Stops a check that runs, waiting for its thread; no `finished` comes for it.
    void stop();
    bool isRunning() const;

signals:
    void finished(const pd::DamageReport& report);

private:
    std::unique_ptr<QThread> thread_;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace pd

Q_DECLARE_METATYPE(pd::DamageReport)
