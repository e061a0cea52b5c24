// The pickup page taking the amount due by the shop's means: cash with change, another means
// paying it exactly, or split between them with the change from the cash. The money records, the
// day close's cash and means, the slip; a means taken off the list meanwhile stores nothing.
#include "PickupDesk.h"
#include "support/PaymentScript.h"

using namespace pickup_test;
using pd::test::chooseMeans;
using pd::test::dayCloseMeans;
using pd::test::moneyRecords;
using pd::test::queueSplit;

namespace {

// 张三's job of ￥35.00, ￥5.00 prepaid at intake today: ￥30.00 due.
OpenJob prepaidJob() {
    OpenJob job = job35("801", "M001", "张三", "会员价", false);
    job.beforePay = yuan("5");
    return job;
}

}  // namespace

class TestMeansAtPickup : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { pd::ui::forms::clear(); }

    void eachMeans_data() {
        QTest::addColumn<QString>("means");  // one means, or "现金:15,支付宝:20" split
        QTest::addColumn<QString>("cash");   // typed into 收银 (cash only)
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("dayClose");  // the prepayment of 5 was cash
        QTest::addColumn<QString>("slipMeans");
        QTest::newRow("cash, with change") << "现金" << "50" << "50" << "20" << "pickup:现金:30"
                                           << "现金:35" << "付款方式:现金";
        QTest::newRow("a bank card pays the amount due, no change")
            << "银行卡" << "" << "30" << "0" << "pickup:银行卡:30" << "现金:5 银行卡:30/1"
            << "付款方式:银行卡";
        QTest::newRow("split, the change from the cash")
            << "现金:15,支付宝:20" << "" << "35" << "5" << "pickup:支付宝:20 pickup:现金:10"
            << "现金:15 支付宝:20/1" << "付款方式:现金￥15.00 支付宝￥20.00";
    }
    void eachMeans() {
        QFETCH(QString, means);
        QFETCH(QString, cash);
        QFETCH(QString, received);
        QFETCH(QString, change);
        QFETCH(QString, records);
        QFETCH(QString, dayClose);
        QFETCH(QString, slipMeans);
        Desk desk;
        GetPage& p = *desk.page;
        desk.add(prepaidJob());
        desk.show(0);
        if (means.contains(u':')) {
            queueSplit(desk.ui, means);
            p.payMeans_->sbtnSplit->click();
        } else {
            chooseMeans(*p.payMeans_, means);
        }
        if (!cash.isEmpty()) p.edtGetMoney_->setText(cash);
        desk.pressEnterIn(p.edtGetMoney_);
        QCOMPARE(p.edtChange_->value(), yuan(change.toLatin1()));
        desk.ui.queueAnswer(Answer::Yes);  // 是否打印单据?
        p.bbtnGetClick();
        QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
        QCOMPARE(desk.archived("801", "bPay"), QStringLiteral("30"));
        QCOMPARE(moneyRecords(desk.shop), records);
        QCOMPARE(dayCloseMeans(desk.shop), dayClose);
        const pd::report::Document& slip = desk.previews.at(0);
        QCOMPARE(slip.text("qrlabPayMeans_G"), slipMeans);
        QCOMPARE(slip.text("qrlabGetMoney_G"), QStringLiteral("收银:") + yuan(received.toLatin1()).toMask());
        QCOMPARE(slip.text("qrlabChange_G"), QStringLiteral("找零:") + yuan(change.toLatin1()).toMask());
        QCOMPARE(p.payMeans_->cbMeans->currentText(), QStringLiteral("现金"));
    }

    // Another desk's supervisor took WeChat off the list after this desk chose it: the job stays
    // open, nothing is recorded, the clerk chooses again from the list as it is now.
    void meansTakenOffTheListMeanwhile() {
        Desk desk;
        GetPage& p = *desk.page;
        desk.add(prepaidJob());
        desk.show(0);
        chooseMeans(*p.payMeans_, "微信");
        desk.shop.exec("DELETE FROM Config WHERE CfgName='pay_means' AND CfgValue='微信'");
        desk.ui.queueAnswer(Answer::Yes);
        p.bbtnGetClick();
        QCOMPARE(desk.ui.lastMessage().text,
                 QStringLiteral("付款方式'微信'已从付款方式列表中取消(可能在其它收银台),没有保存,"
                                "请重新选择付款方式!"));
        QCOMPARE(desk.shop.count("ZAcc"), 0);
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "801", "bBatchCode"),
                 QStringLiteral("801"));
        QCOMPARE(p.payMeans_->cbMeans->currentText(), QStringLiteral("现金"));
        QCOMPARE(p.payMeans_->cbMeans->findText(QStringLiteral("微信")), -1);
    }
};

int runMeansTests(int argc, char** argv) {
    TestMeansAtPickup tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_means.moc"
