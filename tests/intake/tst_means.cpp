// The intake page taking money by the shop's means: cash (with change), another means (no
// change, the amount filled in), or split between them (分开付款, the change from the cash); a
// prepayment by its means too. The money records, the day close's cash and means, the slip; the
// keyboard's way through 付款方式; and what is refused with nothing stored.
#include <QTest>

#include "Desk.h"
#include "IntakeTests.h"
#include "support/PaymentScript.h"
#include "ui/PaymentChoice.h"
#include "ui/TfrmSplitPayment.h"

using namespace intake_test;
using pd::test::chooseMeans;
using pd::test::dayCloseMeans;
using pd::test::moneyRecords;
using pd::test::queueSplit;

namespace {

// Three rolls of film, ￥30.00 at the walk-in price, ready for the money.
void threeRolls(Desk& desk) {
    desk.line("T001", "3");
    desk.ctrl(Qt::Key_1);
}

}  // namespace

class TestMeansAtIntake : public QObject {
    Q_OBJECT
private slots:
    void eachMeans_data() {
        QTest::addColumn<QString>("prepaid");
        QTest::addColumn<bool>("paidNow");
        QTest::addColumn<QString>("means");  // one means, or "现金:15,微信:20" split
        QTest::addColumn<QString>("cash");   // typed into 收银 (cash only)
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("dayClose");  // the drawer's cash, then the other means
        QTest::addColumn<QString>("slipMeans");
        QTest::newRow("cash, with change")
            << "" << true << "现金" << "50" << "20" << "intake:现金:30" << "现金:30"
            << "付款方式:现金";
        QTest::newRow("WeChat: the amount filled in, no change, nothing in the drawer")
            << "" << true << "微信" << "" << "0" << "intake:微信:30" << "现金:0 微信:30/1"
            << "付款方式:微信";
        QTest::newRow("split, the change from the cash")
            << "" << true << "现金:15,微信:20" << "" << "5" << "intake:微信:20 intake:现金:10"
            << "现金:10 微信:20/1" << "付款方式:现金￥15.00 微信￥20.00";
        QTest::newRow("a prepayment by Alipay, the job left open")
            << "10" << false << "支付宝" << "" << "" << "prepayment:支付宝:10"
            << "现金:0 支付宝:10/1" << "付款方式:支付宝";
        QTest::newRow("a prepayment split: its cash part kept in the prepayment alone")
            << "10" << false << "现金:4,银行卡:6" << "" << "" << "prepayment:银行卡:6"
            << "现金:4 银行卡:6/1" << "付款方式:现金￥4.00 银行卡￥6.00";
        QTest::newRow("a prepayment and the rest at once, both by WeChat")
            << "10" << true << "微信" << "" << "0" << "intake:微信:20 prepayment:微信:10"
            << "现金:0 微信:30/2" << "付款方式:微信";
        QTest::newRow("a prepayment and the rest split: the prepayment takes the cash first")
            << "10" << true << "现金:12,微信:20" << "" << "2"
            << "intake:微信:20" << "现金:10 微信:20/1" << "付款方式:现金￥12.00 微信￥20.00";
    }
    void eachMeans() {
        QFETCH(QString, prepaid);
        QFETCH(bool, paidNow);
        QFETCH(QString, means);
        QFETCH(QString, cash);
        QFETCH(QString, change);
        QFETCH(QString, records);
        QFETCH(QString, dayClose);
        QFETCH(QString, slipMeans);
        Desk desk;
        threeRolls(desk);
        AcceptPage& p = *desk.page;
        if (!prepaid.isEmpty()) {
            desk.ctrl(Qt::Key_Y);
            QTest::keyClicks(p.edtBBeforePay, prepaid);
        }
        if (paidNow) desk.ctrl(Qt::Key_M);
        if (means.contains(u':')) {
            queueSplit(desk.ui, means);
            p.payMeans->sbtnSplit->click();
            QVERIFY(p.payMeans->isSplit());
        } else {
            chooseMeans(*p.payMeans, means);
        }
        if (!cash.isEmpty()) {
            p.edtGetMoney->setFocus();
            QTest::keyClicks(p.edtGetMoney, cash);
            QTest::keyClick(p.edtGetMoney, Qt::Key_Return);
        }
        if (paidNow) {
            // Only cash is typed: another means' money is filled in, with what comes back.
            QCOMPARE(p.edtGetMoney->isReadOnly(), means != QStringLiteral("现金"));
            QCOMPARE(p.edtChange->value(), yuan(change.toLatin1()));
        }
        QString slip;
        desk.ui.onPreview = [&](const pd::report::Document& d) {
            slip = d.texts("qrlabPayMeans").value(0);
        };
        desk.ctrl(Qt::Key_P);
        QCOMPARE(desk.texts().last(), QStringLiteral("处理完毕,按回车继续!"));
        QCOMPARE(moneyRecords(desk.shop), records);
        QCOMPARE(dayCloseMeans(desk.shop), dayClose);
        QCOMPARE(slip, slipMeans);
        // The next customer starts in cash.
        QCOMPARE(p.payMeans->cbMeans->currentText(), QStringLiteral("现金"));
        QVERIFY(!p.edtGetMoney->isReadOnly());
    }

    // 付款方式 follows 收银 in the Tab chain: leaving the empty cash for it is no shortfall, Down
    // and Up go through the means, Enter goes on to the commit; Alt+S opens the split.
    void keyboardThroughTheMeans() {
        Desk desk;
        threeRolls(desk);
        AcceptPage& p = *desk.page;
        desk.ctrl(Qt::Key_M);
        QVERIFY(p.edtGetMoney->hasFocus());
        QTest::keyClick(p.edtGetMoney, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), p.payMeans->cbMeans);
        QVERIFY(desk.ui.messages.empty());
        QTest::keyClick(p.payMeans->cbMeans, Qt::Key_Down);
        QTest::keyClick(p.payMeans->cbMeans, Qt::Key_Down);
        QTest::keyClick(p.payMeans->cbMeans, Qt::Key_Up);
        QCOMPARE(p.payMeans->cbMeans->currentText(), QStringLiteral("微信"));
        QCOMPARE(p.edtGetMoney->value(), yuan("30"));
        QTest::keyClick(p.payMeans->cbMeans, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), p.bbtnAccept);
        QTest::keyClick(p.bbtnAccept, Qt::Key_Tab, Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), p.payMeans->cbMeans);

        queueSplit(desk.ui, "现金:10,微信:20");
        QTest::keyClick(p.payMeans->cbMeans, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(int(desk.ui.modals.size()), 1);
        QCOMPARE(desk.ui.modals.back().objectName, QStringLiteral("TfrmSplitPayment"));
        QCOMPARE(p.payMeans->cbMeans->currentText(), QStringLiteral("分开付款"));
        // Choosing a means again drops the split.
        chooseMeans(*p.payMeans, "现金");
        QVERIFY(!p.payMeans->isSplit());
    }

    // The split window closes only when its amounts pay what is due; nothing is taken else.
    void splitThatDoesNotAddUpStaysOpen_data() {
        QTest::addColumn<QString>("parts");
        QTest::addColumn<QString>("message");
        QTest::newRow("too little") << "现金:5,微信:5"
                                    << "分开付款的金额合计￥10.00少于应收金额￥30.00,请重新输入!";
        QTest::newRow("more than due by WeChat")
            << "微信:40" << "分开付款的金额合计￥40.00多于应收金额￥30.00,只有现金可以找零,请重新输入!";
        QTest::newRow("a part below 0") << "现金:40,微信:-10" << "微信的金额不能小于0,请重新输入!";
        QTest::newRow("a part that is no amount") << "现金:3x" << "'3x'不是有效的金额,请重新输入!";
    }
    void splitThatDoesNotAddUpStaysOpen() {
        QFETCH(QString, parts);
        QFETCH(QString, message);
        Desk desk;
        threeRolls(desk);
        desk.ctrl(Qt::Key_M);
        QString refusal;
        queueSplit(desk.ui, parts, &refusal);
        desk.page->payMeans->sbtnSplit->click();
        QCOMPARE(refusal, message);
        QVERIFY(!desk.page->payMeans->isSplit());
        QCOMPARE(desk.page->payMeans->cbMeans->currentText(), QStringLiteral("现金"));
    }

    // What the desk showed is no longer so when the job is committed: nothing is stored, the
    // lines stay on the desk.
    void refusedWithNothingStored_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("Alipay taken off the list at another desk")
            << "withdrawn" << "付款方式'支付宝'已从付款方式列表中取消(可能在其它收银台),没有保存,请重新选择付款方式!";
        QTest::newRow("split for the total before a line was added")
            << "total changed" << "分开付款是按￥30.00分的,现在的金额是￥40.00,请重新分开付款!";
    }
    void refusedWithNothingStored() {
        QFETCH(QString, what);
        QFETCH(QString, message);
        Desk desk;
        threeRolls(desk);
        AcceptPage& p = *desk.page;
        desk.ctrl(Qt::Key_M);
        if (what == QLatin1String("withdrawn")) {
            chooseMeans(*p.payMeans, "支付宝");
            desk.shop.exec("DELETE FROM Config WHERE CfgName='pay_means' AND CfgValue='支付宝'");
        } else {
            queueSplit(desk.ui, "现金:10,微信:20");
            p.payMeans->sbtnSplit->click();
            desk.line("T001");
            desk.ctrl(Qt::Key_1);
        }
        desk.ui.clearRecords();
        desk.ctrl(Qt::Key_P);
        QVERIFY2(desk.ui.hasMessage(message), qPrintable(desk.texts().join('|')));
        for (const char* t : {"BusinessMain", "BusinessMainBAK", "ZAcc"}) QCOMPARE(desk.shop.count(t), 0);
        QVERIFY(desk.pendingCount() > 0);
        QCOMPARE(p.payMeans->cbMeans->findText(QStringLiteral("支付宝")) < 0,
                 what == QLatin1String("withdrawn"));
    }
};

static RegisterIntakeTests<TestMeansAtIntake> registerMeans;
#include "tst_means.moc"
