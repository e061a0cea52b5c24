// The returns window: open and archived jobs taken back out of the business.
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "AccountsTests.h"
#include "Archive.h"
#include "accounts/TfrmReturnBusiness.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbEdits.h"
#include "ui/DbGrid.h"

using pd::DM;
using pd::Money;
using pd::accounts::TfrmReturnBusiness;
using pd::test::Desk;
using pd::test::yuan;

namespace {

// The standard archive and two open jobs: 201 prepaid 10 with a reminder and two lines, 202
// without a prepayment.
struct ReturnsDesk : Desk {
    // The two lines add up to the total: 2 at 10 and 6 at 2.5 make 20 + 15 = 35. Tests expect this
    // 35 in the return record and two lines moved with it.
    ReturnsDesk() {
        pd::test::Job open;
        open.batchCode = QStringLiteral("201");
        open.customerCode = QStringLiteral("M001");
        open.customerName = QStringLiteral("张三");
        open.acceptedOn = QDate(2026, 3, 16);
        open.total = yuan("35");
        open.beforePay = yuan("10");
        open.hint = true;
        open.lines = {{QStringLiteral("T001"), QStringLiteral("胶卷冲洗"), QStringLiteral("卷"),
                       QStringLiteral("2"), yuan("10")},
                      {QStringLiteral("D001"), QStringLiteral("数码冲印"), QStringLiteral("张"),
                       QStringLiteral("6"), yuan("2.5")}};
        pd::test::addOpenJob(open);
        // The same object is reused, so 202 keeps the customer, date and total of 201. Whatever
        // should differ has to be reset here, or 202 would get a reminder and lines too and upset
        // the counts.
        open.batchCode = QStringLiteral("202");
        open.beforePay = Money();
        open.hint = false;
        open.lines.clear();
        pd::test::addOpenJob(open);
    }
    // Reads the open and the archived list as they are stored now. Rows changed after this call
    // stand for work done at another desk.
    TfrmReturnBusiness& window() {
        auto& w = pd::ui::forms::get<TfrmReturnBusiness>();
        w.openLists();
        return w;
    }
    // A column of the one return row, as the engine reads it as text.
    QString returned(const QString& column) {
        pd::Query q(DM->DSDB, QStringLiteral("Returns"));
        q.setSql(QStringLiteral("Select * From ReturnMain"));
        q.open();
        return q.text(column);
    }
};

}  // namespace

// The window has two views, open and archived, each with its own dataset; search, refund and the
// OK button work on the one shown. Each test starts from a fresh desk with operator 02 and the
// clock at 2026-03-17 10:30, four ZAcc records and seven archived jobs.
class TestReturns : public QObject {
    Q_OBJECT
private slots:
    void openJobFoundBySearchIsReturned();
    void archivedJobRefundsTheMoneyTaken_data();
    void archivedJobRefundsTheMoneyTaken();
    void searchLooksInTheListShown();
    void answerNoChangesNothing();
    void emptyListAsksForAJob();
    void secondReturnOfAReusedNumberKeepsTheFirst();
    void jobGoneMeanwhileIsNotReturned();
    void failurePartWayLeavesTheJobWhereItWas();
    void viewIsKeptBetweenOpenings();
};

void TestReturns::openJobFoundBySearchIsReturned() {
    ReturnsDesk desk;
    TfrmReturnBusiness& w = desk.window();
    QVERIFY(!w.archivedView());
    QVERIFY(w.sbtnAccept->isChecked());
    QCOMPARE(Desk::codesOf(DM->BusinessMain), (QStringList{"201", "202"}));
    QCOMPARE(w.dbedtBBatchCode->text(), QStringLiteral("201"));

    // Moves away from 201, the current row on opening, so that finding it again proves the search
    // worked. 202 has no prepayment, hence the refund of 0.
    DM->BusinessMain.locate("bBatchCode", "202");
    QCOMPARE(w.edtReturnMoney->value(), Money());
    // The answer must be queued before the click, because the input box is answered while the
    // click is being handled.
    desk.ui.queueInput(QStringLiteral("201"));
    w.dbedtBBatchCodeButtonClick();
    QCOMPARE(desk.ui.inputs.back().caption, QStringLiteral("查询流水号"));
    QCOMPARE(desk.ui.inputs.back().prompt, QStringLiteral("请输入要查询的流水号:"));
    QCOMPARE(w.dbedtBBatchCode->text(), QStringLiteral("201"));
    // The refund is what was taken: the prepayment, not the total.
    QCOMPARE(w.edtReturnMoney->value(), yuan("10"));

    // No answer is queued for the confirmation here, and the return goes ahead. To refuse it, a
    // test must queue No first.
    w.bbtnOK->click();
    QCOMPARE(desk.ui.messageTexts(),
             (QStringList{QStringLiteral("真的要删除流水号为'201'的业务信息吗?"),
                          QStringLiteral("退件处理完毕!")}));
    QCOMPARE(desk.ui.messages.front().buttons, pd::ui::Buttons::YesNo);
    QCOMPARE(desk.codesIn("ReturnMain"), QStringList{"201"});
    QCOMPARE(desk.returned("bReturnMoney_"), QStringLiteral("10"));
    QCOMPARE(desk.returned("oCode_"), QStringLiteral("02"));
    QCOMPARE(desk.returned("bReturnTime_"), QStringLiteral("2026-03-17 10:30:00"));
    // The job's own total is kept next to the refund of 10, so the return record still shows what
    // the job was worth.
    QCOMPARE(desk.returned("bSumMoney"), QStringLiteral("35"));
    QCOMPARE(desk.shop.scalar("Select Count(*) From ReturnSec Where bBatchCode='201'").toInt(), 2);
    QCOMPARE(desk.codesIn("BusinessMain"), QStringList{"202"});
    // 202 has no lines, so an empty table means that both lines of 201 are gone. In the same way
    // the empty Hint table shows that its reminder, the one this desk had, went with it.
    QCOMPARE(desk.shop.scalar("Select Count(*) From BusinessSec").toInt(), 0);
    QCOMPARE(desk.shop.count("Hint"), 0);
    QCOMPARE(Desk::codesOf(DM->BusinessMain), QStringList{"202"});
    // The archive and its money records are not touched by an open job's return.
    QCOMPARE(desk.shop.count("BusinessMainBAK"), 7);
    QCOMPARE(desk.shop.count("ZAcc"), 4);
}

// The refund is the prepayment plus bPay, but not more than the total. For the last row that is 10
// + 35 = 45, cut to the job's 35. An empty paid value leaves the archive's bPay alone, and the
// lines column counts the job lines expected in ReturnSec.
void TestReturns::archivedJobRefundsTheMoneyTaken_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("paid");  // bPay as stored, when not the standard archive's
    QTest::addColumn<QString>("refund");
    QTest::addColumn<int>("lines");
    QTest::newRow("paid in full: its total") << "101"
                                             << ""
                                             << "35" << 2;
    QTest::newRow("prepaid and left owing: the prepayment") << "102"
                                                            << ""
                                                            << "10" << 2;
    QTest::newRow("prepaid, the rest at pickup: prepayment and payment") << "103"
                                                                         << ""
                                                                         << "20" << 1;
    QTest::newRow("on a credit account: nothing") << "104"
                                                  << ""
                                                  << "0" << 0;
    // An older program's repayment set bPay to the whole total after a prepayment.
    QTest::newRow("prepaid and then paid the whole total: at most its total") << "102"
                                                                              << "35"
                                                                              << "35" << 2;
}

void TestReturns::archivedJobRefundsTheMoneyTaken() {
    QFETCH(QString, job);
    QFETCH(QString, paid);
    QFETCH(QString, refund);
    QFETCH(int, lines);
    ReturnsDesk desk;
    // Must come before the window opens, because the refund shown is worked out from the rows read
    // then.
    if (!paid.isEmpty()) desk.setAmount("BusinessMainBAK", job, "bPay", *Money::parse(paid));
    TfrmReturnBusiness& w = desk.window();
    // The window starts with the open jobs, so the archived view has to be chosen before an
    // archived job can be shown and returned.
    w.sbtnGet->click();
    QVERIFY(w.archivedView());
    QVERIFY(DM->BusinessMainBAK.locate("bBatchCode", job));
    QCOMPARE(w.dbedtBBatchCode->text(), job);
    QCOMPARE(w.edtReturnMoney->value(), *Money::parse(refund));
    // Both counts are taken before the return, because jobs differ in how many money records they
    // have. Afterwards the table must have shrunk by exactly this job's records.
    const int moneyRecords = desk.shop.count("ZAcc");
    const int ofThisJob =
        desk.shop.scalar("Select Count(*) From ZAcc Where aBatchCode='" + job + "'").toInt();

    w.bbtnOK->click();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("退件处理完毕!"));
    QCOMPARE(desk.codesIn("ReturnMain"), QStringList{job});
    QCOMPARE(desk.returned("bReturnMoney_"), refund);
    // ReturnSec was empty before, so counting the whole table counts this job's lines.
    QCOMPARE(desk.shop.scalar("Select Count(*) From ReturnSec").toInt(), lines);
    QVERIFY(!desk.codesIn("BusinessMainBAK").contains(job));
    QCOMPARE(desk.shop.scalar("Select Count(*) From BusinessSecBAK Where bBatchCode='" + job + "'")
                 .toInt(),
             0);
    // Every money record of the job goes, and only those.
    QCOMPARE(desk.shop.scalar("Select Count(*) From ZAcc Where aBatchCode='" + job + "'").toInt(),
             0);
    QCOMPARE(desk.shop.count("ZAcc"), moneyRecords - ofThisJob);
    QVERIFY(!Desk::codesOf(DM->BusinessMainBAK).contains(job));
    // Both open jobs must survive a return made from the archived view.
    QCOMPARE(desk.shop.count("BusinessMain"), 2);
}

void TestReturns::searchLooksInTheListShown() {
    ReturnsDesk desk;
    TfrmReturnBusiness& w = desk.window();
    w.sbtnGet->click();
    // An archived number is found in the archived view, and the open list stays where it was.
    desk.ui.queueInput(QStringLiteral("105"));
    w.dbedtBBatchCodeButtonClick();
    QCOMPARE(DM->BusinessMainBAK.text("bBatchCode"), QStringLiteral("105"));
    // Each list keeps its own position: the search moved the archived one to 105 and left the open
    // one on its first row.
    QCOMPARE(DM->BusinessMain.text("bBatchCode"), QStringLiteral("201"));
    QCOMPARE(w.dbedtBBatchCode->text(), QStringLiteral("105"));
    QCOMPARE(w.edtReturnMoney->value(), yuan("10"));
    // An open job's number is not among the archived jobs.
    desk.ui.queueInput(QStringLiteral("202"));
    w.dbedtBBatchCodeButtonClick();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("没有流水号为'202'的记录,请重新输入!"));
    // A failed search leaves the current job in place, so the fields do not go blank or jump to
    // another job.
    QCOMPARE(w.dbedtBBatchCode->text(), QStringLiteral("105"));
    // Cancelling the input box does nothing.
    desk.ui.queueInput(std::nullopt);
    w.dbedtBBatchCodeButtonClick();
    // The one message is the earlier "not found"; cancelling added none.
    QCOMPARE(desk.ui.messages.size(), size_t(1));
    // From the keyboard: Enter in the serial-number field searches.
    desk.ui.queueInput(QStringLiteral("101"));
    QTest::keyClick(w.dbedtBBatchCode, Qt::Key_Return);
    QCOMPARE(w.dbedtBBatchCode->text(), QStringLiteral("101"));
    QCOMPARE(w.edtReturnMoney->value(), yuan("35"));
}

void TestReturns::answerNoChangesNothing() {
    ReturnsDesk desk;
    TfrmReturnBusiness& w = desk.window();
    // Queued before the click, since the question is asked and answered inside it.
    desk.ui.queueAnswer(pd::ui::Answer::No);
    w.bbtnOK->click();
    // The question is the one message: after No there is neither a success nor an error text.
    QCOMPARE(desk.ui.messages.size(), size_t(1));
    QCOMPARE(desk.shop.count("ReturnMain"), 0);
    QCOMPARE(desk.shop.count("BusinessMain"), 2);
    QCOMPARE(desk.shop.count("Hint"), 1);
}

// With nothing to return, the window stops before asking for confirmation and puts the cursor in
// the serial-number field, where a job can be searched for.
void TestReturns::emptyListAsksForAJob() {
    Desk desk;  // no open jobs
    TfrmReturnBusiness& w = pd::ui::forms::get<TfrmReturnBusiness>();
    w.openLists();
    w.bbtnOK->click();
    QCOMPARE(desk.ui.messageTexts(), QStringList{QStringLiteral("请选择退件记录!")});
    QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.dbedtBBatchCode));
    QCOMPARE(desk.shop.count("ReturnMain"), 0);
}

// A serial number can be used again once its job is returned, so ReturnMain must accept the same
// number twice. The two returns differ in operator, time, refund and total, which shows whether
// one has overwritten or mixed with the other.
void TestReturns::secondReturnOfAReusedNumberKeepsTheFirst() {
    ReturnsDesk desk;
    TfrmReturnBusiness& w = desk.window();
    w.bbtnOK->click();  // 201, prepaid 10, returned by 02 at 10:30
    QCOMPARE(desk.shop.count("ReturnMain"), 1);

    // The number is taken again for a new job, which is returned an hour later by another
    // operator.
    pd::test::Job again;
    again.batchCode = QStringLiteral("201");
    again.acceptedOn = QDate(2026, 3, 17);
    again.total = yuan("8");
    again.beforePay = yuan("3");
    pd::test::addOpenJob(again);
    // The clock and the operator change before the second return, because the record takes its
    // time and operator from them.
    pd::clock::setFixed(pd::test::at(3, 17, 11, 30));
    DM->operatorCode = QStringLiteral("05");
    // The list was read before the new 201 was stored and has to be read again to show it.
    w.openLists();
    QVERIFY(DM->BusinessMain.locate("bBatchCode", "201"));
    w.bbtnOK->click();

    pd::Query rows(DM->DSDB, "Returns");
    // Ordering by return time puts the 10:30 return in row 0 and the 11:30 one in row 1. The
    // column numbers passed to textAt below follow the order of this Select.
    rows.setSql(
        "Select oCode_, bReturnTime_, bReturnMoney_, bSumMoney From ReturnMain "
        "Order By bReturnTime_");
    rows.open();
    QCOMPARE(rows.recordCount(), 2);
    QCOMPARE(rows.textAt(0, 0), QStringLiteral("02"));
    QCOMPARE(rows.textAt(0, 1), QStringLiteral("2026-03-17 10:30:00"));
    QCOMPARE(rows.textAt(0, 2), QStringLiteral("10"));
    QCOMPARE(rows.textAt(0, 3), QStringLiteral("35"));
    QCOMPARE(rows.textAt(1, 0), QStringLiteral("05"));
    QCOMPARE(rows.textAt(1, 1), QStringLiteral("2026-03-17 11:30:00"));
    QCOMPARE(rows.textAt(1, 2), QStringLiteral("3"));
    QCOMPARE(rows.textAt(1, 3), QStringLiteral("8"));
}

void TestReturns::jobGoneMeanwhileIsNotReturned() {
    ReturnsDesk desk;
    TfrmReturnBusiness& w = desk.window();
    // Another desk returned 201 after this window listed it.
    desk.shop.exec("Delete From BusinessMain Where bBatchCode='201'");
    // The window still shows 201, so the return must look at the stored job again before it writes
    // anything.
    w.bbtnOK->click();
    QCOMPARE(
        desk.ui.lastMessage().text,
        QStringLiteral("流水号为'201'的业务信息已不在本列表中(已在别处退件或取件),未作任何改动!"));
    QCOMPARE(desk.shop.count("ReturnMain"), 0);
    QCOMPARE(desk.shop.count("ReturnSec"), 0);
    // The refusal also refreshes the list, and the vanished job disappears from it.
    QCOMPARE(Desk::codesOf(DM->BusinessMain), QStringList{"202"});

    // A prepayment changed meanwhile changes the refund: nothing is written either.
    w.sbtnGet->click();
    QVERIFY(DM->BusinessMainBAK.locate("bBatchCode", "102"));
    // The change goes to bPay: the window listed a refund of 10, while the stored row now gives 10
    // + 25 = 35. Paying out either amount unseen would be a guess, so the return is refused.
    desk.setAmount("BusinessMainBAK", "102", "bPay", yuan("25"));
    w.bbtnOK->click();
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("退款金额已不同")));
    QCOMPARE(desk.shop.count("ReturnMain"), 0);
    QVERIFY(desk.codesIn("BusinessMainBAK").contains("102"));
    // The list was read again: 102 now shows its refund of 35.
    QVERIFY(DM->BusinessMainBAK.locate("bBatchCode", "102"));
    QCOMPARE(w.edtReturnMoney->value(), yuan("35"));
}

void TestReturns::failurePartWayLeavesTheJobWhereItWas() {
    ReturnsDesk desk;
    TfrmReturnBusiness& w = desk.window();
    w.sbtnGet->click();
    QVERIFY(DM->BusinessMainBAK.locate("bBatchCode", "101"));
    // The failure strikes while the job's money records are being deleted. The checks that follow
    // expect every table as it was before the click, so all steps of a return must be undone
    // together.
    DM->DSDB.failNextStatementContaining("Delete From ZAcc");
    w.bbtnOK->click();
    QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Error);
    // Just the beginning is compared, so the test does not depend on what the message says after
    // it.
    QVERIFY(desk.ui.lastMessage().text.startsWith(
        QStringLiteral("退件处理失败,流水号'101'的业务信息未作任何改动。")));
    QCOMPARE(desk.shop.count("ReturnMain"), 0);
    QCOMPARE(desk.shop.count("ReturnSec"), 0);
    QVERIFY(desk.codesIn("BusinessMainBAK").contains("101"));
    // The lines must be back as well: a job restored without its two lines would pass the check
    // above.
    QCOMPARE(desk.shop.scalar("Select Count(*) From BusinessSecBAK Where bBatchCode='101'").toInt(),
             2);
    QCOMPARE(desk.shop.count("ZAcc"), 4);
}

void TestReturns::viewIsKeptBetweenOpenings() {
    ReturnsDesk desk;
    TfrmReturnBusiness& w = desk.window();
    w.sbtnGet->click();
    // Closing releases both datasets, whichever view was shown, so the next opening has to read
    // them afresh. The choice of view lives in the window and outlasts this.
    w.FormClose();
    QVERIFY(!DM->BusinessMain.isOpen() && !DM->BusinessMainBAK.isOpen());
    w.openLists();
    QVERIFY(w.archivedView());
    QVERIFY(w.sbtnGet->isChecked() && !w.sbtnAccept->isChecked());
    // isHidden() tells whether a grid itself was hidden. isVisible() would also be false for both
    // grids if the window were not on screen.
    QVERIFY(w.dxdbgBusinessMain->isHidden() && !w.dxdbgBusinessMainBAK->isHidden());
    QCOMPARE(w.dbedtBBatchCode->text(), QStringLiteral("101"));
    QCOMPARE(w.edtReturnMoney->value(), yuan("35"));
    // Switching back must move the number field and the refund to the open list too; otherwise 101
    // and its 35 would remain beside a grid of open jobs.
    w.sbtnAccept->click();
    QCOMPARE(w.dbedtBBatchCode->text(), QStringLiteral("201"));
    QCOMPARE(w.edtReturnMoney->value(), yuan("10"));
}

// As with the repayment tests, constructing this object is what registers the class.
static RegisterAccountsTests<TestReturns> registerReturns;
#include "tst_returns.moc"
