// Slips on their way to the customer: straight to the desk's printer, a printer that fails with
// the job kept and the slip printable again, and reprints chosen by how the job stands.
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "PickupDesk.h"
#include "ReportTests.h"
#include "accounts/TfrmZAccFind.h"
#include "data/Query.h"
#include "intake/Desk.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "pickup/Settlement.h"
#include "queries/TfrmAcceptFind.h"
#include "slips/Reprint.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/Forms.h"
#include "ui/SlipPrinting.h"

// addColumn and QFETCH below carry the enum as a QVariant, which needs it known to Qt's metatype
// system.
Q_DECLARE_METATYPE(pd::slips::ReprintKind)

using pd::DM;
using pd::Money;
using report_test::PickupDesk;
using report_test::handOut;
using report_test::yuan;

namespace {

// Serves as the setting and as the name inside the expected refusal, so the two cannot drift
// apart.
const QString kMissingPrinter = QStringLiteral("不存在的收银打印机");

// Settles the shown job on the pickup page, answering yes to printing the slip.
void settleShownJob(PickupDesk& desk, Money received) {
    // The amount goes in before the click, because the click runs the whole settlement. No answer
    // is queued here, so the scripted interaction's own reply is what says yes to the slip.
    desk.page->edtGetMoney_->setValue(received);
    desk.page->bbtnGet->click();
}

// A line pending on this intake desk, for a commit written straight through commitIntake.
void addPendingLine(const QString& batchCode) {
    // One piece at 12 yuan: price, amount and the total of the job committed later must agree,
    // since the slip is checked for 合计:￥12.00.
    pd::intake::PendingLine line;
    line.batchCode = batchCode;
    line.itemCode = QStringLiteral("C001");
    line.itemName = QStringLiteral("电池");
    line.quantityText = QStringLiteral("1");
    line.unit = QStringLiteral("节");
    line.price = yuan("12");
    line.amount = yuan("12");
    DM->BusinessSec_Temp.close();
    pd::intake::savePendingLine(*DM, line);
}

}  // namespace

// Each slot with a _data twin runs once per row of that twin. Every run builds its own shop and
// scripted interaction, so jobs, messages and previews are counted from zero each time.
class TestSlipDelivery : public QObject {
    Q_OBJECT

private slots:
    void missingPrinterIsReportedAndTheJobKept_data();
    void missingPrinterIsReportedAndTheJobKept();
    void slipGoesStraightToTheNamedPrinter();
    void reprintChoosesTheSlipByHowTheJobStands_data();
    void reprintChoosesTheSlipByHowTheJobStands();
    void reprintOfNoJobSaysSo_data();
    void reprintOfNoJobSaysSo();
    void openJobsQueryReprintsTheChosenJob();
    void businessQueryReprintsTheChosenJob();
};

// The string only picks the branch in the test; both rows must end in the same checks on printer,
// message and preview.
void TestSlipDelivery::missingPrinterIsReportedAndTheJobKept_data() {
    QTest::addColumn<QString>("operation");
    QTest::newRow("intake commit") << "intake";
    QTest::newRow("pickup settlement") << "pickup";
}

void TestSlipDelivery::missingPrinterIsReportedAndTheJobKept() {
    QFETCH(QString, operation);
    // The reason the scripted printer is expected to give, compared below both as its raw answer
    // and inside the message to the clerk.
    const QString why = QStringLiteral("找不到打印机“%1”").arg(kMissingPrinter);
    // Copies taken out of each branch: the desk and its interaction are destroyed at the branch's
    // closing brace, before the shared checks run.
    std::vector<pd::ui::ScriptedInteraction::PrintCall> printed;
    QStringList messages;
    std::vector<pd::report::Document> previews;
    if (operation == QLatin1String("intake")) {
        intake_test::Desk desk;
        DM->settings.receiptPrinter = kMissingPrinter;
        desk.customer(QStringLiteral("M01"));
        desk.line(QStringLiteral("T001"));
        desk.ctrl(Qt::Key_1);
        desk.page->bbtnAccept->click();
        // The job is looked for before the printer's failure: it is stored as open job 1 with its
        // one line, so the refused slip has undone nothing.
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "1", "cCode"), QStringLiteral("M01"));
        QCOMPARE(desk.shop.count("BusinessSec"), 1);
        printed = desk.ui.printed;
        messages = desk.ui.messageTexts();
        previews = desk.ui.previews;
    } else {
        PickupDesk desk;
        DM->settings.receiptPrinter = kMissingPrinter;
        desk.add(report_test::job35(QStringLiteral("801"), "M001", "张三"));
        desk.show(0);
        settleShownJob(desk, yuan("50"));
        // The settlement went through as well: the job has left BusinessMain for BusinessMainBAK.
        // Of the 50 received, 35 is stored as paid, the 20 + 15 of the two lines and not the cash
        // handed over.
        QCOMPARE(desk.shop.count("BusinessMain"), 0);
        QCOMPARE(desk.shop.field("BusinessMainBAK", "bBatchCode", "801", "bPay"),
                 QStringLiteral("35"));
        printed = desk.ui.printed;
        messages = desk.ui.messageTexts();
        previews = desk.ui.previews;
    }
    // The printer was asked, said no, the clerk was told, and the slip waits in the preview.
    QCOMPARE(int(printed.size()), 1);
    QCOMPARE(printed[0].printer, kMissingPrinter);
    QCOMPARE(printed[0].answer, why);
    // Only containment is checked, because the two operations surround this message with different
    // ones.
    QVERIFY2(messages.contains(pd::ui::slipNotPrintedMessage(why)), qPrintable(messages.join('|')));
    QCOMPARE(int(previews.size()), 1);
    // Which slip waits in the preview follows from the operation: the intake slip for the commit,
    // the pickup slip for the settlement.
    QCOMPARE(previews[0].name, operation == "intake" ? QStringLiteral("qrepAccept")
                                                     : QStringLiteral("qrepGet"));
    // The operation still ends as usual.
    QVERIFY(messages.last().startsWith(QStringLiteral("处理完毕")));
}

void TestSlipDelivery::slipGoesStraightToTheNamedPrinter() {
    PickupDesk desk;
    DM->settings.receiptPrinter = QStringLiteral("XP-80");
    DM->settings.receiptWidth = 80;
    desk.add(report_test::job35(QStringLiteral("801"), "M001", "张三"));
    desk.show(0);
    // An empty result means no error, where the test above gets a reason text. It has to be queued
    // before the click that prints.
    desk.ui.queuePrintResult(QString());  // the printer takes it
    settleShownJob(desk, yuan("50"));
    // The preview is the way out for a refused slip, so a slip the printer took must not show up
    // there too.
    QCOMPARE(desk.ui.previewCount, 0);
    QCOMPARE(int(desk.ui.printed.size()), 1);
    QCOMPARE(desk.ui.printed[0].printer, QStringLiteral("XP-80"));
    // The page is laid out for the width in the settings, 80 mm, before it goes to the printer.
    QCOMPARE(desk.ui.printed[0].document.pageSize.width(), 80.0);
    // The full list in order: the question and the closing words. A stray message about the
    // printer would fail here.
    QCOMPARE(desk.ui.messageTexts(), (QStringList{"是否打印单据?", "处理完毕！"}));
}

// Each row names how job 801 stands, the slip that must be chosen for it, the kind that must be
// recorded, and texts on that slip. A check with nothing after the equals sign demands an empty
// text.
void TestSlipDelivery::reprintChoosesTheSlipByHowTheJobStands_data() {
    QTest::addColumn<QString>("stands");
    QTest::addColumn<QString>("report");
    QTest::addColumn<pd::slips::ReprintKind>("kind");
    QTest::addColumn<QStringList>("checks");  // element=text pairs the slip must show
    using K = pd::slips::ReprintKind;
    // The slip keeps the moment the job was taken in, 10:30 on 17 March, although the reprint
    // happens on the 20th.
    QTest::newRow("open job: the intake slip with its pickup time")
        << "open" << "qrepAccept" << K::Intake
        << QStringList{"qrlabGetTime=取件:一小时", "qrlabGetMoney=", "qrlabOperation=开票:店长",
                       "qrAcceptDateTime=2026-03-17 10:30:00"};
    QTest::newRow("paid at intake: the intake slip, cash and change left empty")
        << "paidAtIntake" << "qrepAccept" << K::Intake
        << QStringList{"qrlabGetTime=", "qrlabGetMoney=收银:", "qrlabChange=找零:",
                       "qrlabSumMoney=合计:￥12.00", "qrlabOperation=开票:店长"};
    // The slip carries the hand-out time and the name of operator 03, who handed the job out, not
    // of the supervisor who took it in. The 35 yuan is the full total, as nothing was prepaid.
    QTest::newRow("handed out and paid: the pickup slip, cash and change left empty")
        << "paid" << "qrepGet" << K::Pickup
        << QStringList{"qrlabGetMoney_G=收银:", "qrlabChange_G=找零:",
                       "qrlabRequestMoney_G=应补款:￥35.00", "qrlabOperation_G=开票:李会计",
                       "qrGetDateTime=2026-03-18 16:20:00", "qrlabAcceptDateTime_G=收件:2026-03-17 10:30"};
    QTest::newRow("credit customer on account: the pickup slip without money lines")
        << "onAccount" << "qrepGet" << K::Pickup
        << QStringList{"qrlabGetMoney_G=", "qrlabChange_G=", "qrlabOperation_G=开票:李会计"};
    QTest::newRow("left owing: the unpaid-balance slip with what is owed")
        << "owing" << "qrepLackOf" << K::Unpaid
        << QStringList{"qrlabLackOfMoney_=欠款金额:￥35", "qrlabOperation_=营 业 员:03",
                       "qrlabBatchCode_=NO.801"};
}

void TestSlipDelivery::reprintChoosesTheSlipByHowTheJobStands() {
    QFETCH(QString, stands);
    QFETCH(QString, report);
    QFETCH(pd::slips::ReprintKind, kind);
    QFETCH(QStringList, checks);
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    // handOut passes on just the code 03, so this operator must exist for the slip to show the
    // name 李会计.
    shop.addOperatorWithHash("clerk", pd::test::ShopFixture::kSupervisorHash, "李会计", "03", 3);
    shop.addCustomer("M001", "张三", "会员价");
    shop.addCustomer("K001", "公司甲", "行业价", /*credit=*/true);
    DM->settings.receiptPrinter = QStringLiteral("XP-58");  // a reprint is previewed all the same
    const QDateTime takenIn = shop.now;
    const QDateTime handedOut(QDate(2026, 3, 18), QTime(16, 20));

    // The credit flag decides what an unpaid hand-out becomes: handOut sets onAccount for the
    // credit customer K001 and leftOwing for M001.
    const pd::test::OpenJob job = report_test::job35(
        QStringLiteral("801"), stands == "onAccount" ? "K001" : "M001",
        stands == "onAccount" ? "公司甲" : "张三", stands == "onAccount");
    if (stands == QLatin1String("paidAtIntake")) {
        addPendingLine(QStringLiteral("801"));
        DM->SetBatchCode(QStringLiteral("801"));  // the number the page shows is the counter's
        // collectNow settles the job during intake, so no handOut follows. The total repeats the
        // 12 yuan of the pending line saved above.
        pd::intake::IntakeJob paid;
        paid.batchCode = QStringLiteral("801");
        paid.customerCode = QStringLiteral("M001");
        paid.customerName = QStringLiteral("张三");
        paid.pickupTime = QStringLiteral("一小时");
        paid.total = yuan("12");
        paid.collectNow = true;
        paid.operatorCode = QStringLiteral("01");
        pd::intake::commitIntake(*DM, paid, takenIn);
    } else {
        pd::test::addOpenJob(job);  // taken in by the supervisor, "01"
        // An open job stays as it is. Of the others, just "paid" passes true; "onAccount" and
        // "owing" both pass false and differ by the job's credit flag.
        if (stands != QLatin1String("open"))
            handOut(job, QStringLiteral("03"), stands == QLatin1String("paid"), handedOut);
    }

    std::vector<pd::slips::ReprintRecord> records;
    pd::slips::setReprintRecorder([&](const pd::slips::ReprintRecord& r) { records.push_back(r); });
    const QDateTime reprintAt(QDate(2026, 3, 20), QTime(15, 45));
    // Moved on after the job is stored, to a time that is neither intake nor hand-out, so the 补打
    // stamp can only come from the reprint.
    pd::clock::setFixed(reprintAt);
    // The blanks around the number must be trimmed: the record below holds plain 801.
    pd::slips::reprintJobSlip(QStringLiteral(" 801 "));
    // The recorder holds a reference to the local vector. It is removed right after the reprint
    // and ahead of the checks, because a failing check returns at once and would leave it pointing
    // at a dead vector.
    pd::slips::setReprintRecorder(nullptr);

    QVERIFY(ui.printed.empty());
    QCOMPARE(ui.previewCount, 1);
    const pd::report::Document& slip = ui.previews[0];
    QCOMPARE(slip.name, report);
    QVERIFY2(slip.containsText(QStringLiteral("补打 2026-03-20 15:45")),
             qPrintable(slip.allTexts().join('|')));
    QVERIFY(slip.containsText(QStringLiteral("NO.801")));
    for (const QString& check : checks) {
        // Splits at the first equals sign: "qrlabGetTime=取件:一小时" gives the element and its text,
        // while "qrlabGetMoney=" gives an empty text that must match exactly.
        const QString element = check.section('=', 0, 0);
        QCOMPARE(slip.text(element), check.section('=', 1));
    }
    QCOMPARE(int(records.size()), 1);
    QCOMPARE(records[0].batchCode, QStringLiteral("801"));
    QCOMPARE(records[0].kind, kind);
    QCOMPARE(records[0].at, reprintAt);
}

// Two blanks count as nothing chosen and get a different message from a number that finds no job.
// 801 exists in this test, but just as a return.
void TestSlipDelivery::reprintOfNoJobSaysSo_data() {
    QTest::addColumn<QString>("batchCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing chosen") << "  " << pd::slips::reprintNothingChosenMessage();
    QTest::newRow("no such job") << "999" << pd::slips::reprintNoJobMessage("999");
    QTest::newRow("a returned job") << "801" << pd::slips::reprintNoJobMessage("801");
}

void TestSlipDelivery::reprintOfNoJobSaysSo() {
    QFETCH(QString, batchCode);
    QFETCH(QString, message);
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    // Stored for every row; it matters for the last one, where a job found only among the returns
    // must be answered as no job.
    shop.exec(QStringLiteral("INSERT INTO ReturnMain (bBatchCode, cCode, cName, bSumMoney) "
                             "VALUES ('801', 'M001', '张三', 350000)"));
    pd::slips::reprintJobSlip(batchCode);
    QCOMPARE(ui.messageTexts(), QStringList{message});
    QCOMPARE(ui.previewCount, 0);
}

void TestSlipDelivery::openJobsQueryReprintsTheChosenJob() {
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    shop.addCustomer("M001", "张三", "会员价");
    // The form belongs to the forms registry. The reference dies with forms::clear(), so
    // everything read after that comes from ui.
    auto& window = pd::ui::forms::get<pd::queries::TfrmAcceptFind>();
    window.openQuery();
    // Nothing listed today: nothing to reprint.
    window.sbtnReprint->click();
    QCOMPARE(ui.messageTexts(), QStringList{pd::slips::reprintNothingChosenMessage()});

    pd::test::addOpenJob(report_test::job35(QStringLiteral("801"), "M001", "张三"));
    pd::test::addOpenJob(report_test::job35(QStringLiteral("802"), "M001", "张三"));
    // Queried again, because the list still shows the state from before the two jobs were added.
    window.openQuery();
    // Rows count from 0, so this is the second job, 802.
    window.dxdbgBusinessMain->setCurrentRow(1);
    // From the keyboard, in the list: Ctrl+R.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The key must work while the list itself has the focus, not just when the button does. Focus
    // needs the active window awaited above.
    window.dxdbgBusinessMain->view()->setFocus();
    QTest::keyClick(window.dxdbgBusinessMain->view(), Qt::Key_R, Qt::ControlModifier);
    // A button's key presses it as a click would, once its press has shown.
    QTRY_COMPARE(ui.previewCount, 1);
    window.hide();
    window.FormClose();
    pd::ui::forms::clear();
    // Counted again once the window is closed: the key press has produced one slip and no second
    // one came late.
    QCOMPARE(ui.previewCount, 1);
    QCOMPARE(ui.previews[0].name, QStringLiteral("qrepAccept"));
    QCOMPARE(ui.previews[0].text("qrlabBatchCode"), QStringLiteral("NO.802"));
    // The clock was not moved here, so the stamp shows the fixture's own time.
    QCOMPARE(ui.previews[0].text("qrlabReprint"), QStringLiteral("补打 2026-03-17 10:30"));
}

void TestSlipDelivery::businessQueryReprintsTheChosenJob() {
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    shop.addCustomer("M001", "张三", "会员价");
    const auto paid = report_test::job35(QStringLiteral("801"), "M001", "张三");
    const auto owing = report_test::job35(QStringLiteral("802"), "M001", "张三");
    // Same customer and same amount for both jobs, so number and payment alone tell them apart in
    // the list.
    for (const auto& job : {paid, owing}) pd::test::addOpenJob(job);
    handOut(paid, QStringLiteral("01"), true, shop.now.addSecs(3600));
    handOut(owing, QStringLiteral("01"), false, shop.now.addSecs(7200));

    auto& window = pd::ui::forms::get<pd::accounts::TfrmZAccFind>();
    window.openQuery();
    pd::ui::DbGrid& list = *window.dxdbgBusinessMainBAK;
    // The row of 802 is searched for, not assumed from the list's order. If it is missing, row
    // ends at rowCount() and the check stops the test before a row is chosen.
    int row = 0;
    while (row < list.rowCount() && list.value(row, "bBatchCode").toString() != "802") ++row;
    QVERIFY(row < list.rowCount());
    list.setCurrentRow(row);
    window.sbtnReprint->click();
    pd::ui::forms::clear();
    QCOMPARE(ui.previewCount, 1);
    // 802 was handed out unpaid to a customer without credit, so the unpaid-balance slip is the
    // right one; picking up 801 by mistake would give qrepGet.
    QCOMPARE(ui.previews[0].name, QStringLiteral("qrepLackOf"));
    QCOMPARE(ui.previews[0].text("qrlabBatchCode_"), QStringLiteral("NO.802"));
}

// Constructed before main() runs, which puts the class on the list that main() hands to
// runTestClasses.
static RegisterReportTests<TestSlipDelivery> registered;
#include "tst_delivery.moc"
