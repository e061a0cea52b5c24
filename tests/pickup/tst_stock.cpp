// Stock follows every sale on the pickup page: an appended stock line lowers the stock, a
// corrected one moves it by the difference, and a correction beyond the shelf is refused; the
// change on the slip is worked out from the money as it stands.
#include "PickupDesk.h"

using namespace pickup_test;

namespace {

// A member's open job of one battery line (member price 11).
OpenJob batteryJob(const QString& batchCode, const QString& quantity) {
    // The line carries its own price of 11, so a correction is reckoned at 11, while a battery
    // appended in the dialog comes in at 12.
    return memberJob(batchCode, JobLine{"C001", "电池", "节", quantity, yuan("11")});
}

}  // namespace

// One data-driven test takes stock through the append and correct dialogs, and a second follows
// the change from the money box to the printed slip. Each run builds its own Desk, so no stock or
// job carries over between rows.
class TestStock : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after every test function and every data row, so forms left open by one
    // run don't reach the next.
    void cleanup() { pd::ui::forms::clear(); }

    void stockFollowsAppendedAndCorrectedLines_data() {
        QTest::addColumn<QString>("lineBefore");  // the job's battery line; empty: none
        QTest::addColumn<int>("shelf");           // stock when the job is shown
        QTest::addColumn<bool>("append");         // append a line, else correct the one there
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("soldElsewhere");  // taken off the shelf while the dialog is open
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stockAfter");
        QTest::addColumn<QString>("totalAfter");
        QTest::newRow("appended 2 of 5 on the shelf")
            << "1" << 5 << true << "2" << 0 << "" << 3 << "35";  // 11 + 2 x 12
        QTest::newRow("appended the 2 left on the shelf")
            << "1" << 2 << true << "2" << 0 << "" << 0 << "35";
        // The stock moves by old minus new quantity: 5 + (3 - 2) = 6, and the total becomes 2 x 11
        // = 22.
        QTest::newRow("corrected from 3 to 2: one comes back")
            << "3" << 5 << false << "2" << 0 << "" << 6 << "22";
        // Only the 2 extra pieces must be on the shelf, not all 5, so this just fits: 2 - (5 - 3)
        // = 0.
        QTest::newRow("corrected from 3 to 5 with 2 on the shelf")
            << "3" << 2 << false << "5" << 0 << "" << 0 << "55";
        // This needs 3 more with 2 there, one past the limit; stock and total (3 x 11) stay as
        // they were.
        QTest::newRow("corrected from 3 to 6 with 2 on the shelf is refused")
            << "3" << 2 << false << "6" << 0 << "库存商品数量不足,请重新输入!" << 2 << "33";
        // The shelf drops from 5 to 1 after the item is entered but before OK, so the check must
        // use the stock at that moment, not the one first read.
        QTest::newRow("appended while another desk sold the last ones")
            << "1" << 5 << true << "2" << 4 << "库存商品数量不足,请重新输入!" << 1 << "11";
        QTest::newRow("half a battery is refused")
            << "3" << 5 << false << "2.5" << 0 << "库存商品的数量必须是整数,请重新输入!" << 5
            << "33";
    }
    void stockFollowsAppendedAndCorrectedLines() {
        QFETCH(QString, lineBefore);
        QFETCH(int, shelf);
        QFETCH(bool, append);
        QFETCH(QString, quantity);
        QFETCH(int, soldElsewhere);
        QFETCH(QString, message);
        QFETCH(int, stockAfter);
        QFETCH(QString, totalAfter);
        Desk desk;
        desk.shop.exec(
            QStringLiteral("UPDATE Service SET sNumber=%1 WHERE sCode='C001'").arg(shelf));
        // Adding the job leaves the stock alone: its line counts as already taken, and shelf is
        // what remains beside it.
        desk.add(batteryJob("501", lineBefore));
        GetPage& p = *desk.page;
        desk.show(0);
        auto sellElsewhere = [&] {
            if (soldElsewhere)
                desk.shop.exec(QStringLiteral("UPDATE Service SET sNumber=sNumber-%1 WHERE "
                                              "sCode='C001'")
                                   .arg(soldElsewhere));
        };
        if (append) {
            // The handler is queued before the click that opens the dialog, because it has to be
            // waiting when the modal loop starts.
            desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
                auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
                dlg.edtSCode->setText("C001");
                // Setting the text alone doesn't look the item up, so the handler is called as if
                // the clerk had confirmed the code.
                dlg.edtSCodeEnter();
                dlg.edtBNumber->setTextValue(quantity);
                sellElsewhere();
                dlg.bbtnOK->click();
                return int(ScriptedInteraction::kDialogResult);
            });
            p.sbtnAddNewBussinessSecClick();
        } else {
            desk.ui.queueModal("TfrmModifyServiceNumber", [&](QDialog& d) {
                static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue(quantity);
                sellElsewhere();
                return int(QDialog::Accepted);
            });
            pd::ui::guard([&] { p.dxDBGBusinessSecDblClick(); });
        }
        // With no message expected the list must be empty, so an unexpected box fails the row too.
        QCOMPARE(desk.ui.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"),
                 QString::number(stockAfter));
        // The total is checked in three places that must agree: the job's header, the sum of its
        // lines and the box on the page.
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "501", "bSumMoney"), totalAfter);
        QCOMPARE(desk.shop.scalar("Select Sum(bMoney) From BusinessSec Where bBatchCode='501'")
                     .value<Money>(),
                 *Money::parse(totalAfter));
        QCOMPARE(p.fedtSumMoney->text(), totalAfter);
    }

    void slipChangeIsWorkedOutFromTheMoneyAsItStands() {
        Desk desk;
        desk.add(job35("502", "M001", "张三", "会员价", false));
        GetPage& p = *desk.page;
        desk.show(0);
        QTest::keyClicks(p.edtGetMoney_, "50");
        desk.pressEnterIn(p.edtGetMoney_);
        QCOMPARE(p.edtChange_->value(), yuan("15"));
        // The customer hands over 40 instead; the clerk settles without Enter.
        p.edtGetMoney_->setFocus();
        // Selecting all makes the typed 40 replace the 50 instead of joining it.
        p.edtGetMoney_->selectAll();
        QTest::keyClicks(p.edtGetMoney_, "40");
        // Editing the money blanks the old change of 15 at once, before Enter or settling.
        QVERIFY(p.edtChange_->isBlank());
        p.bbtnGetClick();
        // A failed QCOMPARE leaves the test, so previews[0] is read only when a slip exists.
        QCOMPARE(int(desk.previews.size()), 1);
        // The slip shows 40 - 35 = 5, not the 15 worked out earlier from 50.
        QCOMPARE(desk.previews[0].texts("qrlabChange_G").value(0), QStringLiteral("找零:￥5.00"));
        QCOMPARE(desk.previews[0].texts("qrlabGetMoney_G").value(0),
                 QStringLiteral("收银:￥40.00"));
    }
};

int runStockTests(int argc, char** argv) {
    TestStock tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_stock.moc"
