// The business query opening over the archive: "Select * From BusinessMainBAK Order By
// bBatchCode" with the job lines following, then the totals the window shows (count, Σ total,
// Σ prepaid, Σ paid and what is owed), with the business window's own functions, against
// the same rows stepped through with the C API and summed on the way, copying nothing. Peak
// memory growth of one opening is measured in a fresh process (SQLite's page cache included).
#include <QCoreApplication>
#include <QDir>
#include <memory>

#include "accounts/BusinessQuery.h"
#include "accounts/ListTotals.h"
#include "data/DataModule.h"
#include "support/Harness.h"
#include "support/Raw.h"

using namespace pd;
using namespace pd::bench;

namespace {

const char* const kListSql = "Select * From BusinessMainBAK Order By bBatchCode";

using accounts::ListTotals;

// What the business window does when it opens (TfrmZAccFind::openQuery without the grids): the
// lines set to follow the list, the whole archive listed in serial order, and the totals of its
// panel (accounts::account computes them with one aggregate over the list's own statement and
// leaves the list on its first row).
ListTotals openBusinessQuery(TDM& dm) {
    Query& lines = dm.BusinessSecBAK;
    lines.close();
    lines.setSql(QStringLiteral("Select * From BusinessSecBAK Where bBatchCode=:bBatchCode"));
    accounts::openAllJobs(dm.BusinessMainBAK);
    return accounts::account(dm.BusinessMainBAK);
}

// The totals straight from the file, to check both sides against; read on a connection of its
// own, so that neither side starts with its page cache filled.
ListTotals expectedTotals(const QString& folder) {
    raw::Connection db(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    ListTotals t;
    t.count = int(db.number("SELECT count(*) FROM BusinessMainBAK"));
    t.sumMoney = Money::fromUnits(db.number("SELECT sum(bSumMoney) FROM BusinessMainBAK"));
    t.beforePay = Money::fromUnits(db.number("SELECT sum(bBeforePay) FROM BusinessMainBAK"));
    t.pay = Money::fromUnits(db.number("SELECT sum(bPay) FROM BusinessMainBAK"));
    t.stillOwed = Money::fromUnits(
        db.number("SELECT sum(max(bSumMoney-bBeforePay-bPay, 0)) FROM BusinessMainBAK"));
    return t;
}

void checkTotals(const ListTotals& got, const ListTotals& expected, const char* side) {
    if (got.count == expected.count && got.sumMoney == expected.sumMoney &&
        got.beforePay == expected.beforePay && got.pay == expected.pay &&
        got.stillOwed == expected.stillOwed && got.arrearage() == expected.arrearage())
        return;
    fatal(QStringLiteral("%1: the totals are wrong: %2 jobs, %3 / %4 / %5 (owed %6) instead of "
                         "%7 jobs, %8 / %9 / %10 (owed %11)")
              .arg(QLatin1String(side))
              .arg(got.count)
              .arg(got.sumMoney.toPlainText(), got.beforePay.toPlainText(), got.pay.toPlainText(),
                   got.stillOwed.toPlainText())
              .arg(expected.count)
              .arg(expected.sumMoney.toPlainText(), expected.beforePay.toPlainText(),
                   expected.pay.toPlainText(), expected.stillOwed.toPlainText()));
}

Body ours(const QString& folder) {
    const ListTotals expected = expectedTotals(folder);
    auto dm = std::make_shared<TDM>(folder);
    return [dm, expected](Probe& p) {
        p.start();
        const ListTotals t = openBusinessQuery(*dm);
        p.stop();
        checkTotals(t, expected, "ours");
        // The window closes both when it goes.
        dm->BusinessMainBAK.close();
        dm->BusinessSecBAK.close();
    };
}

Body reference(const QString& folder) {
    // The engine's connection settings, taken from a data module opened on the same file.
    auto db = [&] {
        TDM like(folder);
        return std::make_shared<raw::Connection>(like.DSDB.path(), like.DSDB.handle());
    }();
    const ListTotals expected = expectedTotals(folder);
    auto st = std::make_shared<raw::Statement>(*db, kListSql);
    const int sums[3] = {st->column("bSumMoney"), st->column("bBeforePay"), st->column("bPay")};
    return [db, st, expected, sums](Probe& p) {
        p.start();
        const raw::StepThrough r = raw::stepThrough(*st, sums);
        ListTotals t;
        t.count = int(r.rows);
        t.sumMoney = Money::fromUnits(r.sums[0]);
        t.beforePay = Money::fromUnits(r.sums[1]);
        t.pay = Money::fromUnits(r.sums[2]);
        t.stillOwed = Money::fromUnits(r.owed);
        p.stop();
        checkTotals(t, expected, "reference");
    };
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Harness h(argc, argv, "business query opening with its totals");
    h.describe("business_query",
               "business-query open \"Select * From BusinessMainBAK Order By "
               "bBatchCode\" + totals (count, Σ bSumMoney, Σ bBeforePay, Σ bPay, owed)",
               "raw sqlite3 step-through of the same rows, nothing copied");
    for (int jobs : h.sizes()) {
        const int iterations = jobs >= 1000000 ? 3 : 5;
        h.add({"business_query", "", jobs, Side::Ours, iterations, true,
               [&h, jobs] { return ours(h.shopFolder(jobs)); }});
        h.add({"business_query", "", jobs, Side::Reference, iterations, true,
               [&h, jobs] { return reference(h.shopFolder(jobs)); }});
    }
    return h.run();
}
