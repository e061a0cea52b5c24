/*
 * Marks a job finished, queues its notices again or cancels one, each inside its own database
 * transaction. The two entry points that queue gather a job's mark id, serial number and customer,
 * then pass them to one shared step that reads the customer's card, picks the channels and adds
 * the notices to the outbox. That step does not commit, so its caller decides whether the new rows
 * stand. An entry point that finds the job in the wrong state returns its outcome before the
 * commit. Nothing is sent from here; a notice only waits in the outbox.
 */
#include "notices/FinishJob.h"

#include "data/DataModule.h"
#include "data/Schema.h"
#include "notices/Addresses.h"
#include "notices/ChannelSettings.h"
#include "notices/NoticeText.h"

namespace pd::notices {

namespace {

// Tells whether a table holds the serial number. The table name goes into the SQL as text because
// a name cannot be a bound value, so pass only fixed names, never typed input. Count(*) gives one
// row even with no match, so the result can be read without an isEmpty() check.
bool exists(Database& db, const QString& table, const QString& batchCode) {
    Query q(db, QStringLiteral("Finished"));
    q.setSql(QStringLiteral("Select Count(*) As n From %1 Where bBatchCode=:_bBatchCode")
                 .arg(schema::tableName(table)));
    q.bindText(QStringLiteral("_bBatchCode"), batchCode);
    q.open();
    return q.integer(QStringLiteral("n")) > 0;
}

struct Customer {
    bool found = false;
    QString name, email, telephone;
};

// A blank code, or one with no Customer row, comes back with found still false. The caller handles
// blank codes first, so there found == false means the card is gone.
Customer customerOf(Database& db, const QString& code) {
    Customer c;
    if (code.trimmed().isEmpty()) return c;
    Query q(db, QStringLiteral("Finished"));
    q.setSql(QStringLiteral("Select cName, cEMail, cTelephone From Customer Where cCode=:_cCode"));
    q.bindText(QStringLiteral("_cCode"), code.trimmed());
    q.open();
    if (q.isEmpty()) return c;
    c.found = true;
    c.name = q.text(QStringLiteral("cName"));
    c.email = q.text(QStringLiteral("cEMail"));
    c.telephone = q.text(QStringLiteral("cTelephone"));
    return c;
}

// What queueNotices() needs to know of a job. mark is the _index of its Finished row, taken from
// the fresh insert in finishJob() and from the existing row in resendNotices(); it must be set
// before queueing, as each notice carries it.
struct Job {
    qint64 mark = 0;
    QString batchCode, customerCode, customerName;
};

// Inside the caller's transaction: a notice for each channel the shop has set up and the
// customer has a good address for.
NoticePlan queueNotices(TDM& dm, const Job& job, const QDateTime& now) {
    NoticePlan plan;
    const NoticeSettings& s = dm.settings.notices;
    if (job.customerCode.trimmed().isEmpty()) {
        plan.none = QStringLiteral("散客业务,没有联系方式,不发送通知。");
        return plan;
    }
    const Customer customer = customerOf(dm.DSDB, job.customerCode);
    if (!customer.found) {
        plan.none = QStringLiteral("会员“%1”已不在会员资料中,不发送通知。").arg(job.customerCode);
        return plan;
    }
    if (!s.anyConfigured()) {
        plan.none = QStringLiteral("没有设置邮件服务器和短信网关,不发送通知。");
        return plan;
    }
    NoticeFields fields;
    fields.shop = dm.shop.name;
    // The card's name wins over the one stored with the job, which stands in only when the card's
    // is blank.
    fields.name = customer.name.trimmed().isEmpty() ? job.customerName : customer.name;
    fields.serial = job.batchCode;
    fields.telephone = dm.shop.telephone;
    const QString text = noticeText(s.text, fields);

    // Ends in one of three ways: a blank address is passed over silently, a bad address or
    // unusable settings add a line to refused, and otherwise a notice is queued. The address is
    // checked before the settings, so when both are wrong only the address is reported.
    auto tryChannel = [&](outbox::Channel channel, const QString& held, const QString& problem,
                          std::optional<QString> (*check)(const QString&, QString*)) {
        if (held.trimmed().isEmpty()) return;
        const QString what = outbox::channelText(channel);
        QString why;
        const std::optional<QString> address = check(held, &why);
        if (!address) {
            plan.refused << QStringLiteral("%1,没有发送%2通知。").arg(why, what);
            return;
        }
        if (!problem.isEmpty()) {
            plan.refused << QStringLiteral("%1通知没有发出: %2").arg(what, problem);
            return;
        }
        outbox::queue(dm.DSDB,
                      {job.mark, job.batchCode, job.customerCode, fields.name, channel, *address, text},
                      now);
        plan.queued.push_back(channel);
    };
    if (s.mailConfigured())
        tryChannel(outbox::Channel::Mail, customer.email, mailSettingsProblem(s), checkedEmail);
    if (s.smsConfigured())
        tryChannel(outbox::Channel::Sms, customer.telephone, smsSettingsProblem(s), checkedMobile);
    // Both lists are empty only if each configured channel found a blank address. With mail alone
    // set up and a customer who has just a telephone, the message names the e-mail address and not
    // the mobile number.
    if (plan.queued.empty() && plan.refused.isEmpty()) {
        QStringList missing;
        if (s.mailConfigured()) missing << QStringLiteral("电子邮件地址");
        if (s.smsConfigured()) missing << QStringLiteral("手机号码");
        plan.none = QStringLiteral("会员没有%1,不发送通知。").arg(missing.join(QStringLiteral("和")));
    }
    return plan;
}

}  // namespace

FinishResult finishJob(TDM& dm, const FinishMark& m) {
    FinishResult result;
    const QString batchCode = m.batchCode.trimmed();
    Database::Transaction transaction(dm.DSDB);
    // Checked inside the transaction: another desk may hand the job out or mark it meanwhile.
    Query q(dm.DSDB, QStringLiteral("Finished"));
    q.setSql(QStringLiteral("Select cCode, cName From BusinessMain Where bBatchCode=:_bBatchCode"));
    q.bindText(QStringLiteral("_bBatchCode"), batchCode);
    q.open();
    if (q.isEmpty()) {
        q.close();
        // The archive is asked before the returns, so a serial number found in both tables reports
        // PickedUp.
        result.outcome = exists(dm.DSDB, QStringLiteral("BusinessMainBAK"), batchCode)
                             ? FinishOutcome::PickedUp
                         : exists(dm.DSDB, QStringLiteral("ReturnMain"), batchCode)
                             ? FinishOutcome::Returned
                             : FinishOutcome::Unknown;
        return result;
    }
    Job job;
    job.batchCode = batchCode;
    job.customerCode = q.text(QStringLiteral("cCode")).trimmed();
    job.customerName = q.text(QStringLiteral("cName"));
    result.customerCode = job.customerCode;
    result.customerName = job.customerName;
    q.close();

    q.setSql(QStringLiteral("Select fTime, oName From Finished Where bBatchCode=:_bBatchCode"));
    q.bindText(QStringLiteral("_bBatchCode"), batchCode);
    q.open();
    // A second mark keeps the first one's time and operator and queues nothing; resendNotices() is
    // the way to send again.
    if (!q.isEmpty()) {
        result.outcome = FinishOutcome::AlreadyFinished;
        result.finishedAt = q.dateTime(QStringLiteral("fTime"));
        result.finishedBy = q.text(QStringLiteral("oName"));
        return result;
    }
    q.close();

    q.setSql(QStringLiteral("Insert Into Finished(bBatchCode, cCode, cName, fTime, oCode, oName) "
                            "Values(:_bBatchCode, :_cCode, :_cName, :_fTime, :_oCode, :_oName)"));
    q.bindText(QStringLiteral("_bBatchCode"), batchCode);
    q.bindText(QStringLiteral("_cCode"), job.customerCode);
    q.bindText(QStringLiteral("_cName"), job.customerName);
    q.bindDateTime(QStringLiteral("_fTime"), m.at);
    q.bindText(QStringLiteral("_oCode"), m.operatorCode);
    q.bindText(QStringLiteral("_oName"), m.operatorName);
    q.execSql();
    // Read before queueNotices() runs, since its own inserts on this connection would replace the
    // last id.
    job.mark = dm.DSDB.lastInsertId();

    // Refused or missing notices do not hold back the mark: whatever the plan says, the commit
    // follows.
    result.notices = queueNotices(dm, job, m.at);
    transaction.commit();
    result.outcome = FinishOutcome::Marked;
    return result;
}

ResendResult resendNotices(TDM& dm, const QString& batchCode, const QDateTime& now) {
    ResendResult result;
    Database::Transaction transaction(dm.DSDB);
    Query q(dm.DSDB, QStringLiteral("Finished"));
    q.setSql(QStringLiteral("Select _index From Finished Where bBatchCode=:_bBatchCode"));
    q.bindText(QStringLiteral("_bBatchCode"), batchCode);
    q.open();
    // The outcome is still the default here, NotMarked.
    if (q.isEmpty()) return result;
    Job job;
    job.mark = q.integer(QStringLiteral("_index"));
    job.batchCode = batchCode;
    q.close();
    q.setSql(QStringLiteral("Select cCode, cName From BusinessMain Where bBatchCode=:_bBatchCode"));
    q.bindText(QStringLiteral("_bBatchCode"), batchCode);
    q.open();
    // The Finished row can still be there after the job has left BusinessMain, so a mark alone
    // does not prove the job is open.
    if (q.isEmpty()) {
        result.outcome = ResendOutcome::NotOpen;
        return result;
    }
    job.customerCode = q.text(QStringLiteral("cCode")).trimmed();
    job.customerName = q.text(QStringLiteral("cName"));
    q.close();
    // A notice on its way now could arrive beside its replacement.
    q.setSql(QStringLiteral("Select Count(*) As n From Notice Where bBatchCode=:_bBatchCode And "
                            "nState=:_nState"));
    q.bindText(QStringLiteral("_bBatchCode"), batchCode);
    q.bindText(QStringLiteral("_nState"), outbox::kSending);
    q.open();
    if (q.integer(QStringLiteral("n")) > 0) {
        result.outcome = ResendOutcome::Sending;
        return result;
    }
    q.close();
    // Cancel first, then queue: the cancelling goes by serial number, so in the other order it
    // would take the new notices too.
    outbox::cancelQueuedOfJob(dm.DSDB, batchCode, QStringLiteral("已重新发送"));
    result.notices = queueNotices(dm, job, now);
    transaction.commit();
    // Queued is reported even when the plan holds only refusals or a reason for none, and the old
    // notices are cancelled all the same. Callers must read the plan to learn what will go out.
    result.outcome = ResendOutcome::Queued;
    return result;
}

// Tries the cancel first and looks at the state only when that fails, to say why. A notice id with
// no row counts as Ended, like one already finished with.
CancelOutcome cancelNotice(TDM& dm, qint64 noticeId, const QString& operatorName) {
    Database::Transaction transaction(dm.DSDB);
    if (outbox::cancelQueued(dm.DSDB, noticeId, QStringLiteral("%1取消了这条通知").arg(operatorName))) {
        transaction.commit();
        return CancelOutcome::Cancelled;
    }
    Query q(dm.DSDB, QStringLiteral("Finished"));
    q.setSql(QStringLiteral("Select nState From Notice Where _index=:_index"));
    q.bindInt(QStringLiteral("_index"), noticeId);
    q.open();
    return !q.isEmpty() && q.text(QStringLiteral("nState")) == outbox::kSending ? CancelOutcome::Sending
                                                                              : CancelOutcome::Ended;
}

}  // namespace pd::notices
