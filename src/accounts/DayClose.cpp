#include "accounts/DayClose.h"

#include "accounts/ReopenList.h"
#include "data/Audit.h"
#include "data/DataModule.h"

namespace pd::accounts {

Money DayFigures::cashTaken() const {
    return prepayments.amount + paidAtIntake.amount + pickupsPaid.amount + repayments.amount +
           monthly.amount + unclassified.amount;
}

Money DayFigures::expectedCash() const { return cashTaken() - refunds.amount; }

namespace {

// " And oCode=:_oCode" when one operator's figures are asked for.
QString byOperator(const QString& column, const QString& operatorCode) {
    return operatorCode.isEmpty() ? QString() : QStringLiteral(" And %1=:_%1").arg(column);
}

// What a figure's statement is bound with: the day (a date column equal to it, or a date-time
// column from its first moment to the next day's), the operator and a money record's kind.
struct Binds {
    QDate day;
    QString operatorCode;
    QString kind;
};

// One figure: how many records, and their amounts as each was shown, summed. `sql` selects the
// amounts as the column m.
DayFigure figure(TDM& dm, const QString& sql, const Binds& b) {
    Query& q = dm.Temp;
    q.close();
    q.setSql(QStringLiteral("Select Count(*) AS n, Sum(Fen(m)) AS total From (") + sql +
             QStringLiteral(")"));
    for (const QString& name : q.parameterNames()) {
        if (name.startsWith(QLatin1String("_oCode"), Qt::CaseInsensitive))
            q.bindText(name, b.operatorCode);
        else if (name.compare(QLatin1String("_aKind"), Qt::CaseInsensitive) == 0)
            q.bindText(name, b.kind);
        else if (name.endsWith(QLatin1String("Next"), Qt::CaseInsensitive))
            q.bindDate(name, b.day.addDays(1));
        else
            q.bindDate(name, b.day);
    }
    q.open();
    DayFigure f;
    f.records = int(q.integer(QStringLiteral("n")));
    f.amount = q.money(QStringLiteral("total"));
    q.close();
    return f;
}

// The money records of the day, those still in ZAcc and those a return removed since.
QString moneyRecords(const QString& condition, const QString& operatorCode) {
    const QString where = QStringLiteral(" Where aDate=:_aDate And ") + condition +
                          byOperator(QStringLiteral("oCode"), operatorCode);
    return QStringLiteral("Select aSumMoney AS m From ZAcc") + where +
           QStringLiteral(" Union All Select aSumMoney AS m From AuditMoney") + where;
}

// A date-time column within the day.
QString withinDay(const QString& column) {
    return QStringLiteral("%1>=:_%1 And %1<:_%1Next").arg(column);
}

}  // namespace

DayFigures dayFigures(TDM& dm, const QDate& day, const QString& op) {
    DayFigures f;
    QStringList prepaid;
    for (const char* jobs : {"BusinessMain", "BusinessMainBAK", "ReturnMain"})
        prepaid << QStringLiteral(
                       "Select bBeforePay AS m From %1 Where bAcceptDate=:_bAcceptDate "
                       "And bBeforePay<>0")
                           .arg(QLatin1String(jobs)) +
                       byOperator(QStringLiteral("oCode"), op);
    f.prepayments = figure(dm, prepaid.join(QStringLiteral(" Union All ")), {day, op});

    const QString cashOfKind = QStringLiteral("aKind=:_aKind And aOnAccount=False");
    f.paidAtIntake = figure(dm, moneyRecords(cashOfKind, op), {day, op, QStringLiteral("intake")});
    f.pickupsPaid = figure(dm, moneyRecords(cashOfKind, op), {day, op, QStringLiteral("pickup")});
    f.repayments = figure(dm, moneyRecords(cashOfKind, op), {day, op, QStringLiteral("repayment")});
    f.unclassified =
        figure(dm,
               moneyRecords(QStringLiteral("aKind Not In ('intake','pickup','repayment') And "
                                           "aOnAccount=False"),
                            op),
               {day, op});
    f.creditBooked = figure(dm, moneyRecords(QStringLiteral("aOnAccount=True"), op), {day, op});

    f.monthly = figure(dm,
                       QStringLiteral("Select pMoney AS m From MonthPay Where pDate=:_pDate") +
                           byOperator(QStringLiteral("oCode"), op),
                       {day, op});
    f.refunds = figure(dm,
                       QStringLiteral("Select bReturnMoney_ AS m From ReturnMain Where ") +
                           withinDay(QStringLiteral("bReturnTime_")) +
                           byOperator(QStringLiteral("oCode_"), op),
                       {day, op});
    f.leftOwing = figure(
        dm,
        QStringLiteral("Select bSumMoney-bBeforePay-bPay AS m From BusinessMainBAK "
                       "Where cIfChalkItUp=False And bSumMoney>bBeforePay+bPay And ") +
            withinDay(QStringLiteral("bGetTime_")) + byOperator(QStringLiteral("oCode_"), op),
        {day, op});
    return f;
}

bool countedCashIsPossible(Money counted) { return counted >= Money::zero(); }

QString negativeCountMessage() { return QStringLiteral("实点现金不能小于0,请重新输入!"); }

DayCloseOutcome storeDayClose(TDM& dm, const DayCloseEntry& e) {
    if (!countedCashIsPossible(e.counted)) throw DbError(negativeCountMessage());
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
    q.bindMoney(QStringLiteral("_dDifference"), e.difference());
    q.bindText(QStringLiteral("_oCode"), e.closedByCode);
    q.bindText(QStringLiteral("_oName"), e.closedByName);
    q.bindDateTime(QStringLiteral("_dClosedAt"), e.closedAt);
    q.execSql();
    q.close();
    // The owner looks back on who closed which day with what in the drawer.
    const QString whose = e.operatorCode.isEmpty() ? QStringLiteral("全部营业员")
                                                   : QStringLiteral("营业员") + e.operatorCode;
    audit::record(dm,
                  {audit::kind::kDayClose, e.day.toString(QStringLiteral("yyyy-MM-dd")),
                   QStringLiteral("%1: 应有现金%2, 实点现金%3, 差额%4")
                       .arg(whose, e.shown.expectedCash().toMask(), e.counted.toMask(),
                            e.difference().toMask()),
                   e.shown.expectedCash().toMask(), e.counted.toMask(), QString()},
                  e.closedByCode, e.closedByName);
    transaction.commit();
    return DayCloseOutcome::Stored;
}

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
