// The day close's figures over a day of every kind of operation, and the closes kept.
#include <QComboBox>
#include "ui/DateEdit.h"
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "AccountsTests.h"
#include "DayCloseShop.h"
#include "accounts/DayClose.h"
#include "accounts/DayCloseSlip.h"
#include "accounts/TfrmDayClose.h"
#include "books/Payment.h"
#include "report/TextMetrics.h"
#include "slips/SlipLayout.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

using dayclose_test::at;
using dayclose_test::DayCloseShop;
using dayclose_test::kDay;
using dayclose_test::yuan;
using pd::DM;
using pd::accounts::DayCloseEntry;
using pd::accounts::DayCloseOutcome;
using pd::accounts::DayFigure;
using pd::accounts::DayFigures;

// QTest::addColumn and QFETCH carry values in QVariant, which needs DayFigure known as a metatype.
// The macro specialises a Qt template, so it stands at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(DayFigure)

namespace {

// Writes an expected figure briefly: the number of records and the amount in yuan, so f(2, "15")
// is two records making ￥15.00.
DayFigure f(int records, const char* amount) { return {records, yuan(amount)}; }

// Turns the column text of the data table into the field to compare. Any name that is not matched
// falls through to leftOwing, so a new figure needs its own line here before a row can use it.
const DayFigure& pick(const DayFigures& all, const QString& which) {
    if (which == "prepayments") return all.prepayments;
    if (which == "paid at intake") return all.paidAtIntake;
    if (which == "pickups paid") return all.pickupsPaid;
    if (which == "repayments") return all.repayments;
    if (which == "monthly") return all.monthly;
    if (which == "unclassified") return all.unclassified;
    if (which == "refunds") return all.refunds;
    if (which == "credit booked") return all.creditBooked;
    return all.leftOwing;
}

// Reads the table itself, not the window's list, so it shows whether a refused close has left a
// row behind.
int storedCloses(DayCloseShop& s) { return s.shop.count(QStringLiteral("DayClose")); }

}  // namespace

// The tests of figures, closes and the window each start from a fresh DayCloseShop, whose bookings
// on kDay give the expected amounts. The slip's layout test works from made-up values and needs
// only a ShopFixture. Changing a booking in the shop therefore moves the expected numbers of
// several tests at once.
class TestDayClose : public QObject {
    Q_OBJECT
private slots:
    void figuresOfTheDay_data();
    void figuresOfTheDay();
    void expectedCashIsCashTakenLessRefunds();
    void recordsOlderThanTheirKindCountOnALineOfTheirOwn();
    void aSecondCloseIsKeptBesideTheFirst();
    void figuresChangedMeanwhileStoreNothing();
    void windowClosesTheDayWithAWrongCount();
    void otherMeansStandApartFromTheDrawer();
    void restrictedOperatorSeesHisOwnFigures();
    void closeWithoutACountIsRefused_data();
    void closeWithoutACountIsRefused();
    void slipStaysOnItsPaper_data();
    void slipStaysOnItsPaper();
};

// op is the operator whose bookings are counted, with an empty text for everyone. which must be
// one of the names known to pick(). One row per figure lets the result name the figure that is
// off.
void TestDayClose::figuresOfTheDay_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("which");
    QTest::addColumn<DayFigure>("expected");
    // 01 alone.
    QTest::newRow("prepayments of open and returned jobs") << "01"
                                                           << "prepayments" << f(2, "15");
    QTest::newRow("paid at intake, as the slip showed it") << "01"
                                                           << "paid at intake" << f(1, "12.35");
    QTest::newRow("pickups paid, with one returned since") << "01"
                                                           << "pickups paid" << f(2, "45");
    QTest::newRow("repayment of an older debt") << "01"
                                                << "repayments" << f(1, "18");
    QTest::newRow("monthly settlement") << "01"
                                        << "monthly" << f(1, "60");
    QTest::newRow("no record without a kind") << "01"
                                              << "unclassified" << f(0, "0");
    QTest::newRow("refunds of an archived and an open job") << "01"
                                                            << "refunds" << f(2, "20");
    QTest::newRow("credit jobs at intake and at pickup") << "01"
                                                         << "credit booked" << f(2, "90");
    QTest::newRow("left owing") << "01"
                                << "left owing" << f(1, "25");
    // Everyone: operator 02's pickup joins; 01's intake of the day before stays out.
    QTest::newRow("everyone's pickups") << ""
                                        << "pickups paid" << f(3, "145");
    QTest::newRow("everyone's intake payments") << ""
                                                << "paid at intake" << f(1, "12.35");
    // 02: only the pickup.
    QTest::newRow("02's pickups") << "02"
                                  << "pickups paid" << f(1, "100");
    QTest::newRow("02 took no prepayment") << "02"
                                           << "prepayments" << f(0, "0");
}

void TestDayClose::figuresOfTheDay() {
    QFETCH(QString, op);
    QFETCH(QString, which);
    QFETCH(DayFigure, expected);
    DayCloseShop s;
    const DayFigure got = pick(pd::accounts::dayFigures(*DM, kDay, op), which);
    // Records and amount are compared apart, so a failure tells a wrong count from a wrong sum.
    QCOMPARE(got.records, expected.records);
    QCOMPARE(got.amount, expected.amount);
}

void TestDayClose::expectedCashIsCashTakenLessRefunds() {
    DayCloseShop s;
    const DayFigures mine = pd::accounts::dayFigures(*DM, kDay, QStringLiteral("01"));
    QCOMPARE(mine.cashTaken(), yuan("150.35"));  // 15 + 12.35 + 45 + 18 + 60
    // The two refunds of ￥20.00 come off the 150.35 taken. The ￥90.00 booked on credit and the
    // ￥25.00 left owing brought no money, so they enter neither figure.
    QCOMPARE(mine.expectedCash(), yuan("130.35"));
    // Everyone's drawer holds 02's pickup as well: 130.35 + 100.00 = 230.35.
    QCOMPARE(pd::accounts::dayFigures(*DM, kDay, QString()).expectedCash(), yuan("230.35"));
    // The day before holds 01's own work only: the paid-at-intake job and the intake of 4 to 8.
    QCOMPARE(pd::accounts::dayFigures(*DM, kDay.addDays(-1), QStringLiteral("01")).expectedCash(),
             yuan("77"));
}

void TestDayClose::recordsOlderThanTheirKindCountOnALineOfTheirOwn() {
    DayCloseShop s;
    // The row names no kind, as the test needs it. The amount is stored in ten-thousandths of a
    // yuan, so 33000 is ￥3.30.
    s.shop.exec(
        QStringLiteral("INSERT INTO ZAcc (aBatchCode, aDate, aSumMoney, oCode) VALUES "
                       "('old', '2026-03-17', 33000, '01')"));
    const DayFigures mine = pd::accounts::dayFigures(*DM, kDay, QStringLiteral("01"));
    QCOMPARE(mine.unclassified.records, 1);
    QCOMPARE(mine.unclassified.amount, yuan("3.3"));
    // A record without a kind still counts as cash in the drawer: 130.35 + 3.30 = 133.65.
    QCOMPARE(mine.expectedCash(), yuan("133.65"));
}

void TestDayClose::aSecondCloseIsKeptBesideTheFirst() {
    DayCloseShop s;
    DayCloseEntry close;
    close.day = kDay;
    close.operatorCode = QStringLiteral("01");
    // The figures are stored with the entry as they were when looked at. Storing a close does not
    // change them, so the same entry can be stored again below with another count.
    close.shown = pd::accounts::dayFigures(*DM, kDay, close.operatorCode);
    close.counted = yuan("130");
    close.closedByCode = QStringLiteral("01");
    close.closedByName = QStringLiteral("店长");
    close.closedAt = at(kDay, 18);
    QCOMPARE(pd::accounts::storeDayClose(*DM, close), DayCloseOutcome::Stored);
    close.counted = yuan("130.35");
    // The later time puts this close at the head of the list, which runs from the newest to the
    // oldest.
    close.closedAt = at(kDay, 18, 5);
    QCOMPARE(pd::accounts::storeDayClose(*DM, close), DayCloseOutcome::Stored);

    pd::accounts::openDayCloses(DM->DayClose, kDay, QStringLiteral("01"));
    QCOMPARE(DM->DayClose.recordCount(), 2);
    // Newest first: the second count, even; then the first, 0.35 short.
    QCOMPARE(DM->DayClose.money("dCounted"), yuan("130.35"));
    QCOMPARE(DM->DayClose.money("dDifference"), pd::Money());
    DM->DayClose.next();
    QCOMPARE(DM->DayClose.money("dExpected"), yuan("130.35"));
    // The difference is counted less expected: 130.00 - 130.35 = -0.35. A shortage is negative.
    QCOMPARE(DM->DayClose.money("dDifference"), yuan("-0.35"));
    QCOMPARE(DM->DayClose.text("oName"), QStringLiteral("店长"));
    // Another operator's list of the day holds neither.
    pd::accounts::openDayCloses(DM->DayClose, kDay, QStringLiteral("02"));
    QCOMPARE(DM->DayClose.recordCount(), 0);
}

void TestDayClose::figuresChangedMeanwhileStoreNothing() {
    DayCloseShop s;
    DayCloseEntry close;
    close.day = kDay;
    close.shown = pd::accounts::dayFigures(*DM, kDay, QString());
    // The count agrees with the figures shown, 230.35, so nothing but the intake that follows can
    // be the cause of the refusal.
    close.counted = yuan("230.35");
    close.closedAt = at(kDay, 18);
    // Another desk takes a job paid at intake before the close is confirmed.
    s.intake("13", "", false, "8", "0", true, at(kDay, 17, 59), "02");
    // storeDayClose compares the figures in the entry with those of the moment. The ￥8.00 paid at
    // 17:59 makes them differ, and it reports Changed without writing a row, so the operator does
    // not confirm amounts he has not seen.
    QCOMPARE(pd::accounts::storeDayClose(*DM, close), DayCloseOutcome::Changed);
    QCOMPARE(storedCloses(s), 0);
}

// The shop's owner closes the day for everyone, counting ￥0.35 less than the books say; the
// close is stored and its slip says so.
void TestDayClose::windowClosesTheDayWithAWrongCount() {
    DayCloseShop s;
    pd::ui::ScriptedInteraction ui;
    std::vector<pd::report::Document> slips;
    // Keeps a copy of each slip handed to the preview, so it can be examined after the window has
    // closed.
    ui.onPreview = [&](const pd::report::Document& d) { slips.push_back(d); };
    DM->operatorGrade = 1;
    DM->shop.name = QStringLiteral("光明彩扩");
    // openWindow() runs the dialog modally and returns only when it is closed, so the typing and
    // the click are queued beforehand as a script. If the window does not start on today and every
    // operator, the script gives up before closing the day, and the checks after it fail.
    ui.queueModal("TfrmDayClose", [&](QDialog& d) {
        auto& w = static_cast<pd::accounts::TfrmDayClose&>(d);
        // Today, every operator.
        if (w.dedtDay->dateValue() != kDay ||
            w.cbOperator->currentText() != QStringLiteral("全部营业员"))
            return 0;
        w.edtCounted->setText(QStringLiteral("230"));
        w.bbtnOK->click();
        return int(QDialog::Accepted);
    });
    pd::accounts::TfrmDayClose::openWindow();
    // Nothing left in the queue means the window did open and the script was run.
    QCOMPARE(ui.pendingModals(), 0);
    auto& w = pd::ui::forms::get<pd::accounts::TfrmDayClose>();
    QCOMPARE(w.labExpected->text(), QStringLiteral("￥230.35"));
    QCOMPARE(w.labPickupsPaid->text(), QStringLiteral("￥145.00  (3笔)"));
    QCOMPARE(w.labRefunds->text(), QStringLiteral("-￥20.00  (2笔)"));
    QCOMPARE(w.labCreditBooked->text(), QStringLiteral("￥90.00  (2笔)"));
    QCOMPARE(ui.messageTexts(), (QStringList{QStringLiteral("确定结帐并打印日结单吗?"),
                                             QStringLiteral("日结对账完毕!")}));

    QCOMPARE(storedCloses(s), 1);
    QCOMPARE(s.shop.scalar("Select dDifference From DayClose").value<pd::Money>(), yuan("-0.35"));
    // dOperator is whose takings were closed and is empty for everyone; oCode is the operator who
    // did the closing.
    QCOMPARE(s.shop.scalar("Select dOperator From DayClose").toString(), QString());
    QCOMPARE(s.shop.scalar("Select oCode From DayClose").toString(), QStringLiteral("01"));

    QCOMPARE(int(slips.size()), 1);
    const QStringList slip = slips[0].allTexts();
    for (const char* text : {"光明彩扩", "日结对账单", "日期:2026-03-17", "营业员:全部营业员",
                             "应有现金:", "￥230.35", "实点现金:", "￥230.00", "差额:", "短款",
                             "-￥0.35", "月结客户记账:", "欠款未收:", "结帐:店长"})
        QVERIFY2(slip.contains(QString::fromUtf8(text)), text);
    QVERIFY(!slip.contains(QStringLiteral("其它收款:")));  // no record without a kind
    QCOMPARE(slips[0].pageCount(), 1);
}

// 01's day with money by other means than cash too: job 13 paid at once ￥5.00 in cash and ￥20.00
// by WeChat; job 14 picked up paying ￥30.00 by Alipay and returned, the refund back by Alipay.
// The takings grow by 25; the drawer by the cash alone; each means is listed with its payments
// and its refunds, on the window, on the slip and in the close stored.
void TestDayClose::otherMeansStandApartFromTheDrawer() {
    DayCloseShop s;
    const pd::payment::Parts alipay{{QStringLiteral("支付宝"), yuan("30")}};
    s.intake("13", "", false, "25", "0", true, at(kDay, 16), "01",
             {{QStringLiteral("现金"), yuan("5")}, {QStringLiteral("微信"), yuan("20")}});
    // Taken in the day before and without payment, so job 14 touches this day only through its
    // pickup and its refund.
    s.intake("14", "C001", false, "30", "0", false, at(kDay.addDays(-1), 9));
    s.pickup("14", "C001", "30", false, false, at(kDay, 16, 10), "01", alipay);
    s.giveBack("14", true, "30", at(kDay, 16, 20), alipay);

    const DayFigures mine = pd::accounts::dayFigures(*DM, kDay, QStringLiteral("01"));
    // Two payments of one job make two records: 1 + 2 = 3, and 12.35 + 5.00 + 20.00 = 37.35.
    QCOMPARE(mine.paidAtIntake, f(3, "37.35"));  // the cash and the WeChat record of 13 with 2's
    // Refunds are already taken off, whatever the means: 150.35 + 25.00 + 30.00 taken, less 20.00
    // + 30.00 given back, leaves 155.35.
    QCOMPARE(mine.takings(), yuan("155.35"));
    QCOMPARE(mine.otherMeans.size(), size_t(2));
    QCOMPARE(mine.otherMeans.at(QStringLiteral("微信")).taken, f(1, "20"));
    QCOMPARE(mine.otherMeans.at(QStringLiteral("支付宝")).taken, f(1, "30"));
    QCOMPARE(mine.otherMeans.at(QStringLiteral("支付宝")).refunded, f(1, "30"));
    // The drawer is the takings less what the other means brought in net: WeChat 20.00, Alipay
    // 30.00 - 30.00 = 0, so 155.35 - 20.00 = 135.35.
    QCOMPARE(mine.expectedCash(), yuan("135.35"));  // 130.35 and 13's five in cash

    pd::ui::ScriptedInteraction ui;
    std::vector<pd::report::Document> slips;
    ui.onPreview = [&](const pd::report::Document& d) { slips.push_back(d); };
    auto& w = pd::ui::forms::get<pd::accounts::TfrmDayClose>();
    // The window is used without being run modally, so prepare() has to fill it here and
    // FormClose() is called by hand at the end.
    w.prepare();
    w.cbOperator->setCurrentIndex(w.cbOperator->findData(QStringLiteral("01")));
    // This label holds the money taken before refunds, by every means: 150.35 + 25.00 + 30.00 =
    // 205.35.
    QCOMPARE(w.labCashTaken->text(), QStringLiteral("￥205.35"));
    QCOMPARE(w.labOtherMeans->text(),
             QStringLiteral("￥20.00  (1笔)\n￥30.00  (1笔)\n-￥30.00  (1笔)"));
    // Shown with a minus sign because it is deducted on the way from the takings to the cash
    // expected.
    QCOMPARE(w.labOtherMeansTotal->text(), QStringLiteral("-￥20.00"));
    QCOMPARE(w.labExpected->text(), QStringLiteral("￥135.35"));
    QTest::keyClicks(w.edtCounted, QStringLiteral("135.35"));
    w.bbtnOK->click();
    QCOMPARE(ui.lastMessage().text, QStringLiteral("日结对账完毕!"));
    QCOMPARE(s.shop.scalar("Select dExpected From DayClose").value<pd::Money>(), yuan("135.35"));
    QCOMPARE(s.shop.scalar("Select dDifference From DayClose").value<pd::Money>(), pd::Money());
    QCOMPARE(int(slips.size()), 1);
    const pd::report::Document& slip = slips[0];
    QCOMPARE(slip.text("qrlabMeans1") + slip.text("qrlabMeans1Count") + slip.text("qrlabMeans1Money"),
             QStringLiteral("微信:1笔￥20.00"));
    // The third line is the refund by Alipay, after a line for each means' payments. WeChat had no
    // refund and gets no refund line.
    QCOMPARE(slip.text("qrlabMeans3") + slip.text("qrlabMeans3Count") + slip.text("qrlabMeans3Money"),
             QStringLiteral("支付宝退款:1笔-￥30.00"));
    QCOMPARE(slip.text("qrlabOtherMeansMoney"), QStringLiteral("-￥20.00"));
    QCOMPARE(slip.text("qrlabExpectedMoney"), QStringLiteral("￥135.35"));
    w.FormClose();
}

void TestDayClose::restrictedOperatorSeesHisOwnFigures() {
    DayCloseShop s;
    pd::ui::ScriptedInteraction ui;
    DM->operatorCode = QStringLiteral("02");
    DM->operatorName = QStringLiteral("小王");
    // The grade decides the view: grade 1 in the closing test starts with every operator, whereas
    // grade 2 is held to a disabled box with himself as the only entry. The operator is set before
    // prepare(), which reads it.
    DM->operatorGrade = 2;
    auto& w = pd::ui::forms::get<pd::accounts::TfrmDayClose>();
    w.prepare();
    QCOMPARE(w.cbOperator->count(), 1);
    QVERIFY(!w.cbOperator->isEnabled());
    QCOMPARE(w.chosenOperator(), QStringLiteral("02"));
    QCOMPARE(w.labExpected->text(), QStringLiteral("￥100.00"));
    QCOMPARE(w.labPrepayments->text(), QStringLiteral("￥0.00  (0笔)"));
    w.FormClose();
}

void TestDayClose::closeWithoutACountIsRefused_data() {
    QTest::addColumn<QString>("counted");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing counted") << "" << "请输入实点现金!";
    QTest::newRow("a count below 0") << "-5" << "实点现金不能小于0,请重新输入!";
}

void TestDayClose::closeWithoutACountIsRefused() {
    QFETCH(QString, counted);
    QFETCH(QString, message);
    DayCloseShop s;
    pd::ui::ScriptedInteraction ui;
    auto& w = pd::ui::forms::get<pd::accounts::TfrmDayClose>();
    w.prepare();
    QTest::keyClicks(w.edtCounted, counted);
    w.bbtnOK->click();
    QCOMPARE(ui.messageTexts(), QStringList{message});
    QCOMPARE(storedCloses(s), 0);
    // Nor through the operation itself.
    DayCloseEntry below;
    below.day = kDay;
    // The figures are current, so the refusal comes from the negative count and not from a change
    // in the books. The operation checks the count itself and does not depend on the window having
    // done so.
    below.shown = pd::accounts::dayFigures(*DM, kDay, QString());
    below.counted = yuan("-0.01");
    QVERIFY_THROWS_EXCEPTION(pd::DbError, pd::accounts::storeDayClose(*DM, below));
    QCOMPARE(storedCloses(s), 0);
    // keyClicks adds to the text already in the field, so it is emptied before each new amount.
    w.edtCounted->clear();
    // The difference follows what is typed, counted to the fen.
    QTest::keyClicks(w.edtCounted, QStringLiteral("230.354"));
    QCOMPARE(w.labDifference->text(), QStringLiteral("￥0.00"));  // 230.35 as it is counted
    w.edtCounted->clear();
    QTest::keyClicks(w.edtCounted, QStringLiteral("231"));
    // More in the drawer than expected is 长款: 231.00 - 230.35 = 0.65.
    QCOMPARE(w.labDifference->text(), QStringLiteral("长款  ￥0.65"));
    w.FormClose();
}

void TestDayClose::slipStaysOnItsPaper_data() {
    QTest::addColumn<int>("width");
    for (int width : {58, 80, 100}) QTest::newRow(qPrintable(QStringLiteral("%1 mm").arg(width))) << width;
}

// A busy day's slip on each paper of the desk: one page (on sheets the 100 mm sheet itself),
// every text inside the paper and its own box, nothing over anything else.
void TestDayClose::slipStaysOnItsPaper() {
    QFETCH(int, width);
    // The slip is laid out from the values below alone, so no day of bookings is needed, only the
    // basic shop.
    pd::test::ShopFixture shop;
    pd::accounts::DayCloseSlipValues v;
    v.paperWidth = width;
    v.shopName = QStringLiteral("示范彩扩冲印店长名字分店");
    v.day = kDay;
    v.operatorText = QStringLiteral("01 欧阳店长");
    const DayFigure big{1234, yuan("987654.32")};
    // One entry for each of the nine figures, in the order in which they are declared. The other
    // means are a separate member and are filled below.
    v.figures = {big, big, big, big, big, big, big, big, big};
    // Three means besides cash, each with refunds.
    for (const char* means : {"微信", "支付宝", "银行卡"})
        v.figures.otherMeans[QString::fromUtf8(means)] = {big, big};
    // Six kinds of takings less the refunds leave 5 x 987654.32 = 4938271.60, and the other means
    // cancel out. The count is one fen less, so the slip also has to find room for a shortage
    // line.
    v.counted = yuan("4938271.59");
    v.closedBy = QStringLiteral("欧阳店长");
    v.closedAt = at(kDay, 18);
    const pd::report::Document slip = pd::accounts::dayCloseSlip(v);
    const pd::slips::SlipPaper paper = pd::slips::SlipPaper::forWidth(width);
    QCOMPARE(slip.pageCount(), 1);
    QCOMPARE(slip.pageSize.width(), double(width));
    // On sheets the slip keeps to the desk's 100 x 100 mm sheet, every figure on it.
    if (!paper.roll()) QCOMPARE(slip.pageSize.height(), 100.0);
    QVERIFY(slip.containsText(QStringLiteral("其它收款:")));
    // The area inside the margins: side on the left, edge at the top, and the edge taken off the
    // height twice, for top and bottom.
    const QRectF printable(paper.side, paper.edge, paper.content(),
                           slip.pageSize.height() - 2 * paper.edge);
    const auto& items = slip.pages[0].items;
    for (int i = 0; i < items.size(); ++i) {
        const pd::report::Item& a = items[i];
        if (a.kind == pd::report::Item::Kind::Line) continue;
        // The box grows by a millionth on each side, so that rounding in the coordinates does not
        // fail an item lying exactly on the margin.
        QVERIFY2(printable.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(a.rect), qPrintable(a.name));
        if (a.kind == pd::report::Item::Kind::Text) {
            // A wrapped text is measured line by line. An item with no separate lines is measured
            // as the one line of its text.
            const QStringList lines = a.lines.isEmpty() ? QStringList{a.text} : a.lines;
            for (const QString& line : lines)
                QVERIFY2(pd::report::textWidthMm(line, a.fontSize, a.bold) <= a.rect.width() + 0.05,
                         qPrintable(a.name));
        }
        // Starting at i + 1 takes each pair once and never compares an item with itself. Ruled
        // lines are left out on both sides, since they may touch the boxes next to them.
        for (int j = i + 1; j < items.size(); ++j) {
            const pd::report::Item& b = items[j];
            if (b.kind == pd::report::Item::Kind::Line) continue;
            // Boxes that do not meet give an empty rectangle. Boxes may share an edge, so an
            // overlap counts only when it is more than 0.01 mm both wide and high.
            const QRectF both = a.rect.intersected(b.rect);
            QVERIFY2(both.width() <= 0.01 || both.height() <= 0.01,
                     qPrintable(a.name + QStringLiteral(" over ") + b.name));
        }
    }
    // The amount must be printed in full; it may be written with or without the thousands
    // separator.
    QVERIFY(slip.containsText(QStringLiteral("￥987,654.32")) ||
            slip.containsText(QStringLiteral("￥987654.32")));
}

static RegisterAccountsTests<TestDayClose> registerDayClose;
#include "tst_dayclose.moc"
