// The business charts: their takings are the day close's to the fen, day by day, month by month
// and operator by operator; the kinds of work, the jobs taken in, the workbook, the picture and
// the printed page; an empty period; and the window painted while the figures are still read.
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPieSeries>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QTest>

#include "AccountsTests.h"
#include "DayCloseShop.h"
#include "accounts/ChartFigures.h"
#include "accounts/DayClose.h"
#include "accounts/TfrmBusinessChart.h"
#include "data/ReaderThread.h"
#include "report/Document.h"
#include "ui/Forms.h"
#include "ui/DateEdit.h"
#include "ui/ScriptedInteraction.h"

using dayclose_test::at;
using dayclose_test::DayCloseShop;
using dayclose_test::kDay;
using dayclose_test::yuan;
using pd::DM;
using pd::Money;
using pd::accounts::ChartFigures;
using pd::accounts::ChartView;
using pd::accounts::TfrmBusinessChart;

Q_DECLARE_METATYPE(ChartView)

namespace {

// The day-close shop (a day of every kind of operation on 2026-03-17, work on the days before)
// with February's work beside it: a job paid at intake to a third of a fen, and a prepaid job
// returned the next day; and a job of three other kinds of work on the day.
struct ChartShop : DayCloseShop {
    ChartShop() {
        intake("20", "", false, "33.333", "0", true, at(QDate(2026, 2, 20), 10));
        intake("21", "C001", false, "50", "20", false, at(QDate(2026, 2, 24), 10));
        giveBack("21", false, "20", at(QDate(2026, 2, 25), 10));
        pd::intake::IntakeJob job;
        job.batchCode = QStringLiteral("22");
        job.pickupTime = QStringLiteral("一小时");
        job.total = yuan("50.5");
        job.collectNow = true;
        job.operatorCode = QStringLiteral("01");
        DM->SetBatchCode(job.batchCode);
        DM->BusinessSec_Temp.close();
        for (const auto& [code, amount] : {std::pair{"D001", "12.5"}, std::pair{"C001", "8"},
                                           std::pair{"S001", "30"}}) {
            pd::intake::PendingLine line;
            line.batchCode = job.batchCode;
            line.itemCode = QString::fromLatin1(code);
            line.itemName = QStringLiteral("项目");
            line.unit = QStringLiteral("件");
            line.quantityText = QStringLiteral("1");
            line.price = line.amount = yuan(amount);
            pd::intake::savePendingLine(*DM, line);
        }
        pd::intake::commitIntake(*DM, job, at(kDay, 16));
    }
};

// The chart window as the menu prepares it, let go at the end of the test.
struct Window {
    TfrmBusinessChart& w = pd::ui::forms::get<TfrmBusinessChart>();
    Window() {
        w.prepare();
        w.show();
        // Alt+E and Alt+P reach the buttons of the active window.
        w.activateWindow();
        (void)QTest::qWaitForWindowActive(&w);
    }
    ~Window() {
        w.hide();
        w.FormClose();
    }
    // Lets the event loop turn until the figures asked for have arrived.
    bool settled() { return QTest::qWaitFor([this] { return !w.reading(); }, 20000); }
    bool choose(ChartView view) {
        w.cbView->setCurrentIndex(w.cbView->findData(int(view)));
        return settled();
    }
};

Money dayCloseTakings(const QDate& day, const QString& op = QString()) {
    return pd::accounts::dayFigures(*DM, day, op).takings();
}

// The rows of the workbook's sheet as openpyxl reads them: each cell as its type and its value.
QList<QStringList> readBack(const QString& path) {
    QProcess python;
    python.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json,sys,openpyxl\n"
                                 "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "print(json.dumps([[type(c.value).__name__+'|'+str(c.value) "
                                 "for c in r] for r in ws.iter_rows()], ensure_ascii=False))"),
                  path});
    QList<QStringList> rows;
    if (!python.waitForFinished(60000) || python.exitCode() != 0) return rows;
    for (const auto& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const auto& cell : row.toArray()) cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// While it lives, every read of the charts waits in the reader's thread until let go.
struct HeldReads {
    QSemaphore gate;
    HeldReads() {
        pd::ReaderThread::setBeforeEachRead([this] { gate.acquire(); });
    }
    ~HeldReads() {
        gate.release(100);
        pd::ReaderThread::setBeforeEachRead({});
    }
};

}  // namespace

class TestBusinessChart : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { pd::ReaderThread::setBeforeEachRead({}); }
    void daysAndMonthsAgreeWithTheDayCloses();
    void operatorsAgreeWithTheirDayCloses();
    void kindsOfWorkAndJobsTakenIn();
    void emptyPeriodShowsAZeroTotal_data();
    void emptyPeriodShowsAZeroTotal();
    void periodFollowsTheView();
    void workbookRowsReadBack();
    void pictureIsSavedAndNotBlank();
    void previewPrintsTheChartOnA4Landscape();
    void windowPaintsBeforeTheFiguresArriveWhileAnotherDeskWrites();
    void aFailedReadIsShownAndTheNextOneWorks();
};

// The window opens on the last 31 days: each day's bar is that day's close for every operator,
// to the fen; the months of the last year are the sums of their days' closes.
void TestBusinessChart::daysAndMonthsAgreeWithTheDayCloses() {
    ChartShop s;
    pd::ui::ScriptedInteraction ui;
    Window win;
    QVERIFY(win.settled());
    const ChartFigures& days = win.w.figures();
    QCOMPARE(days.view, ChartView::DailyTakings);
    QCOMPARE(days.from, QDate(2026, 2, 15));
    QCOMPARE(days.to, kDay);
    QCOMPARE(int(days.bars.size()), 31);
    Money sum;
    for (const auto& bar : days.bars) {
        QCOMPARE(bar.amount, dayCloseTakings(bar.date));
        sum += bar.amount;
    }
    QCOMPARE(days.bars.back().amount, yuan("280.85"));  // the close's 230.35 and job 22's 50.50
    QCOMPARE(days.bars[5].amount, yuan("33.33"));       // 02-20, to the fen as it was counted
    QCOMPARE(days.bars[10].amount, yuan("-20"));        // 02-25: the refund alone
    QCOMPARE(days.total(), sum);
    QVERIFY(win.w.chartView->chart()->title().contains(QStringLiteral("合计:￥391.18")));

    QVERIFY(win.choose(ChartView::MonthlyTakings));
    const ChartFigures& months = win.w.figures();
    QCOMPARE(months.from, QDate(2025, 4, 1));
    QCOMPARE(int(months.bars.size()), 12);
    for (const auto& bar : months.bars) {
        Money closes;
        for (QDate d = bar.date; d.month() == bar.date.month() && d <= kDay; d = d.addDays(1))
            closes += dayCloseTakings(d);
        QCOMPARE(bar.amount, closes);
    }
    QCOMPARE(months.bars[10].caption, QStringLiteral("2026-02"));
    QCOMPARE(months.bars[10].amount, yuan("33.33"));  // prepaid 20, refunded 20
    QCOMPARE(months.bars[11].amount, yuan("357.85"));
    QVERIFY(ui.messages.empty());
}

void TestBusinessChart::operatorsAgreeWithTheirDayCloses() {
    ChartShop s;
    pd::ui::ScriptedInteraction ui;
    Window win;
    QVERIFY(win.choose(ChartView::OperatorTakings));
    const ChartFigures& f = win.w.figures();
    QCOMPARE(int(f.bars.size()), 2);
    QCOMPARE(f.bars[0].caption, QStringLiteral("01 店长"));
    QCOMPARE(f.bars[1].caption, QStringLiteral("02"));  // no operator of that code any more
    for (const QString op : {QStringLiteral("01"), QStringLiteral("02")}) {
        Money closes;
        for (QDate d = f.from; d <= f.to; d = d.addDays(1)) closes += dayCloseTakings(d, op);
        QCOMPARE(f.bars[op == "01" ? 0 : 1].amount, closes);
    }
    QCOMPARE(f.bars[1].amount, yuan("100"));
    QCOMPARE(f.total(), yuan("391.18"));  // every day's bar of the same period together
}

// Sales per kind: the lines of the jobs taken in during the period, returned ones left out, by
// the item code's first letter; jobs per day count every job taken in, returned ones too.
void TestBusinessChart::kindsOfWorkAndJobsTakenIn() {
    ChartShop s;
    pd::ui::ScriptedInteraction ui;
    Window win;
    QVERIFY(win.choose(ChartView::SalesByKind));
    QVERIFY(win.w.cbShape->isEnabled());
    const ChartFigures& kinds = win.w.figures();
    QStringList shown;
    for (const auto& bar : kinds.bars) shown << bar.caption + QLatin1Char(' ') + bar.amount.toMask();
    QCOMPARE(shown, (QStringList{"普通胶卷 ￥480.68", "数码冲印 ￥12.50", "商品零售 ￥8.00",
                                 "反转片 ￥0.00", "制作服务 ￥30.00"}));
    // As a pie: a slice for each kind sold; as bars: a bar for each kind.
    auto* pie = qobject_cast<QPieSeries*>(win.w.chartView->chart()->series().value(0));
    QVERIFY(pie);
    QCOMPARE(pie->count(), 4);
    win.w.cbShape->setCurrentIndex(win.w.cbShape->findText(QStringLiteral("柱状图")));
    auto* bars = qobject_cast<QBarSeries*>(win.w.chartView->chart()->series().value(0));
    QVERIFY(bars);
    QCOMPARE(bars->barSets().first()->count(), 5);

    QVERIFY(win.choose(ChartView::DailyJobs));
    QVERIFY(!win.w.cbShape->isEnabled());
    const ChartFigures& jobs = win.w.figures();
    QCOMPARE(jobs.bars.back().count, 5);                 // 1, 2, 3, 9 (returned since) and 22
    QCOMPARE(jobs.bars[jobs.bars.size() - 2].count, 6);  // 03-16
    QCOMPARE(jobs.totalCount(), 15);
    QVERIFY(win.w.chartView->chart()->title().contains(QStringLiteral("合计:15 单")));
}

void TestBusinessChart::emptyPeriodShowsAZeroTotal_data() {
    QTest::addColumn<ChartView>("view");
    QTest::addColumn<int>("bars");
    QTest::addColumn<QString>("total");
    QTest::newRow("days") << ChartView::DailyTakings << 31 << "合计:￥0.00";
    QTest::newRow("months") << ChartView::MonthlyTakings << 12 << "合计:￥0.00";
    QTest::newRow("operators") << ChartView::OperatorTakings << 0 << "合计:￥0.00";
    QTest::newRow("kinds") << ChartView::SalesByKind << 5 << "合计:￥0.00";
    QTest::newRow("jobs") << ChartView::DailyJobs << 31 << "合计:0 单";
}

// A shop with no work at all: every view draws, with nothing in it and a total of nothing.
void TestBusinessChart::emptyPeriodShowsAZeroTotal() {
    QFETCH(ChartView, view);
    QFETCH(int, bars);
    QFETCH(QString, total);
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    Window win;
    QVERIFY(win.choose(view));
    QCOMPARE(int(win.w.figures().bars.size()), bars);
    QCOMPARE(win.w.figures().total(), Money());
    QVERIFY(win.w.chartView->chart()->title().endsWith(total));
    QVERIFY(win.w.bbtnExcel->isEnabled());
    QVERIFY(ui.messages.empty());
}

void TestBusinessChart::periodFollowsTheView() {
    ChartShop s;
    pd::ui::ScriptedInteraction ui;
    Window win;
    QVERIFY(win.settled());
    // The months come with their year; the days with their month again.
    QVERIFY(win.choose(ChartView::MonthlyTakings));
    QCOMPARE(win.w.dedtFrom->dateValue(), QDate(2025, 4, 1));
    QVERIFY(win.choose(ChartView::OperatorTakings));
    QCOMPARE(win.w.dedtFrom->dateValue(), QDate(2025, 4, 1));  // the period shown is kept
    QVERIFY(win.choose(ChartView::DailyTakings));
    QCOMPARE(win.w.dedtFrom->dateValue(), QDate(2026, 2, 15));
    // A period of its own: the two days of 03-16 and 03-17.
    win.w.dedtFrom->setDateValue(QDate(2026, 3, 16));
    QVERIFY(win.settled());
    QCOMPARE(int(win.w.figures().bars.size()), 2);
    QCOMPARE(win.w.figures().total(), dayCloseTakings(kDay) + dayCloseTakings(kDay.addDays(-1)));
    // A period upside down, and more days than bars: said so, nothing to hand on.
    win.w.dedtFrom->setDateValue(QDate(2026, 3, 18));
    QVERIFY(!win.w.reading());
    QCOMPARE(win.w.labState->text(), QStringLiteral("开始日期不能晚于结束日期,请重新选择日期。"));
    QVERIFY(!win.w.bbtnExcel->isEnabled());
    win.w.dedtFrom->setDateValue(QDate(2025, 1, 1));
    QVERIFY(win.w.labState->text().startsWith(QStringLiteral("按日统计最多 366 天")));
    QVERIFY(!win.w.bbtnPreview->isEnabled());
    win.w.dedtFrom->clearDate();
    QCOMPARE(win.w.labState->text(), QStringLiteral("请输入开始日期和结束日期。"));
    // The first day typed whole, Tab: the figures of the new period.
    win.w.dedtFrom->setFocus();
    QTest::keyClicks(win.w.dedtFrom, QStringLiteral("2026-03-10"));
    QTest::keyClick(win.w.dedtFrom, Qt::Key_Tab);
    QCOMPARE(win.w.dedtFrom->dateValue(), QDate(2026, 3, 10));
    QVERIFY(win.settled());
    QCOMPARE(int(win.w.figures().bars.size()), 8);
    QCOMPARE(win.w.figures().from, QDate(2026, 3, 10));
    QVERIFY(ui.messages.empty());
}

void TestBusinessChart::workbookRowsReadBack() {
    ChartShop s;
    pd::ui::ScriptedInteraction ui;
    Window win;
    QVERIFY(win.settled());
    const QString days = s.shop.path(QStringLiteral("days.xlsx"));
    ui.queueSaveFileName(days);
    // A button's mnemonic presses it as a click does, the moment after.
    QTest::keyClick(&win.w, Qt::Key_E, Qt::AltModifier);
    QTRY_COMPARE(ui.openedUrls, QList<QUrl>{QUrl::fromLocalFile(days)});
    QList<QStringList> rows = readBack(days);
    QCOMPARE(rows.size(), 32);
    QCOMPARE(rows[0], (QStringList{"str|日期", "str|收入(元)"}));
    QCOMPARE(rows[1][0], QStringLiteral("datetime|2026-02-15 00:00:00"));
    QCOMPARE(rows[31][0], QStringLiteral("datetime|2026-03-17 00:00:00"));
    for (int i = 1; i < rows.size(); ++i) {
        QVERIFY2(rows[i][1].startsWith("int|") || rows[i][1].startsWith("float|"),
                 qPrintable(rows[i][1]));
        QCOMPARE(Money::parse(rows[i][1].section(u'|', 1)).value_or(Money::fromYuan(-1)),
                 win.w.figures().bars[size_t(i - 1)].amount);
    }
    QCOMPARE(rows[31][1], QStringLiteral("float|280.85"));

    QVERIFY(win.choose(ChartView::MonthlyTakings));
    const QString months = s.shop.path(QStringLiteral("months.xlsx"));
    ui.queueSaveFileName(months);
    win.w.bbtnExcel->click();
    rows = readBack(months);
    QCOMPARE(rows.size(), 13);
    QCOMPARE(rows[0][0], QStringLiteral("str|月份"));
    QCOMPARE(rows[11], (QStringList{"datetime|2026-02-01 00:00:00", "float|33.33"}));
    // The save dialog proposed the view's name.
    QCOMPARE(ui.saveDialogs.back().initialName, QStringLiteral("每月收入"));
    QCOMPARE(ui.saveDialogs.back().defaultExtension, QStringLiteral("xlsx"));
}

void TestBusinessChart::pictureIsSavedAndNotBlank() {
    ChartShop s;
    pd::ui::ScriptedInteraction ui;
    Window win;
    QVERIFY(win.settled());
    const QString path = s.shop.path(QStringLiteral("chart.png"));
    ui.queueSaveFileName(path);
    // A button's mnemonic presses it as a click does, the moment after.
    QTest::keyClick(&win.w, Qt::Key_P, Qt::AltModifier);
    QTRY_COMPARE(ui.saveDialogs.size(), size_t(1));
    QCOMPARE(ui.saveDialogs.back().defaultExtension, QStringLiteral("png"));
    QImage picture;
    QVERIFY(picture.load(path, "PNG"));
    QCOMPARE(picture.size(), win.w.chartView->size() * 2);
    // The bars are drawn in their colour, the rest on white with grey text.
    int bar = 0, dark = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            const QColor c = picture.pixelColor(x, y);
            if (qAbs(c.red() - 0x2f) < 8 && qAbs(c.green() - 0x6f) < 8 && qAbs(c.blue() - 0xb5) < 8)
                ++bar;
            if (c.lightness() < 110) ++dark;
        }
    QVERIFY2(bar > 100, qPrintable(QString::number(bar)));
    QVERIFY2(dark > 100, qPrintable(QString::number(dark)));
    QVERIFY(win.w.labState->text().contains(path));

    // A folder that cannot be written: said so.
    ui.queueSaveFileName(s.shop.path(QStringLiteral("no such folder/chart.png")));
    win.w.bbtnPicture->click();
    QVERIFY(ui.lastMessage().text.startsWith(QStringLiteral("无法保存 ")));
}

void TestBusinessChart::previewPrintsTheChartOnA4Landscape() {
    ChartShop s;
    pd::ui::ScriptedInteraction ui;
    DM->shop.name = QStringLiteral("光明彩扩");
    Window win;
    QVERIFY(win.choose(ChartView::SalesByKind));
    win.w.bbtnPreview->click();
    QCOMPARE(ui.previewCount, 1);
    const pd::report::Document& page = ui.previews[0];
    QCOMPARE(page.pageCount(), 1);
    QCOMPARE(page.pageSize, QSizeF(297, 210));
    const QPageLayout paper = pd::report::pageLayoutOf(page);
    QCOMPARE(paper.pageSize().id(), QPageSize::A4);
    QCOMPARE(paper.orientation(), QPageLayout::Landscape);
    QCOMPARE(page.text(QStringLiteral("qrlabShopName")), QStringLiteral("光明彩扩"));
    QCOMPARE(page.text(QStringLiteral("qrlabCaption")), QStringLiteral("经营图表 — 业务类别销售"));
    const auto charts = page.items(QStringLiteral("qrImgChart"));
    QCOMPARE(charts.size(), 1);
    const QImage& chart = charts[0]->image;
    QVERIFY(chart.width() > 1500);
    QVERIFY(charts[0]->rect.width() > 250);
    // Drawn, not blank: more than the white of the paper.
    QSet<QRgb> colours;
    for (int y = 0; y < chart.height(); y += 7)
        for (int x = 0; x < chart.width(); x += 7) colours.insert(chart.pixel(x, y));
    QVERIFY(colours.size() > 8);
}

// A long read keeps the window alive: it paints and says it is counting; meanwhile this desk's
// own connection (another desk, as far as the reader's is concerned) takes money, and the
// figures that arrive count it.
void TestBusinessChart::windowPaintsBeforeTheFiguresArriveWhileAnotherDeskWrites() {
    ChartShop s;
    pd::ui::ScriptedInteraction ui;
    HeldReads held;
    Window win;
    QVERIFY(QTest::qWaitForWindowExposed(&win.w));
    QVERIFY(win.w.reading());
    // Longer than a keystroke: the window says so, and has nothing to hand on yet.
    QTRY_COMPARE(win.w.chartView->chart()->title(), QStringLiteral("正在统计..."));
    QCOMPARE(win.w.labState->text(), QStringLiteral("正在统计..."));
    QVERIFY(!win.w.bbtnExcel->isEnabled());
    s.intake("30", "", false, "9.99", "0", true, at(kDay, 17, 30), "02");
    held.gate.release();
    QVERIFY(win.settled());
    QCOMPARE(win.w.figures().bars.back().amount, dayCloseTakings(kDay));
    QCOMPARE(win.w.figures().bars.back().amount, yuan("290.84"));
    // Asked again while the desk writes once more: the newest figures only.
    s.intake("31", "", false, "1", "0", true, at(kDay, 17, 40), "02");
    win.w.sbtnRefresh->click();
    win.w.sbtnRefresh->click();
    held.gate.release(2);
    QVERIFY(win.settled());
    QCOMPARE(win.w.figures().bars.back().amount, yuan("291.84"));
    QVERIFY(win.w.bbtnExcel->isEnabled());
    QVERIFY(ui.messages.empty());
}

// The engine failing under the reader (a disk gone away, another desk's lock held too long): the
// clerk is told in the shop's words, nothing is handed on, and the next read draws again.
void TestBusinessChart::aFailedReadIsShownAndTheNextOneWorks() {
    ChartShop s;
    pd::ui::ScriptedInteraction ui;
    pd::ReaderThread::setBeforeEachRead(
        [] { throw pd::DbError(QStringLiteral("数据库正忙"), QStringLiteral("database is locked")); });
    Window win;
    QVERIFY(win.settled());
    QCOMPARE(ui.messages.size(), size_t(1));
    QCOMPARE(ui.messages[0].kind, pd::ui::MsgKind::Error);
    QVERIFY(ui.messages[0].text.startsWith(QStringLiteral("经营图表未能统计。")));
    QCOMPARE(ui.messages[0].details, QStringLiteral("database is locked"));
    QCOMPARE(win.w.labState->text(), QStringLiteral("未能统计。"));
    QVERIFY(!win.w.bbtnExcel->isEnabled());
    pd::ReaderThread::setBeforeEachRead({});
    win.w.sbtnRefresh->click();
    QVERIFY(win.settled());
    QCOMPARE(win.w.figures().bars.back().amount, dayCloseTakings(kDay));
    QVERIFY(win.w.bbtnExcel->isEnabled());
}

static RegisterAccountsTests<TestBusinessChart> registerBusinessChart;
#include "tst_businesschart.moc"
