#pragma once
// Reading the shop off the window's thread: a window whose figures take longer than a keystroke
// (a year of the archive summed) hands the reading to a thread of its own, with a connection of
// its own to the same shop (Database::openAlongside, made in that thread at the first read), and
// paints meanwhile; the result comes back on the window's thread through its event loop.
//
//     reader.read<Figures>([=](Database& db) { return figuresOf(db, range); },
//                          [this](Figures f) { show(f); },
//                          [this](std::exception_ptr e) { showFailure(e); });
//
// Only the newest read counts: a read asked for while another is waiting or under way makes that
// one's result go unused (the clerk typed another date), and a waiting one is skipped. Each read
// runs on its own statements, each of them one moment of the shop, while other desks (and this
// desk's own connection) go on writing.
#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace pd {

class Database;

class ReaderThread : public QObject {
    Q_OBJECT
public:
    // Reads the shop `shop` has open (its location is taken now).
    explicit ReaderThread(const Database& shop, QObject* parent = nullptr);
    // Waits for a read under way to end, then closes the connection and ends the thread.
    ~ReaderThread() override;
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;

    // The shop read: the file's path or the server's URL.
    const QString& location() const { return location_; }

    // Runs `work` in the reader's thread on its connection, then `done` with its result (or
    // `failed` with what it threw, a DbError of the engine or the opening) on this object's
    // thread, unless another read was asked for meanwhile.
    template <class Result>
    void read(std::function<Result(Database&)> work, std::function<void(Result)> done,
              std::function<void(std::exception_ptr)> failed) {
        auto result = std::make_shared<Result>();
        post([work = std::move(work), result](Database& db) { *result = work(db); },
             [done = std::move(done), result] { done(std::move(*result)); }, std::move(failed));
    }

    // Has the newest read asked for not come back yet?
    bool reading() const { return awaiting_; }
    // The reads asked for so far are not wanted any more: their results go unused.
    void cancel() {
        ++newest_;
        awaiting_ = false;
    }

    // Test seam: runs in the reader's thread before each read's work (a test holds the read
    // back there, to see the window before the figures arrive). Empty: none.
    static void setBeforeEachRead(std::function<void()> hook);

private:
    void post(std::function<void(Database&)> work, std::function<void()> done,
              std::function<void(std::exception_ptr)> failed);

    struct Worker;
    QString location_;
    std::unique_ptr<Worker> worker_;
    std::atomic<quint64> newest_{0};
    bool awaiting_ = false;
};

}  // namespace pd
