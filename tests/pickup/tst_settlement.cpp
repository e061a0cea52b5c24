// Settling a job on the pickup page: the money taken, counted to the fen as shown, what the
// archive and the money record keep, the slips, and the failures part-way.
#include "PickupDesk.h"
#include "pickup/PaymentMode.h"

using namespace pickup_test;

// Checks settlement from the bare payment rule up to the whole page. Qt Test runs the private
// slots, and a slot ending in _data supplies the rows for the test of the same name. Apart from
// paymentMode, which calls the rule directly, a test builds its own Desk, adds open jobs, shows
// one, enters money, queues answers and presses the get button. It then reads the outcome from the
// messages, the tables, the previewed slips and the state of the page. Answers must be queued
// before the press and in the order the questions come, since the click runs through the dialogs
// in one go.
class TestSettlement : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // forms left by one row are cleared before the next begins.
    void cleanup() { pd::ui::forms::clear(); }

    void paymentMode_data();
    void paymentMode();
    void settlementMoney_data();
    void settlementMoney();
    void amountDueKeepsItsTenThousandths_data();
    void amountDueKeepsItsTenThousandths();
    void typedMoneyCountsAsShown_data();
    void typedMoneyCountsAsShown();
    void cashCountedToTheFen_data();
    void cashCountedToTheFen();
    void shortOfMoneyOnlyNoLeavesItOwing_data();
    void shortOfMoneyOnlyNoLeavesItOwing();
    void failurePartWayLeavesTheJobOpen();
    void jobReturnedMeanwhileIsNotSettled_data();
    void jobReturnedMeanwhileIsNotSettled();
    void walkInJobWithAZeroLine();
    void slipThatCannotBeShownStillLetsTheJobGo();
};

// ------------------------------------------------------------------------------ settlement

void TestSettlement::paymentMode_data() {
    using pd::pickup::PaymentMode;
    QTest::addColumn<bool>("credit");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("received");
    QTest::addColumn<PaymentMode>("mode");
    QTest::newRow("enough cash") << false << true << "35" << "50" << PaymentMode::Collect;
    QTest::newRow("exact cash") << false << true << "35" << "35" << PaymentMode::Collect;
    // Cash counts as the edit shows it: a due of 0.6249 shows 0.62.
    QTest::newRow("due in ten-thousandths, paid as shown")
        << false << true << "0.6249" << "0.62" << PaymentMode::Collect;
    // The smallest shortfall that counts: 34.99 against 35 is one fen under, which is enough to
    // bring the question.
    QTest::newRow("a fen short") << false << true << "35" << "34.99" << PaymentMode::AskLeaveOwing;
    QTest::newRow("nothing handed over") << false << true << "35" << "0" << PaymentMode::AskLeaveOwing;
    // Zero received is not short of zero due, so a job with nothing left to pay settles without a
    // question about owing.
    QTest::newRow("nothing due, nothing handed over") << false << true << "0" << "0" << PaymentMode::Collect;
    // With the box unticked a credit job goes on account whatever is due, so the 0 received is not
    // treated as a shortfall.
    QTest::newRow("credit, on account") << true << false << "35" << "0" << PaymentMode::OnAccount;
    QTest::newRow("credit, paying now") << true << true << "35" << "35" << PaymentMode::Collect;
    // A credit customer who chose to pay now and is short gets a mode of its own, not the offer to
    // leave the rest owing that a cash customer gets.
    QTest::newRow("credit, paying now, short") << true << true << "35" << "20" << PaymentMode::ShortOnCredit;
}

void TestSettlement::paymentMode() {
    QFETCH(bool, credit);
    QFETCH(bool, ticked);
    QFETCH(QString, due);
    QFETCH(QString, received);
    QFETCH(pd::pickup::PaymentMode, mode);
    // The parse results are dereferenced unchecked, so due and received in a new row must be text
    // that Money can parse.
    QCOMPARE(pd::pickup::paymentModeFor(credit, ticked, *pd::Money::parse(due), *pd::Money::parse(received)),
             mode);
}

void TestSettlement::settlementMoney_data() {
    QTest::addColumn<bool>("credit");
    QTest::addColumn<bool>("tickBox");  // credit job: tick the collect-now box by hand
    QTest::addColumn<QString>("beforePay");
    QTest::addColumn<QString>("received");  // typed, then Enter
    // -1 leaves the box without a choice and neither mark is set. In the rows below index 0 gives
    // the N mark and index 1 the A mark.
    QTest::addColumn<int>("invoice");       // index of cbP_
    QTest::addColumn<bool>(
        "owingAnswerNo");  // the short-of-money question comes and is answered No
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("bPay");
    // The money record is expected only when money was taken or the job went on account, so the
    // two rows left owing have it empty.
    QTest::addColumn<QString>("zaccMoney");  // empty: no money record
    QTest::addColumn<bool>("nMark");
    QTest::addColumn<bool>("aMark");
    // Five entries in the order of pickupLabels in the test: total, prepaid, due, received,
    // change. An empty entry means that the label prints nothing.
    QTest::addColumn<QStringList>("pickupSlip");  // labels of qrepGet, in a fixed order
    QTest::addColumn<QStringList>("unpaidSlip");  // money lines of qrepLackOf; empty: none

    const QStringList none;
    QTest::newRow("35 due, 50 received: change 15")
        << false << false << "0"
        << "50" << -1 << false << "15"
        << "35"
        << "35" << false << false
        << QStringList{"合计:￥35.00", "", "应补款:￥35.00", "收银:￥50.00", "找零:￥15.00"}
        << none;
    // Paying exactly 35 must not count as short. The change line is still printed, as 0.00,
    // because cash was taken.
    QTest::newRow("exactly the amount due passes")
        << false << false << "0"
        << "35" << 0 << false << "0"
        << "35"
        << "35" << true << false
        << QStringList{"合计:￥35.00", "", "应补款:￥35.00", "收银:￥35.00", "找零:￥0.00"} << none;
    // A part payment is not booked: the 10 is dropped, bPay is 0, the unpaid slip asks for the
    // full 35, and the received and change lines stay empty.
    QTest::newRow("10 of 35 answered No is left owing")
        << false << false << "0"
        << "10" << -1 << true << "0"
        << "0"
        << "" << false << false << QStringList{"合计:￥35.00", "", "应补款:￥35.00", "", ""}
        << QStringList{"总 金 额:￥35", "欠款金额:￥35"};
    // 35 less the 0.5 prepaid leaves 34.5. The pickup slip still shows the full 35 as its total,
    // while both lines of the unpaid slip show 34.5.
    QTest::newRow("prepaid 0.5 leaves 34.5 owing")
        << false << false << "0.5"
        << "" << -1 << true << "0"
        << "0"
        << "" << false << false
        << QStringList{"合计:￥35.00", "预付:￥0.50", "应补款:￥34.50", "", ""}
        << QStringList{"总 金 额:￥34.5", "欠款金额:￥34.5"};
    // On account differs from owing: bPay is 0 in both, but here a money record of 35 is written,
    // no question about money comes and no unpaid slip is shown.
    QTest::newRow("credit job handed out on account")
        << true << false << "0"
        << "" << -1 << false << "0"
        << "0"
        << "35" << false << false << QStringList{"合计:￥35.00", "", "应补款:￥35.00", "", ""}
        << none;
    // Ticking the box makes the credit job take cash like any other: 40 received less 35 due gives
    // 5 change, and bPay is 35 instead of 0.
    QTest::newRow("credit job paid now with invoice 2 has the A mark")
        << true << true << "0"
        << "40" << 1 << false << "5"
        << "35"
        << "35" << false << true
        << QStringList{"合计:￥35.00", "", "应补款:￥35.00", "收银:￥40.00", "找零:￥5.00"} << none;
}

// Follows one settlement through everything it touches: the archive, the open tables, hints, money
// record, customer spending, the signal, the page and the slips. The row decides which customer,
// cash and answers are used.
void TestSettlement::settlementMoney() {
    QFETCH(bool, credit);
    QFETCH(bool, tickBox);
    QFETCH(QString, beforePay);
    QFETCH(QString, received);
    QFETCH(int, invoice);
    QFETCH(bool, owingAnswerNo);
    QFETCH(QString, change);
    QFETCH(QString, bPay);
    QFETCH(QString, zaccMoney);
    QFETCH(bool, nMark);
    QFETCH(bool, aMark);
    QFETCH(QStringList, pickupSlip);
    QFETCH(QStringList, unpaidSlip);

    Desk desk;
    const QString customer = credit ? "K001" : "M001";
    OpenJob job = job35("801", customer, credit ? "公司甲" : "张三", "会员价", credit);
    job.beforePay = yuan(beforePay.toLatin1().constData());
    job.lines[0].price = yuan("10");
    // Job 800 goes in first, so it has index 0 and show(1) picks 801. It is there to prove that
    // settling 801 leaves other open jobs alone.
    desk.add(job35("800", "V001", "李四", "会员VIP价", false));
    desk.add(job);
    // Gives the settlement a hint of 801 to delete. The two counts further down check that this
    // job's hints go and no others.
    desk.shop.exec("INSERT INTO Hint (bBatchCode, cName) VALUES ('801', 'x')");
    GetPage& p = *desk.page;
    p.fcbCJ->addItem(QStringLiteral("老陈"));
    p.fcbCJ->setCurrentIndex(0);
    // The spy has to exist before the click, because it records only signals emitted after it is
    // connected.
    QSignalSpy settled(&p, &GetPage::jobSettled);
    desk.show(1);
    if (tickBox) p.chkAllowGetMoney_->setChecked(true);
    // An empty value leaves the money edit untouched and presses no Enter, which stands for a
    // clerk who goes straight to the button.
    if (!received.isEmpty()) {
        p.edtGetMoney_->setText(received);
        desk.pressEnterIn(p.edtGetMoney_);
    }
    p.cbP_->setCurrentIndex(invoice);

    // The short-of-money question comes before the print question, so its answer must be queued
    // first; swapped, the two questions would get each other's answers.
    if (owingAnswerNo) desk.ui.queueAnswer(Answer::No);
    desk.ui.queueAnswer(Answer::Yes);  // 是否打印单据?
    p.bbtnGetClick();

    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
    QCOMPARE(p.edtChange_->value(), Money());  // the page is empty again
    QCOMPARE(desk.archived("801", "bPay"), bPay);
    // The archived total is the whole 35 in each row, including those prepaid, on account or left
    // owing; only bPay tells them apart.
    QCOMPARE(desk.archived("801", "bSumMoney"), QStringLiteral("35"));
    QCOMPARE(desk.archived("801", "oCode_"), QStringLiteral("02"));
    QCOMPARE(desk.archived("801", "cjname"), QStringLiteral("老陈"));
    QCOMPARE(desk.archived("801", "bIfOpenNation"),
             nMark ? QStringLiteral("True") : QStringLiteral("False"));
    QCOMPARE(desk.archived("801", "bIfOpenArea"),
             aMark ? QStringLiteral("True") : QStringLiteral("False"));
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM BusinessSecBAK WHERE bBatchCode='801'").toInt(),
             2);
    // Looks the job up by the same column it reads, so a row still open would give 801 and the
    // empty result means that it is gone.
    QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "801", "bBatchCode"), QString());
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM Hint WHERE bBatchCode='801'").toInt(), 0);
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM Hint").toInt(), 1);  // job 800's stays
    // Counts the whole table, so a record filed under a wrong batch code would fail here too.
    if (zaccMoney.isEmpty()) {
        QCOMPARE(desk.shop.count("ZAcc"), 0);
    } else {
        QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "801", "aSumMoney"), zaccMoney);
        QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "801", "cCode"), customer);
        QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "801", "aIfOpenArea"),
                 aMark ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // Spending grows by the job total, left owing or not.
    QCOMPARE(desk.shop.field("Customer", "cCode", customer, "cAddUpMoney"), QStringLiteral("35"));
    // One settlement must emit the signal once, with the batch code as its first argument.
    QCOMPARE(settled.count(), 1);
    QCOMPARE(settled.at(0).at(0).toString(), QStringLiteral("801"));
    // The settled job leaves the batch and customer lists together, and the remaining job is not
    // selected in its place.
    QCOMPARE(p.cbBatchCode->count(), 1);
    QCOMPARE(p.cbBatchCode->itemText(0), QStringLiteral("800"));
    QCOMPARE(p.fcbCName->itemText(0), QStringLiteral("李四"));
    QCOMPARE(p.cbBatchCode->currentIndex(), -1);
    // The next job must start from the defaults, so a box ticked for a credit job may not stay
    // ticked. The name picked in fcbCJ is kept on purpose, as checked below.
    QVERIFY(!p.chkAllowGetMoney_->isChecked());
    QVERIFY(p.edtGetMoney_->isEnabled());
    QCOMPARE(p.fcbCJ->currentText(), QStringLiteral("老陈"));

    // The pickup slip comes first and the unpaid slip second. QCOMPARE returns from the test when
    // it fails, so the indexing below is reached only with the expected number of previews.
    QCOMPARE(int(desk.previews.size()), unpaidSlip.isEmpty() ? 1 : 2);
    const pd::report::Document& slip = desk.previews[0];
    QCOMPARE(slip.name, QStringLiteral("qrepGet"));
    QCOMPARE(slip.pageSize, QSizeF(100, 100));
    QCOMPARE(slip.text("qrlabBatchCode_G"), QStringLiteral("NO.801"));
    QCOMPARE(slip.text("qrlabCustomerCode_G"), QStringLiteral("会员卡号:") + customer);
    QCOMPARE(slip.texts("QRDBText16"), (QStringList{"2", "6"}));
    const QStringList pickupLabels{"qrlabSumMoney_G", "qrlabBeforePay_G", "qrlabRequestMoney_G",
                                   "qrlabGetMoney_G", "qrlabChange_G"};
    for (int i = 0; i < pickupLabels.size(); ++i)
        QCOMPARE(slip.text(pickupLabels[i]), pickupSlip[i]);
    QCOMPARE(slip.text("qrlabOperation_G"), QStringLiteral("开票:小王"));
    if (!unpaidSlip.isEmpty()) {
        const pd::report::Document& owed = desk.previews[1];
        QCOMPARE(owed.name, QStringLiteral("qrepLackOf"));
        QCOMPARE(owed.pageSize, QSizeF(100, 80));
        QVERIFY(owed.containsText(QStringLiteral("未 付 款 单")));
        QCOMPARE(owed.text("qrlabSumMoney_"), unpaidSlip[0]);
        QCOMPARE(owed.text("qrlabLackOfMoney_"), unpaidSlip[1]);
        QCOMPARE(owed.text("qrlabOperation_"), QStringLiteral("营 业 员:02"));
        QCOMPARE(owed.text("qrlabCustomerCode_"), QStringLiteral("卡号:") + customer);
    }
}

void TestSettlement::amountDueKeepsItsTenThousandths_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("leftOwing");
    QTest::addColumn<QString>("bPay");
    QTest::addColumn<QString>("owedOnSlip");  // empty: no unpaid-balance slip
    QTest::newRow("paid in full: the archive has the exact amount") << "1" << false << "0.525"
                                                                    << "";
    // The due of 0.525 counts as 0.53, so 0.52 is one fen short. The slip still names the exact
    // 0.525.
    QTest::newRow("0.52 is short of 0.525") << "0.52" << true << "0" << "欠款金额:￥0.525";
}

void TestSettlement::amountDueKeepsItsTenThousandths() {
    QFETCH(QString, received);
    QFETCH(bool, leftOwing);
    QFETCH(QString, bPay);
    QFETCH(QString, owedOnSlip);
    Desk desk;
    // 1.5 hours at 0.35 make 0.525, an amount that whole fen cannot hold.
    desk.add(memberJob("811", JobLine{"S001", "照片修复", "小时", "1.5", yuan("0.35")}));  // 0.525
    GetPage& p = *desk.page;
    desk.show(0);
    QCOMPARE(p.fedtSumMoney->text(), QStringLiteral("0.525"));
    // No Enter is pressed here, so the button itself has to take up the amount in the edit.
    p.edtGetMoney_->setText(received);
    if (leftOwing) desk.ui.queueAnswer(Answer::No);  // short of money: book it as owed
    desk.ui.queueAnswer(Answer::No);                 // no pickup slip
    p.bbtnGetClick();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
    QCOMPARE(desk.archived("811", "bPay"), bPay);
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "811", "aSumMoney"),
             leftOwing ? QString() : QStringLiteral("0.525"));
    // Answering No to printing holds back only the pickup slip. A job left owing still shows its
    // unpaid slip, which is therefore the first preview here and not the second.
    QCOMPARE(int(desk.previews.size()), owedOnSlip.isEmpty() ? 0 : 1);
    if (!owedOnSlip.isEmpty())
        QCOMPARE(desk.previews[0].text("qrlabLackOfMoney_"), owedOnSlip);
}

void TestSettlement::typedMoneyCountsAsShown_data() {
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("receivedOnSlip");
    QTest::addColumn<QString>("changeOnSlip");
    // Typed 0.525 turns into 0.53 when the focus leaves the edit, which equals the due as shown,
    // so the change is 0.
    QTest::newRow("the amount itself is enough after leaving the edit")
        << "0.525" << "0" << "收银:￥0.53" << "找零:￥0.00";
    QTest::newRow("the due as shown is enough") << "0.53" << "0" << "收银:￥0.53" << "找零:￥0.00";
    // 1.0001 is counted as 1.00 and the due as 0.53, giving 0.47. The unrounded difference would
    // be 0.4751.
    QTest::newRow("change from the amounts as shown")
        << "1.0001" << "0.47" << "收银:￥1.00" << "找零:￥0.47";
}

// From the keyboard: the money edits show fen once the focus has left them, and the money
// received and the change are counted as shown; the archive keeps the exact amount due.
void TestSettlement::typedMoneyCountsAsShown() {
    QFETCH(QString, received);
    QFETCH(QString, change);
    QFETCH(QString, receivedOnSlip);
    QFETCH(QString, changeOnSlip);
    Desk desk;
    desk.add(memberJob("812", JobLine{"S001", "照片修复", "小时", "1.5", yuan("0.35")}));  // 0.525
    GetPage& p = *desk.page;
    p.show();
    // Focus checks hold only in an active window, so the test waits for that before it sends any
    // keys.
    QVERIFY(QTest::qWaitForWindowActive(&p));
    desk.show(0);
    QCOMPARE(p.edtBSumMoney_->text(), QStringLiteral("￥0.53"));
    p.focusBatchCode();
    desk.pressEnterIn(p.cbBatchCode);
    // Enter walks the focus from the batch code to the money edit and then to the button. Leaving
    // the money edit is what rounds the typed text, so the test goes this way and does not set the
    // text directly.
    QVERIFY(p.edtGetMoney_->hasFocus());
    QTest::keyClicks(p.edtGetMoney_, received);
    desk.pressEnterIn(p.edtGetMoney_);
    QVERIFY(p.bbtnGet->hasFocus());
    QCOMPARE(p.edtChange_->value(), *Money::parse(change));
    desk.ui.queueAnswer(Answer::Yes);  // print; no question about money
    desk.pressEnterIn(p.bbtnGet);
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
    // The screen and the slip say 0.53, yet the archive and the money record must both hold 0.525.
    QCOMPARE(desk.archived("812", "bPay"), QStringLiteral("0.525"));
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "812", "aSumMoney"), QStringLiteral("0.525"));
    QCOMPARE(desk.previews.size(), size_t(1));
    QCOMPARE(desk.previews[0].text("qrlabGetMoney_G"), receivedOnSlip);
    QCOMPARE(desk.previews[0].text("qrlabChange_G"), changeOnSlip);
}

void TestSettlement::cashCountedToTheFen_data() {
    // One unit is 0.0001, so 100000 is 10.00 and 6249 is 0.6249.
    QTest::addColumn<qint64>("dueUnits");  // the job's one line, in ten-thousandths
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("isShort");
    QTest::addColumn<QString>("change");
    // 9.999 rounds up to 10.00 and so covers the due, whereas 9.994 in a later row rounds down to
    // 9.99 and does not.
    QTest::newRow("9.999 received on a 10.00 due") << qint64(100000) << "9.999" << false << "0";
    QTest::newRow("0.62 on a due of 0.6249 shown as 0.62") << qint64(6249) << "0.62" << false << "0";
    QTest::newRow("0.61 is short of 0.6249") << qint64(6249) << "0.61" << true << "";
    // 0.6250 rounds up to 0.63, so 0.62 is now a fen short, though it was enough for 0.6249.
    QTest::newRow("half a fen due counts as a fen") << qint64(6250) << "0.62" << true << "";
    QTest::newRow("9.994 is short of 10.00") << qint64(100000) << "9.994" << true << "";
    // Both sides round to 0.62, so the change is 0. Subtracting the exact values would give
    // -0.0009.
    QTest::newRow("change never below zero") << qint64(6249) << "0.624" << false << "0";
    QTest::newRow("change from the due as shown") << qint64(6249) << "1" << false << "0.38";
}

// The checks compare the money received with the amount due as the clerk sees them; the
// archive and the money record keep the due's ten-thousandths.
void TestSettlement::cashCountedToTheFen() {
    QFETCH(qint64, dueUnits);
    QFETCH(QString, received);
    QFETCH(bool, isShort);
    QFETCH(QString, change);
    Desk desk;
    // The quantity is 1, so the price alone is the amount due and no multiplication can round it.
    desk.add(memberJob("813", JobLine{"T001", "胶卷冲洗", "卷", "1",
                                      Money::fromUnits(dueUnits)}));
    GetPage& p = *desk.page;
    desk.show(0);
    p.edtGetMoney_->setText(received);
    desk.pressEnterIn(p.edtGetMoney_);
    // A short amount is reported twice: Enter in the edit gives a plain message, and the button
    // then asks its question. Yes returns to the cash, so the job must still be open. The row's
    // empty change is not parsed on this path.
    if (isShort) {
        QCOMPARE(desk.ui.messageTexts(), QStringList{"金额不足,请重新输入!"});
        desk.ui.queueAnswer(Answer::Yes);  // the settlement asks again: enter it again
        p.bbtnGetClick();
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "813", "bBatchCode"), QString("813"));
        return;
    }
    QVERIFY(desk.ui.messages.empty());
    QCOMPARE(p.edtChange_->value(), *Money::parse(change));
    desk.ui.queueAnswer(Answer::No);  // no slip; and no question about money
    p.bbtnGetClick();
    // Comparing the full list of messages also proves that no question about money was asked.
    QCOMPARE(desk.ui.messageTexts(), (QStringList{"是否打印单据?", "处理完毕！"}));
    // The exact due is archived even when less was received: for 6249 units bPay is 0.6249
    // although 0.62 was paid.
    QCOMPARE(desk.archived("813", "bPay"), Money::fromUnits(dueUnits).toPlainText());
    QCOMPARE(desk.shop.field("ZAcc", "aBatchCode", "813", "aSumMoney"),
             Money::fromUnits(dueUnits).toPlainText());
}

// Cash short of what is due: only the explicit 否 books the job as owing. 是 and Esc (the box's
// hidden escape answer) go back to the cash, with nothing written and the cash still there.
void TestSettlement::shortOfMoneyOnlyNoLeavesItOwing_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("owing");
    QTest::newRow("是: enter the cash again") << int(Answer::Yes) << false;
    QTest::newRow("Esc: back to the cash, not owing") << int(Answer::Cancel) << false;
    QTest::newRow("否: left owing") << int(Answer::No) << true;
}

void TestSettlement::shortOfMoneyOnlyNoLeavesItOwing() {
    QFETCH(int, answer);
    QFETCH(bool, owing);
    Desk desk;
    desk.add(job35("901", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    p.show();
    p.activateWindow();
    // The last check asks which widget has the focus, and that needs an active window.
    QVERIFY(QTest::qWaitForWindowActive(&p));
    desk.show(0);
    p.edtGetMoney_->setText("10");
    // Stored as an int in the table and cast back here. For Yes and Cancel the settlement stops at
    // this question and the second queued answer is not used.
    desk.ui.queueAnswer(Answer(answer));
    desk.ui.queueAnswer(Answer::No);  // no pickup slip, when it comes to that
    p.bbtnGetClick();
    const auto& question = desk.ui.messages.front();
    QCOMPARE(question.text,
             QStringLiteral("金额不足,请重新输入!(选择\"No\"则作欠款处理(不能先付一部分))"));
    // This button set keeps Esc apart from No. If Esc came back as No, closing the box would book
    // the job as owing.
    QCOMPARE(question.buttons, pd::ui::Buttons::YesNoEscCancels);
    if (owing) {
        QCOMPARE(desk.archived("901", "bPay"), QStringLiteral("0"));
        QCOMPARE(desk.shop.count("ZAcc"), 0);
        return;
    }
    // A single message means that the settlement stopped before the print question and before its
    // closing message.
    QCOMPARE(desk.ui.messages.size(), size_t(1));
    QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
    QCOMPARE(p.cbBatchCode->count(), 1);
    QCOMPARE(p.edtGetMoney_->value(), yuan("10"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(p.edtGetMoney_));
}

void TestSettlement::failurePartWayLeavesTheJobOpen() {
    Desk desk;
    desk.add(job35("951", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    QSignalSpy settled(&p, &GetPage::jobSettled);
    desk.show(0);
    p.edtGetMoney_->setText("50");
    desk.ui.queueAnswer(Answer::Yes);  // print
    // Fails one statement in the middle of the settlement, so whatever was written before it has
    // to be undone. It is set just before the click so that loading the job cannot use it up.
    DM->DSDB.failNextStatementContaining("Delete From Hint");
    p.bbtnGetClick();

    QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Error);
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("951")));
    QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
    QCOMPARE(desk.shop.count("BusinessSecBAK"), 0);
    QCOMPARE(desk.shop.count("ZAcc"), 0);
    QCOMPARE(desk.shop.count("BusinessMain"), 1);
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM BusinessSec WHERE bBatchCode='951'").toInt(),
             2);
    QCOMPARE(desk.shop.field("Customer", "cCode", "M001", "cAddUpMoney"), QStringLiteral("0"));
    QCOMPARE(settled.count(), 0);
    QVERIFY(desk.previews.empty());  // no slip for a pickup that did not happen
    // The job stays listed and selected, so the clerk can press again without looking it up.
    QCOMPARE(p.cbBatchCode->count(), 1);
    QCOMPARE(p.cbBatchCode->currentIndex(), 0);

    // Once the disk is back the same job settles.
    desk.ui.queueAnswer(Answer::No);
    // Only the print answer is queued this time. The retry relies on the 50 still being in the
    // edit; otherwise the short-of-money question would take that answer.
    p.bbtnGetClick();
    QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("处理完毕！"));
    QCOMPARE(desk.archived("951", "bPay"), QStringLiteral("35"));
}

void TestSettlement::jobReturnedMeanwhileIsNotSettled_data() {
    QTest::addColumn<bool>("whileAsking");
    QTest::newRow("returned before the press") << false;
    QTest::newRow("returned while the print question is open") << true;
}

// Removes the open job behind the page's back at two moments. Both must end with a message naming
// the job, nothing written, and the job gone from the list.
void TestSettlement::jobReturnedMeanwhileIsNotSettled() {
    QFETCH(bool, whileAsking);
    Desk desk;
    desk.add(job35("961", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    desk.show(0);
    p.edtGetMoney_->setText("50");
    auto returnTheJob = [&] { desk.shop.exec("DELETE FROM BusinessMain WHERE bBatchCode='961'"); };
    if (whileAsking)
        desk.ui.onMessage = [&](const ScriptedInteraction::Message& m) {
            // The handler runs while the print question is up, after the press has begun but
            // before anything is written. A check made only at the start of the press would miss
            // this.
            if (m.text == QStringLiteral("是否打印单据?")) returnTheJob();
        };
    else
        returnTheJob();
    desk.ui.queueAnswer(Answer::Yes);
    p.bbtnGetClick();
    QVERIFY(desk.ui.lastMessage().text.contains(QStringLiteral("961")));
    // A job already gone at the press must be noticed before the print question, so in that row
    // the question does not come and the queued Yes is left over.
    QCOMPARE(desk.ui.hasMessage(QStringLiteral("是否打印单据?")), whileAsking);
    QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);
    QCOMPARE(desk.shop.count("BusinessSecBAK"), 0);
    QCOMPARE(desk.shop.count("ZAcc"), 0);
    QCOMPARE(desk.shop.field("Customer", "cCode", "M001", "cAddUpMoney"), QStringLiteral("0"));
    QCOMPARE(p.cbBatchCode->count(), 0);
    QVERIFY(desk.previews.empty());
}

// A job without a customer: 0 rolls at 10 and 1 print at 2.5 make 2.5 due.
void TestSettlement::walkInJobWithAZeroLine() {
    Desk desk;
    OpenJob job;
    job.batchCode = "H01";
    job.lines = {JobLine{"T001", "胶卷冲洗", "卷", "0", yuan("10")},
                 JobLine{"D001", "数码冲印", "张", "1", yuan("2.5")}};
    desk.add(job);
    GetPage& p = *desk.page;
    desk.show(0);
    desk.ui.queueAnswer(Answer::No);   // nothing paid: owed
    desk.ui.queueAnswer(Answer::Yes);  // print
    p.bbtnGetClick();
    QCOMPARE(desk.previews.size(), size_t(2));
    const pd::report::Document& slip = desk.previews[0];
    // The pickup slip prints a zero quantity as X, while the unpaid slip below prints the same
    // line as 0.
    QCOMPARE(slip.texts("QRDBText16"), (QStringList{"X", "1"}));
    QCOMPARE(slip.text("qrlabCustomerCode_G"), QString());
    QCOMPARE(slip.text("qrlabCustomerName_G"), QString());
    QCOMPARE(desk.previews[1].texts("QRDBText9"), (QStringList{"0", "1"}));
    QCOMPARE(desk.previews[1].text("qrlabLackOfMoney_"), QStringLiteral("欠款金额:￥2.5"));
    QCOMPARE(desk.archived("H01", "cCode"), QString(""));
    // With no customer code there is nobody to credit, so no customer's spending may change.
    QCOMPARE(desk.shop.scalar("SELECT Count(*) FROM Customer WHERE cAddUpMoney<>0").toInt(), 0);
}

// The job is archived before its slips are shown: a preview that fails leaves the job settled
// and the page empty, and says that only the slip is missing.
void TestSettlement::slipThatCannotBeShownStillLetsTheJobGo() {
    Desk desk;
    desk.add(job35("901", "M001", "张三", "会员价", false));
    GetPage& p = *desk.page;
    // Throws from inside the preview, the point where a slip would be shown. The exception text
    // must reach the user as the details of the message, not as its main text.
    desk.ui.onPreview = [](const pd::report::Document&) {
        throw pd::DbError(QStringLiteral("打印机没有准备好"));
    };
    desk.show(0);
    p.edtGetMoney_->setText(QStringLiteral("40"));
    desk.pressEnterIn(p.edtGetMoney_);
    desk.ui.queueAnswer(Answer::Yes);  // print
    p.bbtnGetClick();
    // The order matters: the notice about the slip comes after the print question, and the normal
    // closing message still follows, since the pickup itself went through.
    QCOMPARE(desk.ui.messageTexts(),
             (QStringList{"是否打印单据?", "取件已处理(流水号'901'),但单据未能显示。", "处理完毕！"}));
    QCOMPARE(desk.ui.messages[1].details, QStringLiteral("打印机没有准备好"));
    QCOMPARE(desk.archived("901", "bPay"), QStringLiteral("35"));
    QCOMPARE(p.cbBatchCode->count(), 0);
    // The job's lines must be closed as after any other settlement, so the failed preview may not
    // cut short the emptying of the page.
    QVERIFY(!DM->BusinessSec.isOpen());
}

// Passes on the result of qExec, which is 0 when no test failed. The moc include below is needed
// because a class with Q_OBJECT is defined in a source file, not a header.
int runSettlementTests(int argc, char** argv) {
    TestSettlement tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_settlement.moc"
