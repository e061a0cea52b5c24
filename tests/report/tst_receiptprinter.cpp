// Slips sent to a receipt printer spoken to directly (ESC/POS), here a fake one on 127.0.0.1
// or at the far end of a pseudo-terminal: the picture it prints is the slip of the paper, with a
// barcode a scanner reads; each slip is cut off; the drawer opens after an operation that took
// cash and never after one that did not; a printer out of paper or silent is named in a message
// while the job stays stored, and the slip prints again from the reprint.
#include <termios.h>

#include <QCheckBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "PickupDesk.h"
#include "ReportTests.h"
#include "data/Clock.h"
#include "data/Settings.h"
#include "intake/Desk.h"
#include "printer/EscPos.h"
#include "printer/PrinterAddress.h"
#include "report/Document.h"
#include "slips/Reprint.h"
#include "support/FakeReceiptPrinter.h"
#include "support/PaymentScript.h"
#include "ui/CurrencyEdit.h"
#include "ui/SlipPrinting.h"

using pd::DM;
using pd::test::FakeReceiptPrinter;
using pd::test::readPrintout;
using report_test::yuan;

namespace {

using Mode = FakeReceiptPrinter::Mode;

// Used both for the fixed clock and for the slip rendered as the expectation: the printed stamp
// can match dot for dot only if both carry the same minute.
const QDateTime kReprintAt(QDate(2026, 3, 20), QTime(15, 45));

// What zbarimg reads from the picture.
QString scanned(const QImage& picture) {
    // Trouble comes back as text instead of a number, so the caller's QCOMPARE fails and shows the
    // reason.
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty())
        return QStringLiteral("zbarimg is missing: scripts/deps installs zbar-tools");
    // The directory and the picture in it are deleted when the function returns, after zbarimg has
    // finished.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("printed.png"));
    if (!picture.save(png)) return QStringLiteral("the picture cannot be saved");
    QProcess scan;
    // With --raw the output is the bare content without the barcode type in front, so it compares
    // directly with a job number.
    scan.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    if (!scan.waitForFinished(30000)) return QStringLiteral("zbarimg did not finish");
    // zbarimg ends each result with a line break, which trimmed() removes. Two barcodes in one
    // picture would stay on two lines and fail the comparison.
    return QString::fromLatin1(scan.readAllStandardOutput()).trimmed();
}

// The desk's settings pointing at the fake printer, the drawer on pin 2.
void useReceiptPrinter(const FakeReceiptPrinter& printer, int width = 80, int drawer = 1) {
    // The drawer setting is 0 for none, 1 for pin 2 and 2 for pin 5. Callers create their shop or
    // desk first and then change these settings.
    DM->settings.receiptPrinter = printer.address();
    DM->settings.receiptWidth = width;
    DM->settings.cashDrawer = drawer;
}

// An open job 801 of 35 yuan for 张三, as it stands: still open, handed out and paid, or
// handed out with the money owed.
void jobThatIs(const QString& stands) {
    // M001 has no credit, so a hand-out without payment ends as money owed, never on account.
    const auto job = report_test::job35(QStringLiteral("801"), "M001", "张三");
    pd::test::addOpenJob(job);
    if (stands != QLatin1String("open"))
        report_test::handOut(job, QStringLiteral("01"), stands == QLatin1String("paid"),
                             QDateTime(QDate(2026, 3, 18), QTime(16, 20)));
}

}  // namespace

// The first two tests check status bytes and addresses without any printer. The others run real
// operations or reprints against a fake printer, then read the received bytes back as a list of
// commands, drawer pulses and pictures.
class TestReceiptPrinter : public QObject {
    Q_OBJECT

private slots:
    void statusAnswers_data();
    void statusAnswers();
    void printerAddresses_data();
    void printerAddresses();
    void printedPictureIsTheSlipOfThePaper_data();
    void printedPictureIsTheSlipOfThePaper();
    void cutsAndDrawerPulses_data();
    void cutsAndDrawerPulses();
    void printerThatCannotPrintLeavesTheJobStored_data();
    void printerThatCannotPrintLeavesTheJobStored();
    void serialLineAtItsSpeed_data();
    void serialLineAtItsSpeed();
};

// Each byte is 0x12, the answer when all is well, plus what the row is about: 0x20 in 0x32, 0x04
// in 0x16, 0x40 in 0x52, 0x0C in 0x1E and 0x60 in 0x72.
void TestReceiptPrinter::statusAnswers_data() {
    QTest::addColumn<int>("offlineCause");  // the answer to DLE EOT 2
    QTest::addColumn<int>("paperSensor");   // the answer to DLE EOT 4
    QTest::addColumn<bool>("paperOut");
    QTest::addColumn<bool>("coverOpen");
    QTest::addColumn<bool>("ready");
    QTest::newRow("all well") << 0x12 << 0x12 << false << false << true;
    // A warning only: a roll near its end must not hold slips back.
    QTest::newRow("the roll nearly ends: still printing") << 0x12 << 0x1E << false << false << true;
    QTest::newRow("the roll has ended") << 0x12 << 0x72 << true << false << false;
    // Here the paper sensor reports nothing, so the lack of paper has to be read from the offline
    // cause alone.
    QTest::newRow("stopped for want of paper") << 0x32 << 0x12 << true << false << false;
    QTest::newRow("the cover is open") << 0x16 << 0x12 << false << true << false;
    // Neither paper nor cover is to blame, yet ready() must be false; it cannot be worked out from
    // those two flags alone.
    QTest::newRow("an error stopped it") << 0x52 << 0x12 << false << false << false;
}

void TestReceiptPrinter::statusAnswers() {
    QFETCH(int, offlineCause);
    QFETCH(int, paperSensor);
    QFETCH(bool, paperOut);
    QFETCH(bool, coverOpen);
    QFETCH(bool, ready);
    QVERIFY(pd::escpos::isStatusByte(char(offlineCause)));
    QVERIFY(pd::escpos::isStatusByte(char(paperSensor)));
    // The order matters: the offline cause first, the paper sensor second. The same bit means
    // different things in the two answers.
    const auto s = pd::escpos::statusOf(char(offlineCause), char(paperSensor));
    QCOMPARE(s.paperOut, paperOut);
    QCOMPARE(s.coverOpen, coverOpen);
    QCOMPARE(s.ready(), ready);
    // The first byte of an automatic status block, and data, are no answers.
    QVERIFY(!pd::escpos::isStatusByte(char(0x10)));
    // 0x10 lacks the 0x02 that 0x12 has, and 0x92 is 0x12 with the top bit set. So the bits that
    // must be clear are tested as well as those that must be set.
    QVERIFY(!pd::escpos::isStatusByte(char(0x92)));
}

// A row with neither host nor device expects a refusal. In the device row the port 0 is just a
// filler that is not compared.
void TestReceiptPrinter::printerAddresses_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("host");  // empty: refused
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    QTest::newRow("a network printer on 9100") << "tcp://192.168.1.50"
                                               << "192.168.1.50" << 9100 << "";
    // The scheme is matched regardless of case, and the closing slash does not end up in the port.
    QTest::newRow("its own port, the scheme in capitals") << "TCP://printer.local:9101/"
                                                          << "printer.local" << 9101 << "";
    // The brackets separate the address from the port and are not part of the host.
    QTest::newRow("an IPv6 address") << "tcp://[fd00::50]:9100"
                                     << "fd00::50" << 9100 << "";
    QTest::newRow("a USB printer") << "/dev/usb/lp0"
                                   << "" << 0 << "/dev/usb/lp0";
    QTest::newRow("no host") << "tcp://:9100"
                             << "" << 0 << "";
    // A colon with nothing behind it is refused; 9100 is filled in only when the colon is absent
    // too.
    QTest::newRow("an empty port") << "tcp://192.168.1.50:"
                                   << "" << 0 << "";
    // 70000 does not fit in 16 bits. Cut down unchecked it would become 70000 - 65536 = 4464, a
    // valid but wrong port.
    QTest::newRow("a port past 65535") << "tcp://192.168.1.50:70000"
                                       << "" << 0 << "";
    // Without brackets nothing tells whether the last group, 50, belongs to the address or is a
    // port.
    QTest::newRow("IPv6 without brackets") << "tcp://fd00::50"
                                           << "" << 0 << "";
}

void TestReceiptPrinter::printerAddresses() {
    QFETCH(QString, setting);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, device);
    // Holds for the malformed rows too: a mistyped address must count as a direct printer and get
    // its refusal, not pass for the name of an ordinary one.
    QVERIFY(pd::Settings::isDirectPrinter(setting));
    const auto result = pd::printer::parsePrinterAddress(setting, 9600);
    if (host.isEmpty() && device.isEmpty()) {
        QVERIFY(!result.address);
        // The refusal has to show the clerk the form an address should take.
        QVERIFY2(result.refusal.contains(QStringLiteral("tcp://主机[:端口]")),
                 qPrintable(result.refusal));
        return;
    }
    QVERIFY(result.address);
    QCOMPARE(result.address->host, host);
    if (!host.isEmpty()) QCOMPARE(int(result.address->port), port);
    QCOMPARE(result.address->device, device);
    // The setting is kept as typed, capitals and closing slash included, so that messages name
    // what stands in the settings.
    QCOMPARE(result.address->shown, setting);
}

// At 8 dots per mm the 58 mm paper is 464 dots wide and a head of 384 leaves (464 - 384) / 2 = 40
// on either side. On 80 mm it is (640 - 576) / 2 = 32. The 100 mm sheet is covered in full by 800
// dots.
void TestReceiptPrinter::printedPictureIsTheSlipOfThePaper_data() {
    QTest::addColumn<QString>("stands");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("dots");  // across the head
    QTest::addColumn<int>("left");  // dots of the paper left of the head
    QTest::newRow("intake slip on 58 mm: 384 dots, 5 mm in") << "open" << 58 << 384 << 40;
    QTest::newRow("pickup slip on 80 mm: 576 dots, 4 mm in") << "paid" << 80 << 576 << 32;
    QTest::newRow("unpaid-balance slip on the 100 mm sheet: 800 dots")
        << "owing" << 100 << 800 << 0;
}

void TestReceiptPrinter::printedPictureIsTheSlipOfThePaper() {
    QFETCH(QString, stands);
    QFETCH(int, width);
    QFETCH(int, dots);
    QFETCH(int, left);
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    shop.addCustomer("M001", "张三", "会员价");
    FakeReceiptPrinter printer;
    useReceiptPrinter(printer, width);
    jobThatIs(stands);
    // Must come before the reprint, which stamps its slip from the clock, while the expected slip
    // gets the same time as an argument.
    pd::clock::setFixed(kReprintAt);
    // Builds the slip without printing it, from the same stored job; its rendering is the
    // yardstick for the printed picture.
    const auto expected = pd::slips::reprintOf(*DM, QStringLiteral("801"), kReprintAt);
    QVERIFY(expected);

    pd::slips::reprintJobSlip(QStringLiteral("801"));
    QCOMPARE(ui.messageTexts(), QStringList());
    // Unlike a printer known by its name, this one prints the reprint directly and no preview
    // opens.
    QCOMPARE(ui.previewCount, 0);
    QVERIFY(printer.waitForVisits(1));
    const pd::test::Printout out = readPrintout(printer.visit(0));
    QCOMPARE(out.error, QString());
    // Asked first, then one picture cut off; a reprint takes no cash, the drawer stays shut.
    QCOMPARE(out.commands, QStringLiteral("status status init raster cut"));
    QCOMPARE(out.slips.size(), 1);
    QCOMPARE(expected->slip.pageCount(), 1);

    // Dot for dot the page of the paper under the head: what is dark there is black, what is
    // white there stays white, and the paper beside the head holds nothing.
    const QImage& got = out.slips[0];
    // Rendered at the head's own density, so that one pixel of the page is one dot of the print
    // and no scaling blurs the comparison.
    const QImage paper = pd::report::renderPage(expected->slip, 0, pd::escpos::kDotsPerMm)
                             .convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(got.width(), dots);
    QCOMPARE(got.height(), paper.height());
    // Greys below 64 must be printed black and greys above 224 must stay white. Those in between
    // are soft edges that may go either way: a grey of 128 is never counted as wrong.
    int wrong = 0, dark = 0, outside = 0;
    for (int y = 0; y < paper.height(); ++y) {
        const uchar* grey = paper.constScanLine(y);
        for (int x = 0; x < paper.width(); ++x) {
            if (x < left || x >= left + dots) {
                // On 58 mm paper these are columns 0 to 39 and 424 to 463. The head cannot reach
                // them, so ink there would be lost from the slip.
                outside += grey[x] < 224 ? 1 : 0;
                continue;
            }
            // The print starts at the head's left edge: with left = 40, column 40 of the page is
            // column 0 of the picture. Index 1 is black in this picture.
            const bool black = got.pixelIndex(x - left, y) == 1;
            dark += grey[x] < 64 ? 1 : 0;
            if ((grey[x] < 64 && !black) || (grey[x] > 224 && black)) ++wrong;
        }
    }
    // Two blank pictures would agree with each other, so a minimum of dark dots is demanded before
    // the comparison counts.
    QVERIFY2(dark > 1000, "the slip printed nearly nothing");
    QCOMPARE(wrong, 0);
    QCOMPARE(outside, 0);
    QCOMPARE(scanned(got), QStringLiteral("801"));
}

// The operation is a small phrase the test takes apart: intake or pickup, how it is paid, then
// optionally " by " with a means or a split, or the note about the paper sensor. The commands are
// the whole conversation in order.
void TestReceiptPrinter::cutsAndDrawerPulses_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("drawer");        // CashDrawer
    QTest::addColumn<QString>("commands");  // what the printer was sent
    const QString slipAndDrawer = QStringLiteral("status status init raster cut pulse");
    const QString slipOnly = QStringLiteral("status status init raster cut");
    QTest::newRow("intake paid at once: slip, then drawer") << "intake paid" << 1 << slipAndDrawer;
    QTest::newRow("intake with a prepayment: the drawer for it")
        << "intake prepaid" << 1 << slipAndDrawer;
    QTest::newRow("intake to be paid at pickup: slip only") << "intake unpaid" << 1 << slipOnly;
    QTest::newRow("intake booked to a monthly account: slip only")
        << "intake credit" << 1 << slipOnly;
    QTest::newRow("pickup paid, drawer on pin 5") << "pickup paid" << 2 << slipAndDrawer;
    // With no slip to print there is neither raster nor cut, but the printer is still asked for
    // its status before the pulse.
    QTest::newRow("pickup paid without a slip: the drawer alone")
        << "pickup paid, no slip" << 1 << "status status init pulse";
    // Each of the two slips has its own cut, and both go out behind a single status check and
    // init.
    QTest::newRow("pickup left owing: both slips, drawer shut")
        << "pickup owing" << 1 << "status status init raster cut raster cut";
    QTest::newRow("pickup on account: slip only") << "pickup on account" << 1 << slipOnly;
    QTest::newRow("no drawer set: slip only") << "intake paid" << 0 << slipOnly;
    // Money that comes by another means than cash leaves the drawer shut; a split with cash in it
    // opens it.
    QTest::newRow("intake paid by WeChat: slip only") << "intake paid by 微信" << 1 << slipOnly;
    QTest::newRow("intake prepaid by Alipay: slip only") << "intake prepaid by 支付宝" << 1 << slipOnly;
    QTest::newRow("intake split with cash: slip, then drawer")
        << "intake paid by 现金:20,微信:5" << 1 << slipAndDrawer;
    QTest::newRow("pickup paid by a bank card: slip only") << "pickup paid by 银行卡" << 1 << slipOnly;
    QTest::newRow("a printer without a paper sensor answers once: printed all the same")
        << "intake paid, no paper sensor" << 1 << slipAndDrawer;
}

void TestReceiptPrinter::cutsAndDrawerPulses() {
    QFETCH(QString, operation);
    QFETCH(int, drawer);
    QFETCH(QString, commands);
    const bool noSensor = operation.endsWith(QLatin1String(", no paper sensor"));
    // Taken off first, so that what remains is plain "intake paid" and matches the comparisons
    // below.
    if (noSensor) operation.chop(QStringLiteral(", no paper sensor").size());
    QString means;  // "intake paid by 微信": the money by that means (or split)
    // " by " is four characters long. In "intake paid by 微信" it starts at 11, so the means is
    // everything from 15 on and the operation is cut back to "intake paid".
    if (const int by = int(operation.indexOf(QStringLiteral(" by "))); by >= 0) {
        means = operation.mid(by + 4);
        operation.truncate(by);
    }
    // A colon marks a split such as 现金:20,微信:5. Its amounts are queued before the click, which
    // opens the dialog that consumes them. With no means given, the page's own choice stays.
    const auto pay = [&](pd::ui::ScriptedInteraction& ui, pd::ui::PaymentChoice& choice) {
        if (means.contains(u':')) {
            pd::test::queueSplit(ui, means);
            choice.sbtnSplit->click();
        } else if (!means.isEmpty()) {
            pd::test::chooseMeans(choice, means);
        }
    };
    // Declared outside both branches so that it outlives the desk and can still be read after the
    // desk is gone.
    FakeReceiptPrinter printer(noSensor ? Mode::NoPaperSensor : Mode::Ready);
    QStringList messages;
    QStringList waits;
    if (operation.startsWith(QLatin1String("intake"))) {
        intake_test::Desk desk;
        useReceiptPrinter(printer, 58, drawer);
        desk.customer(operation == QLatin1String("intake credit") ? "K01" : "M01");
        desk.line("T001");
        if (operation == QLatin1String("intake prepaid"))
            desk.page->edtBBeforePay->setValue(yuan("5"));
        // The credit row also ticks payment and enters 50, so its drawer stays shut because of the
        // monthly account and not for want of an amount.
        if (operation == QLatin1String("intake paid") ||
            operation == QLatin1String("intake credit")) {
            desk.page->chkAllowGetMoney->setChecked(true);
            desk.page->edtGetMoney->setValue(yuan("50"));
        }
        pay(desk.ui, *desk.page->payMeans);
        desk.page->bbtnAccept->click();
        // Jobs paid or booked at intake go straight to BusinessMainBAK; prepaid and unpaid ones
        // stay open in BusinessMain.
        QCOMPARE(desk.shop.count(operation == QLatin1String("intake paid") ||
                                         operation == QLatin1String("intake credit")
                                     ? "BusinessMainBAK"
                                     : "BusinessMain"),
                 1);
        QCOMPARE(desk.ui.previewCount, 0);
        messages = desk.ui.messageTexts();
        waits = desk.ui.waits;
    } else {
        report_test::PickupDesk desk;
        useReceiptPrinter(printer, 80, drawer);
        const bool credit = operation == QLatin1String("pickup on account");
        desk.add(report_test::job35(QStringLiteral("801"), credit ? "K001" : "M001",
                                    credit ? "公司甲" : "张三", credit));
        desk.show(0);
        if (operation == QLatin1String("pickup owing")) {
            // 10 against 35 brings up the question about the short amount before the one about the
            // slip. The answers are queued in that order.
            desk.page->edtGetMoney_->setValue(yuan("10"));
            desk.ui.queueAnswer(pd::ui::Answer::No);   // 金额不足: left owing
            desk.ui.queueAnswer(pd::ui::Answer::Yes);  // 是否打印单据?
        } else if (!credit) {
            desk.page->edtGetMoney_->setValue(yuan("50"));
        }
        if (operation == QLatin1String("pickup paid, no slip"))
            desk.ui.queueAnswer(pd::ui::Answer::No);  // 是否打印单据?
        pay(desk.ui, *desk.page->payMeans_);
        desk.page->bbtnGet->click();
        QCOMPARE(desk.shop.count("BusinessMainBAK"), 1);
        QCOMPARE(desk.ui.previewCount, 0);
        messages = desk.ui.messageTexts();
        waits = desk.ui.waits;
    }
    QVERIFY(printer.waitForVisits(1));
    const pd::test::Printout out = readPrintout(printer.visit(0));
    QCOMPARE(out.error, QString());
    QCOMPARE(out.commands, commands);
    // Slips and pulse share one connection; a second visit would mean a second round of status
    // questions.
    QCOMPARE(printer.visitCount(), 1);  // one visit for all the slips of the operation
    // The pulse command numbers its outputs from 0: setting 2, pin 5, is output 1, and setting 1,
    // pin 2, is output 0.
    if (drawer == 2) QCOMPARE(out.pulses, QList<int>{1});
    if (!out.pulses.isEmpty() && drawer == 1) QCOMPARE(out.pulses, QList<int>{0});
    // Intake gives its first job the number 1, while the pickup branch adds its job as 801. Both
    // slips of the owing row must carry that same number.
    const QString serial =
        operation.startsWith(QLatin1String("intake")) ? QStringLiteral("1") : QStringLiteral("801");
    for (const QImage& slip : out.slips) QCOMPARE(scanned(slip), serial);
    // Nothing to say beyond the operation's own words; the wait had its box.
    QVERIFY2(!messages.join('|').contains(QStringLiteral("收银打印机")),
             qPrintable(messages.join('|')));
    // One wait box for the whole operation, even when two slips are printed.
    QCOMPARE(waits.size(), 1);
}

// drawerShut tells whether the clerk must be told that the drawer did not open. It is false where
// the printer still answers and can be pulsed, and true where it cannot be reached.
void TestReceiptPrinter::printerThatCannotPrintLeavesTheJobStored_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<bool>("drawerShut");
    // After the status answers neither init nor raster follows, so no slip sits in the printer to
    // come out later. The drawer gets the immediate pulse, since the cash was taken regardless.
    QTest::newRow("out of paper: the slip held back, the drawer opened now")
        << "paper out"
        << "缺纸"
        << "status status pulse-now" << false;
    QTest::newRow("the cover open") << "cover open"
                                    << "纸仓盖没有盖好"
                                    << "status status pulse-now" << false;
    // One status command and no more: with the first question unanswered, nothing else is sent.
    QTest::newRow("silent: no answer to the first question within 2 s")
        << "silent"
        << "没有应答(请检查打印机是否开机、连接是否正常)"
        << "status" << true;
    QTest::newRow("nothing listening on the port") << "refused"
                                                   << "拒绝连接(端口 %1 不对,或打印机正忙)"
                                                   << "" << true;
}

void TestReceiptPrinter::printerThatCannotPrintLeavesTheJobStored() {
    QFETCH(QString, state);
    QFETCH(QString, why);
    QFETCH(QString, commands);
    QFETCH(bool, drawerShut);
    intake_test::Desk desk;
    // Held by pointer so that the "refused" row can destroy it. That row falls through to Ready,
    // and it is the missing listener that makes it fail.
    auto printer = std::make_unique<FakeReceiptPrinter>(state == "paper out"    ? Mode::PaperOut
                                                        : state == "cover open" ? Mode::CoverOpen
                                                        : state == "silent"     ? Mode::Silent
                                                                                : Mode::Ready);
    useReceiptPrinter(*printer);
    // Read while the printer still exists; the expected message needs the port after it is gone.
    const quint16 port = printer->port();
    if (state == QLatin1String("refused")) printer.reset();  // the port is free again
    desk.customer("M01");
    desk.line("T001");
    desk.page->chkAllowGetMoney->setChecked(true);
    desk.page->edtGetMoney->setValue(yuan("50"));
    desk.page->bbtnAccept->click();

    // The clerk is told which printer and why; the job is stored and the desk goes on.
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(port);
    // The port is filled in only for the reason that has a %1, as arg() on a text without a marker
    // gives a warning.
    const QString message = pd::ui::receiptPrinterFailedMessage(
        address, why.contains(QLatin1String("%1")) ? why.arg(port) : why,
        pd::ui::SlipRecovery::Reprint, drawerShut);
    // The failure stands between the question and the closing words, so the intake ran to its
    // usual end after it.
    QCOMPARE(desk.texts(),
             (QStringList{"确定输入完毕,打印清单吗?", message, "处理完毕,按回车继续!"}));
    QCOMPARE(desk.ui.messages[1].kind, pd::ui::MsgKind::Warning);
    QVERIFY(message.contains(address));
    // 50 was entered and 9 is stored as paid: the price of the job, not the cash handed over.
    QCOMPARE(desk.shop.field("BusinessMainBAK", "bBatchCode", "1", "bPay"), QStringLiteral("9"));
    QCOMPARE(desk.shop.count("BusinessSecBAK"), 1);
    QCOMPARE(desk.ui.previewCount, 0);
    // In the "refused" row no printer is left whose visits could be read.
    if (printer) {
        QVERIFY(printer->waitForVisits(1));
        QCOMPARE(readPrintout(printer->visit(0)).commands, commands);
    }

    // The printer seen to, the slip comes out of the reprint.
    if (!printer) printer = std::make_unique<FakeReceiptPrinter>();
    printer->setMode(Mode::Ready);
    // Needed again because a printer made anew listens on a port of its own.
    useReceiptPrinter(*printer);
    // Drops the messages of the intake, so that the empty list below speaks for the reprint alone.
    desk.ui.clearRecords();
    // The count so far is also the index of the next visit: after one failed visit it is 1, so the
    // test waits for 2 and reads visit 1. In the "refused" row it is 0.
    const int visit = printer->visitCount();
    pd::slips::reprintJobSlip(QStringLiteral("1"));
    QCOMPARE(desk.texts(), QStringList());
    QVERIFY(printer->waitForVisits(visit + 1));
    const pd::test::Printout again = readPrintout(printer->visit(visit));
    // No pulse this time: a reprint takes no cash, whatever the first attempt did with the drawer.
    QCOMPARE(again.commands, QStringLiteral("status status init raster cut"));
    // value(0) gives a null picture when no slip arrived, which fails as a text from scanned()
    // instead of reading past the end.
    QCOMPARE(scanned(again.slips.value(0)), QStringLiteral("1"));
}

void TestReceiptPrinter::serialLineAtItsSpeed_data() {
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("prints");
    QTest::newRow("19200 baud") << 19200 << true;
    // A serial line knows a fixed set of speeds; a number outside it must be refused and not
    // rounded to a neighbour.
    QTest::newRow("a speed no serial line has") << 12345 << false;
}

void TestReceiptPrinter::serialLineAtItsSpeed() {
    QFETCH(int, baud);
    QFETCH(bool, prints);
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    shop.addCustomer("M001", "张三", "会员价");
    // The tag picks the pseudo-terminal instead of the network socket; the program is given its
    // device path below.
    FakeReceiptPrinter printer{FakeReceiptPrinter::OnSerialLine{}};
    DM->settings.receiptPrinter = printer.devicePath();
    DM->settings.receiptBaud = baud;
    DM->settings.receiptWidth = 58;
    jobThatIs(QStringLiteral("open"));
    pd::slips::reprintJobSlip(QStringLiteral("801"));
    if (!prints) {
        QCOMPARE(ui.messageTexts().size(), 1);
        // The message must name both the setting to correct and the device. The device must have
        // received no byte, as text sent at a wrong speed would come out as garbage.
        QVERIFY2(ui.lastMessage().text.contains(QStringLiteral("ReceiptBaud=12345")),
                 qPrintable(ui.lastMessage().text));
        QVERIFY(ui.lastMessage().text.contains(printer.devicePath()));
        QCOMPARE(printer.received(), QByteArray());
        return;
    }
    QCOMPARE(ui.messageTexts(), QStringList());
    // A serial line has no connection whose end marks a finished job, so the bytes are read again
    // until they hold one complete cut.
    QVERIFY(printer.waitForBytes([](const QByteArray& b) { return readPrintout(b).cuts == 1; }));
    const pd::test::Printout out = readPrintout(printer.received());
    QCOMPARE(out.commands, QStringLiteral("status status init raster cut"));
    QCOMPARE(scanned(out.slips.value(0)), QStringLiteral("801"));
    // The line as the printer expects it: its speed, 8 data bits, bytes passed as they are.
    termios tty{};
    // Line settings belong to the terminal and not to one descriptor, so what the program set on
    // its side can be read through this one.
    QCOMPARE(::tcgetattr(printer.slaveDescriptor(), &tty), 0);
    QCOMPARE(::cfgetospeed(&tty), speed_t(B19200));
    QCOMPARE(tty.c_cflag & CSIZE, tcflag_t(CS8));
    // With output processing on, a byte 0x0A inside the picture could be turned into two and shift
    // everything after it.
    QCOMPARE(tty.c_oflag & OPOST, tcflag_t(0));
    // Line mode would hold back the status answers, which carry no line break, and echo would send
    // them back to the printer as data.
    QCOMPARE(tty.c_lflag & (ICANON | ECHO), tcflag_t(0));
}

// Internal to this file, so the same name in the other test file does not clash with it.
static RegisterReportTests<TestReceiptPrinter> registered;
#include "tst_receiptprinter.moc"
