// The business query: the lists, their totals, the purge and the business report.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>
#include <thread>

#include "AccountsTests.h"
#include "Archive.h"
#include "accounts/TfrmZAccFind.h"
#include "accounts/ZAccReport.h"
#include "report/PageSource.h"
#include "report/Report.h"
#include "ui/CodeEdit.h"
#include "ui/Colors.h"
#include "ui/DbGrid.h"
#include "ui/DateEdit.h"
#include "ui/ReportPreviewDialog.h"

using pd::DM;
using pd::Money;
using pd::accounts::CreditFilter;
using pd::accounts::DateMode;
using pd::accounts::TfrmZAccFind;
using pd::test::Desk;
using pd::ui::Answer;

namespace {

// The Desk has to exist before this is called, because openQuery reads the jobs through DM. The
// reference is to a lasting form object, which is why a test can still read the fields after
// FormClose.
TfrmZAccFind& openedWindow() {
    auto& w = pd::ui::forms::get<TfrmZAccFind>();
    w.openQuery();
    return w;
}

// Gives the batch codes in the order of the list, unsorted, so a comparison with it checks the
// ordering as well as the filter.
QStringList listed() { return Desk::codesOf(DM->BusinessMainBAK); }

}  // namespace

// Each test slot builds its own Desk on the stack, and the archived jobs 101 to 107 found there
// are the ground of the expected values; jobs that a test adds come on top of them. A slot ending
// in _data supplies rows to the slot of the same name, which runs once per row and reads them with
// QFETCH, so column names and types must agree in both.
class TestBusinessQuery : public QObject {
    Q_OBJECT
private slots:
    void openingListsEveryJobWithItsTotals();
    void totalsEqualTheWalkedSums_data();
    void totalsEqualTheWalkedSums();
    void longListShownBeforeItsTotals();
    void refreshCombinesTheFilters_data();
    void refreshCombinesTheFilters();
    void fieldFiltersActOnTheirOwn();
    void tabFollowsTheFieldsRowByRow();
    void locateMovesWithinTheList();
    void rowsOwingWithoutAccountAreRed();
    void closingKeepsOperatorDeleteDateAndMode();
    void purge_data();
    void purge();
    void reportPrintsEachJobWithItsLines();
    void reportPagesMatchTheWholeLayout();
    void previewTurnsThePagesOfALongReport();
};

void TestBusinessQuery::openingListsEveryJobWithItsTotals() {
    Desk desk;
    TfrmZAccFind& w = openedWindow();
    // The list opens in code order, while a refresh without filters puts the same seven jobs in
    // order of pickup time, starting with 107.
    QCOMPARE(listed(), (QStringList{"101", "102", "103", "104", "105", "106", "107"}));
    QCOMPARE(w.labNum->text(), QStringLiteral("记录数:7"));
    QCOMPARE(w.labSumMoney->text(), QStringLiteral("总 金 额:￥230.00"));
    QCOMPARE(w.labBeforePay->text(), QStringLiteral("预付总额:￥45.00"));
    QCOMPARE(w.labPay->text(), QStringLiteral("付款总额:￥80.00"));
    // The debt is total less prepaid less paid: 230.00 - 45.00 - 80.00 = 105.00.
    QCOMPARE(w.labArrearage->text(), QStringLiteral("欠款总额:￥105.00"));
    // The list stands on its first job, and the lines below follow it.
    QCOMPARE(DM->BusinessMainBAK.currentRow(), 0);
    QCOMPARE(w.dxdbgBusinessSecBAK->rowCount(), 2);
    // Job 104 has no lines, so a lower grid that failed to follow the current job would still hold
    // the two lines of 101.
    DM->BusinessMainBAK.locate("bBatchCode", "104");
    QCOMPARE(w.dxdbgBusinessSecBAK->rowCount(), 0);
}

// credit carries the number of a CreditFilter and is cast back in the test: 0 lists every job, 2
// the unpaid jobs of credit customers. jobs is a fixed row count beside the walked one; without
// it, a filter that picked the wrong rows would pass, since both sums would agree on them.
void TestBusinessQuery::totalsEqualTheWalkedSums_data() {
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<bool>("intakeMode");
    QTest::addColumn<int>("credit");
    QTest::addColumn<int>("jobs");
    QTest::newRow("every job") << "" << "" << false << 0 << 7;
    QTest::newRow("one customer") << "K001" << "" << false << 0 << 4;
    QTest::newRow("one intake operator") << "" << "01" << true << 0 << 6;
    // Two jobs, although the refresh test finds three (104, 106, 105) with the same filter: the
    // amounts that the test writes before listing change which jobs still count as unpaid.
    QTest::newRow("credit customers' unpaid jobs") << "" << "" << false << 2 << 2;
    QTest::newRow("nothing listed") << "X999" << "" << false << 0 << 0;
}

// The totals under the grid come from one aggregate over the list's own statement; they must
// be the sums of the rows listed, to the ten-thousandth, with amounts in parts of a fen.
void TestBusinessQuery::totalsEqualTheWalkedSums() {
    QFETCH(QString, customer);
    QFETCH(QString, operatorCode);
    QFETCH(bool, intakeMode);
    QFETCH(int, credit);
    QFETCH(int, jobs);
    Desk desk;
    // A unit is a ten-thousandth of a yuan: 123457 is ￥12.3457, 7000003 is ￥700.0003, and a fen is
    // 100 units. An aggregate that rounded to the fen would miss the walked sums, which is why the
    // comparisons below use units() and not formatted text.
    desk.setAmount("BusinessMainBAK", "101", "bSumMoney", Money::fromUnits(123457));
    desk.setAmount("BusinessMainBAK", "104", "bSumMoney", Money::fromUnits(7000003));
    desk.setAmount("BusinessMainBAK", "104", "bBeforePay", Money::fromUnits(1));
    desk.setAmount("BusinessMainBAK", "106", "bPay", Money::fromUnits(9));
    // Opening the window comes first because it fills the same DM list without a filter.
    // openFilteredJobs then replaces that statement, and account() has to sum the replaced one.
    openedWindow();
    pd::Query& list = DM->BusinessMainBAK;
    pd::accounts::QueryFilter f;
    f.customerCode = customer;
    f.operatorCode = operatorCode;
    f.mode = intakeMode ? DateMode::Intake : DateMode::Pickup;
    f.credit = CreditFilter(credit);
    pd::accounts::openFilteredJobs(list, f);
    pd::accounts::ListTotals walked;
    for (list.first(); !list.eof(); list.next()) {
        const Money owed = pd::accounts::owedBy(list);
        walked.sumMoney += list.money("bSumMoney");
        walked.beforePay += list.money("bBeforePay");
        walked.pay += list.money("bPay");
        // A job enters stillOwed only while it owes something. arrearage() is the plain difference
        // of the three sums, so an overpaid job lowers arrearage() and leaves stillOwed alone. The
        // two figures cannot stand in for each other.
        if (owed > Money()) walked.stillOwed += owed;
        ++walked.count;
    }
    // Moves off the first row, so that the last check proves account() itself brings the list back
    // there. With nothing listed the current row is -1.
    list.setCurrentRow(2);
    const pd::accounts::ListTotals totals = pd::accounts::account(list);
    QCOMPARE(totals.count, jobs);
    QCOMPARE(totals.count, walked.count);
    QCOMPARE(totals.sumMoney.units(), walked.sumMoney.units());
    QCOMPARE(totals.beforePay.units(), walked.beforePay.units());
    QCOMPARE(totals.pay.units(), walked.pay.units());
    QCOMPARE(totals.stillOwed.units(), walked.stillOwed.units());
    QCOMPARE(totals.arrearage().units(), (walked.sumMoney - walked.beforePay - walked.pay).units());
    // The list is left on its first job.
    QCOMPARE(list.currentRow(), jobs > 0 ? 0 : -1);
}

// A long archive is listed before its totals are added up: the panel says so, then shows them
// to the fen. They are the totals of the jobs as they were when the window opened, although
// another desk puts a job in and settles one meanwhile; 查询刷新 then counts both.
void TestBusinessQuery::longListShownBeforeItsTotals() {
    Desk desk;
    for (int i = 1; i <= 40; ++i) {
        pd::test::Job j;
        j.batchCode = QString::number(200 + i);
        j.customerCode = QStringLiteral("M001");
        j.customerName = QStringLiteral("张三");
        j.acceptedOn = QDate(2026, 3, 1);
        j.pickedUpAt = pd::test::at(3, 2, 10);
        // Job 201 gets 100037 units, that is ￥10.0037, with 3 units prepaid and ￥1 paid; the
        // remainder of i by 4 lets the payments run from ￥0 to ￥3. The 40 jobs and the desk's
        // seven make the 47 checked below.
        j.total = Money::fromUnits(100000 + i * 37);  // parts of a fen
        j.beforePay = Money::fromUnits(i * 3);
        j.pay = Money::fromUnits(i % 4 * 10000);
        pd::test::addArchivedJob(j);
    }
    // Adds up through a query of its own, so neither the rows nor the position of the window's
    // list are touched. It runs once before the window opens and once after the other desk has
    // written, which gives the two expected results.
    auto totalsNow = [] {
        pd::Query all(DM->DSDB, QStringLiteral("all"));
        pd::accounts::openAllJobs(all);
        return pd::accounts::account(all);
    };
    const pd::accounts::ListTotals before = totalsNow();
    QCOMPARE(before.count, 47);
    // A long list: 16 rowids read as it opens, the rest while the event loop turns.
    DM->BusinessMainBAK.setWindowing({2, 2, 8});
    TfrmZAccFind& w = openedWindow();
    // The waiting state is required only when the database is not on a server. There both captions
    // must say 统计中... and show no partial sum.
    if (!DM->DSDB.onServer()) {
        QVERIFY(!w.totalsReady());
        QCOMPARE(w.labSumMoney->text(), QStringLiteral("总 金 额:统计中..."));
        QCOMPARE(w.labNum->text(), QStringLiteral("记录数:统计中..."));
    }
    QString failure;
    // The other desk opens its own connection inside its thread. An exception leaving a thread
    // function would end the program, so a database error is carried out in failure, which the
    // test reads only after the join.
    std::thread otherDesk([&] {
        try {
            pd::Database other;
            other.open(desk.shop.location);
            other.exec(QStringLiteral(
                "INSERT INTO BusinessMainBAK (bBatchCode, cCode, bSumMoney, bBeforePay, bPay) "
                "VALUES ('300', 'M001', 990000, 0, 0);"
                "UPDATE BusinessMainBAK SET bPay = bSumMoney - bBeforePay WHERE bBatchCode = '201'"));
        } catch (const pd::DbError& e) {
            failure = e.message();
        }
    });
    // A failed QVERIFY or QCOMPARE returns from the function at once, and destroying a std::thread
    // that is still joinable terminates the program. join is declared after otherDesk and failure,
    // so it is destroyed before them, and the thread has ended by the time the variables it
    // captured go away.
    struct Join {
        std::thread& t;
        ~Join() { if (t.joinable()) t.join(); }
    } join{otherDesk};
    // One timer bounds both waiting loops, so they share thirty seconds between them. Each loop
    // turns the event loop in short slices, because the totals and the remaining rows arrive only
    // while events are processed.
    QElapsedTimer waited;
    waited.start();
    while (!w.totalsReady() && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QVERIFY(w.totalsReady());
    QCOMPARE(w.labNum->text(), before.numText());
    QCOMPARE(w.labSumMoney->text(), before.sumMoneyText());
    QCOMPARE(w.labBeforePay->text(), before.beforePayText());
    QCOMPARE(w.labPay->text(), before.payText());
    QCOMPARE(w.labArrearage->text(), before.arrearageText());
    QCOMPARE(w.totals().sumMoney.units(), before.sumMoney.units());
    // The settlement amount is the sum of what the single jobs still owe, hence stillOwed here and
    // not the signed difference behind labArrearage.
    QCOMPARE(w.settlementAmount().units(), before.stillOwed.units());
    QCOMPARE(DM->BusinessMainBAK.recordCount(), 47);
    // On the file the other desk waits until the window's reading of the archive is over.
    while (!DM->BusinessMainBAK.allRowsLoaded() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The join blocks the event loop. It has to come after the rows are loaded, because a writer
    // waiting for the end of that reading would otherwise wait for a thread that is itself waiting
    // for the writer.
    otherDesk.join();
    QCOMPARE(failure, QString());
    const pd::accounts::ListTotals after = totalsNow();
    QCOMPARE(after.count, 48);
    // The two changes do not cancel out: job 300 brings 990000 unpaid units, while settling job
    // 201 removes 100037 - 3 - 10000 = 90034. Were they equal, the checks after the refresh could
    // not tell old totals from new ones.
    QVERIFY(after.stillOwed != before.stillOwed);
    // Unlike after opening, the totals are compared without a waiting loop, so the refresh must
    // have them ready when it returns.
    w.sbtnRefreshClick();
    QCOMPARE(w.totals().count, 48);
    QCOMPARE(w.labSumMoney->text(), after.sumMoneyText());
    QCOMPARE(w.settlementAmount().units(), after.stillOwed.units());
    w.FormClose();
}

void TestBusinessQuery::refreshCombinesTheFilters_data() {
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("operatorCode");
    QTest::addColumn<bool>("intakeMode");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<int>("credit");
    QTest::addColumn<QStringList>("expected");
    // A null QDate stands for an empty date field. Job 104 was picked up on the 10th, since it is
    // in the range ending that day and in the one starting that day; 105 and 106 were picked up on
    // the 12th. The rows thus test both ends of a range on a day that has jobs.
    const QDate none;
    const QDate d10(2026, 3, 10), d12(2026, 3, 12);
    QTest::newRow("no filter: every job by pickup time")
        << ""
        << "" << false << none << none << 0
        << QStringList{"107", "101", "102", "104", "103", "106", "105"};
    QTest::newRow("start only: no date condition at all")
        << ""
        << "" << false << d10 << none << 0
        << QStringList{"107", "101", "102", "104", "103", "106", "105"};
    QTest::newRow("end only: up to and including the end day")
        << ""
        << "" << false << none << d10 << 0 << QStringList{"107", "101", "102", "104", "103"};
    QTest::newRow("one day: the whole end day is in")
        << ""
        << "" << false << d12 << d12 << 0 << QStringList{"106", "105"};
    QTest::newRow("start after end: no date condition")
        << ""
        << "" << false << d12 << d10 << 0
        << QStringList{"107", "101", "102", "104", "103", "106", "105"};
    QTest::newRow("pickup mode: the operator is the pickup operator")
        << ""
        << "03" << false << none << none << 0 << QStringList{"106", "105"};
    QTest::newRow("intake mode: intake dates and intake operator, by intake date")
        << ""
        << "01" << true << QDate(2026, 3, 5) << QDate(2026, 3, 8) << 0 << QStringList{"102", "104"};
    QTest::newRow("intake mode: the whole end day of intake is in")
        << ""
        << "" << true << QDate(2026, 3, 11) << QDate(2026, 3, 11) << 0 << QStringList{"106"};
    QTest::newRow("customer") << "k001"
                              << "" << false << none << none << 0
                              << QStringList{"107", "104", "106", "105"};
    // Job 107 is neither in this row nor in the next one. It belongs to K001, whose other jobs are
    // on credit, so it is left out here, and it is not unpaid, so it is left out there. The two
    // filters therefore do not add up to the whole list.
    QTest::newRow("without credit customers")
        << ""
        << "" << false << none << none << 1 << QStringList{"101", "102", "103"};
    QTest::newRow("credit customers' unpaid jobs only")
        << ""
        << "" << false << none << none << 2 << QStringList{"104", "106", "105"};
    // K001 alone gives 107, 104, 106, 105; the credit filter drops 107; operator 02 drops 106 and
    // 105, which were handed out by 03. Job 104 remains, picked up on the first day of the range.
    QTest::newRow("customer, range and credit together")
        << "K001"
        << "02" << false << d10 << d12 << 2 << QStringList{"104"};
}

void TestBusinessQuery::refreshCombinesTheFilters() {
    QFETCH(QString, customer);
    QFETCH(QString, operatorCode);
    QFETCH(bool, intakeMode);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(int, credit);
    QFETCH(QStringList, expected);
    Desk desk;
    TfrmZAccFind& w = openedWindow();
    QTest::keyClicks(w.edtCCode, customer);  // typed letters become capitals
    w.edtOCode->setText(operatorCode);
    // A click toggles the date mode, so the test relies on the window starting in pickup mode. The
    // caption check that follows fails if it did not.
    if (intakeMode) QTest::mouseClick(w.labDate, Qt::LeftButton);
    QCOMPARE(w.labDate->text(),
             intakeMode ? QStringLiteral("收件日期:") : QStringLiteral("取件日期:"));
    w.dedtGetDate->setDateValue(start);
    w.dedtGetDate_->setDateValue(end);
    w.setCreditFilter(CreditFilter(credit));
    w.sbtnRefresh->click();
    QCOMPARE(listed(), expected);
    QCOMPARE(w.labNum->text(), QStringLiteral("记录数:%1").arg(expected.size()));
    // No row may raise a message, not even the start after the end: the refresh takes that as no
    // date condition, whereas the intake date fields refuse it with a message.
    QVERIFY(desk.ui.messages.empty());
}

void TestBusinessQuery::fieldFiltersActOnTheirOwn() {
    Desk desk;
    TfrmZAccFind& w = openedWindow();
    auto& ui = desk.ui;

    QTest::keyClicks(w.edtCCode, "m001");
    QTest::keyClick(w.edtCCode, Qt::Key_Return);
    QCOMPARE(listed(), (QStringList{"101", "102"}));
    QCOMPARE(w.labSumMoney->text(), QStringLiteral("总 金 额:￥70.00"));
    w.edtCCode->clear();
    QTest::keyClick(w.edtCCode, Qt::Key_Return);
    QCOMPARE(listed().size(), 7);

    // Setting the start date filters at once, without a refresh. With no end date it means that
    // single day: 102 and 103 were taken in on the 5th, and 104, taken in later, is missing.
    w.dedtAcceptDate->setDateValue(QDate(2026, 3, 5));
    QCOMPARE(listed(), (QStringList{"102", "103"}));
    QCOMPARE(w.labNum->text(), QStringLiteral("记录数:2"));

    // An end date before the start date, or a cleared one, is refused and the list stays.
    w.dedtAcceptDate_->setDateValue(QDate(2026, 3, 1));
    QCOMPARE(ui.lastMessage().text,
             QStringLiteral("收件的终止日期不能小于收件的起始日期,请重新输入!"));
    w.dedtAcceptDate_->setDateValue(QDate(2026, 3, 9));
    // Job 104 stands before 103 although it was taken in later, so a filter by intake date still
    // lists in order of pickup time. Only the intake mode of the refresh sorts by intake date.
    QCOMPARE(listed(), (QStringList{"102", "104", "103", "105"}));
    w.dedtAcceptDate_->clearDate();
    QCOMPARE(ui.lastMessage().text,
             QStringLiteral("收件的终止日期不能小于收件的起始日期,请重新输入!"));
    QCOMPARE(listed(), (QStringList{"102", "104", "103", "105"}));

    // An end date without a start date is refused.
    w.dedtAcceptDate->clearDate();
    QCOMPARE(listed().size(), 7);
    // Drops the refusals recorded above, because messageTexts() is compared as a whole and must
    // hold only what the next date causes.
    ui.clearRecords();
    w.dedtAcceptDate_->setDateValue(QDate(2026, 3, 9));
    QCOMPARE(ui.messageTexts(), QStringList{QStringLiteral("请输入收件的起始日期!")});
    QCOMPARE(ui.lastMessage().kind, pd::ui::MsgKind::Information);
    QCOMPARE(listed().size(), 7);
}

void TestBusinessQuery::tabFollowsTheFieldsRowByRow() {
    Desk desk;
    TfrmZAccFind& w = openedWindow();
    w.show();
    w.edtBatchCode->setFocus();
    QStringList visited;
    for (int i = 0; i < 17; ++i) {
        // focusWidget() of the window names the child that holds its focus even if the window
        // system has not made the window active, so the walk does not depend on other windows.
        QWidget* focused = w.focusWidget();
        visited << focused->objectName();
        if (i == 8) {  // the arrows choose 仅包括月结, and Tab goes on from there
            w.setCreditFilter(CreditFilter::OnlyUnpaidCredit);
            // Tab stops in the radio group only at the checked button, so the walk meets rgFind0
            // and, once the choice has changed, rgFind2, but not rgFind1. The continue leaves out
            // this step's Tab; with it the focus would move on before rgFind2 was recorded.
            w.rgFindItems->button(2)->setFocus();
            continue;
        }
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{"edtBatchCode", "dedtAcceptDate", "dedtAcceptDate_", "edtCCode",
                                   "labDate", "dedtGetDate", "dedtGetDate_", "edtOCode", "rgFind0",
                                   "rgFind2", "sbtnRefresh", "bbtnPrint", "bbtnPay",
                                   "sbtnReprint", "dedtDeleteDate", "sbtnDelete", "bbtnClose"}));
    // The date mode switches from the keyboard too.
    w.labDate->setFocus();
    QTest::keyClick(w.labDate, Qt::Key_Space);
    QCOMPARE(w.dateMode(), DateMode::Intake);
}

void TestBusinessQuery::locateMovesWithinTheList() {
    Desk desk;
    TfrmZAccFind& w = openedWindow();
    // The blanks belong to the test: the search has to ignore them. Finding a job moves the
    // current row, and with it the lines below, but filters nothing.
    QTest::keyClicks(w.edtBatchCode, " 105 ");
    QTest::keyClick(w.edtBatchCode, Qt::Key_Return);
    QCOMPARE(DM->BusinessMainBAK.text("bBatchCode"), QStringLiteral("105"));
    QCOMPARE(w.dxdbgBusinessSecBAK->rowCount(), 2);
    QVERIFY(desk.ui.messages.empty());

    // A number that is not found must leave the operator on job 105 with seven jobs still listed;
    // only the message tells that the search failed.
    w.edtBatchCode->setText("999");
    QTest::keyClick(w.edtBatchCode, Qt::Key_Return);
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("不存在流水号为'999'的销售记录!"));
    QCOMPARE(DM->BusinessMainBAK.text("bBatchCode"), QStringLiteral("105"));
    QCOMPARE(listed().size(), 7);
}

void TestBusinessQuery::rowsOwingWithoutAccountAreRed() {
    Desk desk;
    TfrmZAccFind& w = openedWindow();
    pd::ui::DbGrid& grid = *w.dxdbgBusinessMainBAK;
    const QColor red = pd::ui::windowsColor(14466754);
    // Looks the row up by its code and reads the background that the model gives the first column.
    // For a code that is not in the grid it returns an invalid colour, which matches none of the
    // expected ones, so a missing job fails the test.
    auto background = [&](const QString& code) {
        for (int row = 0; row < grid.rowCount(); ++row)
            if (grid.value(row, "bBatchCode").toString() == code)
                return grid.view()->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
        return QColor();
    };
    QCOMPARE(background("102"), red);  // left owing
    QCOMPARE(background("103"), red);  // prepaid, the rest paid: payment below total
    QCOMPARE(background("101"), pd::ui::alternatingRowColor(0));
    // Plain colours depend on the row index. The list opens in code order, so 104 is in row 3 and
    // 105 in row 4; a new archived job with a lower code would shift these numbers.
    QCOMPARE(background("104"), pd::ui::alternatingRowColor(3));  // on account: not red
    QCOMPARE(background("105"), pd::ui::alternatingRowColor(4));
}

void TestBusinessQuery::closingKeepsOperatorDeleteDateAndMode() {
    Desk desk;
    TfrmZAccFind& w = openedWindow();
    w.edtBatchCode->setText("101");
    w.edtCCode->setText("K001");
    w.edtOCode->setText("02");
    w.dedtAcceptDate->setDateValue(QDate(2026, 3, 5));
    w.dedtGetDate->setDateValue(QDate(2026, 3, 1));
    w.dedtGetDate_->setDateValue(QDate(2026, 3, 2));
    w.dedtDeleteDate->setDateValue(QDate(2026, 1, 1));
    w.setCreditFilter(CreditFilter::OnlyUnpaidCredit);
    w.labDateClick();
    // Setting the dates may have run filters or raised messages of its own. With the record
    // emptied here, whatever is found afterwards comes from FormClose.
    desk.ui.clearRecords();
    w.FormClose();
    QVERIFY(desk.ui.messages.empty());  // emptying the dates runs no filter
    QVERIFY(!DM->BusinessMainBAK.isOpen());
    QVERIFY(!DM->BusinessSecBAK.isOpen());
    QVERIFY(w.edtBatchCode->text().isEmpty());
    QVERIFY(w.edtCCode->text().isEmpty());
    QVERIFY(w.dedtAcceptDate->isEmpty() && w.dedtGetDate->isEmpty() && w.dedtGetDate_->isEmpty());
    QCOMPARE(w.creditFilter(), CreditFilter::All);
    QCOMPARE(w.edtOCode->text(), QStringLiteral("02"));
    QCOMPARE(w.dedtDeleteDate->dateValue(), QDate(2026, 1, 1));
    QCOMPARE(w.dateMode(), DateMode::Intake);

    // Operator 02 is still in its field, yet seven jobs are listed: opening lists without filters,
    // and the kept operator takes effect only with a refresh.
    w.openQuery();
    QCOMPARE(listed().size(), 7);
    QCOMPARE(w.labDate->text(), QStringLiteral("收件日期:"));
}

void TestBusinessQuery::purge_data() {
    QTest::addColumn<QDate>("before");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("kept");
    // The date is exclusive. With 3 March both 101 and 107 go; with 2 March only 107 goes, because
    // 101 was picked up on the 2nd itself.
    QTest::newRow("settled jobs picked up before the date go")
        << QDate(2026, 3, 3) << Answer::Yes << QStringList{"102", "103", "104", "105", "106"};
    QTest::newRow("a job picked up on the date itself stays")
        << QDate(2026, 3, 2) << Answer::Yes
        << QStringList{"101", "102", "103", "104", "105", "106"};
    // 103 was prepaid and paid the rest: it never meets total + prepayment = payment.
    QTest::newRow("prepaid and unpaid jobs stay whatever their age")
        << QDate(2026, 12, 31) << Answer::Yes << QStringList{"102", "103", "104", "105", "106"};
    QTest::newRow("No deletes nothing")
        << QDate(2026, 12, 31) << Answer::No
        << QStringList{"101", "102", "103", "104", "105", "106", "107"};
}

void TestBusinessQuery::purge() {
    QFETCH(QDate, before);
    QFETCH(Answer, answer);
    QFETCH(QStringList, kept);
    Desk desk;
    TfrmZAccFind& w = openedWindow();
    w.dedtDeleteDate->setDateValue(before);
    // The list is refreshed after the question with the window's filters.
    w.edtCCode->setText("M001");
    // The answer has to be queued before the click, because the click asks the question and
    // carries on within the same call.
    desk.ui.queueAnswer(answer);
    w.sbtnDelete->click();

    const QStringList texts = desk.ui.messageTexts();
    QCOMPARE(
        texts.first(),
        QStringLiteral("你真的要删除'%1'日期以前的记录吗?").arg(before.toString("yyyy-MM-dd")));
    QCOMPARE(desk.ui.messages.front().buttons, pd::ui::Buttons::YesNo);
    QCOMPARE(texts.contains(QStringLiteral("删除完毕!")), answer == Answer::Yes);
    QCOMPARE(desk.codesIn("BusinessMainBAK"), kept);
    // The lines of a purged job go with it; every other job keeps its lines.
    QCOMPARE(desk.shop
                 .scalar("Select Count(*) From BusinessSecBAK Where bBatchCode Not In "
                         "(Select bBatchCode From BusinessMainBAK)")
                 .toInt(),
             0);
    // Job 102 is kept in every row of the table, so its two lines must be there whatever the date
    // and the answer.
    QCOMPARE(desk.shop.scalar("Select Count(*) From BusinessSecBAK Where bBatchCode='102'").toInt(),
             2);
    // Jobs 101 and 102 are the ones of M001. The customer field was filled without Return, so only
    // the refresh after the question applies it, and it does so after No as well: the list then
    // holds 101 and 102, and after a purge of 101 just 102.
    QStringList customersJobs;
    for (const QString& code : kept)
        if (code == "101" || code == "102") customersJobs << code;
    QCOMPARE(listed(), customersJobs);
}

void TestBusinessQuery::reportPrintsEachJobWithItsLines() {
    Desk desk;
    TfrmZAccFind& w = openedWindow();
    w.edtCCode->setText("M001");
    w.sbtnRefresh->click();
    // Puts the operator on the second job. Printing has to cover both jobs, and had the list stood
    // on row 0, a position that was not restored afterwards would go unnoticed.
    DM->BusinessMainBAK.setCurrentRow(1);
    w.bbtnPrint->click();
    QCOMPARE(desk.ui.previews.size(), size_t(1));
    const pd::report::Document& doc = desk.ui.previews.front();

    QCOMPARE(doc.name, QStringLiteral("qrepZACC"));
    QCOMPARE(doc.pageSize, QSizeF(210, 297));
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.text("QRLabel1"), QStringLiteral("营业情况报表"));
    QCOMPARE(doc.text("QRSysData1"), QStringLiteral("Page:1"));
    QCOMPARE(doc.text("QRSysData2"), QStringLiteral("2026-03-17 10:30:00"));
    // The totals are printed by two sets of labels, the second with an underscore after the name,
    // and both must carry the figures of the filtered list.
    for (const QString suffix : {QString(), QStringLiteral("_")}) {
        QCOMPARE(doc.text("qrlabNum" + suffix), QStringLiteral("记录数:2"));
        QCOMPARE(doc.text("qrlabSumMoney" + suffix), QStringLiteral("总 金 额:￥70.00"));
        QCOMPARE(doc.text("qrlabPay" + suffix), QStringLiteral("付款总额:￥35.00"));
        QCOMPARE(doc.text("qrlabArrearage" + suffix), QStringLiteral("欠款总额:￥25.00"));
    }
    QVERIFY(
        !doc.containsText(QStringLiteral("预付总额:￥10.00")));  // the prepaid total is not printed

    // One detail band per job, each followed by its own lines.
    QCOMPARE(doc.texts("QRSysData3"), (QStringList{"1", "2"}));
    QCOMPARE(doc.texts("QRDBText1"), (QStringList{"101", "102"}));
    QCOMPARE(doc.texts("QRDBText4"), (QStringList{"2026-03-01", "2026-03-05"}));
    QCOMPARE(doc.texts("QRDBText7"), (QStringList{"￥35.00", "￥35.00"}));
    QCOMPARE(doc.texts("QRDBText8"), (QStringList{"￥35.00", "￥0.00"}));
    QCOMPARE(doc.texts("QRDBText10"), (QStringList{"T001", "D001", "T001", "D001"}));
    // The two lines of each job add up to its total above: 20.00 + 15.00 = 35.00.
    QCOMPARE(doc.texts("QRDBText15"), (QStringList{"￥20.00", "￥15.00", "￥20.00", "￥15.00"}));
    QList<int> order;  // the job each printed line follows, in print order
    for (const pd::report::Item* item : doc.items("QRDBText10")) order << item->masterRow;
    QCOMPARE(order, (QList<int>{0, 0, 1, 1}));
    const auto jobs = doc.items("QRDBText1");
    const auto lines = doc.items("QRDBText10");
    // The order of the items alone would not show where they stand. On the single page the tops
    // must run job 101, its lines, job 102, its lines.
    QVERIFY(jobs[0]->rect.top() < lines[0]->rect.top());
    QVERIFY(lines[1]->rect.top() < jobs[1]->rect.top());
    QVERIFY(jobs[1]->rect.top() < lines[2]->rect.top());

    // The window's list and lines are where the operator left them.
    QCOMPARE(DM->BusinessMainBAK.currentRow(), 1);
    QVERIFY(!DM->BusinessMainBAK.controlsDisabled());
    QCOMPARE(w.dxdbgBusinessMainBAK->currentRow(), 1);

    // An empty list still prints its title and totals.
    w.edtCCode->setText("NOBODY");
    w.sbtnRefresh->click();
    w.bbtnPrint->click();
    const pd::report::Document& empty = desk.ui.previews.back();
    QCOMPARE(empty.pageCount(), 1);
    QCOMPARE(empty.text("qrlabNum_"), QStringLiteral("记录数:0"));
    QVERIFY(empty.texts("QRDBText1").isEmpty());
}

void TestBusinessQuery::reportPagesMatchTheWholeLayout() {
    Desk desk;
    // Enough jobs for several pages, with lines, so pages also break among a job's lines.
    for (int i = 0; i < 90; ++i) {
        pd::test::Job job;
        // The counter is padded to three digits, so i = 7 gives 2007. The codes 2000 to 2089 do
        // not collide with 101 to 107.
        job.batchCode = QStringLiteral("2%1").arg(i, 3, 10, QLatin1Char('0'));
        job.customerCode = QStringLiteral("M001");
        job.acceptedOn = QDate(2026, 3, 1);
        job.pickedUpAt = pd::test::at(3, 2, 9);
        job.total = job.pay = pd::test::yuan("10");
        // The jobs take 0 to 4 lines in turn, 180 lines for the 90 jobs, so a page break can fall
        // at different places within a job, and jobs without lines are laid out too.
        for (int l = 0; l < i % 5; ++l)
            job.lines.push_back({QStringLiteral("T%1").arg(l), QStringLiteral("冲洗"),
                                 QStringLiteral("卷"), QStringLiteral("1"), pd::test::yuan("10")});
        pd::test::addArchivedJob(job);
    }
    TfrmZAccFind& w = openedWindow();
    pd::accounts::ZAccReport& rep = w.report();
    // The report takes its totals as finished texts. They are set before either layout is made,
    // since a difference in these texts would count as a difference between the pages.
    rep.setTotals(w.labNum->text(), w.labSumMoney->text(), w.labPay->text(),
                  w.labArrearage->text());
    rep.pages();  // sets the shop name label
    const pd::report::Document whole = rep.report().layout();
    QVERIFY(whole.pageCount() >= 4);

    auto same = [](const pd::report::Page& a, const pd::report::Page& b) {
        // Two pages are the same when they hold the same items in the same order, with equal
        // names, texts and places. The sizes are compared first, so the loop cannot read past the
        // end of b.
        if (a.items.size() != b.items.size()) return false;
        for (int i = 0; i < a.items.size(); ++i)
            if (a.items[i].name != b.items[i].name || a.items[i].text != b.items[i].text ||
                a.items[i].rect != b.items[i].rect)
                return false;
        return true;
    };
    const auto pages = rep.pages();
    // -1 means the number of pages is not known yet. The check has to stand before the loop,
    // because the loop also asks for the last page, after which the count is known.
    QCOMPARE(pages->knownPageCount(), -1);
    // Asked for out of order, as the operator turns them.
    for (int index : {2, 0, whole.pageCount() - 1, 1, 3}) {
        const auto page = pages->page(index);
        QVERIFY(page.has_value());
        // Pages are asked for by an index from 0 but carry a number from 1: index 2 is page 3.
        QCOMPARE(page->number, index + 1);
        QVERIFY2(same(*page, whole.pages[index]), qPrintable(QString("page %1").arg(index + 1)));
    }
    QCOMPARE(pages->knownPageCount(), whole.pageCount());
    QVERIFY(!pages->page(whole.pageCount()).has_value());
    // The last job's lines and the summary made it, after a page break among lines somewhere.
    bool brokeAmongLines = false;
    // A page that begins with a SubDetail item continues the lines of a job whose own band is on
    // an earlier page. This makes sure that the comparison above has covered such a break.
    for (const pd::report::Page& page : whole.pages)
        if (!page.items.isEmpty() && page.items.first().band == pd::report::BandKind::SubDetail)
            brokeAmongLines = true;
    QVERIFY(brokeAmongLines);
    // The 90 jobs added here and the desk's seven.
    QCOMPARE(whole.texts("QRDBText1").size(), 97);
}

void TestBusinessQuery::previewTurnsThePagesOfALongReport() {
    Desk desk;
    for (int i = 0; i < 150; ++i) {
        pd::test::Job job;
        job.batchCode = QStringLiteral("3%1").arg(i, 3, 10, QLatin1Char('0'));
        job.acceptedOn = QDate(2026, 3, 1);
        job.pickedUpAt = pd::test::at(3, 2, 9);
        job.total = job.pay = pd::test::yuan("10");
        job.lines.push_back({QStringLiteral("T001"), QStringLiteral("冲洗"), QStringLiteral("卷"),
                             QStringLiteral("1"), pd::test::yuan("10")});
        pd::test::addArchivedJob(job);
    }
    TfrmZAccFind& w = openedWindow();
    const int whole = w.report().report().layout().pageCount();
    // Five pages at least, so that on page 3, with page 4 already known, the end of the report is
    // still open and the text keeps its ellipsis.
    QVERIFY(whole >= 5);
    // The dialog is given this page source itself, so the source is declared first and outlives
    // it. The export below uses the same source after the pages have been turned.
    const auto pages = w.report().pages();
    pd::ui::ReportPreviewDialog preview(*pages);
    // The first page shows at once; how many there are is not known until they are counted.
    QCOMPARE(preview.pageText(), QStringLiteral("1 / 2…"));
    QVERIFY(preview.findChild<QPushButton*>("btnNextPage")->isEnabled());
    preview.nextPage();
    preview.nextPage();
    QCOMPARE(preview.pageText(), QStringLiteral("3 / 4…"));
    preview.lastPage();
    // arg() replaces both places marked %1, so the page number and the count must both equal the
    // full layout's count.
    QCOMPARE(preview.pageText(), QStringLiteral("%1 / %1").arg(whole));
    QVERIFY(!preview.findChild<QPushButton*>("btnNextPage")->isEnabled());
    preview.firstPage();
    QCOMPARE(preview.currentPage(), 0);

    // Printed or saved, every page is there.
    QTemporaryDir dir;
    QVERIFY(pd::report::exportPdf(*pages, dir.filePath("report.pdf")));
    QFile pdf(dir.filePath("report.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(pdf.readAll());
    // Counts the page objects in the bytes of the PDF. The character class keeps out the /Pages
    // node of the page tree, which would otherwise add to the count. Latin-1 turns each byte into
    // one character, so binary parts do no harm to the search.
    QCOMPARE(int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")))), whole);
}

// A static object, so the test class is registered by its constructor when the program starts,
// without a call from elsewhere in this source.
static RegisterAccountsTests<TestBusinessQuery> registerBusinessQuery;
#include "tst_businessquery.moc"
