/*
 * Works out one day's money, stores a cash count against it and lists the closes already kept.
 * Storing runs the same calculation again inside a transaction and goes on only if the result
 * equals what the desk was shown; the row and its audit entry are then committed together. An
 * empty operator code stands for every operator throughout.
 */
#include "accounts/DayClose.h"

#include "accounts/ReopenList.h"
#include "data/Audit.h"
#include "data/DataModule.h"

namespace pd::accounts {

namespace {

// " And oCode=:_oCode" when one operator's figures are asked for.
QString byOperator(const QString& column, const QString& operatorCode) {
    // The placeholder is the column name with an underscore in front. A caller must bind it
    // exactly when the code is not empty, since otherwise the clause is absent.
    return operatorCode.isEmpty() ? QString() : QStringLiteral(" And %1=:_%1").arg(column);
}

}  // namespace

// Asks for a range of one day and picks its group out of the result. The group's text is empty
// even for a single operator, because the range has already narrowed the rows. A day without a
// group gives default figures.
DayFigures dayFigures(TDM& dm, const QDate& day, const QString& op) {
    FigureRange range;
    range.from = range.to = day;
    range.operatorCode = op;
    const GroupedFigures figures = moneyFigures(dm.DSDB, range);
    const auto it = figures.find(FigureGroup{day, QString()});
    return it == figures.end() ? DayFigures() : it->second;
}

// Zero is allowed, so an empty drawer can be closed; -0.01 is not.
bool countedCashIsPossible(Money counted) { return counted >= Money::zero(); }

QString negativeCountMessage() { return QStringLiteral("实点现金不能小于0,请重新输入!"); }

DayCloseOutcome storeDayClose(TDM& dm, const DayCloseEntry& e) {
    if (!countedCashIsPossible(e.counted)) throw DbError(negativeCountMessage());
    // Opened before the figures are worked out again, so that the comparison and the insert belong
    // to one transaction. The early return below leaves without a commit.
    Database::Transaction transaction(dm.DSDB);
    // The drawer was counted against the figures shown: another desk's work since then would
    // make the stored difference wrong.
    if (dayFigures(dm, e.day, e.operatorCode) != e.shown) return DayCloseOutcome::Changed;
    Query& q = dm.Temp;
    q.close();
    q.setSql(QStringLiteral(
        "Insert Into DayClose(dDay, dOperator, dExpected, dCounted, dDifference, oCode, oName, "
        "dClosedAt) Values(:_dDay,:_dOperator,:_dExpected,:_dCounted,:_dDifference,:_oCode,"
        ":_oName,:_dClosedAt)"));
    q.bindDate(QStringLiteral("_dDay"), e.day);
    q.bindText(QStringLiteral("_dOperator"), e.operatorCode);
    q.bindMoney(QStringLiteral("_dExpected"), e.shown.expectedCash());
    q.bindMoney(QStringLiteral("_dCounted"), e.counted);
    // Counted less expected: 480.00 in the drawer against 500.00 expected stores -20.00.
    q.bindMoney(QStringLiteral("_dDifference"), e.difference());
    q.bindText(QStringLiteral("_oCode"), e.closedByCode);
    q.bindText(QStringLiteral("_oName"), e.closedByName);
    q.bindDateTime(QStringLiteral("_dClosedAt"), e.closedAt);
    q.execSql();
    q.close();
    // The owner looks back on who closed which day with what in the drawer.
    const QString whose = e.operatorCode.isEmpty() ? QStringLiteral("全部营业员")
                                                   : QStringLiteral("营业员") + e.operatorCode;
    QString what = QStringLiteral("%1: 应有现金%2, 实点现金%3, 差额%4")
                       .arg(whose, e.shown.expectedCash().toMask(), e.counted.toMask(),
                            e.difference().toMask());
    // The amount is the net, but the number of records adds payments and refunds: 5 payments and 1
    // refund read as 6笔.
    for (const auto& [means, figure] : e.shown.otherMeans)
        what += QStringLiteral(", %1%2(%3笔)")
                    .arg(means, figure.net().toMask())
                    .arg(figure.taken.records + figure.refunded.records);
    // Recorded before the commit, so an exception here leaves the close uncommitted as well.
    audit::record(dm,
                  {audit::kind::kDayClose, e.day.toString(QStringLiteral("yyyy-MM-dd")), what,
                   e.shown.expectedCash().toMask(), e.counted.toMask(), QString()},
                  e.closedByCode, e.closedByName);
    transaction.commit();
    return DayCloseOutcome::Stored;
}

// One operator's list leaves out the closes made for all operators, which are stored under an
// empty code. Closes with the same time are ordered by _index, the higher first.
void openDayCloses(Query& list, const QDate& day, const QString& operatorCode) {
    reopenList(list, [&] {
        list.setSql(QStringLiteral("Select * From DayClose Where dDay=:_dDay") +
                    byOperator(QStringLiteral("dOperator"), operatorCode) +
                    QStringLiteral(" Order By dClosedAt Desc, _index Desc"));
        list.bindDate(QStringLiteral("_dDay"), day);
        if (!operatorCode.isEmpty()) list.bindText(QStringLiteral("_dOperator"), operatorCode);
    });
}

}  // namespace pd::accounts
