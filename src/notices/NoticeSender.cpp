#include "notices/NoticeSender.h"

#include <QThread>
#include <chrono>
#include <deque>

#include "data/Clock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Outbox.h"
#include "notices/ChannelSettings.h"
#include "notices/Delivery.h"
#include "notices/MailMessage.h"
#include "notices/NoticeText.h"

namespace pd::notices {

namespace {

NoticeSender* runningSender = nullptr;  // the main thread's

// How many due notices one look takes on; the rest wait for the next look.
constexpr int kNoticesPerLook = 20;

}  // namespace

struct NoticeSender::Impl {
    Config config;
    QThread* thread = nullptr;
    std::mutex lock;
    std::condition_variable woken;
    bool wakeUp = false;
    std::atomic<bool> stopping{false};
    std::atomic<int> looks{0};
    // Outcomes delivered but not stored yet (the database was busy or gone).
    std::deque<outbox::Outcome> unrecorded;
};

NoticeSender::NoticeSender(Config config, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()) {
    d->config = std::move(config);
    initialiseCurl();  // here, on the main thread, before the sender's thread uses it
}

NoticeSender::~NoticeSender() {
    stop();
    if (runningSender == this) runningSender = nullptr;
}

NoticeSender* NoticeSender::running() { return runningSender; }

void NoticeSender::wakeRunning() {
    if (runningSender) runningSender->wake();
}

void NoticeSender::start() {
    if (d->thread) return;
    d->stopping = false;
    d->thread = QThread::create([this] { run(); });
    d->thread->setObjectName(QStringLiteral("NoticeSender"));
    d->thread->start(QThread::LowPriority);
    runningSender = this;
}

void NoticeSender::stop() {
    if (!d->thread) return;
    {
        std::lock_guard<std::mutex> hold(d->lock);
        d->stopping = true;
    }
    d->woken.notify_all();
    d->thread->wait();
    delete d->thread;
    d->thread = nullptr;
    if (runningSender == this) runningSender = nullptr;
}

bool NoticeSender::isRunning() const { return d->thread != nullptr; }

int NoticeSender::completedLooks() const { return d->looks.load(); }

void NoticeSender::wake() {
    {
        std::lock_guard<std::mutex> hold(d->lock);
        d->wakeUp = true;
    }
    d->woken.notify_all();
}

namespace {

Delivery deliver(const NoticeSender::Config& c, const outbox::Claimed& n,
                 const StopRequested& stop) {
    const NoticeSettings& s = c.settings;
    // Only channels whose settings work here are taken (run()).
    if (n.channel == outbox::Channel::Mail) {
        MailMessage m;
        m.fromAddress = s.smtpFrom;
        NoticeFields fields;
        fields.shop = c.shopName;
        fields.serial = n.batchCode;
        m.fromName = c.shopName;
        m.toAddress = n.address;
        m.toName = n.customerName;
        m.subject = mailSubject(fields);
        m.body = n.text;
        m.messageId = noticeMessageId(n.id, n.batchCode, s.smtpFrom);
        m.date = clock::now();
        return sendMail(s, m, stop);
    }
    return sendSms(s, n.address, n.text, stop);
}

}  // namespace

void NoticeSender::run() {
    Database db;
    const StopRequested stop = [this] { return d->stopping.load(); };
    auto recordPending = [&] {
        while (!d->unrecorded.empty()) {
            outbox::record(db, d->unrecorded.front(), d->config.desk);
            emit noticeChanged(d->unrecorded.front().id);
            d->unrecorded.pop_front();
        }
    };
    // A channel whose settings cannot work here is left to the desks where they can.
    std::vector<outbox::Channel> channels;
    if (mailSettingsProblem(d->config.settings).isEmpty()) channels.push_back(outbox::Channel::Mail);
    if (smsSettingsProblem(d->config.settings).isEmpty()) channels.push_back(outbox::Channel::Sms);
    QString lastTrouble;
    while (!d->stopping) {
        try {
            if (!db.isOpen()) db.open(d->config.database, d->config.databasePassword);
            recordPending();
            const std::vector<qint64> due =
                outbox::due(db, clock::now(), kNoticesPerLook, channels);
            for (qint64 id : due) {
                if (d->stopping) break;
                const std::optional<outbox::Claimed> claimed =
                    outbox::claim(db, id, d->config.desk, clock::now());
                if (!claimed) {
                    emit noticeChanged(id);
                    continue;
                }
                emit noticeChanged(id);
                const Delivery delivery = deliver(d->config, *claimed, stop);
                d->unrecorded.push_back(
                    {id, claimed->tries, delivery.result, delivery.reason, delivery.answer, clock::now()});
                if (delivery.result != outbox::Result::Delivered)
                    emit trouble(QStringLiteral("发送取件通知"),
                                 QStringLiteral("流水号 %1 的%2通知没有发出: %3")
                                     .arg(claimed->batchCode, outbox::channelText(claimed->channel),
                                          delivery.reason));
                recordPending();
            }
            lastTrouble.clear();
        } catch (const std::exception& e) {
            const DbError* dbError = dynamic_cast<const DbError*>(&e);
            const QString why = dbError ? dbError->message() + QLatin1Char(' ') + dbError->detail()
                                        : QString::fromUtf8(e.what());
            // A database gone for an hour is one line in the log, not one per look.
            if (why != lastTrouble) emit trouble(QStringLiteral("发送取件通知"), why);
            lastTrouble = why;
            // The connection is opened again at the next look.
            db.close();
        }
        ++d->looks;
        std::unique_lock<std::mutex> hold(d->lock);
        d->woken.wait_for(hold, std::chrono::milliseconds(d->config.lookEveryMs),
                          [this] { return d->wakeUp || d->stopping; });
        d->wakeUp = false;
    }
    try {
        if (db.isOpen()) recordPending();
    } catch (...) {
        // What cannot be stored now is taken again as stale by the next desk that looks.
    }
}

}  // namespace pd::notices
