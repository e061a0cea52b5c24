// The cash drawer after the operations of the accounts windows that take or pay out cash without
// a slip: a repayment, a monthly settlement, a refund. A return that pays nothing out, or money
// that comes by a means other than cash, leaves it shut. The printer is a fake one on 127.0.0.1.
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "AccountsTests.h"
#include "Archive.h"
#include "accounts/MonthlySettlement.h"
#include "accounts/TfrmReturnBusiness.h"
#include "accounts/TfrmReturnMoney.h"
#include "accounts/TfrmZAccFind.h"
#include "support/FakeReceiptPrinter.h"
#include "support/PaymentScript.h"
#include "ui/CodeEdit.h"
#include "ui/CurrencyEdit.h"
#include "ui/DateEdit.h"

using pd::DM;
using pd::test::Desk;
using pd::test::yuan;

// Each data row drives one window through a whole operation at a fresh desk, then judges the
// drawer by what reached the fake printer: no visit at all, or one visit carrying a single pulse.
class TestDrawer : public QObject {
    Q_OBJECT
private slots:
    void drawerOpensForTheCashOfTheOperation_data();
    void drawerOpensForTheCashOfTheOperation();
};

void TestDrawer::drawerOpensForTheCashOfTheOperation_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("done");  // the operation's own last message
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("means");  // "": cash; a means; a split "现金:10,银行卡:20"
    // Job 102 owes 25 and the test hands over 30, so this row also has 5 of change to give in
    // cash.
    QTest::newRow("repayment of 25") << "repayment"
                                     << "102"
                                     << "还款处理完毕!" << true << "";
    QTest::newRow("repayment by WeChat: no cash, the drawer stays shut")
        << "repayment" << "102" << "还款处理完毕!" << false << "微信";
    // 10 in cash and 20 by card make 30 against a debt of 25. The change comes out of the cash
    // part, which still leaves 5 in cash.
    QTest::newRow("repayment split with cash in it") << "repayment" << "102" << "还款处理完毕!"
                                                     << true << "现金:10,银行卡:20";
    QTest::newRow("monthly settlement by Alipay") << "monthly" << "K001" << "还款处理完毕!" << false
                                                  << "支付宝";
    // For the monthly rows the job column holds a customer code, not a batch code.
    QTest::newRow("monthly settlement of a credit customer") << "monthly"
                                                             << "K001"
                                                             << "还款处理完毕!" << true << "";
    QTest::newRow("refund of a job paid in full") << "return"
                                                  << "101"
                                                  << "退件处理完毕!" << true << "";
    QTest::newRow("return of a job on account: nothing paid out") << "return"
                                                                  << "104"
                                                                  << "退件处理完毕!" << false << "";
}

void TestDrawer::drawerOpensForTheCashOfTheOperation() {
    QFETCH(QString, operation);
    QFETCH(QString, job);
    QFETCH(QString, done);
    QFETCH(bool, opens);
    QFETCH(QString, means);
    Desk desk;
    // A colon marks a split. Its parts are queued before the click because the split window takes
    // them while the click is being handled. Empty means leave the window's own choice untouched.
    const auto pay = [&](pd::ui::PaymentChoice& choice) {
        if (means.contains(u':')) {
            pd::test::queueSplit(desk.ui, means);
            choice.sbtnSplit->click();
        } else if (!means.isEmpty()) {
            pd::test::chooseMeans(choice, means);
        }
    };
    pd::test::FakeReceiptPrinter printer;
    DM->settings.receiptPrinter = printer.address();
    DM->settings.cashDrawer = 1;
    if (operation == QLatin1String("repayment")) {
        auto& w = pd::ui::forms::get<pd::accounts::TfrmReturnMoney>();
        w.openList();
        // The repayment goes to the row the list stands on, so a failed locate has to end the test
        // here.
        QVERIFY(DM->ReturnMoney.locate("bBatchCode", job));
        w.edtGetMoney->setValue(yuan("30"));
        pay(*w.payMeans);
        w.bbtnOK->click();
    } else if (operation == QLatin1String("monthly")) {
        auto& w = pd::ui::forms::get<pd::accounts::TfrmZAccFind>();
        w.openQuery();
        w.edtCCode->setText(job);
        // Both end days count: 104 and 105 fall in this range and together owe 80.
        w.dedtGetDate->setDateValue(QDate(2026, 3, 10));
        w.dedtGetDate_->setDateValue(QDate(2026, 3, 12));
        // The settlement is refused under any other credit filter.
        w.setCreditFilter(pd::accounts::CreditFilter::OnlyUnpaidCredit);
        pay(*w.payMeans);
        // The click also raises a yes/no question. No answer is queued for it, and the scripted
        // default lets the settlement go on.
        w.bbtnPay->click();
    } else {
        auto& w = pd::ui::forms::get<pd::accounts::TfrmReturnBusiness>();
        w.openLists();
        // Jobs 101 and 104 are already handed out, so the window must show the archived list
        // before one is located in it.
        w.sbtnGet->click();
        QVERIFY(DM->BusinessMainBAK.locate("bBatchCode", job));
        w.bbtnOK->click();
    }
    // The operation is done, in its own words, and nothing is said of the printer.
    QCOMPARE(desk.ui.lastMessage().text, done);
    QVERIFY2(!desk.ui.messageTexts().join('|').contains(QStringLiteral("收银打印机")),
             qPrintable(desk.ui.messageTexts().join('|')));
    if (!opens) {
        QCOMPARE(printer.visitCount(), 0);
        return;
    }
    // The job arrives over a socket, so the visit is awaited before it is read.
    QVERIFY(printer.waitForVisits(1));
    const pd::test::Printout out = pd::test::readPrintout(printer.visit(0));
    // The whole command sequence is compared, so any printed text or second pulse would fail the
    // row.
    QCOMPARE(out.commands, QStringLiteral("status status init pulse"));
    QCOMPARE(out.pulses, QList<int>{0});  // pin 2
}

static RegisterAccountsTests<TestDrawer> registered;
#include "tst_drawer.moc"
