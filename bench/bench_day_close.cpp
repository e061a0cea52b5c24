// The day close's figures for the last day of a five-year shop (every operator): prepayments of
// the day's intakes, the day's money records by kind, means and whether booked to an account,
// the monthly settlements, refunds and the jobs left owing, each record to the fen, with the
// day-close window's own function, against the cash in the drawer asked of the file with the C
// API.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The sums the drawer's cash is made of, each with its sign.
std::vector<std::pair<int, std::string>> cashSums() {
    const std::string day = "'2026-03-16'";
    std::vector<std::pair<int, std::string>> sums;
    for (const char* jobs : {"BusinessMain", "BusinessMainBAK", "ReturnMain"})
        sums.emplace_back(1, "SELECT " + fen("bBeforePay") + " FROM " + jobs +
                                 " WHERE bAcceptDate=" + day + " AND bBeforePay<>0");
    // The journal's cash records of the desk's payments; the parts of prepayments, monthly
    // settlements and refunds that came or went by another means than cash come off the cash of
    // their own tables.
    for (const char* journal : {"ZAcc", "AuditMoney"}) {
        const std::string of = std::string(" FROM ") + journal + " WHERE aDate=" + day +
                               " AND aOnAccount=0 AND aKind ";
        const std::string ownTable = "IN ('prepayment','monthly','refund') AND aMethod ";
        sums.emplace_back(1, "SELECT " + fen("aSumMoney") + of + "NOT " + ownTable + "IN ('','现金')");
        sums.emplace_back(-1, "SELECT " + fen("aSumMoney") + of + ownTable + "NOT IN ('','现金')");
    }
    sums.emplace_back(1, "SELECT " + fen("pMoney") + " FROM MonthPay WHERE pDate=" + day);
    sums.emplace_back(-1, "SELECT " + fen("bReturnMoney_") +
                              " FROM ReturnMain WHERE bReturnTime_>='2026-03-16 00:00:00' AND "
                              "bReturnTime_<'2026-03-17 00:00:00'");
    return sums;
}

// What the drawer should hold, straight from the file on a connection of its own.
Money expectedCash(raw::Connection& db) {
    int64_t cash = 0;
    for (const auto& [sign, sql] : cashSums()) cash += sign * db.number(sql.c_str());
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

// The reference's statements are prepared once, before the runs, as the desk keeps its own.
struct Prepared {
    std::shared_ptr<raw::Connection> db;
    std::vector<std::pair<int, std::unique_ptr<raw::Statement>>> sums;  // gone before db
};

Body reference(const QString& folder) {
    auto state = std::make_shared<Prepared>();
    {
        TDM like(folder);
        state->db = std::make_shared<raw::Connection>(like.DSDB.path(), like.DSDB.handle());
    }
    for (const auto& [sign, sql] : cashSums())
        state->sums.emplace_back(sign, std::make_unique<raw::Statement>(*state->db, sql.c_str()));
    raw::Connection file(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    const Money expected = expectedCash(file);
    return [state, expected](Probe& p) {
        p.start();
        int64_t units = 0;
        for (auto& [sign, st] : state->sums) {
            if (st->step()) units += sign * sqlite3_column_int64(st->get(), 0);
            st->reset();
        }
        p.stop();
        check(Money::fromUnits(units), expected, "reference");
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
