/*
 * Writes payments into the journal and reads a job's payments back. writeMoneyRecords breaks a
 * split payment into single records and passes each to writeMoneyRecord; moneyRecordsOf and
 * keepMoneyRecords later select by batch code, both leaving refunds out, so the audit text and the
 * copied rows cover the same records. The kind is stored as plain text, which kindText and the SQL
 * conditions compare literally, so a code changed in moneyKindCode must change there too.
 */
#include "books/MoneyRecord.h"

#include <QStringList>

#include "data/DataModule.h"
#include "data/DateText.h"
#include "data/Query.h"

namespace pd::books {

namespace sql {
const char* const kInsertMoneyRecord =
    "Insert Into ZAcc(  aBatchCode,  aDate,  aTime,  aSumMoney,  oCode,  cCode,  aIfOpenNation,  "
    "aIfOpenArea,  aKind,  aOnAccount,  aMethod) Values(:_aBatchCode,:_aDate,:_aTime,:_aSumMoney,"
    ":_oCode,:_cCode,:_aIfOpenNation,:_aIfOpenArea,:_aKind,:_aOnAccount,:_aMethod)";
}  // namespace sql

QString moneyKindCode(MoneyKind kind) {
    switch (kind) {
        case MoneyKind::Intake:
            return QStringLiteral("intake");
        case MoneyKind::Pickup:
            return QStringLiteral("pickup");
        case MoneyKind::Repayment:
            return QStringLiteral("repayment");
        case MoneyKind::Prepayment:
            return QStringLiteral("prepayment");
        case MoneyKind::Monthly:
            return QStringLiteral("monthly");
        case MoneyKind::Refund:
            return QStringLiteral("refund");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn when a new kind lacks its case.
    return QString();
}

void writeMoneyRecord(TDM& dm, const MoneyRecord& record)
{
    dm.Temp.close();
    Query& q = dm.kept(sql::kInsertMoneyRecord);
    // The query is held by dm, not made here, so each parameter is bound for every record and
    // nothing is left over from an earlier one.
    q.bindText("_aBatchCode", record.batchCode);
    q.bindDate("_aDate", record.takenAt.date());
    q.bindText("_aTime", timeText(record.takenAt.time()));
    q.bindMoney("_aSumMoney", record.amount);
    q.bindText("_oCode", record.operatorCode);
    q.bindText("_cCode", record.customerCode);
    q.bindFlag("_aIfOpenNation", record.invoiceN);
    q.bindFlag("_aIfOpenArea", record.invoiceA);
    q.bindText("_aKind", moneyKindCode(record.kind));
    q.bindFlag("_aOnAccount", record.onAccount);
    // A booking to a monthly account came by no means at all.
    q.bindText("_aMethod", record.onAccount ? QString() : record.method.trimmed());
    q.execSql();
}

// `base` is taken by value because its amount and method are overwritten for each part. Cash 20
// and 微信 15 give two records, or just the 微信 one with `otherMeansOnly`.
void writeMoneyRecords(TDM& dm, MoneyRecord base, const payment::Parts& parts, bool otherMeansOnly)
{
    for (const payment::Part& part : parts) {
        if (part.amount.isZero() || (otherMeansOnly && payment::isCash(part.means))) continue;
        base.amount = part.amount;
        // A blank means is written under the name of cash, so the journal holds one spelling for
        // it.
        base.method = payment::isCash(part.means) ? payment::cash() : part.means.trimmed();
        writeMoneyRecord(dm, base);
    }
}

namespace {

QString kindText(const QString& code) {
    if (code == QLatin1String("intake")) return QStringLiteral("收件");
    if (code == QLatin1String("pickup")) return QStringLiteral("取件");
    if (code == QLatin1String("repayment")) return QStringLiteral("还款");
    if (code == QLatin1String("prepayment")) return QStringLiteral("预付");
    // Also the answer for an empty kind, and for "monthly", which has no wording of its own here.
    return QStringLiteral("收款");
}

}  // namespace

QString moneyRecordsOf(TDM& dm, const QString& batchCode) {
    // A query of its own, so a result open in dm.Temp is not disturbed.
    Query q(dm.DSDB, QStringLiteral("Audit"));
    q.setSql(
        QStringLiteral("Select aDate, aTime, aSumMoney, oCode, aKind, aOnAccount, aMethod From "
                       "ZAcc Where aBatchCode=:_aBatchCode And aKind<>'refund' Order By aDate, "
                       "aTime"));
    q.bindText(QStringLiteral("_aBatchCode"), batchCode);
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        QString line = q.text(QStringLiteral("aDate")) + QLatin1Char(' ') +
                       q.text(QStringLiteral("aTime")) + QLatin1Char(' ') +
                       kindText(q.text(QStringLiteral("aKind"))) + QLatin1Char(' ') +
                       q.money(QStringLiteral("aSumMoney")).toMask() + QLatin1Char(' ') +
                       q.text(QStringLiteral("oCode"));
        // An on-account record is marked as booked, and another means is named; plain cash gets no
        // addition, so a line without one reads as cash.
        if (q.flag(QStringLiteral("aOnAccount")))
            line += QStringLiteral(" (记账)");
        else if (!payment::isCash(q.text(QStringLiteral("aMethod"))))
            line += QLatin1Char(' ') + q.text(QStringLiteral("aMethod"));
        lines << line;
    }
    return lines.join(QStringLiteral("; "));
}

void keepMoneyRecords(TDM& dm, qint64 auditIndex, const QString& batchCode) {
    Query q(dm.DSDB, QStringLiteral("Audit"));
    // The insert names no target columns, so the select list must follow the column order of
    // AuditMoney, with the audit index first.
    q.setSql(QStringLiteral(
        "Insert Into AuditMoney Select :_auIndex AS auIndex, aBatchCode, aDate, aTime, aSumMoney, "
        "oCode, cCode, aIfOpenNation, aIfOpenArea, aKind, aOnAccount, aMethod From ZAcc "
        "Where aBatchCode=:_aBatchCode And aKind<>'refund'"));
    q.bindInt(QStringLiteral("_auIndex"), auditIndex);
    q.bindText(QStringLiteral("_aBatchCode"), batchCode);
    q.execSql();
}

}  // namespace pd::books
