#pragma once
// What the business charts hand on: the numbers behind the chart as a workbook, the chart as a
// picture, and the chart on a sheet of A4 turned sideways for the report preview.
#include <QDateTime>
#include <QImage>
#include <QString>

#include "accounts/ChartDrawing.h"
#include "report/Document.h"

namespace pd::accounts {

// The numbers behind the chart in an .xlsx workbook: a row of captions, then one row per bar,
// the day or the month as a date (the operator or the kind as text), the amount as a number to
// the fen (the jobs as a whole number). An existing file is replaced. An empty text when
// written, else why not.
QString writeChartWorkbook(const ChartFigures& f, const QString& path);

// The chart on one page of A4 landscape: the shop's name, what the chart is, and the chart
// drawn large (its title carries the period and its total), with the moment it was printed.
report::Document chartPage(const ChartFigures& f, ChartShape shape, const QString& shopName,
                           const QDateTime& printedAt);

}  // namespace pd::accounts
