/*
 * Writes the SQL of each list over BusinessMainBAK and hands it to reopenList, either as finished
 * text or as a callback that sets the text and then binds its values. The customer, day and range
 * lists use fixed statements and fall back to the whole table when their filter is missing. The
 * refresh list is put together from conditions. What the user entered reaches the SQL as bound
 * parameters, not as text.
 */
#include "accounts/BusinessQuery.h"

#include "accounts/ReopenList.h"
#include "data/Query.h"

namespace pd::accounts {

namespace {

const QString kAllByGetTime = QStringLiteral("Select * From BusinessMainBAK Order By bGetTime_");

}  // namespace

QString dateModeCaption(DateMode mode) {
    return mode == DateMode::Pickup ? QStringLiteral("取件日期:") : QStringLiteral("收件日期:");
}

void openAllJobs(Query& list) {
    reopenList(list, QStringLiteral("Select * From BusinessMainBAK Order By bBatchCode"));
}

// The callback captures by reference, so it may run only while this call lasts.
void openCustomerJobs(Query& list, const QString& customerCode) {
    reopenList(list, [&] {
        if (customerCode.isEmpty()) {
            list.setSql(kAllByGetTime);
            return;
        }
        list.setSql(
            QStringLiteral("Select * From BusinessMainBAK Where cCode=:_cCode Order By bGetTime_"));
        // Names are bound without the colon they have in the SQL.
        list.bindText(QStringLiteral("_cCode"), customerCode);
    });
}

void openAcceptDayJobs(Query& list, const QDate& day) {
    reopenList(list, [&] {
        if (!day.isValid()) {
            list.setSql(kAllByGetTime);
            return;
        }
        list.setSql(QStringLiteral(
            "Select * From BusinessMainBAK Where bAcceptDate=:_bAcceptDate Order By bGetTime_"));
        list.bindDate(QStringLiteral("_bAcceptDate"), day);
    });
}

void openAcceptRangeJobs(Query& list, const QDate& start, const QDate& end) {
    reopenList(list, [&] {
        // One missing date is enough to drop the range. Two valid dates in the wrong order are not
        // caught here: from the 5th to the 3rd no row fits and the list is empty.
        if (!start.isValid() || !end.isValid()) {
            list.setSql(kAllByGetTime);
            return;
        }
        list.setSql(
            QStringLiteral("Select * From BusinessMainBAK Where bAcceptDate>=:_bAcceptDate And "
                           "bAcceptDate<=:_bAcceptDate_ Order By bGetTime_"));
        list.bindDate(QStringLiteral("_bAcceptDate"), start);
        list.bindDate(QStringLiteral("_bAcceptDate_"), end);
    });
}

void openFilteredJobs(Query& list, const QueryFilter& f) {
    // The mode decides the date column, the operator column and the sort order together.
    const bool pickup = f.mode == DateMode::Pickup;
    const QString column = pickup ? QStringLiteral("bGetTime_") : QStringLiteral("bAcceptDate");
    // The two ends are named after the fields they come from.
    const QString startParameter = QStringLiteral("_dedtGetDate");
    const QString endParameter = QStringLiteral("_dedtGetDate_");
    const bool fromStart = f.start.isValid() && f.end.isValid() && f.start <= f.end;
    // The start must be missing here, not just unusable. From the 1st to the 3rd sets both flags
    // and an end alone sets only this one; a start alone or a reversed range sets neither, so a
    // reversed range does not turn into "up to the end".
    const bool upToEnd = fromStart || (!f.start.isValid() && f.end.isValid());

    reopenList(list, [&] {
        list.clearSql();
        // The condition that always holds lets each later piece begin with " And ", whichever of
        // them are present.
        list.addSql(QStringLiteral("Select * From BusinessMainBAK Where 1=1"));
        if (!f.customerCode.isEmpty()) list.addSql(QStringLiteral(" And CCode=:_CCode"));
        if (!f.operatorCode.isEmpty())
            list.addSql(pickup ? QStringLiteral(" And oCode_=:_oCode")
                               : QStringLiteral(" And oCode=:_oCode"));
        // Earlier than the day after the end date: the whole end day is in.
        if (fromStart) list.addSql(QStringLiteral(" And %1>=:%2").arg(column, startParameter));
        if (upToEnd) list.addSql(QStringLiteral(" And %1<:%2").arg(column, endParameter));
        if (f.credit == CreditFilter::WithoutCredit)
            list.addSql(QStringLiteral(" And cIfChalkItUp=False"));
        if (f.credit == CreditFilter::OnlyUnpaidCredit) {
            list.addSql(QStringLiteral(" And cIfChalkItUp=True"));
            list.addSql(QStringLiteral(" And bPay=0"));
        }
        list.addSql(pickup ? QStringLiteral(" Order By bGetTime_")
                           : QStringLiteral(" Order By bAcceptDate"));

        // Each bind repeats the test under which its parameter was added above. Change the two
        // together, or a value has no parameter or a parameter no value.
        if (!f.customerCode.isEmpty()) list.bindText(QStringLiteral("_CCode"), f.customerCode);
        if (!f.operatorCode.isEmpty()) list.bindText(QStringLiteral("_oCode"), f.operatorCode);
        if (fromStart) list.bindDate(startParameter, f.start);
        // With the 31st of May as end, the bound is the 1st of June, so a pickup on the 31st at
        // 18:30 is still in.
        if (upToEnd) list.bindDate(endParameter, f.end.addDays(1));
    });
}

}  // namespace pd::accounts
