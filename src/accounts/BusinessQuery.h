#pragma once
// The lists of archived jobs the business query window shows: every job at opening, one
// customer's, one intake day's or an intake range's when those fields change, and the list of
// "查询刷新", built line by line from the customer, operator, date range and credit filter.
// Each reopens the list with its controls' updates suspended.
#include <QDate>
#include <QString>

namespace pd {
class Query;
}

namespace pd::accounts {

// The caption of labDate: which date the range and the operator field are about.
enum class DateMode { Pickup, Intake };  // "取件日期:", "收件日期:"
QString dateModeCaption(DateMode mode);

// rgFind: 所有信息, 不包括月结, 仅包括月结.
enum class CreditFilter { All = 0, WithoutCredit = 1, OnlyUnpaidCredit = 2 };

struct QueryFilter {
    QString customerCode;  // trimmed edtCCode
    QString operatorCode;  // trimmed edtOCode
    DateMode mode = DateMode::Pickup;
    QDate start, end;  // dedtGetDate, dedtGetDate_; null when empty
    CreditFilter credit = CreditFilter::All;
};

// "Select * From BusinessMainBAK Order By bBatchCode": the list at opening.
void openAllJobs(Query& list);
// The customer filter: the customer's jobs by pickup time; every job when the code is empty.
void openCustomerJobs(Query& list, const QString& customerCode);
// The intake-day filter: that day's jobs by pickup time; every job for a null date.
void openAcceptDayJobs(Query& list, const QDate& day);
// The intake-range filter once both dates are given (every job when both are null).
void openAcceptRangeJobs(Query& list, const QDate& start, const QDate& end);
// "查询刷新". The date range applies when both dates are given in order (the whole end day
// included) or only the end date (everything up to and including it); otherwise no date
// condition at all.
void openFilteredJobs(Query& list, const QueryFilter& filter);

}  // namespace pd::accounts
