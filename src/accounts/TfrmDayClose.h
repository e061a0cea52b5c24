#pragma once
// The day close (日结对账): the money of a day for one operator or all of them, the cash counted
// in the drawer and the difference; "确定" stores the close and prints its slip. A day may be
// closed again: every close is kept and listed. A restricted operator (grade 2) sees only his own
// figures.
#include <QDialog>

#include "accounts/DayClose.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace pd::ui {
class CurrencyEdit;
class DateEdit;
class DbGrid;
}  // namespace pd::ui

namespace pd::accounts {

class TfrmDayClose : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDayClose(QWidget* parent = nullptr);
    ~TfrmDayClose() override;

    // From the system menu: today, every operator (a grade-2 operator: himself), figures worked
    // out, shown modally through Interaction; FormClose when it closes.
    static void openWindow();
    void prepare();
    void FormClose();

    // The operator whose figures are shown ('' for all).
    QString chosenOperator() const;
    const DayFigures& figures() const { return figures_; }

    // --- controls ---
    pd::ui::DateEdit* dedtDay = nullptr;
    QComboBox* cbOperator = nullptr;  // "全部营业员", then "01 店长", ...
    QPushButton* sbtnRefresh = nullptr;
    // The figures: caption, records and amount per line.
    QLabel* labPrepayments = nullptr;
    QLabel* labPaidAtIntake = nullptr;
    QLabel* labPickupsPaid = nullptr;
    QLabel* labRepayments = nullptr;
    QLabel* labMonthly = nullptr;
    QLabel* labUnclassified = nullptr;
    QLabel* labCashTaken = nullptr;
    QLabel* labRefunds = nullptr;
    // Each means other than cash, a line each (its payments, then its refunds when it paid some
    // back), and what they took together: no cash of the drawer.
    QLabel* labOtherMeans = nullptr;
    QLabel* labOtherMeansTotal = nullptr;
    QLabel* labExpected = nullptr;
    QLabel* labCreditBooked = nullptr;
    QLabel* labLeftOwing = nullptr;
    pd::ui::CurrencyEdit* edtCounted = nullptr;
    QLabel* labDifference = nullptr;
    pd::ui::DbGrid* dxdbgDayClose = nullptr;  // the day's closes so far
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnClose = nullptr;

    // --- handlers ---
    // The figures worked out again for the day and operator chosen (also on every change of
    // either), with the day's closes.
    void sbtnRefreshClick();
    // The difference follows the cash counted as it is typed.
    void edtCountedChange();
    void bbtnOKClick();

private:
    void fillOperators();
    void showFigures();
    void bindCloses();

    DayFigures figures_;
    bool filling_ = false;
    QLabel* labUnclassifiedCaption_ = nullptr;
    QLabel* labOtherMeansCaption_ = nullptr;
    QLabel* labOtherMeansTotalCaption_ = nullptr;
};

}  // namespace pd::accounts
