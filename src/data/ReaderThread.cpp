#include "data/ReaderThread.h"

#include <QMutex>
#include <QThread>

#include "data/Database.h"

namespace pd {

namespace {

QMutex& hookLock() {
    static QMutex lock;
    return lock;
}

std::function<void()>& beforeEachRead() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

struct ReaderThread::Worker {
    QThread thread;
    // Lives in the thread: what is posted to it runs there.
    QObject* context = new QObject;
    // Made, used and closed in the thread only.
    std::unique_ptr<Database> db;
};

ReaderThread::ReaderThread(const Database& shop, QObject* parent)
    : QObject(parent), location_(shop.path()), worker_(std::make_unique<Worker>()) {
    Worker* w = worker_.get();
    w->thread.setObjectName(QStringLiteral("ReaderThread"));
    w->context->moveToThread(&w->thread);
    connect(&w->thread, &QThread::finished, w->context, &QObject::deleteLater);
    w->thread.start();
}

ReaderThread::~ReaderThread() {
    Worker* w = worker_.get();
    // Reads still waiting are skipped; the one under way ends with its statement.
    cancel();
    QMetaObject::invokeMethod(w->context, [w] { w->db.reset(); }, Qt::QueuedConnection);
    w->thread.quit();
    w->thread.wait();
}

void ReaderThread::setBeforeEachRead(std::function<void()> hook) {
    const QMutexLocker locked(&hookLock());
    beforeEachRead() = std::move(hook);
}

void ReaderThread::post(std::function<void(Database&)> work, std::function<void()> done,
                        std::function<void(std::exception_ptr)> failed) {
    const quint64 ticket = ++newest_;
    awaiting_ = true;
    Worker* w = worker_.get();
    auto run = [this, w, ticket, work = std::move(work), done = std::move(done),
                failed = std::move(failed)] {
        std::exception_ptr error;
        bool ran = false;
        // A read asked for after this one makes it pointless.
        if (ticket == newest_) {
            ran = true;
            try {
                std::function<void()> hook;
                {
                    const QMutexLocker locked(&hookLock());
                    hook = beforeEachRead();
                }
                if (hook) hook();
                if (!w->db) {
                    auto db = std::make_unique<Database>();
                    db->openAlongside(location_);
                    w->db = std::move(db);
                }
                work(*w->db);
            } catch (...) {
                error = std::current_exception();
            }
        }
        // Back on the window's thread; dropped with this object if it goes first (it waits for
        // this thread before it goes, so the call is either made or discarded whole).
        QMetaObject::invokeMethod(
            this,
            [this, ticket, ran, error, done, failed] {
                if (!ran || ticket != newest_) return;
                awaiting_ = false;
                if (error)
                    failed(error);
                else
                    done();
            },
            Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(w->context, std::move(run), Qt::QueuedConnection);
}

}  // namespace pd
