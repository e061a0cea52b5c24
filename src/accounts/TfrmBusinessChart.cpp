/*
 * Draws business figures for a chosen view and period, and hands the drawn figures on as a
 * workbook, a picture or a printed page. A change of view or date ends in readFigures, which
 * either refuses the period with a message or gives the read to reader_; the answer comes back to
 * showFigures or showReadFailure. figures_ holds the last figures that arrived, and the outputs
 * work from it, so they ignore a click while a read is pending. prepare has to run before the
 * window is used, since it makes the reader that FormClose drops.
 */
#include "accounts/TfrmBusinessChart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include "accounts/ChartOutput.h"
#include "accounts/WindowParts.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/ReaderThread.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/DateEdit.h"

namespace pd::accounts {

using ui::Interaction;

namespace {

// A read that takes longer than a keystroke shows that it is under way, on the chart itself;
// a shorter one changes nothing on the screen before its chart.
constexpr int kStillReadingMs = 150;

ui::DateEdit* makeDate(QWidget* parent, const char* objectName) {
    auto* edit = new ui::DateEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    return edit;
}

// The views with one bar for each day. They share the limit on the length of the period, and they
// take back their own default period after the monthly view.
bool isDaily(ChartView view) {
    return view == ChartView::DailyTakings || view == ChartView::DailyJobs;
}

}  // namespace

// Builds and connects the controls but reads nothing: there is no reader until prepare makes one.
TfrmBusinessChart::TfrmBusinessChart(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmBusinessChart"));
    setWindowTitle(QStringLiteral("经营图表"));
    // A chart needs the room: the window can be resized and maximised.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(sizeHint());
    auto* top = new QVBoxLayout(this);

    auto* choice = new QHBoxLayout;
    cbView = new QComboBox(this);
    cbView->setObjectName(QStringLiteral("cbView"));
    // The enum value travels as the item's data and view() reads it back from there, so the code
    // does not depend on the item's position. The exception is prepare, which selects index 0 and
    // so opens on whatever is listed first.
    for (ChartView v : {ChartView::DailyTakings, ChartView::MonthlyTakings,
                        ChartView::OperatorTakings, ChartView::SalesByKind, ChartView::DailyJobs})
        cbView->addItem(viewTitle(v), int(v));
    cbShape = new QComboBox(this);
    cbShape->setObjectName(QStringLiteral("cbShape"));
    cbShape->addItem(QStringLiteral("饼图"), int(ChartShape::Pie));
    cbShape->addItem(QStringLiteral("柱状图"), int(ChartShape::Bars));
    dedtFrom = makeDate(this, "dedtFrom");
    dedtTo = makeDate(this, "dedtTo");
    auto* labView = makeLabel(this, "labView", QStringLiteral("图表(&T):"));
    labView->setBuddy(cbView);
    auto* labShape = makeLabel(this, "labShape", QStringLiteral("图形:"));
    labShape->setBuddy(cbShape);
    auto* labFrom = makeLabel(this, "labFrom", QStringLiteral("日期(&D):"));
    labFrom->setBuddy(dedtFrom);
    auto* labTo = makeLabel(this, "labTo", QStringLiteral("至"));
    labTo->setBuddy(dedtTo);
    sbtnRefresh = makeButton(this, "sbtnRefresh", QStringLiteral("刷新(&R)"));
    sbtnRefresh->setToolTip(QStringLiteral("重新统计(其它收银台刚收的款也计入)"));
    choice->addWidget(labView);
    choice->addWidget(cbView);
    choice->addSpacing(8);
    choice->addWidget(labShape);
    choice->addWidget(cbShape);
    choice->addSpacing(8);
    choice->addWidget(labFrom);
    choice->addWidget(dedtFrom);
    choice->addWidget(labTo);
    choice->addWidget(dedtTo);
    choice->addSpacing(8);
    choice->addWidget(sbtnRefresh);
    choice->addStretch();
    top->addLayout(choice);

    chartView = new QChartView(new QChart, this);
    chartView->setObjectName(QStringLiteral("chartView"));
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setFocusPolicy(Qt::NoFocus);
    chartView->setMinimumSize(640, 400);
    chartView->chart()->setAnimationOptions(QChart::NoAnimation);
    top->addWidget(chartView, 1);

    auto* buttons = new QHBoxLayout;
    labState = makeLabel(this, "labState", QString());
    buttons->addWidget(labState, 1);
    bbtnExcel = makeButton(this, "bbtnExcel", QStringLiteral("&E输出到Excel..."));
    bbtnPicture = makeButton(this, "bbtnPicture", QStringLiteral("&P输出图片..."));
    bbtnPreview = makeButton(this, "bbtnPreview", QStringLiteral("打印预览"));
    bbtnClose = makeButton(this, "bbtnClose", QStringLiteral("退出"));
    for (QPushButton* b : {bbtnExcel, bbtnPicture, bbtnPreview, bbtnClose}) buttons->addWidget(b);
    top->addLayout(buttons);

    setTabOrder(cbView, cbShape);
    setTabOrder(cbShape, dedtFrom);
    setTabOrder(dedtFrom, dedtTo);
    setTabOrder(dedtTo, sbtnRefresh);
    setTabOrder(sbtnRefresh, bbtnExcel);
    setTabOrder(bbtnExcel, bbtnPicture);
    setTabOrder(bbtnPicture, bbtnPreview);
    setTabOrder(bbtnPreview, bbtnClose);
    // No default button: Enter in a date field must not save a workbook.
    ui::setupDialogButtons(*this, nullptr);

    // readFigures restarts this single shot for each read, and the arriving answer stops it: a
    // read of 100 ms never shows the message, one of 400 ms shows it after the first 150.
    stillReading_ = new QTimer(this);
    stillReading_->setSingleShot(true);
    stillReading_->setInterval(kStillReadingMs);
    connect(stillReading_, &QTimer::timeout, this, [this] {
        // Without a read under way the message would wipe a chart that is already right.
        if (!reading()) return;
        enableOutputs(false);
        showNoChart(QStringLiteral("正在统计..."));
    });

    connect(cbView, &QComboBox::currentIndexChanged, this, ui::guarded([this] {
                if (!filling_) cbViewChange();
            }));
    connect(cbShape, &QComboBox::currentIndexChanged, this, ui::guarded([this] {
                if (!filling_) cbShapeChange();
            }));
    for (ui::DateEdit* date : {dedtFrom, dedtTo})
        connect(date, &ui::DateEdit::dateValueChanged, this, ui::guarded([this] {
                    if (!filling_) periodChange();
                }));
    connect(sbtnRefresh, &QPushButton::clicked, this, ui::guarded([this] { sbtnRefreshClick(); }));
    connect(bbtnExcel, &QPushButton::clicked, this, ui::guarded([this] { bbtnExcelClick(); }));
    connect(bbtnPicture, &QPushButton::clicked, this, ui::guarded([this] { bbtnPictureClick(); }));
    connect(bbtnPreview, &QPushButton::clicked, this, ui::guarded([this] { bbtnPreviewClick(); }));
    connect(bbtnClose, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmBusinessChart::~TfrmBusinessChart() = default;

void TfrmBusinessChart::openWindow() {
    auto& window = ui::forms::get<TfrmBusinessChart>();
    window.prepare();
    // A local object, so that FormClose also runs when setFocus or the modal loop ends with an
    // exception.
    struct CloseWhenDone {
        TfrmBusinessChart& window;
        ~CloseWhenDone() { window.FormClose(); }
    } closeWhenDone{window};
    window.cbView->setFocus();
    Interaction::instance().execModal(window);
}

ChartView TfrmBusinessChart::view() const { return ChartView(cbView->currentData().toInt()); }

ChartShape TfrmBusinessChart::shape() const { return ChartShape(cbShape->currentData().toInt()); }

// Also false when there is no reader, that is before prepare and after FormClose.
bool TfrmBusinessChart::reading() const { return reader_ && reader_->reading(); }

void TfrmBusinessChart::prepare() {
    // A reader of the shop the desk has open now (a test, or a restore, may have opened
    // another since the window last showed).
    if (!reader_ || reader_->location() != DM->DSDB.path())
        reader_ = std::make_unique<ReaderThread>(DM->DSDB);
    // Setting the combos and dates emits the same signals as the clerk's own changes. The flag
    // holds those back, so that the one read is the call at the end.
    filling_ = true;
    cbView->setCurrentIndex(0);
    cbShape->setCurrentIndex(0);
    cbShape->setEnabled(false);
    // Comes after the view's index is set, because the default period is that of the current view.
    setPeriod(defaultPeriod(view(), clock::today()));
    monthsPeriod_ = false;
    filling_ = false;
    // Nothing to hand on until the first figures are drawn.
    figures_ = ChartFigures();
    enableOutputs(false);
    showNoChart(QString());
    // Has to be last: it uses the reader, the view and the dates set above.
    readFigures();
}

// Leaves reader_ empty. readFigures needs a reader, so prepare has to run again before the next
// showing.
void TfrmBusinessChart::FormClose() {
    // Waits for a statement under way; the figures it would bring are not wanted any more.
    reader_.reset();
    stillReading_->stop();
}

// Puts filling_ back to what it was instead of to false, because prepare calls this while it is
// still filling and its own guard must stay up.
void TfrmBusinessChart::setPeriod(const Period& period) {
    const bool wasFilling = filling_;
    filling_ = true;
    dedtFrom->setDateValue(period.from);
    dedtTo->setDateValue(period.to);
    filling_ = wasFilling;
}

void TfrmBusinessChart::cbViewChange() {
    const ChartView now = view();
    // monthsPeriod_ remembers whose default the dates came from. Days to months sets the monthly
    // period; going on to the operators keeps it; back to days sets the daily one again. Days to
    // operators and back meets neither condition, so dates the clerk typed stay.
    const bool toMonths = now == ChartView::MonthlyTakings && !monthsPeriod_;
    const bool fromMonths = isDaily(now) && monthsPeriod_;
    if (toMonths || fromMonths) {
        setPeriod(defaultPeriod(now, clock::today()));
        // One assignment serves both ways: when fromMonths led here, toMonths is false.
        monthsPeriod_ = toMonths;
    }
    cbShape->setEnabled(now == ChartView::SalesByKind);
    readFigures();
}

// A shape chosen during a read needs no drawing here, since showFigures draws with the shape
// selected when the figures arrive.
void TfrmBusinessChart::cbShapeChange() {
    // The same figures, drawn the other way: nothing to read again.
    if (reading() || figures_.view != ChartView::SalesByKind) return;
    redraw();
}

void TfrmBusinessChart::periodChange() { readFigures(); }

void TfrmBusinessChart::sbtnRefreshClick() { readFigures(); }

void TfrmBusinessChart::enableOutputs(bool enable) {
    for (QPushButton* b : {bbtnExcel, bbtnPicture, bbtnPreview}) b->setEnabled(enable);
}

// Empties the chart and gives the reason both as its title and in the state line. figures_ is left
// alone, so callers also disable the outputs.
void TfrmBusinessChart::showNoChart(const QString& why) {
    QChart& chart = *chartView->chart();
    chart.removeAllSeries();
    // removeAxis hands the axis back to the caller, which is why it is deleted here;
    // removeAllSeries deletes the series itself. axes() returns a list of its own, so removing
    // while looping is fine.
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    chart.legend()->setVisible(false);
    chart.setTitle(why);
    labState->setText(why);
}

// Checks the period first: both dates present, in order, and short enough for a daily view. A
// refusal cancels the pending read, disables the outputs and shows why; otherwise a new read
// starts.
void TfrmBusinessChart::readFigures() {
    // Copied into locals because the read runs on another thread, where the widgets must not be
    // touched.
    const ChartView v = view();
    const QDate from = dedtFrom->dateValue();
    const QDate to = dedtTo->dateValue();
    stillReading_->stop();
    if (!from.isValid() || !to.isValid()) {
        reader_->cancel();
        enableOutputs(false);
        showNoChart(QStringLiteral("请输入开始日期和结束日期。"));
        return;
    }
    if (from > to) {
        // A figure asked for earlier must not come back over this message.
        reader_->cancel();
        enableOutputs(false);
        showNoChart(QStringLiteral("开始日期不能晚于结束日期,请重新选择日期。"));
        return;
    }
    // Both end days count: from the 1st to the 31st is 30 days apart but makes 31 bars.
    if (isDaily(v) && from.daysTo(to) + 1 > kMostDailyBars) {
        reader_->cancel();
        enableOutputs(false);
        showNoChart(QStringLiteral("按日统计最多 %1 天,请缩短日期范围,或改看每月收入。")
                        .arg(kMostDailyBars));
        return;
    }
    stillReading_->start();
    // The first function works on the database it is given and the captured copies. The other two
    // touch widgets, so they belong on the window's thread.
    reader_->read<ChartFigures>(
        [v, from, to](Database& db) { return chartFigures(db, v, from, to); },
        [this](ChartFigures f) { ui::guard([&] { showFigures(std::move(f)); }); },
        [this](std::exception_ptr e) { ui::guard([&] { showReadFailure(e); }); });
}

void TfrmBusinessChart::showFigures(ChartFigures figures) {
    // Stopped first, so that the waiting message cannot replace the chart about to be drawn.
    stillReading_->stop();
    figures_ = std::move(figures);
    redraw();
    labState->setText(figures_.bars.empty() ? QStringLiteral("这段时间没有营业数据。")
                                            : totalText(figures_));
    // Enabled for an empty period too; only a refused or failed read, or one still running, keeps
    // the outputs off.
    enableOutputs(true);
    // Emitted last, when the chart, the state line and the buttons already match the new figures.
    emit figuresShown();
}

void TfrmBusinessChart::showReadFailure(const std::exception_ptr& error) {
    stillReading_->stop();
    // Dropped so that the figures of an earlier period do not stay behind the failure message.
    figures_ = ChartFigures();
    enableOutputs(false);
    showNoChart(QStringLiteral("未能统计。"));
    // Rethrown only to find its type: a std::exception is passed on with its details, anything
    // else gets the plain message.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ui::showFailure(QStringLiteral("经营图表未能统计。"), e, this, QStringLiteral("经营图表"));
    } catch (...) {
        Interaction::instance().error(QStringLiteral("经营图表未能统计。"), this);
    }
}

void TfrmBusinessChart::redraw() {
    // The chart places its new parts a turn of the event loop after it is given them: it is
    // painted once, placed, instead of once half placed and again.
    chartView->setUpdatesEnabled(false);
    drawChart(*chartView->chart(), figures_, shape());
    // chartView is also the context object, so the call is dropped if the view is destroyed before
    // it is due.
    QTimer::singleShot(0, chartView, [view = chartView] { view->setUpdatesEnabled(true); });
    connectHover();
}

// Called after each drawing, because the connection is tied to one bar set. When the first series
// is not a QBarSeries the cast gives null and there is nothing to connect.
void TfrmBusinessChart::connectHover() {
    const auto series = chartView->chart()->series();
    auto* bars = series.isEmpty() ? nullptr : qobject_cast<QBarSeries*>(series.first());
    if (!bars || bars->barSets().isEmpty()) return;
    connect(bars->barSets().first(), &QBarSet::hovered, this, [this](bool over, int index) {
        // figures_ is looked up at the time of hovering, not captured, so the index is checked
        // against the bars it has now.
        if (!over || index < 0 || index >= int(figures_.bars.size())) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(), barText(figures_, figures_.bars[size_t(index)]), this);
    });
}

void TfrmBusinessChart::bbtnExcelClick() {
    // Within a keystroke of another view or period: its figures are on their way.
    if (reading()) return;
    auto& ui = Interaction::instance();
    // The suggested name comes from figures_.view, the view of the data being written, and not
    // from the combo.
    const QString path =
        ui.saveFileName(QStringLiteral("将图表数据存成Excel文件"), QStringLiteral("xlsx"),
                        QStringLiteral("*.xlsx|*.xlsx"), viewTitle(figures_.view), this);
    if (path.isEmpty()) return;
    // An empty answer means the workbook was written; any text means it was not, and then the file
    // is not opened.
    const QString why = writeChartWorkbook(figures_, path);
    if (!why.isEmpty()) {
        ui.information(QStringLiteral("无法保存 ") + path + QStringLiteral(",请查文件是否被打开"),
                       this);
        return;
    }
    ui.openUrl(QUrl::fromLocalFile(path));
}

void TfrmBusinessChart::bbtnPictureClick() {
    // Within a keystroke of another view or period: its figures are on their way.
    if (reading()) return;
    auto& ui = Interaction::instance();
    const QString path =
        ui.saveFileName(QStringLiteral("将图表存成图片"), QStringLiteral("png"),
                        QStringLiteral("*.png|*.png"), viewTitle(figures_.view), this);
    if (path.isEmpty()) return;
    // The chart as large as the window shows it, twice as sharp.
    const QImage picture = chartPicture(figures_, shape(), chartView->size(), 2);
    if (!picture.save(path, "PNG")) {
        ui.information(QStringLiteral("无法保存 ") + path + QStringLiteral(",请检查文件夹是否可以写入"),
                       this);
        return;
    }
    labState->setText(QStringLiteral("图片已保存: ") + path);
}

void TfrmBusinessChart::bbtnPreviewClick() {
    if (reading()) return;
    Interaction::instance().previewReport(
        chartPage(figures_, shape(), DM->shop.name, clock::now()), this);
}

}  // namespace pd::accounts
