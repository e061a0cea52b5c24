#pragma once
// How the business charts look: the figures drawn as bars (or the kinds of work as a pie), the
// view, the period and its total in the title. The window draws into its own chart; the picture
// and the printed page draw a copy of their own from the same figures.
#include <QImage>
#include <QSize>
#include <QString>

#include "accounts/ChartFigures.h"

class QChart;

namespace pd::accounts {

enum class ChartShape { Bars, Pie };

// The period's total as the title says it: "合计:￥1,234.50", or "合计:123 单" for jobs.
QString totalText(const ChartFigures& f);
// "每日收入  2026-02-15 至 2026-03-17  合计:￥1,234.50".
QString chartTitle(const ChartFigures& f);
// One bar as its tool tip says it: "03-17  ￥123.00", "01 店长  ￥80.00", "03-17  12 单".
QString barText(const ChartFigures& f, const ChartBar& bar);
// Only the kinds of work may be drawn as a pie; every other view is drawn as bars.
ChartShape shapeFor(const ChartFigures& f, ChartShape asked);

// Empties the chart and draws the figures into it (its series and axes are made anew).
void drawChart(QChart& chart, const ChartFigures& f, ChartShape shape);

// The figures drawn on a chart of their own, `size` device-independent pixels large, into a
// picture `scale` times as many pixels wide and high, on white.
QImage chartPicture(const ChartFigures& f, ChartShape shape, QSize size, double scale = 1);

}  // namespace pd::accounts
