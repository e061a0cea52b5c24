#pragma once
// The business report qrepZACC: A4 portrait over the archived jobs as the business query lists
// them, each job followed by its lines, with the totals of the list at the top and at the end.
// It is laid out page by page as the preview asks for the pages, so a list of a whole archive
// shows its first page at once and only a few pages are ever held.
#include <QString>
#include <memory>

#include "data/Query.h"

namespace pd {
class TDM;
}

namespace pd::report {
class PageSource;
class Report;
}  // namespace pd::report

namespace pd::accounts {

struct ListTotals;

class ZAccReport {
public:
    // `jobs` is the list the report prints (the window's BusinessMainBAK). The lines of each job
    // are read by the report's own query as the job prints, so the window's lines below the grid
    // stay as they are.
    ZAccReport(TDM& dm, Query* jobs);
    ~ZAccReport();
    ZAccReport(const ZAccReport&) = delete;
    ZAccReport& operator=(const ZAccReport&) = delete;

    // The totals panel's texts, copied into the title band (qrlabNum, qrlabSumMoney, qrlabPay,
    // qrlabArrearage) and the summary band (the same names ending in "_"). The prepaid total is
    // not printed.
    void setTotals(const QString& num, const QString& sumMoney, const QString& pay,
                   const QString& arrearage);
    // The list's money by means (takingsByMeansText), printed under the totals at the end.
    void setMeansText(const QString& text);

    // The pages, laid out as they are asked for from the rows of the list as it stands. The list
    // must stay open, and should have its controls' updates suspended while the pages are in use
    // (the report walks its cursor).
    std::unique_ptr<report::PageSource> pages();

    report::Report& report() { return *report_; }

private:
    void refillLines();

    TDM& dm_;
    Query* jobs_;
    Query lines_;
    std::unique_ptr<report::Report> report_;
};

}  // namespace pd::accounts
