// The pickup page: finding an open job, correcting and appending lines, and a job taken in on
// the intake page handed out, against a shop database of its own.
#include "PickupDesk.h"

using namespace pickup_test;

// Each test builds its own Desk, so no rows, messages or previews pass from one test to the next.
// Modal windows are scripted ahead: queueModal takes a function that fills in the dialog when it
// opens and returns its result, and kDialogResult stands for the result the dialog reached by its
// own buttons. A function that finds something unexpected returns 0, which is QDialog::Rejected,
// so the comparisons after it fail.
class TestPickup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and each data row. It also covers
    // quantityDialogFiltersKeys, which has no Desk whose destructor would clear the forms.
    void cleanup() { pd::ui::forms::clear(); }

    // --- finding a job ---
    void anyOfTheThreeListsShowsTheSameJob();
    void creditJobIsRedAndGoesOnAccount();
    void staffListsClearWithSpace();
    void staleSerialNumberLeavesTheLists();
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row added there; renaming one without the other breaks the pair.
    void jobReturnedWhileADialogIsOpen_data();
    void jobReturnedWhileADialogIsOpen();
    void ctrlKeysOfThePage();
    void pageSaysWhetherTheJobIsPaid_data();
    void pageSaysWhetherTheJobIsPaid();
    void reprintAndCorrectionFromTheKeyboard();

    // --- quantities ---
    void quantityZeroLowersTotalsAndShadesTheRow();
    void expressLineIsRecomputed_data();
    void expressLineIsRecomputed();
    void quantityDialogFiltersKeys();
    void cancelledQuantityChangesNothing();
    void doubleClickBelowTheLinesCorrectsTheCurrentLine();
    void failedLineWriteLeavesTheJobAsItWas_data();
    void failedLineWriteLeavesTheJobAsItWas();

    // --- appended lines ---
    void appendedLineIsPricedByTheJobsType_data();
    void appendedLineIsPricedByTheJobsType();
    void appendedStockItemBeyondStockIsRefused();
    void appendWithoutJobDoesNothing();
    void priceOverrideNeedsSupervisor();
    void pickerFillsTheAppendDialog();
    void appendDialogFollowsTheItemsFlags_data();
    void appendDialogFollowsTheItemsFlags();

    // --- the whole road ---
    void jobTakenInOnTheIntakePageIsHandedOut();
};

// ------------------------------------------------------------------------------ finding a job

void TestPickup::anyOfTheThreeListsShowsTheSameJob() {
    Desk desk;
    desk.add(job35("101", "M001", "张三", "会员价", false));
    desk.add(job35("102", "V001", "李四", "会员VIP价", false));
    // This job has no customer code or name, so its entries in two of the lists are blank and it
    // can be told apart there only by its position.
    OpenJob third = job35("103", "", "", "", false);
    third.beforePay = yuan("5");
    desk.add(third);
    GetPage& p = *desk.page;
    // Filled lists start with nothing chosen.
    QCOMPARE(p.cbBatchCode->currentIndex(), -1);
    QCOMPARE(p.fcbCName->currentIndex(), -1);

    // Setting the index and then calling the change handler is the same pair of steps as in
    // Desk::show. The three lists run in parallel: position 2 in one must be position 2 in the
    // others.
    p.fcbCName->setCurrentIndex(2);
    p.fcbCNameChange();
    QCOMPARE(p.cbBatchCode->currentIndex(), 2);
    QCOMPARE(p.fcbCCode->currentIndex(), 2);
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("35"));
    QCOMPARE(p.fedtBeforePay->text(), QStringLiteral("5"));
    QCOMPARE(p.fedtDiscount->text(), QStringLiteral("无折扣"));  // the stored 10: the whole price
    // addOpenJob stamps the job from the test clock, so these fixed texts hold only while that
    // clock stands at this moment.
    QCOMPARE(p.fedtAcceptDate->text(), QStringLiteral("2026-03-17"));
    QCOMPARE(p.fedtAcceptTime->text(), QStringLiteral("10:30"));
    // The amount due is the total less the prepayment: 35 - 5 = 30.
    QCOMPARE(p.edtBSumMoney_->value(), yuan("30"));
    QCOMPARE(p.dxDBGBusinessSec->rowCount(), 2);

    p.fcbCCode->setCurrentIndex(1);
    p.fcbCCodeChange();
    QCOMPARE(p.cbBatchCode->currentText(), QStringLiteral("102"));
    QCOMPARE(p.fcbCName->currentText(), QStringLiteral("李四"));
    QCOMPARE(p.fedtPriceType->text(), QStringLiteral("会员VIP价"));
}

void TestPickup::creditJobIsRedAndGoesOnAccount() {
    Desk desk;
    desk.add(job35("201", "K001", "公司甲", "行业价", true));
    desk.add(job35("202", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    p.show();
    // The checks of hasFocus below need an active window; a page that is merely created would fail
    // them.
    QVERIFY(QTest::qWaitForWindowActive(&p));

    desk.show(0);
    // For a credit job the page starts with no money to take: the box is unticked but may be
    // ticked, and the amount field is closed. Enter in the list therefore skips the amount and
    // goes straight to the pickup button.
    QVERIFY(p.selectedJobIsCredit());
    QCOMPARE(p.fcbCCode->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    QVERIFY(!p.edtGetMoney_->isEnabled());
    QVERIFY(!p.chkAllowGetMoney_->isChecked());
    QVERIFY(p.chkAllowGetMoney_->isEnabled());
    p.cbBatchCode->setFocus();
    desk.pressEnterIn(p.cbBatchCode);
    QVERIFY(p.bbtnGet->hasFocus());
    // Ticking the box by hand lets money be taken for a credit job.
    p.chkAllowGetMoney_->setChecked(true);
    QVERIFY(p.edtGetMoney_->isEnabled());

    // Going from a credit job to an ordinary one must undo everything the credit job set: the red
    // goes, the amount field opens, and the box is ticked and locked.
    desk.show(1);
    QVERIFY(!p.selectedJobIsCredit());
    QCOMPARE(p.fcbCCode->palette().color(QPalette::ButtonText), QColor(0, 0, 0));
    QVERIFY(p.edtGetMoney_->isEnabled());
    QVERIFY(p.chkAllowGetMoney_->isChecked());
    QVERIFY(!p.chkAllowGetMoney_->isEnabled());
    p.cbBatchCode->setFocus();
    desk.pressEnterIn(p.cbBatchCode);
    QVERIFY(p.edtGetMoney_->hasFocus());
}

void TestPickup::staffListsClearWithSpace() {
    Desk desk;
    GetPage& p = *desk.page;

    // Desk sets up no names for this list, so the test fills in two itself and picks the second.
    p.fcbDN->addItems({QStringLiteral("小李"), QStringLiteral("小赵")});
    p.fcbDN->setCurrentIndex(1);
    // Space empties the choice, which a combo box without a blank entry does not otherwise offer
    // from the keyboard.
    QTest::keyClick(p.fcbDN, Qt::Key_Space);
    QCOMPARE(p.fcbDN->currentIndex(), -1);
}

void TestPickup::staleSerialNumberLeavesTheLists() {
    Desk desk;
    desk.add(job35("301", "M001", "张三", "会员价", false));
    desk.add(job35("302", "V001", "李四", "会员VIP价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    // Returned from another window meanwhile: the header (and by trigger its lines) are gone.
    desk.shop.exec("DELETE FROM BusinessMain WHERE bBatchCode='302'");

    // The lists still hold 302, so choosing it is what makes the page look for the header and find
    // it gone. The entry has to leave all three lists at once, or their positions would no longer
    // match.
    desk.show(1);
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("302")));
    QCOMPARE(p.cbBatchCode->count(), 1);
    QCOMPARE(p.fcbCCode->count(), 1);
    QCOMPARE(p.fcbCName->itemText(0), QStringLiteral("张三"));
    // The remaining job 301 must not slide into the selection: the clerk chose 302, and settling
    // now would hand out the wrong job.
    QCOMPARE(p.cbBatchCode->currentIndex(), -1);
    QCOMPARE(p.fedtSumMoney->text(), QString());

    // Nothing can be settled for it: no job is chosen any more.
    desk.ui.clearRecords();
    p.bbtnGetClick();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("请选择流水号!"));
    QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
    QCOMPARE(desk.shop.count("ZAcc"), 0);

    // The one left goes too, while it is shown: no line can be appended to it.
    desk.show(0);
    desk.shop.exec("DELETE FROM BusinessMain WHERE bBatchCode='301'");
    desk.ui.clearRecords();
    p.sbtnAddNewBussinessSecClick();
    // No modal was recorded, so the page checks that the job still exists before it opens the
    // append dialog, not after the clerk has filled it in.
    QVERIFY(desk.ui.modals.empty());
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("301")));
    QCOMPARE(p.cbBatchCode->count(), 0);
    // The lines of both jobs went with their headers, so a single row here would be a line
    // appended to a job that no longer exists.
    QCOMPARE(desk.shop.count("BusinessSec"), 0);
}

void TestPickup::jobReturnedWhileADialogIsOpen_data() {
    QTest::addColumn<bool>("appending");
    QTest::newRow("quantity dialog") << false;
    QTest::newRow("append dialog") << true;
}

void TestPickup::jobReturnedWhileADialogIsOpen() {
    QFETCH(bool, appending);
    Desk desk;
    desk.add(job35("311", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    // Called from inside the dialog functions, so the job vanishes after the page has opened the
    // dialog and before the clerk confirms. A check made on opening cannot catch this; the write
    // has to notice.
    auto returnTheJob = [&] { desk.shop.exec("DELETE FROM BusinessMain WHERE bBatchCode='311'"); };
    if (appending) {
        desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
            auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
            dlg.edtSCode->setText("T001");
            dlg.edtSCodeEnter();
            returnTheJob();
            dlg.bbtnOK->click();
            // The OK button has already closed the dialog, so its own result is passed on, where
            // the quantity branch below states Accepted itself.
            return int(ScriptedInteraction::kDialogResult);
        });
        p.sbtnAddNewBussinessSecClick();
    } else {
        desk.ui.queueModal("TfrmModifyServiceNumber", [&](QDialog& d) {
            static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue("5");
            returnTheJob();
            return int(QDialog::Accepted);
        });
        // The handler is called directly here, without a click being dispatched, so guard stands
        // around it and the refusal can be read from the message records.
        pd::ui::guard([&] { p.dxDBGBusinessSecDblClick(); });
    }
    // Said once, as a warning, and the serial number leaves the lists.
    QCOMPARE(int(desk.ui.messages.size()), 1);
    // A job gone elsewhere is ordinary business and gives a warning; a failed database write gives
    // an error, as failedLineWriteLeavesTheJobAsItWas expects.
    QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Warning);
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("311")));
    QCOMPARE(p.cbBatchCode->count(), 0);
    QCOMPARE(p.fcbCName->count(), 0);
    QCOMPARE(p.fedtSumMoney->text(), QString());
    QCOMPARE(desk.shop.count("BusinessSec"), 0);
}

void TestPickup::ctrlKeysOfThePage() {
    Desk desk;
    desk.add(job35("401", "K001", "公司甲", "行业价", true));
    desk.add(job35("402", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    // The event goes straight to the page's key handler, so no focus or visible window is needed.
    // The result tells whether the page took the key.
    auto ctrl = [&](Qt::Key key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
        return p.handleCtrlKey(&e);
    };
    QVERIFY(ctrl(Qt::Key_D));
    QCOMPARE(p.cbP_->currentText(), QStringLiteral("2"));
    QVERIFY(ctrl(Qt::Key_G));
    QCOMPARE(p.cbP_->currentText(), QStringLiteral("1"));
    // Keys the page has no use for must be returned as not taken, and the letters count only
    // together with Ctrl.
    QVERIFY(!ctrl(Qt::Key_1));
    QKeyEvent plainM(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier);
    QVERIFY(!p.handleCtrlKey(&plainM));

    desk.show(0);  // credit: Ctrl+M leaves the box alone
    ctrl(Qt::Key_M);
    QVERIFY(!p.chkAllowGetMoney_->isChecked());
    // For an ordinary job the box starts ticked and is locked against the mouse, so Ctrl+M is the
    // way to untick it. That closes the amount field, and the job can be settled without money.
    desk.show(1);
    ctrl(Qt::Key_M);
    QVERIFY(!p.chkAllowGetMoney_->isChecked());
    QVERIFY(!p.edtGetMoney_->isEnabled());

    // Ctrl+P settles: the job of card M001 is left owing (box unchecked, nothing received).
    desk.ui.queueAnswer(Answer::No);  // short of money: book it as owed
    desk.ui.queueAnswer(Answer::No);  // no pickup slip
    ctrl(Qt::Key_P);
    // The job is found in the archive with nothing paid, so it was handed out although the 35 is
    // still owed.
    QCOMPARE(desk.archived("402", "bPay"), QStringLiteral("0"));
}

// The job shown says in words and colour whether it is paid, owing or on a monthly account,
// and its discount as a discount.
void TestPickup::pageSaysWhetherTheJobIsPaid_data() {
    QTest::addColumn<bool>("credit");
    QTest::addColumn<QString>("beforePay");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("colour");
    QTest::newRow("nothing paid yet") << false << "0" << "未付款:应收￥35.00" << "rgb(200, 0, 0)";
    QTest::newRow("prepaid in part")
        << false << "5" << "未付清:还应收￥30.00(已预付￥5.00)" << "rgb(200, 0, 0)";
    QTest::newRow("prepaid in full") << false << "35" << "已付清(预付￥35.00)" << "rgb(0, 128, 0)";
    QTest::newRow("credit customer")
        << true << "0" << "月结客户:记入月结帐(应付￥35.00)" << "rgb(0, 0, 200)";
}

void TestPickup::pageSaysWhetherTheJobIsPaid() {
    QFETCH(bool, credit);
    QFETCH(QString, beforePay);
    QFETCH(QString, words);
    QFETCH(QString, colour);
    Desk desk;
    // The customer is chosen to fit the flag: K001 is the one Desk adds as a credit customer.
    OpenJob job = job35("411", credit ? "K001" : "M001", credit ? "公司甲" : "张三", "会员价", credit);
    job.beforePay = *Money::parse(beforePay);
    desk.add(job);
    GetPage& p = *desk.page;
    desk.show(0);
    QCOMPARE(p.labPayState->text(), words);
    // The label's colour is set by its style sheet, so it is looked for as text there; the second
    // argument prints the sheet when the check fails.
    QVERIFY2(p.labPayState->styleSheet().contains(colour), qPrintable(p.labPayState->styleSheet()));
    QCOMPARE(p.fedtDiscount->text(), QStringLiteral("无折扣"));
    // A quantity corrected moves the words with the total.
    if (!credit && beforePay == QLatin1String("0")) {
        p.dxDBGBusinessSec->setCurrentRow(0);  // 胶卷冲洗 2 x 10
        desk.ui.queueModal("TfrmModifyServiceNumber", [](QDialog& d) {
            static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue("3");
            return int(QDialog::Accepted);
        });
        p.dxDBGBusinessSecDblClick();
        QCOMPARE(p.labPayState->text(), QStringLiteral("未付款:应收￥45.00"));
    }
    // With no job shown the words must go too, or they would seem to speak of the next one.
    p.dropOpenJobs();
    QCOMPARE(p.labPayState->text(), QString());
}

// Ctrl+R reprints the job shown; Ctrl+E takes the clerk into the lines, where the arrows choose
// one and Enter corrects its quantity.
void TestPickup::reprintAndCorrectionFromTheKeyboard() {
    Desk desk;
    desk.add(job35("421", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    auto ctrl = [&](Qt::Key key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
        return p.handleCtrlKey(&e);
    };
    // The key counts as taken even when there is nothing to reprint; the page answers it with a
    // message.
    QVERIFY(ctrl(Qt::Key_R));  // no job shown: the clerk is told to choose one
    QCOMPARE(desk.ui.lastMessage().text, pd::slips::reprintNothingChosenMessage());
    desk.show(0);
    QVERIFY(ctrl(Qt::Key_R));
    QCOMPARE(desk.previews.size(), size_t(1));
    QCOMPARE(desk.previews[0].name, QStringLiteral("qrepAccept"));  // an open job's slip

    // Ctrl+E has to put the focus into the table view itself, as the arrow and Enter below are
    // sent to that view.
    QVERIFY(ctrl(Qt::Key_E));
    QTableView* lines = p.dxDBGBusinessSec->view();
    QVERIFY(lines->hasFocus());
    QTest::keyClick(lines, Qt::Key_Down);  // the second line: 数码冲印 6 x 2.5
    // The dialog is queued before Enter is pressed because it opens and closes within that key
    // press.
    desk.ui.queueModal("TfrmModifyServiceNumber", [](QDialog& d) {
        static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue("8");
        return int(QDialog::Accepted);
    });
    QTest::keyClick(lines, Qt::Key_Return);
    QCOMPARE(desk.modalResult("TfrmModifyServiceNumber"), int(QDialog::Accepted));
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("40"));  // 20 + 8 x 2.5
}

// ------------------------------------------------------------------------------ quantities

void TestPickup::quantityZeroLowersTotalsAndShadesTheRow() {
    Desk desk;
    desk.add(job35("501", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    p.dxDBGBusinessSec->setCurrentRow(0);  // 胶卷冲洗 2 x 10

    // The text and the starting quantity are checked inside the dialog, the one moment they can be
    // seen. On a mismatch the 0 cancels the correction, and the stored line keeps its 20.
    desk.ui.queueModal("TfrmModifyServiceNumber", [](QDialog& d) {
        auto& dlg = static_cast<TfrmModifyServiceNumber&>(d);
        // The dialog describes the line and starts from its quantity.
        if (dlg.labModify->text() != QStringLiteral("名称:胶卷冲洗  数量: 2卷")) return 0;
        if (dlg.edtNewNumber->textValue() != QStringLiteral("2")) return 0;
        dlg.edtNewNumber->setTextValue(QString());  // an empty quantity counts as 0
        return int(QDialog::Accepted);
    });
    // A click on the heading of the quantity column opens the same correction as a double click on
    // the line.
    p.dxDBGBusinessSecColumnClick(p.dxDBGBusinessSec->columnIndex("dxDBGridMaskbNumber"));

    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bMoney"), QStringLiteral("0"));
    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bNumber"), QStringLiteral("0"));
    // The line stays in the job with quantity and money 0, leaving 15 of the 35 from the second
    // line.
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("15"));
    QCOMPARE(p.edtBSumMoney_->value(), yuan("15"));
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "501", "bSumMoney"),
             QStringLiteral("15"));
    // The whole row is shaded; the other keeps the grid's colours.
    const int zeroRow = p.dxDBGBusinessSec->value(0, "sCode").toString() == "T001" ? 0 : 1;
    // The rows may come back in another order after the correction, so the line is found by its
    // code. Column 2 stands for the row: it is not the cell that was edited, yet it has to be
    // shaded.
    const QModelIndex cell = p.dxDBGBusinessSec->view()->model()->index(zeroRow, 2);
    QCOMPARE(cell.data(Qt::BackgroundRole).value<QColor>(), pd::ui::windowsColor(14466754));
    const QModelIndex other = p.dxDBGBusinessSec->view()->model()->index(1 - zeroRow, 2);
    QVERIFY(other.data(Qt::BackgroundRole).value<QColor>() != pd::ui::windowsColor(14466754));
}

void TestPickup::expressLineIsRecomputed_data() {
    QTest::addColumn<bool>("itemStillSold");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("money");
    QTest::newRow("item's own 30 percent") << true << "2.5" << "3" << "9.75";
    // With the item deleted there is no percentage to look up, so 20 applies: 7.5 x 1.2 = 9. The
    // 30 given with the job line is not used.
    QTest::newRow("item gone takes 20 percent") << false << "2.5" << "3" << "9";
    // 0.0001 x 0.5 x 1.3 = 0.000065: rounded once; rounding 0.00005 first would give 0.
    QTest::newRow("price, quantity and surcharge rounded once") << true << "0.0001" << "0.5"
                                                                << "0.0001";
    // 0.0005 x 1.3 = 0.00065 lies exactly between 0.0006 and 0.0007 and goes to the even 6. In the
    // next row 0.00195 lies between 0.0019 and 0.0020 and goes to the even 20. Rounding halves up
    // would pass the second and fail the first.
    QTest::newRow("exact half to even: down") << true << "0.0005" << "1" << "0.0006";  // 6.5
    QTest::newRow("exact half to even: up") << true << "0.0015" << "1" << "0.002";     // 19.5
}

void TestPickup::expressLineIsRecomputed() {
    QFETCH(bool, itemStillSold);
    QFETCH(QString, price);
    QFETCH(QString, quantity);
    QFETCH(QString, money);
    Desk desk;
    OpenJob job;
    job.batchCode = "601";
    // One express line makes up the whole job, so the line's money, the stored total and the
    // amount due must all be the same figure.
    job.lines = {JobLine{"D001", "数码冲印", "张", "1", *Money::parse(price), true, 30}};
    desk.add(job);
    // The item goes after the job was taken in and before it is shown, so the line refers to a
    // code the price list no longer has.
    if (!itemStillSold) desk.shop.exec("DELETE FROM Service WHERE sCode='D001'");
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueModal("TfrmModifyServiceNumber", [quantity](QDialog& d) {
        static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue(quantity);
        return int(QDialog::Accepted);
    });
    p.dxDBGBusinessSecDblClick();
    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "D001", "bMoney"), money);
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "601", "bSumMoney"), money);
    QCOMPARE(p.fedtSumMoney->text(), money);
    QCOMPARE(p.edtBSumMoney_->value(), *Money::parse(money));
}

void TestPickup::quantityDialogFiltersKeys() {
    // The dialog is tested by itself, without a shop or a page, as the filter needs neither.
    TfrmModifyServiceNumber dlg;
    dlg.edtNewNumber->setTextValue(QString());
    // A decimal point needs a digit before it, so in an empty field it is dropped.
    QTest::keyClick(dlg.edtNewNumber, Qt::Key_Period);
    QCOMPARE(dlg.edtNewNumber->textValue(), QString());
    // The first point is kept; the second point and the letter are dropped, leaving 1.5.
    QTest::keyClicks(dlg.edtNewNumber, "1.5.a");
    QCOMPARE(dlg.edtNewNumber->textValue(), QStringLiteral("1.5"));
    // Enter in the quantity presses "确定".
    dlg.show();
    QTest::keyClick(dlg.edtNewNumber, Qt::Key_Return);
    // The dialog is shown but not run as a modal, so the key press returns here and the result can
    // be read directly.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TestPickup::cancelledQuantityChangesNothing() {
    Desk desk;
    desk.add(job35("701", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueModal("TfrmModifyServiceNumber", [](QDialog& d) {
        // The 9 is typed before the dialog is cancelled, so the test proves that the result
        // decides and not the contents of the field.
        static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue("9");
        return int(QDialog::Rejected);
    });
    p.dxDBGBusinessSecDblClick();
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "701", "bSumMoney"),
             QStringLiteral("35"));
    // Any other column header does nothing at all.
    p.dxDBGBusinessSecColumnClick(p.dxDBGBusinessSec->columnIndex("dxDBGridsName"));
    // The one modal on record is the double click's, so the click on the name heading opened
    // nothing.
    QCOMPARE(int(desk.ui.modals.size()), 1);
}

void TestPickup::doubleClickBelowTheLinesCorrectsTheCurrentLine() {
    Desk desk;
    desk.add(job35("711", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    // The page is made large enough to leave empty space in the table under two lines, which the
    // double click needs.
    p.resize(900, 600);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    desk.show(0);
    // The row of T001 is looked up by code, as the order of the lines is not assumed.
    const int t001 = p.dxDBGBusinessSec->value(0, "sCode") == "T001" ? 0 : 1;
    p.dxDBGBusinessSec->setCurrentRow(t001);
    QString described;
    desk.ui.queueModal("TfrmModifyServiceNumber", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmModifyServiceNumber&>(d);
        described = dlg.labModify->text();
        dlg.edtNewNumber->setTextValue("3");
        return int(QDialog::Accepted);
    });
    QWidget* viewport = p.dxDBGBusinessSec->view()->viewport();
    // Five pixels above the lower edge there is no line under the mouse. The correction must then
    // take the current line set above, T001, and the text noted from the dialog proves which line
    // it was.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() - 5));
    QCOMPARE(described, QStringLiteral("名称:胶卷冲洗  数量: 2卷"));
    // 3 x 10 = 30 for the line, and 30 + 15 = 45 for the job.
    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bMoney"), QStringLiteral("30"));
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "711", "bSumMoney"),
             QStringLiteral("45"));
}

void TestPickup::failedLineWriteLeavesTheJobAsItWas_data() {
    QTest::addColumn<bool>("appending");
    QTest::newRow("quantity correction") << false;
    QTest::newRow("appended line") << true;
}

// A line and the job's total are stored by separate statements. When the one for the total fails,
// the line must not stay changed or added, or the total would no longer be the sum of the lines.
void TestPickup::failedLineWriteLeavesTheJobAsItWas() {
    QFETCH(bool, appending);
    Desk desk;
    desk.add(job35("G01", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    p.dxDBGBusinessSec->setCurrentRow(p.dxDBGBusinessSec->value(0, "sCode") == "T001" ? 0 : 1);
    if (appending) {
        desk.ui.queueModal("TfrmAddNewBusinessSec", [](QDialog& d) {
            auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
            dlg.edtSCode->setText("T001");
            dlg.edtSCodeEnter();
            // The failure is armed inside the dialog, just before it is confirmed, so that it
            // strikes the write that follows and no earlier statement.
            DM->DSDB.failNextStatementContaining("Update BusinessMain");
            dlg.bbtnOK->click();
            return int(ScriptedInteraction::kDialogResult);
        });
        p.sbtnAddNewBussinessSec->click();
        // The dialog closes as accepted all the same; the failure shows in the error message and
        // in the rows left as they were.
        QCOMPARE(desk.modalResult("TfrmAddNewBusinessSec"), int(QDialog::Accepted));
    } else {
        desk.ui.queueModal("TfrmModifyServiceNumber", [](QDialog& d) {
            static_cast<TfrmModifyServiceNumber&>(d).edtNewNumber->setTextValue("5");
            DM->DSDB.failNextStatementContaining("Update BusinessMain");
            return int(QDialog::Accepted);
        });
        pd::ui::guard([&] { p.dxDBGBusinessSecDblClick(); });
    }
    QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Error);
    // Still the two lines from intake: the appended one was taken back.
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM BusinessSec WHERE bBatchCode='G01'").toInt(),
             2);
    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bNumber"), QStringLiteral("2"));
    QCOMPARE(desk.shop.field("BusinessSec", "sCode", "T001", "bMoney"), QStringLiteral("20"));
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "G01", "bSumMoney"),
             QStringLiteral("35"));
    // The page has to agree with the database again, so the total, the number of rows and the
    // quantities shown are compared too, not just what is stored.
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("35"));
    QCOMPARE(p.dxDBGBusinessSec->rowCount(), 2);
    QStringList shownQuantities;
    for (int r = 0; r < 2; ++r)
        shownQuantities << p.dxDBGBusinessSec->value(r, "bNumber").toString();
    // Sorted, so that the order of the lines in the grid does not matter.
    shownQuantities.sort();
    QCOMPARE(shownQuantities, (QStringList{"2", "6"}));
}

// ------------------------------------------------------------------------------ appended lines

void TestPickup::appendedLineIsPricedByTheJobsType_data() {
    QTest::addColumn<QString>("priceType");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("express");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("money");
    QTest::newRow("会员VIP价 takes sMemberVIPPrice") << "会员VIP价"
                                                     << "T001" << false << "6"
                                                     << "12";
    QTest::newRow("会员价 takes sMemberPrice") << "会员价"
                                               << "T001" << false << "9"
                                               << "18";
    QTest::newRow("another type takes sNormalPrice") << "优惠价"
                                                     << "T001" << false << "10"
                                                     << "20";
    // The surcharge comes from the item, and applies only with the express mark: 4 x 2 x 1.5 = 12
    // against 8 without it. For D001 below it is 30 percent: 2.5 x 2 x 1.3 = 6.5.
    QTest::newRow("express at 50 percent") << ""
                                           << "S001" << true << "4"
                                           << "12";
    QTest::newRow("the same without the express mark") << ""
                                                       << "S001" << false << "4"
                                                       << "8";
    QTest::newRow("express at 30 percent") << "会员价"
                                           << "D001" << true << "2.5"
                                           << "6.5";
    // The typed letters are no item code; the price 9 and the money 18 show that they led to T001.
    QTest::newRow("the item found by the initials of its name") << "会员价"
                                                                << "jjcx" << false << "9"
                                                                << "18";
}

void TestPickup::appendedLineIsPricedByTheJobsType() {
    QFETCH(QString, priceType);
    QFETCH(QString, code);
    QFETCH(bool, express);
    QFETCH(QString, price);
    QFETCH(QString, money);
    Desk desk;
    OpenJob job = job35("A01", "M001", "张三", priceType, false);
    desk.add(job);
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
        // The code is typed key by key and finished with Enter, so the lookup runs as it does for
        // a clerk and is not called by hand.
        dlg.edtSCode->setFocus();
        QTest::keyClicks(dlg.edtSCode, code);
        QTest::keyClick(dlg.edtSCode, Qt::Key_Return);  // looks up, does not press 确定
        // A result of 0 here means that the dialog is still open. Had Enter pressed the OK button,
        // the line would be appended before quantity and express were set.
        if (dlg.result() != 0 || dlg.fedtSPrice->text() != price) return 0;
        dlg.edtBNumber->setTextValue("2");
        dlg.chkSPress->setChecked(express);
        dlg.bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    QKeyEvent ctrlA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(p.handleCtrlKey(&ctrlA));
    QCOMPARE(desk.modalResult("TfrmAddNewBusinessSec"), int(QDialog::Accepted));

    // The appended line is the one with a memo; the lines from intake have none. This tells it
    // apart even when its code is already in the job, as with T001.
    const QString added =
        QString("SELECT %1 FROM BusinessSec WHERE bBatchCode='A01' AND bMemo<>''");
    QCOMPARE(desk.shop.scalar(added.arg("bPrice")).value<Money>(), *Money::parse(price));
    QCOMPARE(desk.shop.scalar(added.arg("bMoney")).value<Money>(), *Money::parse(money));
    QCOMPARE(desk.shop.scalar(added.arg("bPress")).toBool(), express);
    // The memo names the operator and the day, so a line added after intake can be traced.
    QCOMPARE(desk.shop.scalar(added.arg("bMemo")).toString(),
             QStringLiteral("小王:2026-03-17追加!"));
    // For the express D001 this is 35 + 6.5 = 41.5. Stored total, shown total and amount due must
    // all move together.
    const Money total = yuan("35") + *Money::parse(money);
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "A01", "bSumMoney"),
             total.toPlainText());
    QCOMPARE(p.fedtSumMoney->text(), total.toPlainText());
    QCOMPARE(p.edtBSumMoney_->value(), total);
    QCOMPARE(p.dxDBGBusinessSec->rowCount(), 3);
}

void TestPickup::appendedStockItemBeyondStockIsRefused() {
    Desk desk;
    desk.add(job35("B01", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueModal("TfrmAddNewBusinessSec", [](QDialog& d) {
        auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
        // Desk puts 2 of this item in stock, and 3 are asked for.
        dlg.edtSCode->setText("C001");
        dlg.edtSCodeEnter();
        dlg.edtBNumber->setTextValue("3");
        dlg.bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    p.sbtnAddNewBussinessSecClick();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("库存商品数量不足,请重新输入!"));
    QCOMPARE(desk.modalResult("TfrmAddNewBusinessSec"),
             int(QDialog::Accepted));  // the dialog closed
    // The refusal leaves no trace: the same two lines and the same total of 35.
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM BusinessSec WHERE bBatchCode='B01'").toInt(),
             2);
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "B01", "bSumMoney"),
             QStringLiteral("35"));
}

void TestPickup::appendWithoutJobDoesNothing() {
    Desk desk;
    desk.add(job35("C01", "M001", "张三", "会员价", false));
    // The job is in the lists but was not chosen, as show was not called. The button then does
    // nothing at all, unlike the pickup button, which asks for a serial number.
    desk.page->sbtnAddNewBussinessSec->click();
    QVERIFY(desk.ui.modals.empty());
    QVERIFY(desk.ui.messages.empty());
}

void TestPickup::priceOverrideNeedsSupervisor() {
    Desk desk;
    // Desk logs in with grade 3; at grade 2 the operator has to call the supervisor to change a
    // guarded price.
    DM->operatorGrade = 2;
    desk.add(job35("D01", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
        dlg.edtSCode->setText("T001");
        dlg.edtSCodeEnter();
        // Both inner dialogs are queued while the outer one is open, and before the click that
        // brings them up: first the supervisor's check, then the new price.
        desk.ui.queueModal("TfrmAdminUserValidate", [](QDialog& v) {
            auto& check = static_cast<pd::operators::TfrmAdminUserValidate&>(v);
            check.edtoUserName->setText(pd::test::ShopFixture::kSupervisorUser);
            check.edtoPassword->setText(pd::test::ShopFixture::kSupervisorPassword);
            return int(QDialog::Accepted);
        });
        desk.ui.queueModal("TfrmModifyPrice", [](QDialog& m) {
            static_cast<pd::intake::TfrmModifyPrice&>(m).edtNewPrice->setTextValue("7.5");
            return int(QDialog::Accepted);
        });
        dlg.sbtnModifyPrice->click();
        dlg.bbtnOK->click();
        return int(ScriptedInteraction::kDialogResult);
    });
    p.sbtnAddNewBussinessSecClick();
    QStringList shown;
    for (const auto& m : desk.ui.modals) shown << m.objectName;
    // Sorted, because the three dialogs are nested and the order in which they are recorded is not
    // the point; what counts is that each came up once.
    shown.sort();
    QCOMPARE(shown,
             (QStringList{"TfrmAddNewBusinessSec", "TfrmAdminUserValidate", "TfrmModifyPrice"}));
    // The quantity was left as the dialog proposes it, 1, so the new price of 7.5 is added once:
    // 35 + 7.5.
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "D01", "bSumMoney"),
             QStringLiteral("42.5"));
}

void TestPickup::pickerFillsTheAppendDialog() {
    Desk desk;
    desk.add(job35("E01", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    QStringList listed;
    desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
        // What stands in the code field narrows the picker: of Desk's four items it lists the one
        // whose code starts with C.
        dlg.edtSCode->setText("C");
        desk.ui.queueModal("TfrmSelectService", [&](QDialog& picker) {
            auto& list = static_cast<pd::intake::TfrmSelectService&>(picker);
            for (int r = 0; r < list.dxdbgService->rowCount(); ++r)
                listed << list.dxdbgService->value(r, "sCode").toString();
            list.dxdbgService->setCurrentRow(0);
            // A double click takes the current row and closes the picker, so the picker's own
            // result is passed on below.
            list.dxdbgServiceDblClick();
            return int(ScriptedInteraction::kDialogResult);
        });
        QTest::keyClick(dlg.edtSCode, Qt::Key_Space);  // opens the picker, is not typed
        if (dlg.fedtSName->text() != QStringLiteral("电池")) return 0;
        if (dlg.fedtSPrice->text() != QStringLiteral("11")) return 0;  // member price
        // The dialog is cancelled once its fields are checked, and the job keeps its two lines:
        // picking an item stores nothing by itself.
        return int(QDialog::Rejected);
    });
    p.sbtnAddNewBussinessSecClick();
    QCOMPARE(listed, QStringList{"C001"});
    // The tag tells the shared picker which dialog asked for it, here the append dialog.
    QCOMPARE(DM->pickerCallerTag, QStringLiteral("ADDNEW"));
    QCOMPARE(desk.modalResult("TfrmAddNewBusinessSec"), int(QDialog::Rejected));
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM BusinessSec WHERE bBatchCode='E01'").toInt(),
             2);
}

// S001 is sold in fractions, has a free price and 50 percent for express. T001 is sold in whole
// numbers, so typing 1.5 gives 15 as the point is dropped; its price is guarded and it has no
// express surcharge.
void TestPickup::appendDialogFollowsTheItemsFlags_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("typedQuantity");
    QTest::addColumn<bool>("supervisorAsked");
    QTest::addColumn<QString>("express");
    QTest::newRow("decimal, free-price item") << "S001"
                                              << "1.5" << false << "加急(另收50％).";
    QTest::newRow("whole-number item behind the supervisor") << "T001"
                                                             << "15" << true << "加急(另收0％).";
}

void TestPickup::appendDialogFollowsTheItemsFlags() {
    QFETCH(QString, code);
    QFETCH(QString, typedQuantity);
    QFETCH(bool, supervisorAsked);
    QFETCH(QString, express);
    Desk desk;
    desk.add(job35("J01", "M001", "张三", "会员价", false));
    desk.show(0);
    // Filled inside the dialog function and compared after it, since the dialog's fields can be
    // read only while it is open.
    QString quantity, caption, price;
    desk.ui.queueModal("TfrmAddNewBusinessSec", [&](QDialog& d) {
        auto& dlg = static_cast<TfrmAddNewBusinessSec&>(d);
        dlg.edtSCode->setText(code);
        dlg.edtSCodeEnter();
        // The proposed quantity is cleared first, or the typed digits would join it.
        dlg.edtBNumber->setTextValue(QString());
        QTest::keyClicks(dlg.edtBNumber, "1.5");
        quantity = dlg.edtBNumber->textValue();
        caption = dlg.chkSPress->text();
        // The supervisor check is cancelled: a guarded price stays as it was.
        desk.ui.queueModal("TfrmAdminUserValidate",
                           [](QDialog&) { return int(QDialog::Rejected); });
        // Both dialogs are queued for both items, though just one of them opens: the price dialog
        // for the free price, the supervisor's check for the guarded one.
        desk.ui.queueModal("TfrmModifyPrice", [](QDialog& m) {
            static_cast<pd::intake::TfrmModifyPrice&>(m).edtNewPrice->setTextValue("3");
            return int(QDialog::Accepted);
        });
        dlg.sbtnModifyPrice->click();
        price = dlg.fedtSPrice->text();
        return int(QDialog::Rejected);
    });
    desk.page->sbtnAddNewBussinessSecClick();
    QCOMPARE(quantity, typedQuantity);
    QCOMPARE(caption, express);
    // modalResult gives -1 for a dialog that did not open, and a cancelled one gives 0, so >= 0
    // means that it was shown at all.
    QCOMPARE(desk.modalResult("TfrmAdminUserValidate") >= 0, supervisorAsked);
    QCOMPARE(desk.modalResult("TfrmModifyPrice") >= 0, !supervisorAsked);
    // T001 keeps its member price of 9 because the check was cancelled; S001 takes the typed 3.
    QCOMPARE(price, supervisorAsked ? QStringLiteral("9") : QStringLiteral("3"));
}

// ------------------------------------------------------------------------------ the whole road

void TestPickup::jobTakenInOnTheIntakePageIsHandedOut() {
    Desk desk;
    pd::intake::AcceptPage accept;
    GetPage& p = *desk.page;
    // The two pages know nothing of each other and are joined by signals: a job accepted at intake
    // enters the pickup lists, so desk.add is not used here.
    QObject::connect(&accept, &pd::intake::AcceptPage::openJobAdded, &p, &GetPage::appendOpenJob);
    // The way back: a settled job leaves the intake page's hint list, found by the serial number
    // in its text.
    QObject::connect(&p, &GetPage::jobSettled, &accept, [&](const QString& batchCode) {
        for (int i = 0; i < accept.lbHint->count(); ++i)
            if (accept.lbHint->item(i)->text().contains(batchCode)) {
                // takeItem hands the item over to the caller, so it has to be deleted here. The
                // loop stops at once, because the positions after it have shifted.
                delete accept.lbHint->takeItem(i);
                break;
            }
    });
    accept.edtCCode->setText("M001");
    // Character 13 is the carriage return, so each of these calls stands for Enter in the field
    // and runs its lookup before the next field is filled.
    accept.edtCCodeKeyPress(QChar(13));
    accept.edtSCode->setText("T001");
    accept.edtSCodeKeyPress(QChar(13));
    accept.edtBNumber->setTextValue("2");
    accept.edtBNumberKeyPress();
    accept.cbBGetTime->setCurrentIndex(0);
    accept.chkBHint->setChecked(true);
    accept.bbtnAcceptClick();  // confirmed with Yes
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕,按回车继续!"));
    QCOMPARE(p.cbBatchCode->count(), 1);
    QCOMPARE(p.fcbCName->itemText(0), QStringLiteral("张三"));
    QCOMPARE(accept.lbHint->count(), 1);
    // Previews from the intake are dropped, so the count at the end is of pickup slips alone.
    desk.previews.clear();

    desk.show(0);
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("18"));  // member price 9 x 2
    // From the keyboard: Enter in the list, the money, Enter, Enter on "确定取件".
    p.show();
    // The rest of the test follows the focus from field to field, which works only in an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&p));
    p.focusBatchCode();
    desk.pressEnterIn(p.cbBatchCode);
    QVERIFY(p.edtGetMoney_->hasFocus());
    QTest::keyClicks(p.edtGetMoney_, "20");
    desk.pressEnterIn(p.edtGetMoney_);
    // 20 received for 18 due leaves 2 change, and the same Enter moves on to the pickup button.
    QCOMPARE(p.edtChange_->value(), yuan("2"));
    QVERIFY(p.bbtnGet->hasFocus());
    // Queued before the last Enter, as the question about the slip comes up while that key is
    // being handled.
    desk.ui.queueAnswer(Answer::Yes);
    desk.pressEnterIn(p.bbtnGet);
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
    // The job was numbered by the intake itself, and in a new shop its serial number is 1.
    QCOMPARE(desk.archived("1", "bPay"), QStringLiteral("18"));
    QCOMPARE(desk.shop.count("BusinessMain"), 0);
    // The hint went through the jobSettled connection above, which shows that the page sends the
    // signal after a completed pickup.
    QCOMPARE(accept.lbHint->count(), 0);
    QCOMPARE(desk.previews.size(), size_t(1));
    QCOMPARE(desk.previews[0].text("qrlabChange_G"), QStringLiteral("找零:￥2.00"));
}


// Qt Test returns the number of failed tests, which main adds to those of the other classes.
int runPickupTests(int argc, char** argv) {
    TestPickup tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_pickup.moc"
