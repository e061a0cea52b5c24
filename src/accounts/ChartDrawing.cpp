#include "accounts/ChartDrawing.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "data/DateText.h"

namespace pd::accounts {

namespace {

const QColor kBarColour(0x2f, 0x6f, 0xb5);

// What a bar stands for, in the chart's unit (yuan, or jobs).
double valueOf(const ChartFigures& f, const ChartBar& bar) {
    return f.countsJobs() ? double(bar.count) : bar.amount.roundedToFen().toDouble();
}

QString amountText(const ChartFigures& f, const ChartBar& bar) {
    return f.countsJobs() ? QStringLiteral("%1 单").arg(bar.count) : bar.amount.toCurrency();
}

QFont titleFont() {
    QFont font;
    font.setPointSizeF(12);
    font.setBold(true);
    return font;
}

void drawBars(QChart& chart, const ChartFigures& f) {
    auto* set = new QBarSet(viewTitle(f.view));
    set->setColor(kBarColour);
    set->setBorderColor(kBarColour.darker(120));
    QStringList captions;
    double low = 0, high = 0;
    for (const ChartBar& bar : f.bars) {
        const double value = valueOf(f, bar);
        set->append(value);
        captions << bar.caption;
        low = std::min(low, value);
        high = std::max(high, value);
    }
    auto* series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.75);
    chart.addSeries(series);

    auto* days = new QBarCategoryAxis;
    days->append(captions);
    // A month of days reads upright only turned; turned, the axis would still cut each caption
    // to the width of its bar ("…"), so captions are never cut.
    if (captions.size() > 12) days->setLabelsAngle(-90);
    days->setTruncateLabels(false);
    chart.addAxis(days, Qt::AlignBottom);
    series->attachAxis(days);

    auto* amounts = new QValueAxis;
    // Room above the highest bar; a few jobs still get whole numbers on the axis.
    high = std::max(high * 1.1, f.countsJobs() ? 5.0 : 10.0);
    low = low < 0 ? low * 1.1 : 0;
    amounts->setRange(low, high);
    amounts->applyNiceNumbers();
    if (f.countsJobs()) {
        amounts->setLabelFormat(QStringLiteral("%.0f 单"));
    } else {
        amounts->setLabelFormat(QStringLiteral("%.0f"));
        amounts->setTitleText(QStringLiteral("元"));
    }
    chart.addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(amounts);
    chart.legend()->setVisible(false);
}

void drawPie(QChart& chart, const ChartFigures& f) {
    auto* series = new QPieSeries;
    Money positive;
    for (const ChartBar& bar : f.bars)
        if (bar.amount > Money()) positive += bar.amount;
    // A slice is a share of what was sold: a kind whose corrections leave it at nothing or
    // less has none (the bars show it).
    for (const ChartBar& bar : f.bars) {
        if (bar.amount <= Money()) continue;
        const double share = 100.0 * bar.amount.toDouble() / positive.toDouble();
        QPieSlice* slice = series->append(bar.caption, bar.amount.roundedToFen().toDouble());
        slice->setLabel(QStringLiteral("%1 %2 (%3%)")
                            .arg(bar.caption, bar.amount.toCurrency(),
                                 QString::number(share, 'f', 1)));
        slice->setLabelVisible(true);
    }
    series->setPieSize(0.65);
    chart.addSeries(series);
    // Each slice says what it is beside it.
    chart.legend()->setVisible(false);
}

}  // namespace

QString totalText(const ChartFigures& f) {
    if (f.countsJobs()) return QStringLiteral("合计:%1 单").arg(f.totalCount());
    return QStringLiteral("合计:") + f.total().toCurrency();
}

QString chartTitle(const ChartFigures& f) {
    const QString format = QStringLiteral("yyyy-MM-dd");
    return QStringLiteral("%1  %2 至 %3  %4")
        .arg(viewTitle(f.view), f.from.toString(format), f.to.toString(format), totalText(f));
}

QString barText(const ChartFigures& f, const ChartBar& bar) {
    const QString caption =
        f.view == ChartView::DailyTakings || f.view == ChartView::DailyJobs
            ? pd::dateText(bar.date)
            : bar.caption;
    return caption + QStringLiteral("  ") + amountText(f, bar);
}

ChartShape shapeFor(const ChartFigures& f, ChartShape asked) {
    return f.view == ChartView::SalesByKind ? asked : ChartShape::Bars;
}

void drawChart(QChart& chart, const ChartFigures& f, ChartShape shape) {
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    chart.setAnimationOptions(QChart::NoAnimation);
    chart.setTitleFont(titleFont());
    chart.setTitle(chartTitle(f));
    if (shapeFor(f, shape) == ChartShape::Pie)
        drawPie(chart, f);
    else
        drawBars(chart, f);
}

QImage chartPicture(const ChartFigures& f, ChartShape shape, QSize size, double scale) {
    QGraphicsScene scene;
    auto* chart = new QChart;
    scene.addItem(chart);  // the scene owns it
    chart->setBackgroundRoundness(0);
    chart->resize(size);
    drawChart(*chart, f, shape);
    // Laid out now: the chart would otherwise wait for the event loop to place its parts.
    if (chart->layout()) chart->layout()->activate();
    QImage picture(QSize(int(std::lround(size.width() * scale)),
                         int(std::lround(size.height() * scale))),
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(picture.size())),
                 QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return picture;
}

}  // namespace pd::accounts
