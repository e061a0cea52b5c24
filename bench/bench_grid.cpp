// The archive in the grid, headless: ui::DbGrid over the business query (the columns, bands and
// row colours of the business window, its own column list) against Qt's QSqlQueryModel + QTableView
// over the same file, both in a window of the same size. Two figures: the first paint (from opening
// the query to the first screen of rows painted) and the scroll to the end (from there to the last
// row painted), with the memory held after it and its peak, measured in a fresh process from before
// the query was opened.
#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>
#include <stdexcept>

#include "accounts/JobColumns.h"
#include "data/DataModule.h"
#include "support/Harness.h"
#include "support/Painted.h"
#include "support/QtSql.h"
#include "support/Raw.h"
#include "ui/Colors.h"
#include "ui/DbGrid.h"
#include "ui/FieldText.h"

using namespace pd;
using namespace pd::bench;

namespace {

const char* const kSql = "Select * From BusinessMainBAK Order By bBatchCode";
constexpr int kWidth = 1024, kHeight = 640;

int64_t archivedJobs(const QString& folder) {
    raw::Connection db(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    return db.number("SELECT count(*) FROM BusinessMainBAK");
}

// The business window's grid of archived jobs, set up as TfrmZAccFind sets it up.
void setUpBusinessGrid(ui::DbGrid& grid) {
    grid.setKeyField(QStringLiteral("bBatchCode"));
    grid.setReadOnly(true);
    grid.setRowSelect(true);
    grid.setSortingEnabled(true);
    grid.setBands(accounts::jobBands());
    grid.setBandHeaderVisible(false);
    grid.setColumns(accounts::businessQueryColumns());
    grid.setRowColorHook([](const ui::DbGrid& g, int row) -> QColor {
        const bool credit = g.value(row, QStringLiteral("cIfChalkItUp")).toBool();
        const auto pay = ui::moneyOf(g.value(row, QStringLiteral("bPay")));
        const auto total = ui::moneyOf(g.value(row, QStringLiteral("bSumMoney")));
        if (!credit && pay && total && *pay < *total) return ui::windowsColor(14466754);
        return QColor();
    });
}

struct OurWindow {
    std::unique_ptr<TDM> dm;
    QWidget top;
    ui::DbGrid* grid;
    int64_t jobs;

    explicit OurWindow(const QString& folder)
        : dm(std::make_unique<TDM>(folder)), jobs(archivedJobs(folder)) {
        auto* layout = new QVBoxLayout(&top);
        grid = new ui::DbGrid(&top);
        layout->addWidget(grid);
        setUpBusinessGrid(*grid);
        grid->setQuery(&dm->BusinessMainBAK);
        top.resize(kWidth, kHeight);
    }
    ~OurWindow() { grid->setQuery(nullptr); }

    void openAndPaint() {
        Query& q = dm->BusinessMainBAK;
        forgetPaints(*grid->view());
        q.setSql(QString::fromLatin1(kSql));
        q.open();
        top.show();
        waitUntilPainted(*grid->view(), 0);
    }
    void scrollToEnd() {
        forgetPaints(*grid->view());
        grid->view()->scrollToBottom();
        waitUntilPainted(*grid->view(), grid->rowCount() - 1);
    }
    // A click on the total's caption: the grid sorts by it, largest first.
    void sortByTotal() {
        forgetPaints(*grid->view());
        grid->sortByColumn(grid->columnIndex(QStringLiteral("bSumMoney")), Qt::DescendingOrder);
        // The grid keeps the current job in view, wherever the sort put it.
        waitUntilPainted(*grid->view(), std::max(0, grid->currentRow()));
        if (grid->rowCount() != jobs) fatal(QStringLiteral("ours: the sorted grid lost jobs"));
    }
    void check() const {
        if (grid->rowCount() != jobs)
            fatal(QStringLiteral("ours: the grid shows %1 of %2 jobs")
                      .arg(grid->rowCount())
                      .arg(jobs));
    }
    void closeWindow() {
        top.hide();
        grid->clearSort();
        dm->BusinessMainBAK.close();
    }
};

struct ReferenceWindow {
    QtConnection connection;
    QWidget top;
    QTableView* view;
    QSqlQueryModel model;
    int64_t jobs;

    explicit ReferenceWindow(const QString& folder) : connection(folder), jobs(archivedJobs(folder)) {
        auto* layout = new QVBoxLayout(&top);
        view = new QTableView(&top);
        layout->addWidget(view);
        view->setModel(&model);
        top.resize(kWidth, kHeight);
    }
    ~ReferenceWindow() {
        view->setModel(nullptr);
        model.clear();
    }

    void openAndPaint() {
        forgetPaints(*view);
        model.setQuery(QString::fromLatin1(kSql), connection.database());
        top.show();
        waitUntilPainted(*view, 0);
    }
    void scrollToEnd() {
        forgetPaints(*view);
        // The model reads on as the view asks for more; at the end it has read every row.
        while (model.canFetchMore()) model.fetchMore();
        view->scrollToBottom();
        waitUntilPainted(*view, model.rowCount() - 1);
    }
    // What a plain Qt program does for a sort: the statement again, in the new order.
    void sortByTotal() {
        forgetPaints(*view);
        model.setQuery(QStringLiteral("Select * From BusinessMainBAK Order By bSumMoney Desc"),
                       connection.database());
        waitUntilPainted(*view, 0);
    }
    void check() const {
        if (model.rowCount() != jobs)
            fatal(QStringLiteral("reference: the view shows %1 of %2 jobs")
                      .arg(model.rowCount())
                      .arg(jobs));
    }
    void closeWindow() {
        top.hide();
        model.clear();
    }
};

template <class Window>
Body firstPaint(const QString& folder) {
    auto w = std::make_shared<Window>(folder);
    return [w](Probe& p) {
        p.start();
        w->openAndPaint();
        p.stop();
        w->closeWindow();
    };
}

template <class Window>
Body scrollToEnd(const QString& folder) {
    auto w = std::make_shared<Window>(folder);
    return [w](Probe& p) {
        p.baseline();
        w->openAndPaint();
        p.start();
        w->scrollToEnd();
        p.stop();
        w->check();
        w->closeWindow();
    };
}

template <class Window>
Body sortByTotal(const QString& folder) {
    auto w = std::make_shared<Window>(folder);
    return [w](Probe& p) {
        w->openAndPaint();
        p.start();
        w->sortByTotal();
        p.stop();
        w->closeWindow();
    };
}

}  // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    Harness h(argc, argv, "the archive in a grid");
    h.describe("grid_first_paint",
               "grid first paint over the archive (open \"Select * From BusinessMainBAK Order By "
               "bBatchCode\", show, first screen of rows painted)",
               "QSqlQueryModel + QTableView over the same file");
    h.describe("grid_sort",
               "header click on the total (bSumMoney, largest first) after the first paint, "
               "sorted first screen painted",
               "QSqlQueryModel given the statement again with Order By bSumMoney Desc");
    h.describe("grid_scroll_end",
               "grid scroll to the end after the first paint, last row painted; memory from "
               "before the opening to after the scroll",
               "QSqlQueryModel + QTableView reading on to the end");
    for (int jobs : h.sizes()) {
        const int iterations = jobs >= 1000000 ? 3 : 5;
        h.add({"grid_first_paint", "", jobs, Side::Ours, iterations, false,
               [&h, jobs] { return firstPaint<OurWindow>(h.shopFolder(jobs)); }});
        h.add({"grid_first_paint", "", jobs, Side::Reference, iterations, false,
               [&h, jobs] { return firstPaint<ReferenceWindow>(h.shopFolder(jobs)); }});
        h.add({"grid_sort", "", jobs, Side::Ours, iterations, false,
               [&h, jobs] { return sortByTotal<OurWindow>(h.shopFolder(jobs)); }});
        h.add({"grid_sort", "", jobs, Side::Reference, iterations, false,
               [&h, jobs] { return sortByTotal<ReferenceWindow>(h.shopFolder(jobs)); }});
        h.add({"grid_scroll_end", "", jobs, Side::Ours, iterations, true,
               [&h, jobs] { return scrollToEnd<OurWindow>(h.shopFolder(jobs)); }});
        h.add({"grid_scroll_end", "", jobs, Side::Reference, iterations, true,
               [&h, jobs] { return scrollToEnd<ReferenceWindow>(h.shopFolder(jobs)); }});
    }
    return h.run();
}
