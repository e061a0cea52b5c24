/*
 * Carries notices as rows of the table Notice from queued through sending to an end state. Updates
 * that can race with another desk name the state they expect in their Where, so the row itself
 * decides who wins and the count of changed rows tells the caller. queue and the cancelling calls
 * serve the desk handling the job; a sender asks due for candidates, calls claim on each, and
 * hands the result to record. claim tests again what due read, since the row may have changed in
 * between. The try count raised by claim sets the next wait, through record and nextTry.
 */
#include "data/Outbox.h"

#include <functional>

#include "data/Database.h"
#include "data/Query.h"

namespace pd::outbox {

namespace {

// Runs one statement on a dataset of its own; returns the rows it wrote, or (`counted` false)
// nothing, so that inside an operation it goes to the server with the operation's next
// statement instead of on its own.
int run(Database& db, const QString& sql, const std::function<void(Query&)>& bind,
        bool counted = true) {
    Query q(db, QStringLiteral("Notice"));
    q.setSql(sql);
    bind(q);
    q.execSql();
    // The 0 given when not counted says nothing about how many rows changed, so only callers that
    // ignore the result may pass false.
    return counted ? q.rowsAffected() : 0;
}

// The waits between tries, in seconds: the first within half a minute, then less often.
constexpr int kWaits[] = {15, 60, 5 * 60, 15 * 60, 30 * 60, 60 * 60};
// Taken from the array's size, so a wait added to or removed from kWaits needs no other change
// here.
constexpr int kWaitSteps = int(sizeof kWaits / sizeof kWaits[0]);
constexpr qint64 kTryForSeconds = 24 * 60 * 60;

// The wait after the given failed try, with the count held inside the table: 0 or 1 gives 15 s, 3
// gives 300 s, and 6 or more gives 3600 s.
qint64 waitAfter(int tries) {
    return kWaits[tries < 1 ? 0 : (tries > kWaitSteps ? kWaitSteps - 1 : tries - 1)];
}

// A notice whose job is no longer open (picked up, returned, cleared) is never sent.
const QString kJobOpen =
    QStringLiteral("Exists (Select 1 From BusinessMain m Where m.bBatchCode=Notice.bBatchCode)");

}  // namespace

QString channelName(Channel channel) {
    return channel == Channel::Mail ? QStringLiteral("mail") : QStringLiteral("sms");
}

// Matches the stored word exactly, case included. The words are what channelName writes into rows,
// so changing one there and here would make claim end the rows already waiting under the old word
// as failed.
std::optional<Channel> channelOf(const QString& name) {
    if (name == QLatin1String("mail")) return Channel::Mail;
    if (name == QLatin1String("sms")) return Channel::Sms;
    return std::nullopt;
}

QString channelText(Channel channel) {
    return channel == Channel::Mail ? QStringLiteral("邮件") : QStringLiteral("短信");
}

// The first try is due at once, as nNextTry starts at the same time as nQueued. nTries starts at 0
// because claim, not queue, counts a try. The id returned is that of the last insert on this
// connection, so no other insert may come between the two.
qint64 queue(Database& db, const NewNotice& n, const QDateTime& now) {
    Query q(db, QStringLiteral("Notice"));
    q.setSql(QStringLiteral(
        "Insert Into Notice(fIndex, bBatchCode, cCode, cName, nChannel, nAddress, nText, nState, "
        "nTries, nQueued, nNextTry, nDesk, nLastError, nAnswer) Values(:_fIndex, :_bBatchCode, "
        ":_cCode, :_cName, :_nChannel, :_nAddress, :_nText, :_nState, 0, :_nQueued, :_nNextTry, "
        "'', '', '')"));
    q.bindInt(QStringLiteral("_fIndex"), n.mark);
    q.bindText(QStringLiteral("_bBatchCode"), n.batchCode);
    q.bindText(QStringLiteral("_cCode"), n.customerCode);
    q.bindText(QStringLiteral("_cName"), n.customerName);
    q.bindText(QStringLiteral("_nChannel"), channelName(n.channel));
    q.bindText(QStringLiteral("_nAddress"), n.address);
    q.bindText(QStringLiteral("_nText"), n.text);
    q.bindText(QStringLiteral("_nState"), kQueued);
    q.bindDateTime(QStringLiteral("_nQueued"), now);
    q.bindDateTime(QStringLiteral("_nNextTry"), now);
    q.execSql();
    return db.lastInsertId();
}

// Passes `counted` false because nobody needs the number of rows: a job with no waiting notice is
// as good as one with several.
void cancelQueuedOfJob(Database& db, const QString& batchCode, const QString& reason) {
    run(db,
        QStringLiteral("Update Notice Set nState=:_nState, nLastError=:_nLastError Where "
                       "bBatchCode=:_bBatchCode And nState=:_queued"),
        [&](Query& q) {
            q.bindText(QStringLiteral("_nState"), kCancelled);
            q.bindText(QStringLiteral("_nLastError"), reason);
            q.bindText(QStringLiteral("_bBatchCode"), batchCode);
            q.bindText(QStringLiteral("_queued"), kQueued);
        },
        false);
}

// Needs the count, unlike cancelQueuedOfJob: one changed row means the notice was still queued,
// none that it is unknown or has moved on.
bool cancelQueued(Database& db, qint64 id, const QString& reason) {
    return run(db,
               QStringLiteral("Update Notice Set nState=:_nState, nLastError=:_nLastError Where "
                              "_index=:_index And nState=:_queued"),
               [&](Query& q) {
                   q.bindText(QStringLiteral("_nState"), kCancelled);
                   q.bindText(QStringLiteral("_nLastError"), reason);
                   q.bindInt(QStringLiteral("_index"), id);
                   q.bindText(QStringLiteral("_queued"), kQueued);
               }) == 1;
}

// Only reads and reserves nothing, so two desks may get the same ids; claim settles which of them
// sends.
std::vector<qint64> due(Database& db, const QDateTime& now, int limit,
                        const std::vector<Channel>& channels) {
    if (channels.empty()) return {};
    // More than one entry is taken to mean both channels, so the list should name a channel once.
    // The channel test then drops out of the Where, and rows with an unknown nChannel come through
    // too, for claim to end.
    const bool both = channels.size() > 1;
    Query q(db, QStringLiteral("Notice"));
    q.setWindowing({-1, 128, 4096});
    q.setSql(QStringLiteral(
        "Select _index From Notice Where ((nState=:_queued And nNextTry<=:_now) Or "
        "(nState=:_sending And nClaimed<=:_stale)) And (nChannel=:_nChannel Or :_both=1) "
        "Order By nNextTry, _index"));
    q.bindText(QStringLiteral("_nChannel"), channelName(channels.front()));
    q.bindInt(QStringLiteral("_both"), both ? 1 : 0);
    q.bindText(QStringLiteral("_queued"), kQueued);
    q.bindDateTime(QStringLiteral("_now"), now);
    q.bindText(QStringLiteral("_sending"), kSending);
    // A claim exactly 600 s old counts as stale already: at 12:10:00 a notice claimed at 12:00:00
    // is due again. claim uses the same bound, and the two must stay alike, or due would keep
    // offering rows that claim refuses.
    q.bindDateTime(QStringLiteral("_stale"), now.addSecs(-kStaleSendingSeconds));
    q.open();
    std::vector<qint64> ids;
    for (int row = 0; row < q.recordCount() && int(ids.size()) < limit; ++row) {
        q.setCurrentRow(row);
        ids.push_back(q.integer(QStringLiteral("_index")));
    }
    return ids;
}

std::optional<Claimed> claim(Database& db, qint64 id, const QString& desk, const QDateTime& now) {
    Database::Transaction transaction(db);
    // The values both updates below use; each adds its own to them.
    const auto byId = [&](Query& q) {
        q.bindInt(QStringLiteral("_index"), id);
        q.bindText(QStringLiteral("_queued"), kQueued);
        q.bindText(QStringLiteral("_sending"), kSending);
    };
    // One statement decides: of two desks claiming at once, one changes the row, the other none.
    const int taken = run(
        db,
        QStringLiteral("Update Notice Set nState=:_sending, nDesk=:_nDesk, nClaimed=:_nClaimed, "
                       "nTries=nTries+1 Where _index=:_index And ((nState=:_queued And "
                       "nNextTry<=:_now) Or (nState=:_sending And nClaimed<=:_stale)) And ") +
            kJobOpen,
        [&](Query& q) {
            byId(q);
            q.bindText(QStringLiteral("_nDesk"), desk);
            q.bindDateTime(QStringLiteral("_nClaimed"), now);
            q.bindDateTime(QStringLiteral("_now"), now);
            q.bindDateTime(QStringLiteral("_stale"), now.addSecs(-kStaleSendingSeconds));
        });
    // No row changed: the notice was taken, is not due, has ended, or its job is gone. The update
    // below repeats the job test negated, so while the job is open it changes nothing.
    if (taken != 1) {
        // The job went without its notice being cancelled (the data initialisation): it is ended
        // here, so that nobody keeps trying it.
        run(db,
            QStringLiteral("Update Notice Set nState=:_nState, nLastError=:_nLastError Where "
                           "_index=:_index And (nState=:_queued Or nState=:_sending) And Not ") +
                kJobOpen,
            [&](Query& q) {
                byId(q);
                q.bindText(QStringLiteral("_nState"), kCancelled);
                q.bindText(QStringLiteral("_nLastError"), QStringLiteral("业务已不在未取件记录中"));
            });
        // Committed although nothing is returned, since the cancellation above has to last.
        transaction.commit();
        return std::nullopt;
    }
    // Read in the same transaction after the update, so the row is already this desk's and nTries
    // includes this try: 1 on the first claim.
    Query q(db, QStringLiteral("Notice"));
    q.setSql(QStringLiteral("Select bBatchCode, cName, nChannel, nAddress, nText, nTries From "
                            "Notice Where _index=:_index"));
    q.bindInt(QStringLiteral("_index"), id);
    q.open();
    Claimed c;
    c.id = id;
    c.batchCode = q.text(QStringLiteral("bBatchCode"));
    c.customerName = q.text(QStringLiteral("cName"));
    const std::optional<Channel> channel = channelOf(q.text(QStringLiteral("nChannel")));
    c.address = q.text(QStringLiteral("nAddress"));
    c.text = q.text(QStringLiteral("nText"));
    c.tries = int(q.integer(QStringLiteral("nTries")));
    q.close();
    if (!channel) {
        // Not written by this program: ended rather than guessed at.
        run(db,
            QStringLiteral("Update Notice Set nState=:_nState, nLastError=:_nLastError Where "
                           "_index=:_index"),
            [&](Query& u) {
                u.bindInt(QStringLiteral("_index"), id);
                u.bindText(QStringLiteral("_nState"), kFailed);
                u.bindText(QStringLiteral("_nLastError"), QStringLiteral("未知的通知方式"));
            });
        transaction.commit();
        return std::nullopt;
    }
    c.channel = *channel;
    transaction.commit();
    return c;
}

// Adds up the planned waits, not the time really passed, so the result depends on the try count
// alone. The first six waits make 6675 s and each later one adds 3600 s: after failure 28 the sum
// is 85875 s and another try is given, after failure 29 it would be 89475 s, over the 86400 s
// allowed, and nothing is returned.
std::optional<QDateTime> nextTry(int tries, const QDateTime& now) {
    qint64 waited = 0;
    for (int t = 1; t < tries; ++t) waited += waitAfter(t);
    if (waited + waitAfter(tries) > kTryForSeconds) return std::nullopt;
    return now.addSecs(waitAfter(tries));
}

// The Where asks for both the sending state and this desk's name. If another desk has taken the
// notice as stale, no row matches, and the late outcome cannot overwrite the newer claim.
bool record(Database& db, const Outcome& o, const QString& desk) {
    QString state = kSent;
    QString reason = o.reason;
    std::optional<QDateTime> next;
    if (o.result == Result::Temporary) {
        // Back to queued even if the job was closed during the try: the next claim finds the job
        // gone and cancels the notice.
        next = nextTry(o.tries, o.at);
        state = next ? kQueued : kFailed;
        if (!next) reason = QStringLiteral("一天内多次发送都没有成功: ") + o.reason;
    } else if (o.result == Result::Permanent) {
        state = kFailed;
    }
    return run(db,
               QStringLiteral("Update Notice Set nState=:_nState, nLastError=:_nLastError, "
                              "nAnswer=:_nAnswer, nNextTry=:_nNextTry, nSent=:_nSent Where "
                              "_index=:_index And nState=:_sending And nDesk=:_nDesk"),
               [&](Query& q) {
                   q.bindText(QStringLiteral("_nState"), state);
                   q.bindText(QStringLiteral("_nLastError"), reason);
                   q.bindText(QStringLiteral("_nAnswer"), o.answer);
                   // A notice that has ended gets a null time, and one queued again must have a
                   // real one, because a null never satisfies the nNextTry<=:_now of due and
                   // claim.
                   if (next)
                       q.bindDateTime(QStringLiteral("_nNextTry"), *next);
                   else
                       q.bindNull(QStringLiteral("_nNextTry"));
                   if (o.result == Result::Delivered)
                       q.bindDateTime(QStringLiteral("_nSent"), o.at);
                   else
                       q.bindNull(QStringLiteral("_nSent"));
                   q.bindInt(QStringLiteral("_index"), o.id);
                   q.bindText(QStringLiteral("_sending"), kSending);
                   q.bindText(QStringLiteral("_nDesk"), desk);
               }) == 1;
}

}  // namespace pd::outbox
