#pragma once
// The business charts (经营图表, menu 数据查询, Ctrl+F11): how the takings move, as a picture.
// It opens on the takings per day of the last 31 days; the clerk switches to the takings per
// month of the last 12 months, the period's takings per operator, the period's sales per kind
// of work (as a pie or as bars) or the jobs taken in per day, and chooses the period by its
// dates. The figures are read off the window's thread (ReaderThread): the window paints at
// once, says "正在统计..." while a long period is summed, and draws the chart when the figures
// arrive. The numbers behind the chart go to a workbook (Alt+E), the chart to a picture (Alt+P)
// or to paper through the report preview.
#include <QDialog>
#include <memory>

#include "accounts/ChartDrawing.h"

class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace pd {
class ReaderThread;
}
namespace pd::ui {
class DateEdit;
}

namespace pd::accounts {

class TfrmBusinessChart : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBusinessChart(QWidget* parent = nullptr);
    ~TfrmBusinessChart() override;

    // From the menu: the takings per day of the last 31 days, shown modally through
    // Interaction; FormClose when it closes.
    static void openWindow();
    // The window as it opens: the first view, its period ending today, its figures asked for.
    void prepare();
    // Lets the reader go (its thread and its connection).
    void FormClose();

    // A month of days reads at this size (the window opens at its size hint); it fits a screen of
    // 1024 x 768.
    QSize sizeHint() const override { return {960, 640}; }

    ChartView view() const;
    ChartShape shape() const;
    // The figures the chart shows; none before the first arrive.
    const ChartFigures& figures() const { return figures_; }
    // Are figures asked for that have not arrived yet?
    bool reading() const;

    // --- controls ---
    QComboBox* cbView = nullptr;   // 每日收入, 每月收入, 营业员收入, 业务类别销售, 每日收件数
    QComboBox* cbShape = nullptr;  // 饼图, 柱状图 (the kinds of work only)
    // The period's first and last day: Tab leaves a field, a date counts once typed whole.
    pd::ui::DateEdit* dedtFrom = nullptr;
    pd::ui::DateEdit* dedtTo = nullptr;
    QPushButton* sbtnRefresh = nullptr;
    QPushButton* bbtnExcel = nullptr;    // &E输出到Excel...
    QPushButton* bbtnPicture = nullptr;  // &P输出图片...
    QPushButton* bbtnPreview = nullptr;  // 打印预览
    QPushButton* bbtnClose = nullptr;
    QChartView* chartView = nullptr;
    QLabel* labState = nullptr;  // what is being done, or why there is no chart

    // --- handlers ---
    // Another view: the months get the last 12 months, the days the last 31 again after the
    // months; the operators and the kinds keep the period shown.
    void cbViewChange();
    void cbShapeChange();
    // A date typed or picked: the figures of the new period.
    void periodChange();
    // The figures read again (another desk took money meanwhile).
    void sbtnRefreshClick();
    void bbtnExcelClick();
    void bbtnPictureClick();
    void bbtnPreviewClick();

signals:
    // The chart shows figures that have just arrived.
    void figuresShown();

private:
    void readFigures();
    void showFigures(ChartFigures figures);
    void showNoChart(const QString& why);
    void showReadFailure(const std::exception_ptr& error);
    void setPeriod(const Period& period);
    void enableOutputs(bool enable);
    void redraw();
    void connectHover();

    std::unique_ptr<ReaderThread> reader_;
    ChartFigures figures_;
    // Do the date fields hold the months' period (the operators and the kinds keep it)?
    bool monthsPeriod_ = false;
    bool filling_ = false;
    QTimer* stillReading_ = nullptr;
};

}  // namespace pd::accounts
