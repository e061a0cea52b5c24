// The business charts (经营图表) over a five-year shop, headless: the window opening on the takings
// per day of the last 31 days (through the Interaction seam, as the menu opens it: its reader's
// thread and connection made, the figures read off the window's thread, the chart drawn and
// painted), and its switches to the takings per month of the last 12 months, per operator, the
// sales per kind of work and the jobs per day, each until the new chart is painted. The
// reference is the raw SQL summing the same figures with the C API on a connection already open:
// the day close's takings (prepayments of the three job tables, the cash money records of the
// journal and of the returns' audit, the monthly settlements, less the refunds, each record to
// the fen) grouped by day, by month or by operator; the lines' amounts by kind; the jobs by day.
// Both sides' totals are checked against each other. The figures are also read alone, without
// the window, on a connection beside the desk's as the window's reader reads them.
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "accounts/ChartFigures.h"
#include "accounts/TfrmBusinessChart.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "support/ChartSql.h"
#include "support/Harness.h"
#include "support/Painted.h"
#include "support/Raw.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

using namespace pd;
using namespace pd::bench;
using accounts::ChartView;
using accounts::TfrmBusinessChart;

namespace {

// The generated shop works up to 2026-03-16; the owner looks at the charts the morning after.
const QDateTime kMorningAfter(QDate(2026, 3, 17), QTime(9, 0));

// The raw statements of one view, prepared once; each gives a key and a number per row, which
// are summed by key.
struct RawView {
    struct Part {
        std::unique_ptr<raw::Statement> st;
        ChartStatement text;
    };
    std::vector<Part> parts;

    RawView(raw::Connection& db, ChartView view) {
        for (ChartStatement& text : chartStatements(view))
            parts.push_back({std::make_unique<raw::Statement>(db, text.sql.c_str()), text});
    }

    std::map<std::string, int64_t> run(const ChartPeriod& p) {
        std::map<std::string, int64_t> sums;
        for (Part& part : parts) {
            raw::Statement& st = *part.st;
            st.bindText(1, p.from);
            st.bindText(2, part.text.untilNext ? p.next : p.to);
            while (st.step()) {
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
                sums[key ? key : ""] += part.text.sign * sqlite3_column_int64(st.get(), 1);
            }
            st.reset();
        }
        return sums;
    }
};

// What both sides must come to: the money to the fen (units), or the jobs.
int64_t totalOf(const std::map<std::string, int64_t>& sums) {
    int64_t total = 0;
    for (const auto& [key, value] : sums) total += value;
    return total;
}

int64_t totalOf(const accounts::ChartFigures& f) {
    return f.countsJobs() ? f.totalCount() : f.total().units();
}

int64_t expectedTotal(const QString& folder, ChartView view) {
    raw::Connection db(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    return totalOf(RawView(db, view).run(chartPeriodOf(view)));
}

// Watches the chart's paints once the figures have been shown: the time taken is that of the
// last paint, once none has followed for a while (a chart painted half placed and again
// placed would count its second paint).
class ChartPaints : public QObject {
public:
    explicit ChartPaints(TfrmBusinessChart& window) {
        window.chartView->viewport()->installEventFilter(this);
        connect(&window, &TfrmBusinessChart::figuresShown, this, [this] { shown_ = true; });
    }
    void forget() { shown_ = painted_ = false; }
    // Runs the event loop until the chart, with figures that arrived, has been painted and no
    // paint has followed for 30 ms; `p` stops at the end of the last paint.
    void wait(Probe* p) {
        QElapsedTimer waited, quiet;
        waited.start();
        bool seen = false;
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (painted_) {
                painted_ = false;
                if (p) p->stop();
                seen = true;
                quiet.start();
            }
            if (seen && quiet.elapsed() > 30) return;
            if (waited.elapsed() > 120000) fatal(QStringLiteral("the chart was not painted"));
        }
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && shown_) painted_ = true;
        return false;
    }

private:
    bool shown_ = false;
    bool painted_ = false;
};

struct Desk {
    std::unique_ptr<TDM> dm;
    ui::ScriptedInteraction interaction;
    TfrmBusinessChart* window = nullptr;
    std::unique_ptr<ChartPaints> paints;

    explicit Desk(const QString& folder) : dm(std::make_unique<TDM>(folder)) {
        clock::setFixed(kMorningAfter);
        DM->operatorGrade = 1;
        // The program makes its windows once at start-up; so does the desk here.
        window = &ui::forms::get<TfrmBusinessChart>();
        paints = std::make_unique<ChartPaints>(*window);
    }
    ~Desk() {
        paints.reset();
        ui::forms::clear();
        clock::useSystem();
    }
    void choose(ChartView view) {
        window->cbView->setCurrentIndex(window->cbView->findData(int(view)));
    }
};

void check(int64_t got, int64_t expected, const char* side) {
    if (got == expected) return;
    fatal(QStringLiteral("%1: the chart's total is %2 instead of %3")
              .arg(QLatin1String(side))
              .arg(got)
              .arg(expected));
}

// The window opening from the menu, until its first chart is painted.
Body oursOpening(const QString& folder) {
    auto desk = std::make_shared<Desk>(folder);
    const int64_t expected = expectedTotal(folder, ChartView::DailyTakings);
    return [desk, expected](Probe& p) {
        desk->interaction.queueModal(QStringLiteral("TfrmBusinessChart"), [&](QDialog&) {
            desk->paints->wait(&p);
            return int(QDialog::Rejected);
        });
        desk->paints->forget();
        p.start();
        TfrmBusinessChart::openWindow();
        check(totalOf(desk->window->figures()), expected, "ours");
    };
}

// The open window switched from the days to `view`, until its chart is painted.
Body oursSwitch(const QString& folder, ChartView view) {
    auto desk = std::make_shared<Desk>(folder);
    desk->window->prepare();
    desk->window->resize(1024, 700);
    desk->window->show();
    const int64_t expected = expectedTotal(folder, view);
    return [desk, view, expected](Probe& p) {
        // Untimed: back on the days, their chart painted.
        if (desk->window->view() != ChartView::DailyTakings || desk->window->reading()) {
            desk->paints->forget();
            desk->choose(ChartView::DailyTakings);
            desk->paints->wait(nullptr);
        }
        desk->paints->forget();
        p.start();
        desk->choose(view);
        desk->paints->wait(&p);
        check(totalOf(desk->window->figures()), expected, "ours");
    };
}

// The figures alone, read as the window's reader reads them (a connection of its own beside the
// desk's), without the window: what the reading costs over the raw SQL.
Body oursReading(const QString& folder, ChartView view) {
    auto dm = std::make_shared<TDM>(folder);
    auto db = std::make_shared<Database>();
    db->openAlongside(dm->DSDB.path());
    const int64_t expected = expectedTotal(folder, view);
    const QDate from = QDate::fromString(QString::fromStdString(chartPeriodOf(view).from), Qt::ISODate);
    const QDate to = QDate::fromString(QString::fromStdString(chartPeriodOf(view).to), Qt::ISODate);
    return [dm, db, view, from, to, expected](Probe& p) {
        p.start();
        const accounts::ChartFigures f = accounts::chartFigures(*db, view, from, to);
        p.stop();
        check(totalOf(f), expected, "ours");
    };
}

Body reference(const QString& folder, ChartView view) {
    auto db = [&] {
        TDM like(folder);
        return std::make_shared<raw::Connection>(like.DSDB.path(), like.DSDB.handle());
    }();
    auto v = std::make_shared<RawView>(*db, view);
    const int64_t expected = expectedTotal(folder, view);
    return [db, v, view, expected](Probe& p) {
        p.start();
        const auto sums = v->run(chartPeriodOf(view));
        p.stop();
        check(totalOf(sums), expected, "reference");
    };
}

struct Figure {
    const char* name;
    ChartView view;
    bool window;  // the window until painted, or the figures alone
    const char* title;
    const char* reference;
};

const Figure kFigures[] = {
    {"chart_open", ChartView::DailyTakings, true,
     "business charts opening: takings per day of the last 31 days, painted",
     "raw sums of the takings per day, to the fen"},
    {"chart_months", ChartView::MonthlyTakings, true,
     "switch to the takings per month of the last 12 months, painted",
     "raw sums of the takings per month, to the fen"},
    {"chart_operators", ChartView::OperatorTakings, true,
     "switch to the takings per operator of the 31 days, painted",
     "raw sums of the takings per operator, to the fen"},
    {"chart_kinds", ChartView::SalesByKind, true,
     "switch to the sales per kind of work of the 31 days, painted",
     "raw sums of the lines' amounts per kind"},
    {"chart_jobs", ChartView::DailyJobs, true, "switch to the jobs taken in per day, painted",
     "raw counts of the jobs per day"},
    {"read_days", ChartView::DailyTakings, false,
     "figures alone: takings per day of the last 31 days", "raw sums per day"},
    {"read_months", ChartView::MonthlyTakings, false,
     "figures alone: takings per month of the last 12 months", "raw sums per month"},
    {"read_operators", ChartView::OperatorTakings, false,
     "figures alone: takings per operator of the 31 days", "raw sums per operator"},
    {"read_kinds", ChartView::SalesByKind, false, "figures alone: sales per kind of the 31 days",
     "raw sums per kind"},
    {"read_jobs", ChartView::DailyJobs, false, "figures alone: jobs taken in per day",
     "raw counts per day"},
};

}  // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    Harness h(argc, argv, "the business charts");
    for (const Figure& f : kFigures) h.describe(f.name, f.title, f.reference);
    for (int jobs : h.sizes())
        for (const Figure& f : kFigures) {
            const ChartView view = f.view;
            const bool window = f.window;
            const bool opening = std::string(f.name) == "chart_open";
            h.add({f.name, "", jobs, Side::Ours, 10, false, [&h, jobs, view, window, opening] {
                       const QString folder = h.shopFolder(jobs);
                       if (!window) return oursReading(folder, view);
                       return opening ? oursOpening(folder) : oursSwitch(folder, view);
                   }});
            h.add({f.name, "", jobs, Side::Reference, 10, false,
                   [&h, jobs, view] { return reference(h.shopFolder(jobs), view); }});
        }
    return h.run();
}
