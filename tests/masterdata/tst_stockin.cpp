// The stock-in window: lookups by code, OK with its quantity and record, the item picker over
// the stock items, and the window starting empty.
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "MasterDataTests.h"
#include "MasterDesk.h"
#include "intake/TfrmSelectService.h"
#include "masterdata/TfrmServiceInput.h"
#include "ui/ButtonEdit.h"
#include "ui/FlatEdit.h"
#include "ui/SpinEdit.h"

using mdtest::addCatalogue;
using mdtest::MasterDesk;
using mdtest::stockInRecords;
using pd::intake::TfrmSelectService;
using pd::masterdata::TfrmServiceInput;

namespace {

// The stock comes back as the text the database gives, so the tests compare strings such as "15"
// or "6.6" and not numbers.
QString stockOf(pd::test::ShopFixture& shop, const QString& code) {
    return shop.field("Service", "sCode", code, "sNumber");
}

// The order here (name, stock, unit, minimum) is the order of the "shown" columns in the data
// tables; change both together. Four empty strings mean that no item is displayed.
QStringList shownItem(const TfrmServiceInput& w) {
    return {w.edtSName->text(), w.edtSNumber->text(), w.labSUnit->text(), w.edtSMinNumber->text()};
}

}  // namespace

// Each test builds its own MasterDesk and works on the window inside the inWindow callback. A
// QCOMPARE that fails in there returns from the lambda only, so the checks on messages, stock and
// records after it still run.
class StockInWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row too, also when a check failed and left the test
    // early, so no window is carried over into the next row.
    void cleanup() { pd::ui::forms::clear(); }

    // The catalogue starts with 10 of C001 and 4 of C002. Rows that register something expect that
    // plus the quantity, as 10 + 5 = 15; refused rows expect "10" and "4" unchanged.
    void registerStock_data() {
        QTest::addColumn<QString>("lookedUp");  // typed and Enter, or nothing
        QTest::addColumn<QString>("codeAtOk");  // the field's text when OK is pressed
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QStringList>("stocks");  // of C001 and C002 afterwards
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("record");  // siCode, siName, siNumber; empty: none
        QTest::addColumn<QStringList>("shown");   // name, stock, unit, minimum afterwards
        const QString none = QStringLiteral("没有存在代号为'C999'的商品!请重新输入!");
        QTest::newRow("five come in")
            << "C001"
            << "C001"
            << "5" << QStringList{"15", "4"} << QStringList{"'富士胶卷120'新增库存'5',新增成功!"}
            << QStringList{"C001", "富士胶卷120", "5"}
            << QStringList{"富士胶卷120", "15", "卷", "0"};
        // Zero ends silently: no message and no record, but the item found at Enter stays on
        // display.
        QTest::newRow("quantity 0 writes nothing")
            << "C001"
            << "C001"
            << "0" << QStringList{"10", "4"} << QStringList{} << QStringList{}
            << QStringList{"富士胶卷120", "10", "卷", "0"};
        // 10 + (-2) = 8. The message has the same wording as for an increase, with the signed
        // quantity in it.
        QTest::newRow("a negative quantity lowers the stock and is recorded")
            << "C001"
            << "C001"
            << "-2" << QStringList{"8", "4"} << QStringList{"'富士胶卷120'新增库存'-2',新增成功!"}
            << QStringList{"C001", "富士胶卷120", "-2"}
            << QStringList{"富士胶卷120", "8", "卷", "0"};
        // The single expected message is the one from OK. A second one would mean that Enter had
        // complained as well.
        QTest::newRow("another category's code: ignored at Enter, OK says why")
            << "T001"
            << "T001"
            << "5" << QStringList{"10", "4"}
            << QStringList{"'T001'不是库存商品(代号以C开头),不能入库!"} << QStringList{}
            << QStringList{"", "", "", ""};
        // The same text is expected twice, first from Enter in the code field and then from OK.
        QTest::newRow("an unknown stock code is refused at Enter and at OK")
            << "C999"
            << "C999"
            << "5" << QStringList{"10", "4"} << QStringList{none, none} << QStringList{}
            << QStringList{"", "", "", ""};
        // C001 is looked up, then the text becomes C002 without Enter. Stock, message, record and
        // display must all follow C002 (4 + 3 = 7), while C001 stays at 10.
        QTest::newRow("code changed after its lookup: the new code's item throughout")
            << "C001"
            << "C002"
            << "3" << QStringList{"10", "7"} << QStringList{"'电池'新增库存'3',新增成功!"}
            << QStringList{"C002", "电池", "3"} << QStringList{"电池", "7", "节", "0"};
        // With nothing typed beforehand, OK has to find the item itself.
        QTest::newRow("OK before any lookup")
            << ""
            << "C002"
            << "4" << QStringList{"10", "8"} << QStringList{"'电池'新增库存'4',新增成功!"}
            << QStringList{"C002", "电池", "4"} << QStringList{"电池", "8", "节", "0"};
    }
    void registerStock() {
        QFETCH(QString, lookedUp);
        QFETCH(QString, codeAtOk);
        QFETCH(QString, quantity);
        QFETCH(QStringList, stocks);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, record);
        QFETCH(QStringList, shown);
        MasterDesk desk;
        addCatalogue(desk.shop);
        desk.inWindow<TfrmServiceInput>([&](TfrmServiceInput& w) {
            if (!lookedUp.isEmpty()) {
                QTest::keyClicks(w.edtSCode, lookedUp);
                QTest::keyClick(w.edtSCode, Qt::Key_Return);
            }
            // Setting the text sends no key events, so a changed code reaches OK without an Enter
            // of its own.
            w.edtSCode->setText(codeAtOk);
            // Emptied first, so that the typed digits are the whole quantity and do not join what
            // the field already held.
            w.edtNewNumber->setTextValue(QString());
            QTest::keyClicks(w.edtNewNumber, quantity);
            QTest::keyClick(w.edtNewNumber, Qt::Key_Return);  // Enter runs OK
            QCOMPARE(shownItem(w), shown);
            QCOMPARE(w.edtSCode->text(), codeAtOk);  // kept for the next quantity
            // Only a registered quantity is expected to go back to "0"; the rows without a record
            // leave this unchecked.
            if (!record.isEmpty()) QCOMPARE(w.edtNewNumber->textValue(), QStringLiteral("0"));
        });
        // The whole list is compared, so an extra message fails the row just as a missing one
        // does.
        QCOMPARE(desk.ui.messageTexts(), messages);
        // Both items are read, so a quantity booked to the wrong one shows up.
        QCOMPARE((QStringList{stockOf(desk.shop, "C001"), stockOf(desk.shop, "C002")}), stocks);
        const auto records = stockInRecords(desk.shop);
        // This must come before front() is used: a failed QCOMPARE leaves the function, so front()
        // is not called on an empty list.
        QCOMPARE(records.size(), record.isEmpty() ? 0 : 1);
        if (!record.isEmpty())
            QCOMPARE(records.front().all(),
                     (record + QStringList{"2026-03-17", "10:30", "07", ""}));
    }

    // A stock item by the initials of its name: one is taken, several are offered in the
    // picker, the first selected; a film's initials find no stock item.
    void codeBoxTakesTheInitialsOfAStockItem_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        // C003, added below, has a name that begins with the same two characters, yet no picker is
        // expected: initials that match a whole name win over those that only begin one.
        QTest::newRow("whole initials") << "DC" << "C002" << none << none;
        // Lower case is typed on purpose; the lookup must ignore case.
        QTest::newRow("initials beginning one name") << "fsjj" << "C001" << none << none;
        // "D" begins the names of both C002 and C003, so the picker opens, and Enter on its first
        // row takes C002.
        QTest::newRow("initials beginning several names")
            << "D" << "C002" << QStringList{"C002", "C003"} << none;
        QTest::newRow("a film's initials") << "KDJJCX" << "" << none
                                           << QStringList{"没有存在代号为'KDJJCX'的商品!请重新输入!"};
        QTest::newRow("letters matching nothing")
            << "ZZZ" << "" << none << QStringList{"没有存在代号为'ZZZ'的商品!请重新输入!"};
    }
    void codeBoxTakesTheInitialsOfAStockItem() {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, messages);
        MasterDesk desk;
        addCatalogue(desk.shop);
        desk.shop.addItem("C003", "电池充电器", "个", pd::test::samePrice(pd::Money::fromYuan(30)), 1);
        QStringList listed;
        int selected = -1;
        desk.inWindow<TfrmServiceInput>([&](TfrmServiceInput& w) {
            // Queued before the keys are sent, because the picker opens and closes within the
            // keyClick below. In the other rows "listed" stays empty and so equals "offered".
            if (!offered.isEmpty())
                desk.ui.queueModal(QStringLiteral("TfrmSelectService"), [&](QDialog& d) {
                    auto& picker = static_cast<TfrmSelectService&>(d);
                    // The rows and the selection are read before Enter, which ends the picker.
                    listed = mdtest::shown(*picker.dxdbgService, "sCode");
                    selected = picker.dxdbgService->currentRow();
                    QTest::keyClick(picker.dxdbgService->view(), Qt::Key_Return);
                    return pd::ui::ScriptedInteraction::kDialogResult;
                });
            QTest::keyClicks(w.edtSCode, typed);
            QTest::keyClick(w.edtSCode, Qt::Key_Return);
            QCOMPARE(listed, offered);
            if (!offered.isEmpty()) QCOMPARE(selected, 0);
            if (taken.isEmpty()) {
                QCOMPARE(shownItem(w), (QStringList{"", "", "", ""}));
            } else {
                QCOMPARE(w.edtSCode->text(), taken);
                QCOMPARE(w.edtSName->text(), desk.shop.field("Service", "sCode", taken, "sName"));
                QCOMPARE(w.focusWidget(), w.edtNewNumber);
            }
        });
        QCOMPARE(desk.ui.messageTexts(), messages);
    }

    // A quantity keeps its decimals where the item is sold by decimals and is refused where it
    // is counted in whole pieces; OK without a quantity looks a new code up, or says why not.
    void decimalsAndCodesNotLookedUp_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("stock");  // of the code's item afterwards
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("recorded");  // siNumber; empty: no record
        QTest::addColumn<QStringList>("shown");
        // 4 + 2.6 = 6.6, and the record keeps the decimals as well.
        QTest::newRow("2.6 metres of an item sold by decimals")
            << "C002" << "2.6" << "6.6" << QStringList{"'电池'新增库存'2.6',新增成功!"} << "2.6"
            << QStringList{"电池", "6.6", "节", "0"};
        // The quantity is refused, but the item was looked up on the way, so it is displayed with
        // its stock still at 10.
        QTest::newRow("2.6 of an item counted in whole pieces")
            << "C001" << "2.6" << "10"
            << QStringList{"'富士胶卷120'按整数计数,新进数量'2.6'不能有小数,请重新输入!"} << ""
            << QStringList{"富士胶卷120", "10", "卷", "0"};
        QTest::newRow("OK without a quantity looks the code up")
            << "C002" << "" << "4" << QStringList{} << "" << QStringList{"电池", "4", "节", "0"};
        // The stock column is empty because without a code there is no item to read back.
        QTest::newRow("OK without a code says so")
            << "" << "3" << "" << QStringList{"商品代号不能为空,请输入!"} << ""
            << QStringList{"", "", "", ""};
    }
    void decimalsAndCodesNotLookedUp() {
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(QString, stock);
        QFETCH(QStringList, messages);
        QFETCH(QString, recorded);
        QFETCH(QStringList, shown);
        MasterDesk desk;
        addCatalogue(desk.shop);
        // Only C002 is switched to decimals; C001 stays as the catalogue made it and serves as the
        // whole-piece item.
        desk.shop.exec("UPDATE Service SET sDecimal=1 WHERE sCode='C002'");
        desk.inWindow<TfrmServiceInput>([&](TfrmServiceInput& w) {
            w.edtSCode->setText(code);  // typed, no Enter
            w.edtNewNumber->setTextValue(QString());
            // For an empty quantity this sends no keys, and the field stays empty when OK is
            // clicked.
            QTest::keyClicks(w.edtNewNumber, quantity);
            w.bbtnOK->click();
            QCOMPARE(shownItem(w), shown);
            if (quantity.isEmpty()) QCOMPARE(w.focusWidget(), w.edtNewNumber);
        });
        QCOMPARE(desk.ui.messageTexts(), messages);
        if (!code.isEmpty()) QCOMPARE(stockOf(desk.shop, code), stock);
        const auto records = stockInRecords(desk.shop);
        QCOMPARE(records.size(), recorded.isEmpty() ? 0 : 1);
        if (!recorded.isEmpty()) QCOMPARE(records.front().number, recorded);
    }

    // From the keyboard: space opens the picker over the stock items, Enter in its list hands
    // the item back, the quantity and Enter register it.
    void pickerFromTheKeyboard() {
        MasterDesk desk;
        addCatalogue(desk.shop);
        QStringList listed;
        desk.inWindow<TfrmServiceInput>([&](TfrmServiceInput& w) {
            desk.ui.queueModal(QStringLiteral("TfrmSelectService"), [&](QDialog& d) {
                auto& picker = static_cast<TfrmSelectService&>(d);
                listed = mdtest::shown(*picker.dxdbgService, "sCode");
                // One step down from the first row, C001, to C002. Taking C002 shows that the
                // chosen row is handed back and not simply the first.
                QTest::keyClick(picker.dxdbgService->view(), Qt::Key_Down);
                QTest::keyClick(picker.dxdbgService->view(), Qt::Key_Return);
                return pd::ui::ScriptedInteraction::kDialogResult;
            });
            QTest::keyClick(w.edtSCode, Qt::Key_Space);
            QCOMPARE(pd::DM->pickerCallerTag, QStringLiteral("INPUT"));
            QCOMPARE(w.edtSCode->text(), QStringLiteral("C002"));
            QCOMPARE(shownItem(w), (QStringList{"电池", "4", "节", "0"}));
            QCOMPARE(w.focusWidget(), w.edtNewNumber);
            QTest::keyClicks(w.edtNewNumber, QStringLiteral("6"));
            // Key_Enter is the keypad's key, whereas the other tests send Key_Return; both must
            // run OK.
            QTest::keyClick(w.edtNewNumber, Qt::Key_Enter);

            // The button and a double-click open the same picker.
            w.edtSCode->clickButton();
            // No handler is queued for these two openings; they are checked through the list of
            // modals at the end.
            QTest::mouseDClick(w.edtSCode, Qt::LeftButton);
        });
        QCOMPARE(listed, (QStringList{"C001", "C002"}));
        // 4 + 6 = 10: the quantity was registered once, and the two later openings of the picker
        // added nothing.
        QCOMPARE(stockOf(desk.shop, "C002"), QStringLiteral("10"));
        QCOMPARE(desk.ui.messageTexts(), QStringList{"'电池'新增库存'6',新增成功!"});
        // The stock-in window is itself a modal and comes first, followed by the picker for space,
        // button and double-click.
        QStringList modals;
        for (const auto& m : desk.ui.modals) modals << m.objectName;
        QCOMPARE(modals, (QStringList{"TfrmServiceInput", "TfrmSelectService", "TfrmSelectService",
                                      "TfrmSelectService"}));
    }

    // The first opening is left with a code looked up and a quantity typed but no OK. cleanup()
    // does not run between the two openings, so the window itself has to come up blank.
    void everyOpeningStartsEmpty() {
        MasterDesk desk;
        addCatalogue(desk.shop);
        desk.inWindow<TfrmServiceInput>([&](TfrmServiceInput& w) {
            QTest::keyClicks(w.edtSCode, QStringLiteral("C001"));
            QTest::keyClick(w.edtSCode, Qt::Key_Return);
            QTest::keyClicks(w.edtNewNumber, QStringLiteral("3"));
        });
        desk.inWindow<TfrmServiceInput>([&](TfrmServiceInput& w) {
            QCOMPARE(w.edtSCode->text(), QString());
            QCOMPARE(w.edtNewNumber->textValue(), QString());
            QCOMPARE(shownItem(w), (QStringList{"", "", "", ""}));
            QCOMPARE(w.focusWidget(), w.edtSCode);
        });
        // Closing without OK must not register the 3 typed in the first opening.
        QCOMPARE(desk.shop.count("ServiceInput"), 0);
    }
};

// A static object, so its constructor runs before main() and the class is registered by then. The
// .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
static RegisterMasterDataTests<StockInWindowTest> registerStockInWindowTest;
#include "tst_stockin.moc"
