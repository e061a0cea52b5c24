#pragma once
// "日结对账": the money of one day (for one operator, or for every one), counted from the stored
// rows, against the cash counted in the drawer; each close is kept.
//
// The figures are those of MoneyFigures.h for the day, the same statements that the business
// charts sum over their days.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "accounts/MoneyFigures.h"
#include "data/Money.h"

namespace pd {
class Query;
class TDM;
}  // namespace pd

namespace pd::accounts {

// `operatorCode` empty: every operator.
DayFigures dayFigures(TDM& dm, const QDate& day, const QString& operatorCode);

struct DayCloseEntry {
    QDate day;
    QString operatorCode;  // '' for every operator
    DayFigures shown;      // what the desk showed when the drawer was counted
    Money counted;         // the cash counted, to the fen
    QString closedByCode;
    QString closedByName;
    QDateTime closedAt;

    Money difference() const { return counted - shown.expectedCash(); }
};

enum class DayCloseOutcome {
    Stored,
    Changed,  // the day's figures are other now (another desk took or gave money): nothing stored
};

// A drawer holds no less than nothing: a count below 0 is refused.
bool countedCashIsPossible(Money counted);
QString negativeCountMessage();  // "实点现金不能小于0,请重新输入!"

// In one transaction: works the figures out again and stores the close (DayClose) only when
// they are still those shown. A count below 0 is refused (DbError with the message above), as is
// an engine error, which rolls back and is thrown on (DbError).
DayCloseOutcome storeDayClose(TDM& dm, const DayCloseEntry& entry);

// Reopens `list` (DM->DayClose) on the closes of the day, newest first: every close of the day
// when `operatorCode` is empty, else that operator's.
void openDayCloses(Query& list, const QDate& day, const QString& operatorCode);

}  // namespace pd::accounts
