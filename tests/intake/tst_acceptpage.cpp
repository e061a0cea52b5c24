// The intake page up to the commit: customer and item look-ups, quantities, saving and deleting
// pending lines, price overrides and the serial-number change, the page's Ctrl keys.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "Desk.h"
#include "IntakeTests.h"
#include "intake/TfrmModifyBatchCode.h"
#include "intake/TfrmModifyPrice.h"
#include "intake/TfrmSelectCustomer.h"
#include "intake/TfrmSelectService.h"
#include "operators/TfrmAdminUserValidate.h"
#include "ui/DbGrid.h"

using namespace intake_test;
using pd::ui::Answer;
using pd::ui::MsgKind;

// Qt Test runs the private slots in order and calls a slot once for each row of its _data partner.
// Each test builds a Desk of its own, so lines, serial numbers and staged answers don't pass from
// one test or row to the next. A failed QVERIFY or QCOMPARE returns from the slot at once; the
// Desk destructor still runs then and drops the page before clearing the forms. Amounts below come
// from the catalogue that Desk fills, so changing a price there changes the totals expected here.
class TestAcceptPage : public QObject {
    Q_OBJECT
private slots:
    // 1024 differs from Desk's default of "1", so a page showing a fixed number would fail. The
    // focus is where makePage() put it; no code has been typed yet.
    void serialNumberShownWhenCustomerCodeIsEntered()
    {
        Desk desk(QStringLiteral("1024"));
        QCOMPARE(desk.page->edtBBatchCode->text(), QStringLiteral("1024"));
        QVERIFY(desk.page->edtCCode->hasFocus());
    }

    // --- customer look-up ---

    void memberCustomerFound()
    {
        Desk desk;
        desk.customer("M01");
        QCOMPARE(desk.page->fedtCName->text(), QStringLiteral("张三"));
        QCOMPARE(desk.page->fedtCPriceType->text(), QStringLiteral("会员价"));
        QVERIFY(!desk.page->customerCredit());
        QVERIFY(desk.page->edtSCode->hasFocus());
        QVERIFY(desk.ui.messages.empty());
    }

    // A failed look-up must leave the previous customer whole: name, price type, credit flag and
    // red code field belong together. If only some were reset, a credit customer's job could be
    // priced or paid on the wrong terms.
    void unknownCustomerKeepsTheCreditCustomerShown()
    {
        Desk desk;
        desk.customer("K01");
        QVERIFY(desk.page->customerCredit());
        // The colour is looked for as this exact piece of the style sheet, so writing the same red
        // another way, by name or in hex, would fail here and after the unknown code.
        QVERIFY(desk.page->edtCCode->styleSheet().contains("255, 0, 0"));
        desk.customer("X99");
        QCOMPARE(desk.texts(), QStringList{"没有存在代号为'X99'的会员客户!请重新输入!"});
        QCOMPARE(desk.page->fedtCName->text(), QStringLiteral("李四"));
        QCOMPARE(desk.page->fedtCPriceType->text(), QStringLiteral("行业价"));
        QVERIFY(desk.page->customerCredit());
        QVERIFY(desk.page->edtCCode->styleSheet().contains("255, 0, 0"));
        QVERIFY(desk.page->edtCCode->hasFocus());
    }

    // K01 comes first so that there is something to clear. His trade price for T001 is 8; a total
    // of 10 therefore shows that his price type has really gone and not merely its display.
    void emptyCodeMakesAWalkInCustomer()
    {
        Desk desk;
        desk.customer("K01");
        // Nothing is typed into the cleared field, so Enter alone asks for the walk-in customer.
        // No message is due, unlike for a code that isn't found.
        desk.customer("");
        QCOMPARE(desk.page->fedtCName->text(), QString());
        QCOMPARE(desk.page->fedtCPriceType->text(), QString());
        QVERIFY(!desk.page->customerCredit());
        QVERIFY(desk.page->edtSCode->hasFocus());
        desk.line("T001");
        QCOMPARE(desk.page->runningTotal(), yuan("10"));  // the walk-in price
    }

    // The greeting needs no answer: it is a notice, never a box, and the keys typed after the
    // card number go on into the item code.
    void birthdayGreeting_data()
    {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QStringList>("notices");
        // The greeting depends on the shop's clock, which Desk takes from
        // ShopFixture::defaultNow(). These rows need that day to be 17 March, so moving the
        // default means moving the dates here and in customerChosenInThePickerIsLookedUp. Month
        // and day decide: 1990 here and 1985 there are both greeted.
        QTest::newRow("born on this day") << QDate(1990, 3, 17)
                                          << QStringList{"赵六 , 祝你生日快乐!!!"};
        QTest::newRow("born yesterday") << QDate(1990, 3, 16) << QStringList{};
        // QDate() is a null date. It must count as no birthday, not as some day that might match.
        QTest::newRow("no birthday recorded") << QDate() << QStringList{};
    }
    void birthdayGreeting()
    {
        QFETCH(QDate, birthday);
        QFETCH(QStringList, notices);
        Desk desk;
        // B01 is added when the page is already open, so the look-up has to find a customer who
        // wasn't there when the page was made.
        desk.shop.addCustomer("B01", "赵六", "门市价", false, birthday);
        desk.customer("B01");
        // Both records are compared: a greeting moved from the notices into a message box would
        // still show its text, but would stop the keys that follow.
        QCOMPARE(desk.ui.notices, notices);
        QCOMPARE(desk.texts(), QStringList{});
        // The next keys, typed wherever the focus is, look the item up.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(desk.page->edtSCode));
        QTest::keyClicks(QApplication::focusWidget(), "T001");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(desk.page->fedtSName->text(), QStringLiteral("胶卷冲洗"));
        QVERIFY(desk.page->edtBNumber->hasFocus());
    }

    // --- item look-up and pricing ---

    void priceByPriceType_data()
    {
        QTest::addColumn<QString>("priceType");
        QTest::addColumn<QString>("price");
        // T001 costs 10, 9, 8, 7, 6 and 5 in its six price columns, all different, so the price
        // shown tells which column was read. An item with one price for everybody could not tell
        // them apart.
        QTest::newRow("门市价 takes the walk-in price") << "门市价" << "10";
        QTest::newRow("会员价 takes the member price") << "会员价" << "9";
        QTest::newRow("行业价 takes the trade price") << "行业价" << "8";
        QTest::newRow("门市VIP价") << "门市VIP价" << "7";
        QTest::newRow("会员VIP价") << "会员VIP价" << "6";
        QTest::newRow("行业VIP价") << "行业VIP价" << "5";
        // The padded type must still match 会员VIP价. Without trimming it would count as an unknown
        // type and fall back to the walk-in price of 10 instead of 6.
        QTest::newRow("blanks around the type") << " 会员VIP价  " << "6";
        QTest::newRow("another type takes the walk-in price") << "批发价" << "10";
        QTest::newRow("no type takes the walk-in price") << "" << "10";
    }
    void priceByPriceType()
    {
        QFETCH(QString, priceType);
        QFETCH(QString, price);
        Desk desk;
        desk.shop.addCustomer("P01", "钱七", priceType);
        desk.customer("P01");
        // Only the code is entered. desk.line() would go on to save, and saving resets the item
        // panel before its fields could be compared.
        desk.typeAndEnter(desk.page->edtSCode, "T001");
        QCOMPARE(desk.page->fedtSPrice->text(), price);
        QCOMPARE(desk.page->fedtSName->text(), QStringLiteral("胶卷冲洗"));
        QCOMPARE(desk.page->fedtSUnit->text(), QStringLiteral("卷"));
        QVERIFY(desk.page->edtBNumber->hasFocus());
    }

    // A NULL member price counts as 0 and doesn't fall back to the walk-in price of 10. The line
    // is still saved, with 1 × 0 = 0. An override left empty is treated differently, see
    // overrideThatIsNoNumberIsRefusedAtSave.
    void emptyPriceIsZeroAndSavesALineOfZero()
    {
        Desk desk;
        desk.shop.exec("Update Service Set sMemberPrice=Null Where sCode='T001'");
        desk.customer("M01");
        desk.typeAndEnter(desk.page->edtSCode, "T001");
        QCOMPARE(desk.page->fedtSPrice->text(), QStringLiteral("0"));
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Return);
        QCOMPARE(desk.pendingCount(), 1);
        QCOMPARE(desk.shop.scalar("Select bMoney From BusinessSec_Temp").value<Money>(), Money());
    }

    // This is the wording for Enter in the code field. Saving with an unknown code gives a
    // different sentence, which saveChecks expects, so the two texts can't be merged without
    // changing a test.
    void unknownItem()
    {
        Desk desk;
        desk.typeAndEnter(desk.page->edtSCode, "Z9");
        QCOMPARE(desk.texts(), QStringList{"没有存在代号为'Z9'的商品!请重新输入!"});
        QVERIFY(desk.page->edtSCode->hasFocus());
    }

    // S001 costs 10 and carries 20 percent for express: 3 × 10 = 30, plus 6, makes 36. The same 36
    // is expected in the running total, in the sum field and in the stored line.
    void expressCaptionAndAmount()
    {
        Desk desk;
        desk.typeAndEnter(desk.page->edtSCode, "S001");
        QCOMPARE(desk.page->chkSPress->text(), QStringLiteral("加急(另收20％)."));
        QCOMPARE(desk.page->pressPercent(), qint64(20));
        desk.page->chkSPress->setChecked(true);
        // The field already holds "1"; with it selected, the typed 3 replaces it. Otherwise the
        // digit would join the 1 and give another quantity.
        desk.page->edtBNumber->selectAll();
        QTest::keyClicks(desk.page->edtBNumber, "3");
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Return);
        QCOMPARE(desk.page->runningTotal(), yuan("36"));
        QCOMPARE(desk.page->edtBSumMoney->value(), yuan("36"));
        QCOMPARE(desk.shop.scalar("Select bMoney From BusinessSec_Temp").value<Money>(), yuan("36"));
        QCOMPARE(desk.shop.scalar("Select bPress From BusinessSec_Temp").toBool(), true);
        // The item panel is ready for the next line.
        QCOMPARE(desk.page->chkSPress->text(), QStringLiteral("加急."));
        QVERIFY(!desk.page->chkSPress->isChecked());
        QCOMPARE(desk.page->edtBNumber->textValue(), QStringLiteral("1"));
        QCOMPARE(desk.page->edtSCode->text(), QString());
        QVERIFY(desk.page->edtSCode->hasFocus());
        // The percentage must go back to 0 together with the caption and the tick, or the next
        // item could inherit this one's surcharge.
        QCOMPARE(desk.page->pressPercent(), qint64(0));
    }

    // Money counts in units of 0.0001 yuan, and this price is 3 units. 3 × 2.5 = 7.5 becomes 8 and
    // 3 × 0.5 = 1.5 becomes 2, together 10. Rounding has to happen line by line: adding first
    // gives 7.5 + 1.5 = 9, and cutting off gives 7 + 1 = 8.
    void halfAFenOfAFenRoundsToEven()
    {
        Desk desk;
        desk.shop.addItem("D002", "数码打样", "兆(MB)", pd::test::samePrice(Money::fromUnits(3)), 0, true);
        desk.line("D002", "2.5");  // 0.00075 yuan: a half, to the even 0.0008
        desk.line("D002", "0.5");  // 0.00015 yuan: a half, to the even 0.0002
        QCOMPARE(desk.shop.scalar("Select Sum(bMoney) As SumMoney From BusinessSec_Temp").value<Money>(),
                 Money::fromUnits(10));
        // The page's total must agree with the sum of the stored lines to the last unit, so it has
        // to add the rounded amounts.
        QCOMPARE(desk.page->runningTotal(), Money::fromUnits(10));
        // Ordering by _index puts the line saved first in front, and scalar() gives its quantity.
        // It must come back as "2.5", without padding zeros.
        QCOMPARE(desk.shop.scalar("Select bNumber From BusinessSec_Temp Order By _index").toString(),
                 QStringLiteral("2.5"));
    }

    // --- quantity keys ---

    void quantityKeys_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // The filter works key by key: the refused point is dropped and the 5 that follows is
        // still taken, so 2.5 becomes 25.
        QTest::newRow("whole-number item refuses the point") << "T001" << "2.5" << "25";
        QTest::newRow("letters and blanks are dropped") << "T001" << "a3 b" << "3";
        QTest::newRow("decimal item takes one point") << "D001" << "2.5" << "2.5";
        // Only the second point is lost; the 1 after it joins the decimals, giving 2.51.
        QTest::newRow("no second point") << "D001" << "2.5.1" << "2.51";
        QTest::newRow("no leading point") << "D001" << ".5" << "5";
        // The spin range ends at 100, see spinStepsWithinItsRange. It limits the arrow keys, not
        // what is typed.
        QTest::newRow("typed above the spin range stays") << "T001" << "150" << "150";
    }
    void quantityKeys()
    {
        QFETCH(QString, item);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Desk desk;
        // The item must be looked up before the quantity is typed, because the item decides
        // whether a point is accepted: T001 is sold whole, D001 by decimals.
        desk.typeAndEnter(desk.page->edtSCode, item);
        desk.page->edtBNumber->selectAll();
        QTest::keyClicks(desk.page->edtBNumber, typed);
        QCOMPARE(desk.page->edtBNumber->textValue(), shown);
    }

    // Up at 100 and Down at 0 must change nothing. The last step, from 0 up to 1, shows that the
    // arrow keys do work, so the unchanged values before it come from the limits.
    void spinStepsWithinItsRange()
    {
        Desk desk;
        desk.typeAndEnter(desk.page->edtSCode, "T001");
        desk.page->edtBNumber->setTextValue("100");
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Up);
        QCOMPARE(desk.page->edtBNumber->textValue(), QStringLiteral("100"));
        desk.page->edtBNumber->setTextValue("0");
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Down);
        QCOMPARE(desk.page->edtBNumber->textValue(), QStringLiteral("0"));
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Up);
        QCOMPARE(desk.page->edtBNumber->textValue(), QStringLiteral("1"));
    }

    // 150 × 10 = 1500. Enter and saving must not pull the quantity back to the spin limit, which
    // would give 1000.
    void quantityAboveTheSpinRangeIsSaved()
    {
        Desk desk;
        desk.line("T001", "150");
        QCOMPARE(desk.page->runningTotal(), yuan("1500"));
    }

    // --- saving a line: its checks ---

    void saveChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        // The message belongs to the save button. Enter on an empty quantity stays silent, as
        // enterOnAnEmptyQuantitySavesNothingAndSaysNothing expects.
        QTest::newRow("empty quantity by the button") << "T001" << "" << "数量不能为空,请输入!";
        QTest::newRow("empty item code") << "" << "1" << "商品代号不能为空,请重新输入!";
        QTest::newRow("unknown item code") << "Q7" << "1" << "不存在代号为'Q7'的商品,请重新输入!";
        QTest::newRow("above the stock") << "C001" << "6" << "库存商品数量不足,请重新输入!";
        // 1.5 is well below the 5 in stock, so this refusal can only come from the whole-number
        // check and not from the stock check.
        QTest::newRow("part of a stock piece") << "C001" << "1.5" << "库存商品的数量必须是整数,请重新输入!";
    }
    void saveChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        Desk desk;
        desk.shop.addItem("C009", "彩色相纸", "米", pd::test::samePrice(yuan("3")), 10, /*decimal*/ true);
        desk.page->edtSCode->setText(code);
        // Enter fills the item panel for a known code. It is left out for the empty code and for
        // Q7, so that the save itself has to notice that no item stands behind them.
        if (!code.isEmpty() && code != QLatin1String("Q7")) desk.page->edtSCode->pressEnter();
        // Messages from the look-up are dropped here, so the comparison below sees only what the
        // save says.
        desk.ui.clearRecords();
        // Setting the text goes past the key filter. Typed by hand, 1.5 for the whole-number item
        // C001 would turn into 15 and meet a different check.
        desk.page->edtBNumber->setTextValue(quantity);
        desk.page->sbtnSaveToSecTemp->click();
        QCOMPARE(desk.texts(), QStringList{message});
        QCOMPARE(desk.pendingCount(), 0);
        QCOMPARE(desk.page->runningTotal(), Money());
    }

    // Operators may press Enter here without having typed anything, and this must neither store a
    // line nor interrupt them. The button, pressed on purpose, does answer with a message.
    void enterOnAnEmptyQuantitySavesNothingAndSaysNothing()
    {
        Desk desk;
        desk.typeAndEnter(desk.page->edtSCode, "T001");
        desk.page->edtBNumber->setTextValue("");
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Return);
        QVERIFY(desk.ui.messages.empty());
        QCOMPARE(desk.pendingCount(), 0);
    }

    // Lines of one stock item add up against the shelf shown: with 5 batteries, a second line
    // of 3 is refused (nothing stored for it); a decimal item keeps its decimals.
    void stockLinesOfOneItemAddUp_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("stockAfter");
        // 5 - 3 leaves 2 for the job, so another 3 is too much although 3 alone would fit the 5 in
        // stock. The check has to count the lines already pending.
        QTest::newRow("3 and 3 of 5: the second refused") << "C001" << QStringList{"3", "3"} << 1 << "2";
        QTest::newRow("3 and 2 of 5: the shelf emptied") << "C001" << QStringList{"3", "2"} << 2 << "0";
        // 10 - 2.5 - 7.4 must leave exactly 0.1. Binary floating point would give something like
        // 0.0999999, which fails the comparison as text, so stock has to be reckoned in decimals.
        QTest::newRow("metres of paper by the decimal")
            << "C009" << QStringList{"2.5", "7.4"} << 2 << "0.1";
        // 7.6 is over the 7.5 that are left. The refused line takes nothing, so 7.5 remains after
        // the commit.
        QTest::newRow("metres of paper over the roll") << "C009" << QStringList{"2.5", "7.6"} << 1 << "7.5";
    }
    void stockLinesOfOneItemAddUp()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, quantities);
        QFETCH(int, saved);
        QFETCH(QString, stockAfter);
        Desk desk;
        desk.shop.addItem("C009", "彩色相纸", "米", pd::test::samePrice(yuan("3")), 10, /*decimal*/ true);
        for (const QString& quantity : quantities) desk.line(item, quantity);
        QCOMPARE(desk.pendingCount(), saved);
        QCOMPARE(desk.texts(), saved == quantities.size()
                                   ? QStringList()
                                   : QStringList{QStringLiteral("库存商品数量不足,请重新输入!")});
        // Pending lines don't lower the stock in Service; deleteKey still finds 5 batteries there
        // with a line waiting. Ctrl+P commits the job, and only then can sNumber show the goods
        // taken.
        desk.ctrl(Qt::Key_P);
        QCOMPARE(desk.shop.field("Service", "sCode", item, "sNumber"), stockAfter);
    }

    // Lines that are no desk's (an earlier run's) are neither shown, counted nor deleted by the
    // first save of a job: only the desk's own lines are the job's (the next desk to open
    // clears the others).
    void firstSaveKeepsToTheDesksOwnLines()
    {
        Desk desk;
        // The row goes in after the desk has opened, because opening would have cleared it.
        desk.shop.exec("Insert Into BusinessSec_Temp (bBatchCode, sCode, sName) Values ('7', 'T001', 'left over')");
        desk.line("T001");
        // DM->BusinessSec_Temp is the desk's own view of the lines, while pendingCount() below
        // counts the whole table. That is why 2 and 3 are both right at the end: two own lines and
        // the one left over.
        QCOMPARE(DM->BusinessSec_Temp.recordCount(), 1);
        QCOMPARE(DM->BusinessSec_Temp.text("sName"), QStringLiteral("胶卷冲洗"));
        desk.line("T001", "2");
        QCOMPARE(DM->BusinessSec_Temp.recordCount(), 2);  // the second save keeps the first
        QCOMPARE(desk.page->runningTotal(), yuan("30"));
        QCOMPARE(desk.pendingCount(), 3);
    }

    // The first line fills in 一小时 only because nothing was chosen. Filling it in at each save
    // would undo the operator's own choice, here made with Ctrl+5 between the two lines.
    void firstLineSetsThePickupTimeOnce()
    {
        Desk desk;
        QCOMPARE(desk.page->cbBGetTime->currentText(), QString());
        desk.line("T001");
        QCOMPARE(desk.page->cbBGetTime->currentText(), QStringLiteral("一小时"));
        desk.ctrl(Qt::Key_5);
        desk.line("T001");
        QCOMPARE(desk.page->cbBGetTime->currentText(), QStringLiteral("明天下午"));
    }

    void pendingLineColumns()
    {
        Desk desk;
        desk.customer("M01");
        desk.line("S001", "2", /*express*/ true);
        // A separate query reads the table itself, so the test sees what was stored and not what
        // the page's own dataset holds in memory.
        pd::Query q(DM->DSDB, "check");
        q.setSql("Select * From BusinessSec_Temp");
        q.open();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.text("bBatchCode"), QStringLiteral("1"));
        QCOMPARE(q.text("sCode"), QStringLiteral("S001"));
        QCOMPARE(q.text("sName"), QStringLiteral("证件照"));
        QCOMPARE(q.text("bNumber"), QStringLiteral("2"));
        QCOMPARE(q.text("sUnit"), QStringLiteral("套"));
        QCOMPARE(q.money("bPrice"), yuan("10"));
        // 2 × 10 = 20 plus 20 percent is 24. The surcharge goes into bMoney alone; bPrice keeps
        // the plain 10.
        QCOMPARE(q.money("bMoney"), yuan("24"));
        QCOMPARE(q.flag("bPress"), true);
        QCOMPARE(q.text("bMemo"), QString());
        // The grid shows it with its masks.
        auto* grid = desk.page->dxDBGBusinessSecTemp;
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->displayText(0, grid->columnIndex("dxDBGBusinessSecTempbMoney")),
                 QStringLiteral("￥24.00"));
        QCOMPARE(grid->displayText(0, grid->columnIndex("dxDBGBusinessSecTempbPress")),
                 QStringLiteral("True"));
    }

    // --- deleting a line ---

    void deleteKey_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("linesLeft");
        QTest::addColumn<QString>("total");
        QTest::newRow("Yes deletes and recomputes") << Answer::Yes << 1 << "10";
        // 10 for T001 and 12.5 for C001 make 22.5. With Yes the battery line goes and 10 is left.
        QTest::newRow("No keeps the line") << Answer::No << 2 << "22.5";
    }
    void deleteKey()
    {
        QFETCH(Answer, answer);
        QFETCH(int, linesLeft);
        QFETCH(QString, total);
        Desk desk;
        desk.line("T001");
        desk.line("C001");
        auto* grid = desk.page->dxDBGBusinessSecTemp;
        grid->setCurrentRow(1);
        // The answer has to be queued before the key is pressed, because the question is asked and
        // answered while the key is being handled.
        desk.ui.queueAnswer(answer);
        QTest::keyClick(grid->view(), Qt::Key_Delete);
        QCOMPARE(desk.texts(), QStringList{"真的要删除表格中商品名称为'柯达电池'的记录吗?"});
        QCOMPARE(desk.ui.messages[0].buttons, pd::ui::Buttons::YesNo);
        QCOMPARE(desk.pendingCount(), linesLeft);
        QCOMPARE(desk.page->runningTotal(), *Money::parse(total));
        QCOMPARE(desk.page->edtBSumMoney->value(), *Money::parse(total));
        // The stock is 5 after either answer: the pending line never took anything from it, so
        // deleting must not give anything back.
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("5"));
    }

    void deletingTheOnlyLineLeavesZero()
    {
        Desk desk;
        desk.line("T001");
        // No answer is queued, yet the line is expected to go. The test relies on the scripted
        // Interaction saying Yes when nothing is staged.
        QTest::keyClick(desk.page->dxDBGBusinessSecTemp->view(), Qt::Key_Delete);
        QCOMPARE(desk.pendingCount(), 0);
        QCOMPARE(desk.page->runningTotal(), Money());
        QCOMPARE(desk.page->edtBSumMoney->value(), Money());
        desk.ui.clearRecords();
        QTest::keyClick(desk.page->dxDBGBusinessSecTemp->view(), Qt::Key_Delete);
        QVERIFY(desk.ui.messages.empty());  // nothing left to ask about
    }

    void memoTypedInTheGridIsStored()
    {
        Desk desk;
        desk.line("T001");
        desk.line("C001");
        auto* grid = desk.page->dxDBGBusinessSecTemp;
        QAbstractItemModel* cells = grid->view()->model();
        const int memo = grid->columnIndex("dxDBGBusinessSecTempbMemo");
        grid->setCurrentRow(0);
        QVERIFY(cells->setData(cells->index(0, memo), "要光面"));
        // Changing the row is what writes the remark to the table. Without this step the query
        // below would find the old, empty one.
        grid->setCurrentRow(1);  // leaving the row posts the remark
        QCOMPARE(desk.shop.scalar("Select bMemo From BusinessSec_Temp Where sCode='T001'").toString(),
                 QStringLiteral("要光面"));
        // This remark stays in the row being edited, with no change of row to post it. Accepting
        // has to post it first, or it would be missing from the committed line in BusinessSec.
        QVERIFY(cells->setData(cells->index(1, memo), "送礼包装"));
        desk.page->bbtnAccept->click();  // a remark still being typed goes with the job
        QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bMemo"), QStringLiteral("要光面"));
        QCOMPARE(desk.shop.field("BusinessSec", "sCode", "C001", "bMemo"), QStringLiteral("送礼包装"));
        // Only the remark can be typed in the grid.
        QVERIFY(!(cells->flags(cells->index(0, grid->columnIndex("bMoney"))) & Qt::ItemIsEditable));
    }

    // --- pickers: space opens them and is not typed ---

    void spaceOpensTheItemPicker()
    {
        Desk desk;
        desk.page->edtSCode->setFocus();
        QTest::keyClicks(desk.page->edtSCode, "C");
        QString listed;
        // The handler runs inside the key click below, while the picker is open, and writes to the
        // local through a reference. Rejected closes the picker without a choice, so the typed "C"
        // must survive.
        desk.ui.queueModal("TfrmSelectService", [&](QDialog&) {
            for (int r = 0; r < DM->SelectService.recordCount(); ++r) {
                DM->SelectService.setCurrentRow(r);
                listed += DM->SelectService.text("sCode") + " ";
            }
            return int(QDialog::Rejected);
        });
        QTest::keyClick(desk.page->edtSCode, Qt::Key_Space);
        QCOMPARE(desk.ui.modals.size(), size_t(1));
        // Of the catalogue only C001 starts with the typed C. The blank at the end comes from the
        // loop, which adds one after each code.
        QCOMPARE(listed, QStringLiteral("C001 "));
        QCOMPARE(desk.page->edtSCode->text(), QStringLiteral("C"));
        QCOMPARE(DM->pickerCallerTag, QStringLiteral("MAIN"));
    }

    void spaceOpensTheCustomerPicker()
    {
        Desk desk;
        QTest::keyClicks(desk.page->edtCCode, "M");
        int listed = 0;
        desk.ui.queueModal("TfrmSelectCustomer", [&](QDialog&) {
            listed = DM->SelectCustomer.recordCount();
            return int(QDialog::Rejected);
        });
        QTest::keyClick(desk.page->edtCCode, Qt::Key_Space);
        QCOMPARE(desk.ui.modals.size(), size_t(1));
        // The typed "M" would fit M01 alone. K01 is counted too, so this list is not narrowed as
        // the item list is.
        QCOMPARE(listed, 2);  // every customer, whatever is typed
        QCOMPARE(desk.page->edtCCode->text(), QStringLiteral("M"));
    }

    void itemChosenInThePickerIsLookedUp()
    {
        Desk desk;
        desk.customer("M01");
        desk.page->edtSCode->setText("T");
        desk.ui.queueModal("TfrmSelectService", [](QDialog& d) {
            auto& picker = static_cast<pd::intake::TfrmSelectService&>(d);
            picker.dxdbgService->setCurrentRow(0);
            picker.dxdbgServiceDblClick();
            // kDialogResult stands in place of a fixed Accepted or Rejected, so the outcome is the
            // one the picker's own double-click produced.
            return pd::ui::ScriptedInteraction::kDialogResult;
        });
        desk.page->edtSCode->clickButton();
        QCOMPARE(desk.page->edtSCode->text(), QStringLiteral("T001"));
        // The price is 9 and not 10 because M01 was entered first: a picked item goes through the
        // same pricing as a typed one.
        QCOMPARE(desk.page->fedtSPrice->text(), QStringLiteral("9"));  // the member's price
        QVERIFY(desk.page->edtBNumber->hasFocus());
    }

    void customerChosenInThePickerIsLookedUp()
    {
        Desk desk;
        // A01 sorts before K01 and M01, which puts the new customer in row 0. The birthday is
        // there to show that picking runs the full look-up, greeting included.
        desk.shop.addCustomer("A01", "周八", "会员VIP价", false, QDate(1985, 3, 17));
        desk.ui.queueModal("TfrmSelectCustomer", [](QDialog& d) {
            auto& picker = static_cast<pd::intake::TfrmSelectCustomer&>(d);
            picker.dxdbgCustomer->setCurrentRow(0);  // ordered by code: A01 first
            picker.dxdbgCustomerDblClick();
            return pd::ui::ScriptedInteraction::kDialogResult;
        });
        QTest::mouseDClick(desk.page->edtCCode, Qt::LeftButton);
        QCOMPARE(desk.page->edtCCode->text(), QStringLiteral("A01"));
        QCOMPARE(desk.page->fedtCPriceType->text(), QStringLiteral("会员VIP价"));
        QCOMPARE(desk.ui.notices, QStringList{"周八 , 祝你生日快乐!!!"});
    }

    // --- price override ---

    void priceOverrideNeedsASupervisor_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("grade");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("allowedBy");  // as the audit trail keeps it
        QTest::newRow("ordinary operator, catalogue price") << "T001" << 3 << true << "店长(01)";
        // A free-price item needs nobody's consent, even for grade 3. The audit trail then names
        // the reason instead of a person.
        QTest::newRow("free-price item") << "S002" << 3 << false << "商品允许改价";
        QTest::newRow("supervisor logged in") << "T001" << 1 << false << "超级用户本人";
    }
    void priceOverrideNeedsASupervisor()
    {
        QFETCH(QString, item);
        QFETCH(int, grade);
        QFETCH(bool, checked);
        QFETCH(QString, allowedBy);
        Desk desk;
        // This must come after Desk is built, since its constructor sets grade 3.
        DM->operatorGrade = grade;
        desk.typeAndEnter(desk.page->edtSCode, item);
        QStringList shown;
        // The supervisor check is staged for each row, but two of the rows don't open it. The
        // script then has to go on to TfrmModifyPrice by name, and ui.modals tells which dialogs
        // really appeared.
        desk.ui.queueModal("TfrmAdminUserValidate", [](QDialog& d) {
            auto& check = static_cast<pd::operators::TfrmAdminUserValidate&>(d);
            check.edtoUserName->setText(pd::test::ShopFixture::kSupervisorUser);
            check.edtoPassword->setText(pd::test::ShopFixture::kSupervisorPassword);
            return int(QDialog::Accepted);
        });
        desk.ui.queueModal("TfrmModifyPrice", [](QDialog& d) {
            auto& dialog = static_cast<pd::intake::TfrmModifyPrice&>(d);
            dialog.edtNewPrice->setTextValue("7.5");
            return int(QDialog::Accepted);
        });
        desk.page->sbtnModifyPrice->click();
        for (const auto& m : desk.ui.modals) shown << m.objectName;
        QCOMPARE(shown.contains("TfrmAdminUserValidate"), checked);
        QVERIFY(shown.contains("TfrmModifyPrice"));
        QCOMPARE(desk.page->fedtSPrice->text(), QStringLiteral("7.5"));
        // The new price so far stands only in the item panel. Saving the line stores it, and the
        // audit entry is looked for after that.
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Return);
        QCOMPARE(desk.shop.scalar("Select bPrice From BusinessSec_Temp").value<Money>(), yuan("7.5"));
        // The catalogue keeps its price.
        QCOMPARE(desk.shop.field("Service", "sCode", item, "sNormalPrice"),
                 item == "T001" ? QStringLiteral("10") : QStringLiteral("30"));
        // The line at its new price is in the audit trail, with who allowed it.
        QCOMPARE(desk.shop.field("Audit", "auKind", "修改单价", "auAllowedBy"), allowedBy);
        QCOMPARE(desk.shop.field("Audit", "auKind", "修改单价", "auNew"), QStringLiteral("单价:￥7.50"));
    }

    void overrideRefusedOrCancelledKeepsThePrice_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("checkAccepted");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("price");
        const QStringList refused{"该超级帐号不存在,请重试!"};
        QTest::newRow("supervisor check cancelled") << "T001" << "" << "" << false << QStringList{}
                                                    << "10";
        QTest::newRow("wrong supervisor password") << "T001" << "admin" << "654321" << true
                                                   << refused << "10";
        // The login itself is valid, Desk created it, but with grade 3. It must be refused with
        // the same message as a wrong password.
        QTest::newRow("an ordinary operator's own login") << "T001" << "clerk" << "secret1" << true
                                                          << refused << "10";
        // S002 needs no supervisor, so the price dialog opens directly and is the one that is
        // cancelled. The "1" typed in it must be dropped and 30 kept.
        QTest::newRow("new price cancelled") << "S002" << "" << "" << false << QStringList{} << "30";
    }
    void overrideRefusedOrCancelledKeepsThePrice()
    {
        QFETCH(QString, item);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, checkAccepted);
        QFETCH(QStringList, messages);
        QFETCH(QString, price);
        Desk desk;
        desk.typeAndEnter(desk.page->edtSCode, item);
        desk.ui.queueModal("TfrmAdminUserValidate", [=](QDialog& d) {
            auto& check = static_cast<pd::operators::TfrmAdminUserValidate&>(d);
            check.edtoUserName->setText(user);
            check.edtoPassword->setText(password);
            return int(checkAccepted ? QDialog::Accepted : QDialog::Rejected);
        });
        desk.ui.queueModal("TfrmModifyPrice", [](QDialog& d) {
            static_cast<pd::intake::TfrmModifyPrice&>(d).edtNewPrice->setTextValue("1");
            return int(QDialog::Rejected);
        });
        desk.page->sbtnModifyPrice->click();
        // The single dialog is the supervisor check in the T001 rows and the price dialog in the
        // S002 row.
        QCOMPARE(desk.ui.modals.size(), size_t(1));  // a refused check opens no price dialog
        QCOMPARE(desk.texts(), messages);
        if (!messages.isEmpty()) QCOMPARE(desk.ui.lastMessage().kind, MsgKind::Error);
        QCOMPARE(desk.page->fedtSPrice->text(), price);
        // The line can still be saved after a refusal, at the catalogue price.
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Return);
        QCOMPARE(desk.shop.scalar("Select bPrice From BusinessSec_Temp").value<Money>(), yuan(qPrintable(price)));
    }

    // With no item looked up there is no price to change, so the button must not even ask for a
    // supervisor, although the operator has grade 3.
    void priceOverrideWithoutAnItemDoesNothing()
    {
        Desk desk;
        desk.page->sbtnModifyPrice->click();
        QVERIFY(desk.ui.modals.empty());
        QVERIFY(desk.ui.messages.empty());
    }

    void overrideThatIsNoNumberIsRefusedAtSave_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("minus alone") << "-";
        QTest::newRow("empty") << "";
    }
    // The dialog is accepted with such text in it; the save is where it is stopped. An empty
    // override must not pass as 0, as an empty catalogue price does, or the goods would go out
    // free unnoticed.
    void overrideThatIsNoNumberIsRefusedAtSave()
    {
        QFETCH(QString, typed);
        Desk desk;
        desk.typeAndEnter(desk.page->edtSCode, "S002");
        desk.ui.queueModal("TfrmModifyPrice", [typed](QDialog& d) {
            static_cast<pd::intake::TfrmModifyPrice&>(d).edtNewPrice->setTextValue(typed);
            return int(QDialog::Accepted);
        });
        desk.page->sbtnModifyPrice->click();
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Return);
        QCOMPARE(desk.texts(), QStringList{pd::intake::TfrmModifyPrice::invalidPriceMessage()});
        QCOMPARE(desk.ui.lastMessage().kind, MsgKind::Error);
        QCOMPARE(desk.pendingCount(), 0);
        QCOMPARE(desk.page->runningTotal(), Money());
    }

    void negativeOverrideIsAccepted()
    {
        Desk desk;
        desk.typeAndEnter(desk.page->edtSCode, "S002");
        // The price is put straight into the panel, so this checks only the save: 1 × -5 = -5,
        // which lowers the job's total.
        desk.page->fedtSPrice->setText("-5");  // as the dialog hands it back
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Return);
        QCOMPARE(desk.page->runningTotal(), yuan("-5"));
    }

    // --- serial-number change ---

    void serialNumberChangeKeepsTheLinesWithTheJob_data()
    {
        QTest::addColumn<bool>("fromTheMenu");
        QTest::newRow("double-click on the serial number") << false;
        QTest::newRow("the main window's menu") << true;
    }
    void serialNumberChangeKeepsTheLinesWithTheJob()
    {
        QFETCH(bool, fromTheMenu);
        Desk desk;
        // This line is stored under serial number 1, before the change; C001 follows after it. The
        // job must end with both under 500.
        desk.line("T001");
        desk.ui.queueModal("TfrmModifyBatchCode", [](QDialog& d) {
            static_cast<pd::intake::TfrmModifyBatchCode&>(d).edtNewBatchCode->setText("500");
            return int(QDialog::Accepted);
        });
        // Both ways must have the same effect. change() is called without a page, so it has to
        // reach the open one by itself.
        if (fromTheMenu)
            pd::intake::TfrmModifyBatchCode::change();  // what the menu item runs
        else
            QTest::mouseDClick(desk.page->edtBBatchCode, Qt::LeftButton);
        QCOMPARE(desk.page->edtBBatchCode->text(), QStringLiteral("500"));
        QVERIFY(desk.ui.hasMessage("设置成功!"));
        desk.line("C001");
        desk.page->bbtnAccept->click();
        QCOMPARE(desk.shop.scalar("Select Count(*) From BusinessSec Where bBatchCode='500'").toInt(), 2);
        // Two lines in all and two under 500 mean that none was left behind under the old number.
        QCOMPARE(desk.shop.count("BusinessSec"), 2);
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "500", "bSumMoney"), QStringLiteral("22.5"));
        // Numbering goes on from the changed number, 500 to 501, and does not return to the old
        // series.
        QCOMPARE(desk.page->edtBBatchCode->text(), QStringLiteral("501"));
    }

    void deletingAfterASerialNumberChangeCountsEveryLine()
    {
        Desk desk;
        desk.line("T001");
        desk.line("T001", "2");
        desk.ui.queueModal("TfrmModifyBatchCode", [](QDialog& d) {
            static_cast<pd::intake::TfrmModifyBatchCode&>(d).edtNewBatchCode->setText("88");
            return int(QDialog::Accepted);
        });
        desk.page->modifyBatchCode();
        desk.page->dxDBGBusinessSecTemp->setCurrentRow(0);
        QTest::keyClick(desk.page->dxDBGBusinessSecTemp->view(), Qt::Key_Delete);
        // 10 + 20 less the deleted 10 leaves 20. Both lines were saved before the number changed,
        // so a recount that missed them would give 0.
        QCOMPARE(desk.page->runningTotal(), yuan("20"));
    }

    // --- the page's Ctrl keys ---

    void pickupTimeKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("choice");
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << false << "一小时";
        QTest::newRow("Ctrl+2") << int(Qt::Key_2) << false << "两小时";
        QTest::newRow("Ctrl+4") << int(Qt::Key_4) << false << "四小时";
        // The digits don't follow the order of the choices: 4 stands for four hours and 3 for
        // tomorrow morning. Putting them in sequence would break two rows.
        QTest::newRow("Ctrl+3") << int(Qt::Key_3) << false << "明天上午";
        QTest::newRow("Ctrl+5") << int(Qt::Key_5) << false << "明天下午";
        QTest::newRow("Ctrl+J") << int(Qt::Key_J) << false << "加急";
        QTest::newRow("Ctrl+6") << int(Qt::Key_6) << false << "隔天";
        // Shift held as well changes nothing, although the digit row then reports its symbols.
        QTest::newRow("Ctrl+Shift+1 reported as !") << int(Qt::Key_Exclam) << true << "一小时";
        QTest::newRow("Ctrl+Shift+4 reported as $") << int(Qt::Key_Dollar) << true << "四小时";
        QTest::newRow("Ctrl+Shift+6 reported as ^") << int(Qt::Key_AsciiCircum) << true << "隔天";
        QTest::newRow("Ctrl+Shift+J") << int(Qt::Key_J) << true << "加急";
    }
    void pickupTimeKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, shift);
        QFETCH(QString, choice);
        Desk desk;
        QKeyEvent event(QEvent::KeyPress, key,
                        Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier));
        // The result matters here, so the event is built by hand: desk.ctrl() throws it away. True
        // means that the page took the key.
        QVERIFY(desk.page->handleCtrlKey(&event));
        QCOMPARE(desk.page->cbBGetTime->currentText(), choice);
        QVERIFY(desk.page->cbBGetTime->hasFocus());
    }

    // False leaves the key to whoever else wants it. Ctrl with 1 on the keypad must be told from
    // Ctrl+1 on the digit row by KeypadModifier, since the key code is the same.
    void keypadDigitsAndPlainKeysAreNotThePages()
    {
        Desk desk;
        QKeyEvent keypad(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(!desk.page->handleCtrlKey(&keypad));
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, "p");
        QVERIFY(!desk.page->handleCtrlKey(&plain));
        QKeyEvent other(QEvent::KeyPress, Qt::Key_7, Qt::ControlModifier);
        QVERIFY(!desk.page->handleCtrlKey(&other));
        QCOMPARE(desk.page->cbBGetTime->currentText(), QString());
        QVERIFY(desk.ui.messages.empty());
    }

    // The same key is refused for K01 and works once the empty code has made a walk-in customer,
    // so the refusal hangs on the credit flag. Pressing it again switches collecting off and locks
    // the cash field.
    void collectNowKeyIsRefusedForACreditCustomer()
    {
        Desk desk;
        desk.customer("K01");
        desk.ctrl(Qt::Key_M);
        QVERIFY(!desk.page->chkAllowGetMoney->isChecked());
        desk.customer("");
        desk.ctrl(Qt::Key_M);
        QVERIFY(desk.page->chkAllowGetMoney->isChecked());
        QVERIFY(desk.page->edtGetMoney->isEnabled());
        QVERIFY(desk.page->edtGetMoney->hasFocus());
        desk.ctrl(Qt::Key_M);
        QVERIFY(!desk.page->edtGetMoney->isEnabled());
    }

    void reminderAndInvoiceKeys()
    {
        Desk desk;
        desk.ctrl(Qt::Key_H);
        QVERIFY(desk.page->chkBHint->isChecked());
        desk.ctrl(Qt::Key_H);
        QVERIFY(!desk.page->chkBHint->isChecked());
        desk.ctrl(Qt::Key_G);
        QCOMPARE(desk.page->cbP->currentText(), QStringLiteral("1"));
        desk.ctrl(Qt::Key_D);
        QCOMPARE(desk.page->cbP->currentText(), QStringLiteral("2"));
        // Delete clears the choice only as a key of this box, so it needs the focus first; index
        // -1 means nothing chosen.
        desk.page->cbP->setFocus();
        QTest::keyClick(desk.page->cbP, Qt::Key_Delete);
        QCOMPARE(desk.page->cbP->currentIndex(), -1);
    }

    void staffListsStartWithNothingChosen()
    {
        Desk desk;
        for (QComboBox* staff : {desk.page->fcbCJ_, desk.page->fcbJF_, desk.page->fcbDN_, desk.page->fcbSY_}) {
            // A QComboBox makes its first entry current when entries are added to an empty list.
            // The page has to prevent that, or a job could carry the name of someone nobody chose.
            staff->addItems({"小张", "小李"});  // as the login fills them
            QCOMPARE(staff->currentIndex(), -1);
            QCOMPARE(staff->currentText(), QString());
        }
    }

    void spaceClearsAStaffChoice()
    {
        Desk desk;
        desk.page->fcbCJ_->addItems({"小张", "小李"});
        // A choice is made first, so that the -1 after the space can't simply be the starting
        // state.
        desk.page->fcbCJ_->setCurrentIndex(1);
        QTest::keyClick(desk.page->fcbCJ_, Qt::Key_Space);
        QCOMPARE(desk.page->fcbCJ_->currentIndex(), -1);
        QCOMPARE(desk.page->fcbCJ_->currentText(), QString());
    }

    void cashAndChange()
    {
        Desk desk;
        desk.line("T001", "2");
        desk.ctrl(Qt::Key_M);
        // The job costs 2 × 10 = 20, so 19.99 is short by the smallest coin. It must be refused,
        // with the focus kept and no change shown.
        QTest::keyClicks(desk.page->edtGetMoney, "19.99");
        QTest::keyClick(desk.page->edtGetMoney, Qt::Key_Return);
        QCOMPARE(desk.texts(), QStringList{"金额不足,请重新输入!"});
        QVERIFY(desk.page->edtGetMoney->hasFocus());
        QVERIFY(desk.page->edtChange->isBlank());
        desk.page->cbP->setFocus();  // leaving the short cash warns again
        // Two messages are expected: one from Enter and one from leaving the field.
        QCOMPARE(desk.texts(), (QStringList{"金额不足,请重新输入!", "金额不足,请重新输入!"}));
        desk.ui.clearRecords();
        desk.page->edtGetMoney->setFocus();
        // The refused 19.99 is still in the field and must go before 50 is typed. 50 - 20 then
        // gives 30 in change, and the focus moves on to the accept button.
        desk.page->edtGetMoney->clear();
        QTest::keyClicks(desk.page->edtGetMoney, "50");
        QTest::keyClick(desk.page->edtGetMoney, Qt::Key_Return);
        QCOMPARE(desk.page->edtChange->value(), yuan("30"));
        QVERIFY(desk.page->bbtnAccept->hasFocus());
        QVERIFY(desk.ui.messages.empty());
    }

    void memoColumnTakesTheRestOfTheWidth()
    {
        Desk desk;
        desk.page->setMemoColumnWidth(338);
        auto* grid = desk.page->dxDBGBusinessSecTemp;
        QCOMPARE(grid->columnWidth(grid->columnIndex("dxDBGBusinessSecTempbMemo")), 338);
    }
};

// This object is constructed before main() starts and only adds a factory to the list; the test
// object is made when the factory is called. The list is a local static, so it exists at the first
// push whichever source file is initialised first.
static RegisterIntakeTests<TestAcceptPage> registerAcceptPage;
#include "tst_acceptpage.moc"
