// The archive in the grid, headless: ui::DbGrid over the business query (the columns, bands and
// row colours of the business window) against Qt's QSqlQueryModel + QTableView over the same
// file, both in a window of the same size. Two figures: the first paint (from opening the query
// to the first screen of rows painted) and the scroll to the end (from there to the last row
// painted), with the memory held after it and its peak, measured in a fresh process from before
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

#include "data/DataModule.h"
#include "support/Harness.h"
#include "support/Painted.h"
#include "support/Raw.h"
#include "ui/Colors.h"
#include "ui/DbGrid.h"

using namespace pd;
using namespace pd::bench;

namespace {

const char* const kSql = "Select * From BusinessMainBAK Order By bBatchCode";
constexpr int kWidth = 1024, kHeight = 640;

int64_t archivedJobs(const QString& folder) {
    raw::Connection db(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    return db.number("SELECT count(*) FROM BusinessMainBAK");
}

// The business window's grid of archived jobs.
void setUpBusinessGrid(ui::DbGrid& grid) {
    using ui::ColumnKind;
    using ui::GridColumn;
    grid.setKeyField(QStringLiteral("bBatchCode"));
    grid.setReadOnly(true);
    grid.setRowSelect(true);
    grid.setSortingEnabled(true);
    grid.setBands({{QString(), true}, {QString(), false}});
    grid.setBandHeaderVisible(false);
    auto col = [](const char* caption, const char* field, ColumnKind kind = ColumnKind::Text) {
        return GridColumn::make(QString::fromUtf8(caption), QString::fromLatin1(field), kind)
            .inBand(1);
    };
    grid.setColumns({
        GridColumn::make(QStringLiteral("流水号"), QStringLiteral("bBatchCode")).inBand(0),
        GridColumn::make(QStringLiteral("会员号"), QStringLiteral("cCode")).inBand(0),
        GridColumn::make(QStringLiteral("姓名"), QStringLiteral("cName")).inBand(0),
        GridColumn::make(QStringLiteral("价格类型"), QStringLiteral("cPriceType")).inBand(0),
        GridColumn::make(QStringLiteral("月结"), QStringLiteral("cIfChalkItUp"), ColumnKind::Check)
            .inBand(0)
            .hidden(),
        col("收件日期", "bAcceptDate", ColumnKind::Date),
        col("时间", "bAcceptTime", ColumnKind::Time),
        col("取件时间", "bGetTime"),
        col("总金额", "bSumMoney", ColumnKind::Mask).right(),
        col("预付款", "bBeforePay", ColumnKind::Mask).right(),
        col("付款", "bPay", ColumnKind::Mask).right(),
        col("取件时间", "bGetTime_", ColumnKind::Date),
        col("收件操作员", "oCode"),
        col("取件操作员", "oCode_"),
        col("N", "bIfOpenNation", ColumnKind::Check),
        col("A", "bIfOpenArea", ColumnKind::Check),
        col("冲卷", "cjname"),
        col("机房", "jfname"),
        col("电脑", "dnname"),
        col("摄影", "syname"),
        col("备注", "bMemo", ColumnKind::Memo),
    });
    // A job of a customer who is not on credit and still owes is painted apart.
    grid.setRowColorHook([](const ui::DbGrid& g, int row) {
        const bool credit = g.value(row, QStringLiteral("cIfChalkItUp")).toBool();
        if (!credit && g.value(row, QStringLiteral("bPay")).value<Money>() <
                           g.value(row, QStringLiteral("bSumMoney")).value<Money>())
            return ui::windowsColor(14466754);
        return ui::alternatingRowColor(row);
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
    void check() const {
        if (grid->rowCount() != jobs)
            fatal(QStringLiteral("ours: the grid shows %1 of %2 jobs")
                      .arg(grid->rowCount())
                      .arg(jobs));
    }
    void closeWindow() {
        top.hide();
        dm->BusinessMainBAK.close();
    }
};

struct ReferenceWindow {
    QString connection;
    QWidget top;
    QTableView* view;
    QSqlQueryModel model;
    int64_t jobs;

    explicit ReferenceWindow(const QString& folder) : jobs(archivedJobs(folder)) {
        static int made = 0;
        connection = QStringLiteral("reference%1").arg(++made);
        const int64_t cacheSize = [&] {
            TDM like(folder);
            raw::Connection settings(like.DSDB.path(), like.DSDB.handle());
            return settings.number("PRAGMA cache_size");
        }();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
        if (!db.open()) throw std::runtime_error("QSQLITE cannot open the shop");
        QSqlQuery(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize), db);
        auto* layout = new QVBoxLayout(&top);
        view = new QTableView(&top);
        layout->addWidget(view);
        view->setModel(&model);
        top.resize(kWidth, kHeight);
    }
    ~ReferenceWindow() {
        view->setModel(nullptr);
        model.clear();
        QSqlDatabase::database(connection).close();
        QSqlDatabase::removeDatabase(connection);
    }

    void openAndPaint() {
        forgetPaints(*view);
        model.setQuery(QString::fromLatin1(kSql), QSqlDatabase::database(connection));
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

}  // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    Harness h(argc, argv, "the archive in a grid");
    h.describe("grid_first_paint",
               "grid first paint over the archive (open \"Select * From BusinessMainBAK Order By "
               "bBatchCode\", show, first screen of rows painted)",
               "QSqlQueryModel + QTableView over the same file");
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
        h.add({"grid_scroll_end", "", jobs, Side::Ours, iterations, true,
               [&h, jobs] { return scrollToEnd<OurWindow>(h.shopFolder(jobs)); }});
        h.add({"grid_scroll_end", "", jobs, Side::Reference, iterations, true,
               [&h, jobs] { return scrollToEnd<ReferenceWindow>(h.shopFolder(jobs)); }});
    }
    return h.run();
}
