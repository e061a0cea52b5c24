// The business query opening over the archive: "Select * From BusinessMainBAK Order By
// bBatchCode" with the job lines following, then the totals the window shows (count, Σ total,
// Σ prepaid, Σ paid and what is owed), with the business window's own functions, against
// the same rows stepped through with the C API and summed on the way, copying nothing. Peak
// memory growth of one opening is measured in a fresh process (SQLite's page cache included).
//
// And the window itself as F11 opens it (TfrmZAccFind, headless), against a plain Qt window of
// the same size (QSqlQueryModel + QTableView over the same statement): until its list is
// painted (the totals may still be on their way), and until its totals are on the panel (the
// plain window's from one aggregate QSqlQuery before it shows).
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "accounts/BusinessQuery.h"
#include "accounts/ListTotals.h"
#include "accounts/TfrmZAccFind.h"
#include "data/DataModule.h"
#include "support/Harness.h"
#include "support/Painted.h"
#include "support/QtSql.h"
#include "support/Raw.h"
#include "ui/DbGrid.h"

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

// --- the window as F11 opens it, and a plain Qt window of the same size ---

constexpr int kWindowWidth = 1024, kWindowHeight = 680;  // the business window's own size

struct BusinessWindow {
    std::unique_ptr<TDM> dm;
    std::unique_ptr<accounts::TfrmZAccFind> window;
    ListTotals expected;

    explicit BusinessWindow(const QString& folder)
        : dm(std::make_unique<TDM>(folder)), window(std::make_unique<accounts::TfrmZAccFind>()),
          expected(expectedTotals(folder)) {
        window->resize(kWindowWidth, kWindowHeight);
    }
    ~BusinessWindow() { window.reset(); }
    QTableView& list() { return *window->dxdbgBusinessMainBAK->view(); }

    // openWindow without the modal loop: the list opened, its totals begun, the window shown.
    void openAndPaint() {
        forgetPaints(list());
        window->openQuery();
        window->show();
        waitUntilPainted(list(), 0);
    }
    void waitForTotals() {
        QElapsedTimer waited;
        waited.start();
        while (!window->totalsReady()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (waited.elapsed() > 600000) fatal(QStringLiteral("ours: the totals never came"));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);  // the panel painted
    }
    void check() { checkTotals(window->totals(), expected, "ours"); }
    void closeWindow() {
        window->FormClose();
        window->hide();
    }
};

struct PlainWindow {
    QtConnection connection;
    QDialog top;
    QTableView* view;
    QLabel* totals;
    QSqlQueryModel model;
    ListTotals expected;
    bool withTotals;

    PlainWindow(const QString& folder, bool totalsFirst)
        : connection(folder), expected(expectedTotals(folder)), withTotals(totalsFirst) {
        auto* layout = new QVBoxLayout(&top);
        view = new QTableView(&top);
        totals = new QLabel(&top);
        layout->addWidget(view);
        layout->addWidget(totals);
        view->setModel(&model);
        top.resize(kWindowWidth, kWindowHeight);
    }
    ~PlainWindow() {
        view->setModel(nullptr);
        model.clear();
    }

    // What a Qt developer would write: the list's model, and the totals (when asked for) from
    // one aggregate before the window shows.
    void openAndPaint() {
        forgetPaints(*view);
        const QSqlDatabase db = connection.database();
        model.setQuery(QString::fromLatin1(kListSql), db);
        if (withTotals) {
            QSqlQuery sums(db);
            sums.exec(QStringLiteral(
                "SELECT count(*), sum(bSumMoney), sum(bBeforePay), sum(bPay), "
                "sum(max(bSumMoney-bBeforePay-bPay, 0)) FROM BusinessMainBAK"));
            if (!sums.next()) throw std::runtime_error("the plain window's totals failed");
            ListTotals t;
            t.count = sums.value(0).toInt();
            t.sumMoney = Money::fromUnits(sums.value(1).toLongLong());
            t.beforePay = Money::fromUnits(sums.value(2).toLongLong());
            t.pay = Money::fromUnits(sums.value(3).toLongLong());
            t.stillOwed = Money::fromUnits(sums.value(4).toLongLong());
            totals->setText(t.numText() + u' ' + t.sumMoneyText() + u' ' + t.beforePayText() + u' ' +
                            t.payText() + u' ' + t.arrearageText());
            checkTotals(t, expected, "reference");
        }
        top.show();
        waitUntilPainted(*view, 0);
    }
    void closeWindow() {
        top.hide();
        model.clear();
    }
};

Body windowPainted(const QString& folder) {
    auto w = std::make_shared<BusinessWindow>(folder);
    return [w](Probe& p) {
        p.start();
        w->openAndPaint();
        p.stop();
        w->waitForTotals();  // untimed: the next opening starts from a quiet window
        w->check();
        w->closeWindow();
    };
}

Body windowTotals(const QString& folder) {
    auto w = std::make_shared<BusinessWindow>(folder);
    return [w](Probe& p) {
        p.start();
        w->openAndPaint();
        w->waitForTotals();
        p.stop();
        w->check();
        w->closeWindow();
    };
}

Body plainWindow(const QString& folder, bool withTotals) {
    auto w = std::make_shared<PlainWindow>(folder, withTotals);
    return [w](Probe& p) {
        p.start();
        w->openAndPaint();
        p.stop();
        w->closeWindow();
    };
}

}  // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    Harness h(argc, argv, "business query opening with its totals");
    h.describe("business_query",
               "business-query open \"Select * From BusinessMainBAK Order By "
               "bBatchCode\" + totals (count, Σ bSumMoney, Σ bBeforePay, Σ bPay, owed)",
               "raw sqlite3 step-through of the same rows, nothing copied");
    h.describe("business_window/painted",
               "F11: the business window (TfrmZAccFind) opened, shown and its list's first screen "
               "painted, the totals still on their way",
               "a plain Qt window of the same size: QSqlQueryModel + QTableView over the same "
               "statement, painted");
    h.describe("business_window/totals",
               "F11: the business window opened until its totals are on the panel (exact to the "
               "fen, checked)",
               "the plain Qt window with the same totals from one aggregate QSqlQuery before it "
               "shows");
    for (int jobs : h.sizes()) {
        const int iterations = jobs >= 1000000 ? 3 : 5;
        h.add({"business_query", "", jobs, Side::Ours, iterations, true,
               [&h, jobs] { return ours(h.shopFolder(jobs)); }});
        h.add({"business_query", "", jobs, Side::Reference, iterations, true,
               [&h, jobs] { return reference(h.shopFolder(jobs)); }});
        h.add({"business_window", "painted", jobs, Side::Ours, iterations, false,
               [&h, jobs] { return windowPainted(h.shopFolder(jobs)); }});
        h.add({"business_window", "painted", jobs, Side::Reference, iterations, false,
               [&h, jobs] { return plainWindow(h.shopFolder(jobs), false); }});
        h.add({"business_window", "totals", jobs, Side::Ours, iterations, false,
               [&h, jobs] { return windowTotals(h.shopFolder(jobs)); }});
        h.add({"business_window", "totals", jobs, Side::Reference, iterations, false,
               [&h, jobs] { return plainWindow(h.shopFolder(jobs), true); }});
    }
    return h.run();
}
