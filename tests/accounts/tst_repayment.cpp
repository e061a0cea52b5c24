// The arrears window: jobs left owing at pickup, repaid when the customer comes back.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "AccountsTests.h"
#include "Archive.h"
#include "accounts/TfrmReturnMoney.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbEdits.h"
#include "ui/DbGrid.h"

using pd::DM;
using pd::Money;
using pd::accounts::TfrmReturnMoney;
using pd::test::Desk;
using pd::test::yuan;

namespace {

// The standard archive and a walk-in job left owing 12.4951 (an express line's ten-thousandths),
// without a memo.
struct ArrearsDesk : Desk {
    // The base Desk is built first, so the shop and its archive are in place when the job is
    // written. Nothing is prepaid or paid on 109, so its whole total is owed, and the arrears list
    // then holds two jobs: 102 from the archive and this one.
    ArrearsDesk() {
        pd::test::Job job;
        job.batchCode = QStringLiteral("109");
        job.acceptedOn = QDate(2026, 3, 14);
        job.pickedUpAt = pd::test::at(3, 15, 8, 5);
        job.total = yuan("12.4951");
        pd::test::addArchivedJob(job);
    }
    // Opens the list as it is stored at this moment. Rows a test wants the window to see must be
    // changed before this call; rows changed after it play the part of another desk.
    TfrmReturnMoney& window() {
        auto& w = pd::ui::forms::get<TfrmReturnMoney>();
        w.openList();
        return w;
    }
    // Moves the shared dataset to the job and checks that the window's field followed. A failed
    // check here returns from this helper but not from the calling test, which then runs on with
    // the wrong job.
    void choose(TfrmReturnMoney& w, const QString& code) {
        QVERIFY(DM->ReturnMoney.locate("bBatchCode", code));
        QCOMPARE(w.dbedtBBatchCode->text(), code);
    }
};

}  // namespace

// Each test builds its own desk, so no test depends on rows left by another. The figures rest on
// the standard archive: four ZAcc records, and job 102 with a total of 35, a prepayment of 10 and
// nothing paid since. A slot ending in _data feeds its rows to the slot of the same name without
// that ending.
class TestRepayment : public QObject {
    Q_OBJECT
private slots:
    void listsTheJobsLeftOwing();
    void moneyReceived_data();
    void moneyReceived();
    void repaymentSettlesWhatIsOwed_data();
    void repaymentSettlesWhatIsOwed();
    void tooLittleMoneyWritesNothing();
    void emptyListHasNothingToRepay();
    void jobChangedElsewhereIsRefused_data();
    void jobChangedElsewhereIsRefused();
    void failurePartWayLeavesTheJobOwing();
};

void TestRepayment::listsTheJobsLeftOwing() {
    ArrearsDesk desk;
    TfrmReturnMoney& w = desk.window();
    // Paid jobs and credit customers' jobs are not listed; 102 owes 25 after its prepayment.
    QCOMPARE(Desk::codesOf(DM->ReturnMoney), (QStringList{"102", "109"}));
    // Opening the list makes its first row current, so 102 fills the fields without being chosen.
    // Several tests below rely on this and go straight to the money field.
    QCOMPARE(w.dbedtBBatchCode->text(), QStringLiteral("102"));
    QCOMPARE(w.dbedtCCode->text(), QStringLiteral("M001"));
    // 35 in total less 10 prepaid leaves 25.
    QCOMPARE(w.edtArrearage->value(), yuan("25"));
    QVERIFY(w.dbedtBBatchCode->isReadOnly() && w.dbedtCCode->isReadOnly());
    QCOMPARE(w.dxdbgBusinessMainBAK->columnCount(), 16);
    QCOMPARE(w.dxdbgBusinessMainBAK->displayText(0, 8), QStringLiteral("￥10.00"));  // 预付款
    desk.choose(w, "109");
    // The stored 12.4951 is shown rounded to the fen, which gives 12.50. The comparisons with the
    // money received use that rounded amount.
    QCOMPARE(w.edtArrearage->value(), yuan("12.50"));
}

// An empty total keeps the stored amount. The change is what was received less what is owed, and
// it stays at 0 when the money falls short: 20 for 25 gives 0, not -5.
void TestRepayment::moneyReceived_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("total");  // bSumMoney as stored, when not the archive's
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("enough");
    QTest::addColumn<QString>("change");
    QTest::newRow("40 for 25 owed: change 15") << "102"
                                               << ""
                                               << "40" << true << "15";
    QTest::newRow("exactly what is owed passes") << "102"
                                                 << ""
                                                 << "25" << true << "0";
    // 30 is less than the job's total of 35 but more than the 25 still owed, so a check against
    // the total would wrongly refuse it.
    QTest::newRow("the whole total is not asked for") << "102"
                                                      << ""
                                                      << "30" << true << "5";
    QTest::newRow("20 for 25 owed is short") << "102"
                                             << ""
                                             << "20" << false << "0";
    QTest::newRow("counted to the fen: 12.50 pays 12.4951") << "109"
                                                            << ""
                                                            << "12.50" << true << "0";
    QTest::newRow("counted to the fen: 12.49 is short") << "109"
                                                        << ""
                                                        << "12.49" << false << "0";
    // Half a fen counts as a whole one, as "￥0.00" shows it.
    QTest::newRow("half a fen owed: 12.49 is short of 12.495") << "109"
                                                               << "12.495"
                                                               << "12.49" << false << "0";
    QTest::newRow("half a fen owed: 12.50 pays 12.495") << "109"
                                                        << "12.495"
                                                        << "12.50" << true << "0";
}

void TestRepayment::moneyReceived() {
    QFETCH(QString, job);
    QFETCH(QString, total);
    QFETCH(QString, received);
    QFETCH(bool, enough);
    QFETCH(QString, change);
    ArrearsDesk desk;
    // The total has to be stored before the window opens, because the list reads it then.
    if (!total.isEmpty()) desk.setAmount("BusinessMainBAK", job, "bSumMoney", *Money::parse(total));
    TfrmReturnMoney& w = desk.window();
    desk.choose(w, job);
    w.edtGetMoney->setFocus();
    w.edtGetMoney->setValue(*Money::parse(received));
    // Enter in the money field runs the check and works out the change without saving anything;
    // the ZAcc count at the end proves that.
    QTest::keyClick(w.edtGetMoney, Qt::Key_Return);
    QCOMPARE(desk.ui.messageTexts(),
             enough ? QStringList() : QStringList{QStringLiteral("金额不足,请重新输入!")});
    QCOMPARE(w.edtChange->value(), *Money::parse(change));
    // focusWidget() gives the child that last took the focus inside the window, so this works even
    // if the window is not active. Enough money moves on to the OK button; too little keeps the
    // cursor in the field for another try.
    QCOMPARE(w.focusWidget(), enough ? static_cast<QWidget*>(w.bbtnOK) : w.edtGetMoney);
    QCOMPARE(desk.shop.count("ZAcc"), 4);
}

// The invoice column is an index in the cbP list: 0 sets bIfOpenNation and 1 sets bIfOpenArea.
// Both rows hand over more than is owed, so a window that recorded the cash instead of the debt
// would fail.
void TestRepayment::repaymentSettlesWhatIsOwed_data() {
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("received");
    QTest::addColumn<int>("invoice");
    QTest::addColumn<QString>("pay");
    QTest::addColumn<QString>("recorded");
    QTest::addColumn<QString>("memo");
    QTest::newRow("prepaid job owing 25, invoice 2") << "102"
                                                     << "30" << 1 << "25"
                                                     << "25"
                                                     << "老客户真正的取件日期:2026-03-06 09:00:00";
    // The check rounds to the fen, but what is written keeps its ten-thousandths: bPay and the
    // money record both hold 12.4951, not 12.50. With no memo to append to, the note must stand
    // alone, without a separator or a lost text.
    QTest::newRow("job without a memo holds the note alone, invoice 1")
        << "109"
        << "20" << 0 << "12.4951"
        << "12.4951"
        << "真正的取件日期:2026-03-15 08:05:00";
}

void TestRepayment::repaymentSettlesWhatIsOwed() {
    QFETCH(QString, job);
    QFETCH(QString, received);
    QFETCH(int, invoice);
    QFETCH(QString, pay);
    QFETCH(QString, recorded);
    QFETCH(QString, memo);
    ArrearsDesk desk;
    TfrmReturnMoney& w = desk.window();
    desk.choose(w, job);
    w.edtGetMoney->setValue(*Money::parse(received));
    w.cbP->setCurrentIndex(invoice);
    // Enter was not pressed in the money field, so the button has to do the amount check itself.
    w.bbtnOK->click();

    QCOMPARE(desk.ui.messageTexts(), QStringList{QStringLiteral("还款处理完毕!")});
    QCOMPARE(desk.archived(job, "bPay"), pay);
    QCOMPARE(desk.archived(job, "oCode_"), QStringLiteral("02"));
    // The repayment moment replaces the pickup time, which is why the memo must carry the real
    // one: for 102, 2026-03-06 09:00:00 lives on in the note alone.
    QCOMPARE(desk.archived(job, "bGetTime_"), QStringLiteral("2026-03-17 10:30:00"));
    // Appended with Jet's text join "bMemo+:_bMemo".
    QCOMPARE(desk.archived(job, "bMemo"), memo);
    QCOMPARE(desk.archived(job, "bIfOpenNation"),
             invoice == 0 ? QStringLiteral("True") : QStringLiteral("False"));
    QCOMPARE(desk.archived(job, "bIfOpenArea"),
             invoice == 1 ? QStringLiteral("True") : QStringLiteral("False"));
    // One money record of what was owed, not of the cash handed over.
    QCOMPARE(desk.shop.scalar("Select Count(*) From ZAcc Where aBatchCode='" + job + "'").toInt(),
             1);
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", job, "aSumMoney"), recorded);
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", job, "aDate"), QStringLiteral("2026-03-17"));
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", job, "aTime"), QStringLiteral("10:30"));
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", job, "oCode"), QStringLiteral("02"));
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", job, "cCode"), desk.archived(job, "cCode"));
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", job, "aIfOpenArea"),
             invoice == 1 ? QStringLiteral("True") : QStringLiteral("False"));
    // The job owes nothing now and leaves the list; the window is ready for the next one.
    QVERIFY(!Desk::codesOf(DM->ReturnMoney).contains(job));
    // Two jobs were listed and one is settled, so one is left.
    QCOMPARE(DM->ReturnMoney.recordCount(), 1);
    QCOMPARE(w.edtGetMoney->value(), Money());
    QCOMPARE(w.edtChange->value(), Money());
    // An index of -1 means no invoice kind is chosen, so the choice made for this job does not
    // carry over to the next.
    QCOMPARE(w.cbP->currentIndex(), -1);
    // Spending was counted at pickup and stays.
    QCOMPARE(desk.shop.field("Customer", "cCode", "M001", "cAddUpMoney"), QStringLiteral("0"));
}

// One fen short of the 25 owed by 102, the current row on opening. The button refuses it with the
// same message as Enter does.
void TestRepayment::tooLittleMoneyWritesNothing() {
    ArrearsDesk desk;
    TfrmReturnMoney& w = desk.window();
    w.edtGetMoney->setValue(yuan("24.99"));
    w.bbtnOK->click();
    QCOMPARE(desk.ui.messageTexts(), QStringList{QStringLiteral("金额不足,请重新输入!")});
    QCOMPARE(desk.archived("102", "bPay"), QStringLiteral("0"));
    QCOMPARE(desk.shop.count("ZAcc"), 4);
    QCOMPARE(DM->ReturnMoney.recordCount(), 2);
}

// Plain Desk is used because ArrearsDesk would add 109. With 102 deleted before the window opens,
// the list is empty.
void TestRepayment::emptyListHasNothingToRepay() {
    Desk desk;
    desk.shop.exec("Delete From BusinessMainBAK Where bBatchCode='102'");
    TfrmReturnMoney& w = pd::ui::forms::get<TfrmReturnMoney>();
    w.openList();
    QCOMPARE(DM->ReturnMoney.recordCount(), 0);
    // A generous amount, so that the refusal can come from the empty list and not from a lack of
    // money.
    w.edtGetMoney->setValue(yuan("100"));
    w.bbtnOK->click();
    QCOMPARE(desk.ui.messageTexts(), QStringList{QStringLiteral("没有需要还款的记录!")});
    QCOMPARE(desk.shop.count("ZAcc"), 4);
}

void TestRepayment::jobChangedElsewhereIsRefused_data() {
    QTest::addColumn<QString>("paidElsewhere");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("listedAfter");
    QTest::addColumn<QString>("owedShownAfter");
    // 102 is fully paid and drops out, so 109 becomes the current row and its 12.50 is shown.
    QTest::newRow("repaid at another desk")
        << "25"
        << "流水号'102'的欠款已在别处处理,未作任何改动!" << QStringList{"109"} << "12.50";
    // 35 less 10 prepaid and 5 paid leaves 20, so 102 stays listed with the new amount.
    QTest::newRow("part of it paid at another desk")
        << "5"
        << "流水号'102'的欠款金额已在别处改动,未作任何改动,请核对后重新收银!"
        << QStringList{"102", "109"} << "20";
}

void TestRepayment::jobChangedElsewhereIsRefused() {
    QFETCH(QString, paidElsewhere);
    QFETCH(QString, message);
    QFETCH(QStringList, listedAfter);
    QFETCH(QString, owedShownAfter);
    ArrearsDesk desk;
    TfrmReturnMoney& w = desk.window();
    // Another desk took money for 102 after this window listed it owing 25.
    desk.setAmount("BusinessMainBAK", "102", "bPay", *Money::parse(paidElsewhere));
    // This covers the 25 the window listed, so the refusal comes from the changed row and not from
    // the money.
    w.edtGetMoney->setValue(yuan("25"));
    w.bbtnOK->click();
    QCOMPARE(desk.ui.messageTexts(), QStringList{message});
    QCOMPARE(desk.shop.count("ZAcc"), 4);
    // The other desk's payment must survive as it was, neither overwritten nor added to.
    QCOMPARE(desk.archived("102", "bPay"), paidElsewhere);
    QCOMPARE(desk.archived("102", "oCode_"), QStringLiteral("02"));
    QCOMPARE(desk.archived("102", "bMemo"), QStringLiteral("老客户"));
    // After refusing, the window reads the list again, so the operator sees what is owed now.
    QCOMPARE(Desk::codesOf(DM->ReturnMoney), listedAfter);
    QCOMPARE(w.edtArrearage->value(), *Money::parse(owedShownAfter));
}

void TestRepayment::failurePartWayLeavesTheJobOwing() {
    ArrearsDesk desk;
    TfrmReturnMoney& w = desk.window();
    // Breaks the repayment at its money record. The checks below hold only if the change to the
    // job and the ZAcc record stand or fall together, whichever is written first.
    DM->DSDB.failNextStatementContaining("Insert Into ZAcc");
    w.edtGetMoney->setValue(yuan("25"));
    w.bbtnOK->click();
    QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Error);
    QVERIFY(!desk.ui.hasMessage(QStringLiteral("还款处理完毕!")));
    QCOMPARE(desk.archived("102", "bPay"), QStringLiteral("0"));
    QCOMPARE(desk.archived("102", "bMemo"), QStringLiteral("老客户"));
    QCOMPARE(desk.shop.count("ZAcc"), 4);
    QCOMPARE(DM->ReturnMoney.recordCount(), 2);
}

// Constructing this static object registers the class, so no call elsewhere in this code names it.
static RegisterAccountsTests<TestRepayment> registerRepayment;
#include "tst_repayment.moc"
