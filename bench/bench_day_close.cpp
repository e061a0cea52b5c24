// The day close's figures for the last day of a five-year shop (every operator): prepayments of
// the day's intakes, the day's money records by kind, means and whether booked to an account,
// the monthly settlements, refunds and the jobs left owing, each record to the fen, with the
// day-close window's own function, against the cash in the drawer asked of the file with the C
// API.
#include <QCoreApplication>
#include <QDir>
#include <memory>

#include "accounts/DayClose.h"
#include "data/DataModule.h"
#include "support/Harness.h"
#include "support/Raw.h"

using namespace pd;
using namespace pd::bench;

namespace {

const QDate kLastDay(2026, 3, 16);  // the generated shop's last day of work

// Σ of a column to the fen, halves away from zero, as the desk counts each record.
std::string fen(const char* column) {
    return std::string("coalesce(sum(CASE WHEN ") + column + " >= 0 THEN (" + column +
           " + 50) / 100 ELSE (" + column + " - 50) / 100 END) * 100, 0)";
}

// What the drawer should hold, straight from the file on a connection of its own.
Money expectedCash(raw::Connection& db) {
    const std::string day = "'2026-03-16'";
    int64_t cash = 0;
    for (const char* jobs : {"BusinessMain", "BusinessMainBAK", "ReturnMain"})
        cash += db.number(("SELECT " + fen("bBeforePay") + " FROM " + jobs +
                           " WHERE bAcceptDate=" + day + " AND bBeforePay<>0")
                              .c_str());
    // The journal's cash records of the desk's payments; the parts of prepayments, monthly
    // settlements and refunds that came or went by another means than cash come off the cash of
    // their own tables.
    for (const char* journal : {"ZAcc", "AuditMoney"}) {
        const std::string of = std::string(" FROM ") + journal + " WHERE aDate=" + day +
                               " AND aOnAccount=0 AND aKind ";
        cash += db.number(("SELECT " + fen("aSumMoney") + of +
                           "NOT IN ('prepayment','monthly','refund') AND aMethod IN ('','现金')")
                              .c_str());
        cash -= db.number(("SELECT " + fen("aSumMoney") + of +
                           "IN ('prepayment','monthly','refund') AND aMethod NOT IN ('','现金')")
                              .c_str());
    }
    cash += db.number(("SELECT " + fen("pMoney") + " FROM MonthPay WHERE pDate=" + day).c_str());
    cash -= db.number(("SELECT " + fen("bReturnMoney_") +
                       " FROM ReturnMain WHERE bReturnTime_>='2026-03-16 00:00:00' AND "
                       "bReturnTime_<'2026-03-17 00:00:00'")
                          .c_str());
    return Money::fromUnits(cash);
}

void check(Money got, Money expected, const char* side) {
    if (got == expected) return;
    fatal(QStringLiteral("%1: the expected cash is %2 instead of %3")
              .arg(QLatin1String(side), got.toPlainText(), expected.toPlainText()));
}

Body ours(const QString& folder) {
    raw::Connection file(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    const Money expected = expectedCash(file);
    auto dm = std::make_shared<TDM>(folder);
    return [dm, expected](Probe& p) {
        p.start();
        const accounts::DayFigures f = accounts::dayFigures(*dm, kLastDay, QString());
        p.stop();
        check(f.expectedCash(), expected, "ours");
    };
}

Body reference(const QString& folder) {
    auto db = [&] {
        TDM like(folder);
        return std::make_shared<raw::Connection>(like.DSDB.path(), like.DSDB.handle());
    }();
    raw::Connection file(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    const Money expected = expectedCash(file);
    return [db, expected](Probe& p) {
        p.start();
        const Money cash = expectedCash(*db);
        p.stop();
        check(cash, expected, "reference");
    };
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Harness h(argc, argv, "day close figures of the shop's last day");
    h.describe("day_close", "day-close figures of one day, every operator (accounts::dayFigures)",
               "raw sqlite3 sums of the same records, to the fen");
    for (int jobs : h.sizes()) {
        h.add({"day_close", "", jobs, Side::Ours, 10, false,
               [&h, jobs] { return ours(h.shopFolder(jobs)); }});
        h.add({"day_close", "", jobs, Side::Reference, 10, false,
               [&h, jobs] { return reference(h.shopFolder(jobs)); }});
    }
    return h.run();
}
