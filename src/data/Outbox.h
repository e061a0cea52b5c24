#pragma once
// The outbox of ready notices (the table Notice). A notice is written in the transaction that
// marks its job finished, so a mark never lacks its notice nor a notice its mark; a desk's sender
// takes it from there:
//
//   queued  --claim-->  sending  --record-->  sent
//      ^                   |                  failed     (refused for good, or a day of tries)
//      +---- a try failed -+
//   queued  --picked up, returned, cancelled-->  cancelled
//
// Claiming is one UPDATE ... WHERE nState='queued' inside a transaction: of several desks one
// changes the row, the others none, so one desk sends. A notice stays 'sending' only while its
// desk talks to the mail server or the gateway (a minute at most); one left 'sending' longer
// (its desk died part-way) is taken again after kStaleSendingSeconds. That desk may have
// delivered it before it died: such a notice goes out twice rather than never (at least once
// across a crash, exactly once otherwise).
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pd {
class Database;
}

namespace pd::outbox {

// Notice.nState
inline const QString kQueued = QStringLiteral("queued");
inline const QString kSending = QStringLiteral("sending");
inline const QString kSent = QStringLiteral("sent");
inline const QString kFailed = QStringLiteral("failed");
inline const QString kCancelled = QStringLiteral("cancelled");

enum class Channel { Mail, Sms };
QString channelName(Channel channel);  // Notice.nChannel: "mail", "sms"
std::optional<Channel> channelOf(const QString& name);
QString channelText(Channel channel);  // "邮件", "短信"

// After this long a notice still 'sending' belongs to a desk that died: another takes it.
inline constexpr int kStaleSendingSeconds = 10 * 60;

struct NewNotice {
    qint64 mark = 0;  // the Finished row
    QString batchCode;
    QString customerCode;
    QString customerName;
    Channel channel = Channel::Mail;
    QString address;  // checked by the caller
    QString text;
};

// Inside the caller's transaction: the notice queued, due at `now`. Returns its _index.
qint64 queue(Database& db, const NewNotice& notice, const QDateTime& now);

// Inside the caller's transaction (the pickup's, the return's, a clerk's cancel): every notice
// of the job not yet taken for sending is cancelled, `reason` kept with it. One being sent at
// this moment is out of the desk's hands already.
void cancelQueuedOfJob(Database& db, const QString& batchCode, const QString& reason);
// The same for one notice; false when it was not waiting (sent, being sent, ended).
bool cancelQueued(Database& db, qint64 id, const QString& reason);

// --- the sender's side; each call is a transaction of its own ---

// Notices due at `now` (queued whose time has come, or 'sending' gone stale) by one of
// `channels` (a desk takes only what it can send), the longest waiting first, at most `limit`.
std::vector<qint64> due(Database& db, const QDateTime& now, int limit,
                        const std::vector<Channel>& channels);

struct Claimed {
    qint64 id = 0;
    QString batchCode;
    QString customerName;
    Channel channel = Channel::Mail;
    QString address;
    QString text;
    int tries = 0;  // this one included
};

// Takes a due notice for `desk`; nothing when another desk took it first, it is no longer due,
// or its job is no longer open (then it is cancelled here, never sent).
std::optional<Claimed> claim(Database& db, qint64 id, const QString& desk, const QDateTime& now);

enum class Result {
    Delivered,  // the server or gateway took it
    Temporary,  // tried again later (server down, busy, timed out)
    Permanent,  // refused for good (the recipient refused): no more tries
};

struct Outcome {
    qint64 id = 0;
    int tries = 0;  // as claimed
    Result result = Result::Delivered;
    QString reason;  // why it failed, in the shop's words with the server's own
    QString answer;  // what the server or gateway answered
    QDateTime at;
};

// Stores the outcome of a try, while `desk` still holds the notice (false when it does not any
// more: another desk took it as stale). A temporary failure is tried again at nextTry, or fails
// once a day of tries is past.
bool record(Database& db, const Outcome& outcome, const QString& desk);

// When a notice that failed for the `tries`-th time is tried again: 15 s after the first
// failure, then 1, 5, 15 and 30 minutes, then hourly; nothing once the waits add up to a day.
std::optional<QDateTime> nextTry(int tries, const QDateTime& now);

}  // namespace pd::outbox
