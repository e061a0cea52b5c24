#include "Invariants.h"

#include "DeskWork.h"
#include "data/Database.h"
#include "data/Query.h"

using pd::Money;
using pd::Query;

namespace twodesks {

namespace {

// Every row of a statement: the first column and the rest, as texts.
QList<QStringList> rows(pd::Database& db, const QString& sql) {
    Query q(db, QStringLiteral("Check"));
    q.setSql(sql);
    q.open();
    QList<QStringList> out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < q.fieldCount(); ++c) row << q.textAt(r, c);
        out << row;
    }
    return out;
}

Money money(pd::Database& db, const QString& sql) {
    Query q(db, QStringLiteral("Check"));
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? Money() : q.money(q.fieldName(0));
}

}  // namespace

QStringList brokenRules(const QString& databasePath, const Ledger& ledger) {
    QStringList broken;
    pd::Database db;
    db.open(databasePath);

    // A serial number belongs to one job: never open and archived at once (a table holds each
    // number once by its own key).
    for (const QStringList& r :
         rows(db, QStringLiteral("Select m.bBatchCode From BusinessMain m, BusinessMainBAK a "
                                 "Where m.bBatchCode = a.bBatchCode")))
        broken << QStringLiteral("job %1 is both open and archived").arg(r[0]);

    // Every header's total is the sum of its lines.
    for (const auto& [header, lines] : {std::pair{"BusinessMain", "BusinessSec"},
                                        std::pair{"BusinessMainBAK", "BusinessSecBAK"}}) {
        const QString sql =
            QStringLiteral(
                "Select h.bBatchCode, h.bSumMoney, (Select Sum(l.bMoney) From %2 l Where "
                "l.bBatchCode = h.bBatchCode) As LineMoney From %1 h")
                .arg(QLatin1String(header), QLatin1String(lines));
        Query q(db, QStringLiteral("Check"));
        q.setSql(sql);
        q.open();
        for (int r = 0; r < q.recordCount(); ++r) {
            q.setCurrentRow(r);
            if (q.money("bSumMoney") != q.money("LineMoney"))
                broken << QStringLiteral("%1 %2: total %3, lines %4")
                              .arg(QLatin1String(header), q.text("bBatchCode"),
                                   q.money("bSumMoney").toPlainText(),
                                   q.money("LineMoney").toPlainText());
        }
    }

    // The money journal holds what the desks took, less what left with returned jobs.
    const Money journal = money(db, QStringLiteral("Select Sum(aSumMoney) As SumMoney From ZAcc"));
    if (journal != ledger.moneyKept())
        broken << QStringLiteral("money journal %1, desks took %2")
                      .arg(journal.toPlainText(), ledger.moneyKept().toPlainText());

    // Customers' spending grew by what the desks counted, and by nothing else.
    const Money spent =
        money(db, QStringLiteral("Select Sum(cAddUpMoney) As SumMoney From Customer"));
    if (spent != ledger.spending)
        broken << QStringLiteral("customers' spending %1, desks counted %2")
                      .arg(spent.toPlainText(), ledger.spending.toPlainText());

    // The shelf: its start, plus what came in, less what the stock lines hold (open, archived
    // and returned jobs; a return does not put goods back), and as the desks counted it.
    for (const ShopItem& item : shopItems()) {
        const QString code = QString::fromLatin1(item.code);
        if (!code.startsWith(QLatin1Char('C'))) continue;
        const QList<QStringList> stock =
            rows(db, QStringLiteral("Select sNumber From Service Where sCode='%1'").arg(code));
        qint64 onLines = 0;
        for (const char* lines : {"BusinessSec", "BusinessSecBAK", "ReturnSec"})
            for (const QStringList& r :
                 rows(db, QStringLiteral("Select bNumber From %1 Where sCode='%2'")
                              .arg(QLatin1String(lines), code)))
                onLines += r[0].toLongLong();
        const qint64 now = stock.isEmpty() ? 0 : stock[0][0].toLongLong();
        const qint64 expected = item.stock + ledger.stockIn.value(code) - onLines;
        if (now != expected)
            broken << QStringLiteral("stock of %1 is %2, start plus stock-in less the lines %3")
                          .arg(code)
                          .arg(now)
                          .arg(expected);
        if (onLines != ledger.stockTaken.value(code))
            broken << QStringLiteral("lines of %1 hold %2 pieces, the desks took %3")
                          .arg(code)
                          .arg(onLines)
                          .arg(ledger.stockTaken.value(code));
    }

    // The counter stands above every number a job took.
    qint64 highest = 0;
    for (const char* table : {"BusinessMain", "BusinessMainBAK", "ReturnMain"})
        for (const QStringList& r :
             rows(db, QStringLiteral("Select bBatchCode From %1").arg(QLatin1String(table))))
            highest = std::max(highest, r[0].toLongLong());
    const QList<QStringList> counter =
        rows(db, QStringLiteral("Select CfgValue From Config Where CfgName='_batchcode'"));
    if (counter.isEmpty() || counter[0][0].toLongLong() <= highest)
        broken << QStringLiteral("counter %1, highest number used %2")
                      .arg(counter.isEmpty() ? QStringLiteral("missing") : counter[0][0])
                      .arg(highest);

    // Closed desks leave neither their row nor a pending line behind.
    if (!rows(db, QStringLiteral("Select dKey From Desk")).isEmpty())
        broken << QStringLiteral("a desk row is left after both desks closed");
    if (!rows(db, QStringLiteral("Select sCode From BusinessSec_Temp")).isEmpty())
        broken << QStringLiteral("pending lines are left after both desks closed");
    return broken;
}

}  // namespace twodesks
