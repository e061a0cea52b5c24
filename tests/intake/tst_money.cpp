// Money at intake as the drawer sees it: a job paid at once after a prepayment collects only
// what is left, the day close then expects to the fen what came over the counter, and a
// prepayment outside 0 and the job's total is refused before anything is written.
#include <QTest>

#include "Desk.h"
#include "IntakeTests.h"
#include "accounts/DayClose.h"
#include "intake/IntakeCommit.h"

using namespace intake_test;

namespace {

Money money(const QString& text) { return text.isEmpty() ? Money() : *Money::parse(text); }

}  // namespace

class TestMoneyAtIntake : public QObject {
    Q_OBJECT
private slots:
    // One roll of film, 10.00 at the walk-in price (8.00 at the credit customer's trade price),
    // typed, prepaid and paid from the keyboard.
    void paidAtOnceCollectsWhatThePrepaymentLeft_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("prepaid");
        QTest::addColumn<QString>("cash");  // empty: not paid at once, the job stays open
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("paid");    // bPay of the archived job
        QTest::addColumn<QString>("record");  // the money record's amount; empty: none
        QTest::newRow("paid at once, no prepayment") << "" << "" << "10" << "0" << "10" << "10";
        QTest::newRow("paid at once after a prepayment")
            << "" << "5" << "10" << "5" << "5" << "5";
        QTest::newRow("prepaid, paid at once with the rest to the fen")
            << "" << "3.33" << "6.67" << "0" << "6.67" << "6.67";
        QTest::newRow("prepayment of the whole total, nothing left to collect")
            << "" << "10" << "" << "0" << "0" << "";
        QTest::newRow("prepayment only, the job stays open") << "" << "5" << "-" << "" << "" << "";
        QTest::newRow("credit customer after a prepayment: the rest on account")
            << "K01" << "3" << "5" << "0" << "0" << "5";
    }
    void paidAtOnceCollectsWhatThePrepaymentLeft()
    {
        QFETCH(QString, customer);
        QFETCH(QString, prepaid);
        QFETCH(QString, cash);
        QFETCH(QString, change);
        QFETCH(QString, paid);
        QFETCH(QString, record);
        const bool paidNow = cash != QLatin1String("-");
        const bool credit = customer == QLatin1String("K01");
        Desk desk;
        desk.customer(customer);
        desk.line("T001");  // 10.00 at the walk-in price, 8.00 at the trade price
        desk.ctrl(Qt::Key_1);
        const Money total = desk.page->runningTotal();
        if (!prepaid.isEmpty()) {
            desk.ctrl(Qt::Key_Y);
            QTest::keyClicks(desk.page->edtBBeforePay, prepaid);
        }
        if (paidNow) {
            desk.page->chkAllowGetMoney->setChecked(true);  // Ctrl+M refuses a credit customer
            QVERIFY(desk.page->edtGetMoney->hasFocus());
            QCOMPARE(desk.page->edtGetMoney->placeholderText(),
                     QStringLiteral("应收") + (total - money(prepaid)).toMask());
            QTest::keyClicks(desk.page->edtGetMoney, cash);
            QTest::keyClick(desk.page->edtGetMoney, Qt::Key_Return);
            QCOMPARE(desk.page->edtChange->value(), money(change));
        }
        QString slipChange;
        desk.ui.onPreview = [&](const pd::report::Document& d) {
            slipChange = d.texts("qrlabChange").value(0);
        };
        desk.ctrl(Qt::Key_P);
        QCOMPARE(desk.texts(), (QStringList{"确定输入完毕,打印清单吗?", "处理完毕,按回车继续!"}));
        if (paidNow) QCOMPARE(slipChange, QStringLiteral("找零:") + money(change).toMask());

        const QString table = paidNow ? "BusinessMainBAK" : "BusinessMain";
        QCOMPARE(desk.shop.field(table, "bBatchCode", "1", "bBeforePay"),
                 money(prepaid).toPlainText());
        QCOMPARE(desk.shop.count("ZAcc"), record.isEmpty() ? 0 : 1);
        if (!record.isEmpty())
            QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "1", "aSumMoney"),
                     money(record).toPlainText());
        if (paidNow) {
            QCOMPARE(desk.shop.field(table, "bBatchCode", "1", "bPay"), money(paid).toPlainText());
            // Nothing is owed afterwards (a credit customer's rest goes to the monthly account).
            const Money owed = desk.shop.scalar(
                "Select bSumMoney-bBeforePay-bPay AS Owed From BusinessMainBAK Where bBatchCode='1'")
                                   .value<Money>();
            QCOMPARE(owed, credit ? total - money(prepaid) : Money());
        }

        // The day close expects what came over the counter: the prepayment and the cash less
        // the change; a credit customer's rest is booked, not cash.
        const auto day = pd::accounts::dayFigures(*DM, desk.shop.now.date(), QString());
        const Money handedOver =
            money(prepaid) + (paidNow && !credit ? money(cash) - money(change) : Money());
        QCOMPARE(day.expectedCash(), handedOver);
        QCOMPARE(day.creditBooked.amount, credit ? money(record) : Money());
    }

    void prepaymentOutsideTheTotalIsRefused_data()
    {
        QTest::addColumn<QString>("prepaid");
        QTest::addColumn<bool>("paidNow");
        QTest::addColumn<QString>("message");
        const QString above = "预付金额'￥10.01'不能大于本单的预计金额'￥10.00',请重新输入!";
        QTest::newRow("below 0, at the commit") << "-3" << false << "预付金额不能小于0,请重新输入!";
        QTest::newRow("below 0, at the cash's Enter") << "-0.01" << true << "预付金额不能小于0,请重新输入!";
        QTest::newRow("a fen above the total, at the commit") << "10.01" << false << above;
        QTest::newRow("a fen above the total, at the cash's Enter") << "10.01" << true << above;
        QTest::newRow("the whole total is a prepayment") << "10" << false << "";
        QTest::newRow("half a fen above the total counts as shown") << "10.004" << false << "";
    }
    void prepaymentOutsideTheTotalIsRefused()
    {
        QFETCH(QString, prepaid);
        QFETCH(bool, paidNow);
        QFETCH(QString, message);
        Desk desk;
        desk.line("T001");
        desk.ctrl(Qt::Key_Y);
        QTest::keyClicks(desk.page->edtBBeforePay, prepaid);
        desk.ui.clearRecords();
        if (paidNow) {
            desk.ctrl(Qt::Key_M);
            QTest::keyClicks(desk.page->edtGetMoney, "20");
            QTest::keyClick(desk.page->edtGetMoney, Qt::Key_Return);
            if (!message.isEmpty()) QVERIFY(desk.page->edtChange->isBlank());
        }
        desk.ctrl(Qt::Key_P);
        if (message.isEmpty()) {
            QVERIFY(desk.ui.hasMessage("处理完毕,按回车继续!"));
            return;
        }
        QCOMPARE(desk.texts().value(0), message);
        QCOMPARE(desk.ui.lastMessage().text, message);  // the commit refused it as well
        QVERIFY(desk.page->edtBBeforePay->hasFocus());
        QCOMPARE(desk.page->edtBBeforePay->selectedText(), desk.page->edtBBeforePay->text());
        for (const char* t : {"BusinessMain", "BusinessMainBAK", "ZAcc"}) QCOMPARE(desk.shop.count(t), 0);
        QCOMPARE(desk.pendingCount(), 1);
    }

    // The operation refuses it too, whoever calls it.
    void commitRefusesAPrepaymentOutsideTheTotal()
    {
        Desk desk;
        desk.line("T001");
        pd::intake::IntakeJob job;
        job.batchCode = QStringLiteral("1");
        job.pickupTime = QStringLiteral("一小时");
        job.total = yuan("10");
        job.beforePay = yuan("-3");
        job.operatorCode = QStringLiteral("02");
        QString refused;
        try {
            pd::intake::commitIntake(*DM, job, desk.shop.now);
        } catch (const pd::intake::PrepaymentOutOfRange& e) {
            refused = e.message();
        }
        QCOMPARE(refused, QStringLiteral("预付金额不能小于0,请重新输入!"));
        QCOMPARE(desk.shop.count("BusinessMain"), 0);
        QCOMPARE(desk.pendingCount(), 1);
    }

    // The prepayment has no tab stop: Ctrl+Y goes there with its text selected, and Tab goes
    // on through the four staff lists.
    void ctrlYTakesTheClerkToThePrepayment()
    {
        Desk desk;
        desk.page->edtBBeforePay->setText(QStringLiteral("5"));
        desk.ctrl(Qt::Key_Y);
        QVERIFY(desk.page->edtBBeforePay->hasFocus());
        QCOMPARE(desk.page->edtBBeforePay->selectedText(), QStringLiteral("5"));
        QStringList visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"fcbCJ_", "fcbJF_", "fcbDN_", "fcbSY_"}));
        // On the way from the pickup time the prepayment is passed by, as before.
        desk.page->cbBGetTime->setFocus();
        QTest::keyClick(desk.page->cbBGetTime, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), desk.page->fcbCJ_);
    }
};

static RegisterIntakeTests<TestMoneyAtIntake> registerMoney;
#include "tst_money.moc"
