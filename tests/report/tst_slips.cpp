// The shop's three slips laid out for real jobs on each paper width, read back as data: nothing
// beyond the paper, nothing over anything else, amounts whole and right-aligned, long names
// wrapped (a long customer name printed once), the header on every page of a long slip and the
// totals after its last line; the barcode scanned back from the rendered page; colour emoji
// in a name drawn on the page and in the PDF.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <algorithm>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "ReportTests.h"
#include "data/DataModule.h"
#include "data/Settings.h"
#include "pickup/OpenJobs.h"
#include "report/Document.h"
#include "report/TextMetrics.h"
#include "slips/AcceptReceipt.h"
#include "slips/GetReceipt.h"
#include "slips/LackOfReceipt.h"
#include "slips/SlipLayout.h"
#include "support/ShopFixture.h"

using pd::DM;
using pd::Money;
using namespace pd::report;

namespace {

// One serial number ties the checks together: the job is stored under it, the query is bound to
// it, and the printed number, the barcode item and the decoded picture are compared with it.
const QString kSerial = QStringLiteral("260317012");
const QString kLongName = QStringLiteral("富士专业彩色负片冲洗加扫描刻录光盘及索引小样一套");
const QString kLongCustomer = QStringLiteral("欧阳长名字的客户有限公司采购部张三");

// Dereferences the parse result without a check, so it is fit only for literals known to be valid
// amounts.
Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// Element names of one slip, for the checks that all three share.
struct SlipNames {
    // namesOf fills these by position, so the order here must match the order of its braced lists.
    QString report, number, barcode, itemName, price, money, total, customer;
};

// A slip that is neither "intake" nor "pickup" gets the unpaid slip's names, so a misspelt slip is
// not reported here; SlipShop::layout falls through the same way.
SlipNames namesOf(const QString& slip) {
    if (slip == QLatin1String("intake"))
        return {"qrepAccept", "qrlabBatchCode", "qrBarcode", "QRDBText2", "QRDBText5",
                "QRDBText6", "qrlabSumMoney", "qrlabCustomerName"};
    if (slip == QLatin1String("pickup"))
        return {"qrepGet", "qrlabBatchCode_G", "qrBarcode_G", "QRDBText14", "QRDBText17",
                "QRDBText18", "qrlabSumMoney_G", "qrlabCustomerName_G"};
    return {"qrepLackOf", "qrlabBatchCode_", "qrBarcode_", "QRDBText8", "QRDBText11",
            "QRDBText12", "qrlabSumMoney_", "qrlabCustomerName_"};
}

// A shop with one open job of `lines` lines: a long item name, a large quantity and amount,
// a customer with a long name.
struct SlipShop {
    // Declared first, so the fixture is built before the constructor body writes to DM and opens
    // the query.
    pd::test::ShopFixture shop;
    // The in-memory twin of the stored job. layout() takes the customer and the total from here,
    // while the receipts are handed the BusinessSec dataset, so a change to the lines has to be
    // made on both sides.
    pd::test::OpenJob job;

    // Ordinary lines are 2 × 10 yuan. The long name needs at least two lines and the large amount
    // at least three, so a test that wants both must ask for three or more.
    explicit SlipShop(int lines) {
        DM->shop.name = QStringLiteral("示范冲印店");
        DM->shop.address = QStringLiteral("地址:示范路12号");
        DM->shop.telephone = QStringLiteral("电话:12345678");
        job.batchCode = kSerial;
        job.customerCode = QStringLiteral("M001");
        job.customerName = kLongCustomer;
        for (int i = 0; i < lines; ++i) {
            // Item codes are the line index padded to three digits: T000, T001, T002.
            pd::test::JobLine line{QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("胶卷冲洗"), QStringLiteral("卷"),
                                   QStringLiteral("2"), yuan("10")};
            if (i == 1) line.name = kLongName;
            if (i == 2) {
                line.quantity = QStringLiteral("12345");
                // 12345 × 1234.50 = 15239902.50, the amount slipStaysOnItsPaper expects to find
                // uncut in the money column.
                line.price = yuan("1234.5");
            }
            job.lines.push_back(line);
        }
        // Stored only once its lines are complete, and before the query below is opened, so that
        // the dataset finds them.
        pd::test::addOpenJob(job);
        DM->BusinessSec.setSql(QStringLiteral("Select * From BusinessSec Where bBatchCode=:_bBatchCode"));
        DM->BusinessSec.bindText(QStringLiteral("_bBatchCode"), kSerial);
        DM->BusinessSec.open();
    }

    // The job loses its last line.
    void dropLastLine() {
        // The statement does not filter by job: it takes the highest _index in the whole table,
        // and so relies on this job's last line holding it.
        shop.exec(QStringLiteral("DELETE FROM BusinessSec WHERE _index = (SELECT Max(_index) FROM "
                                 "BusinessSec)"));
        // Keeps totalOf(job) in step with the stored lines; otherwise the next slip would print a
        // total that includes the deleted line.
        job.lines.pop_back();
        // The dataset was opened in the constructor and has to be read again before the next
        // layout, or it would still offer the deleted row.
        DM->BusinessSec.refresh();
    }

    // Lays out one kind of slip from the current state of the job. It can be called repeatedly on
    // one shop, as the long-job test does after dropping a line.
    Document layout(const QString& slip, int width) {
        // The width reaches the receipts through the shared settings, not as an argument, so it
        // has to be set before a receipt is constructed. It stays set until the next call.
        DM->settings.receiptWidth = width;
        const Money total = pd::test::totalOf(job);
        if (slip == QLatin1String("intake")) {
            pd::slips::AcceptReceipt receipt(*DM, &DM->BusinessSec);
            pd::slips::AcceptReceiptValues v;
            v.batchCode = kSerial;
            v.customerCode = job.customerCode;
            v.customerName = job.customerName;
            v.pickupTime = QStringLiteral("明天上午");
            v.total = total;
            v.beforePay = yuan("5");
            v.operatorName = QStringLiteral("小王");
            return receipt.layout(v);
        }
        if (slip == QLatin1String("pickup")) {
            pd::slips::GetReceipt receipt(*DM, &DM->BusinessSec);
            pd::slips::GetReceiptValues v;
            v.batchCode = kSerial;
            v.customerCode = job.customerCode;
            v.customerName = job.customerName;
            v.acceptDate = QStringLiteral("2026-03-17");
            v.acceptTime = QStringLiteral("10:30");
            v.total = total;
            v.beforePayText = QStringLiteral("0");
            v.amountDue = total;
            v.collectNow = true;
            // More than the largest total used here, so the change is positive: with three lines
            // the total is 20 + 20 + 15239902.50 = 15239942.50 and the change 4760057.50.
            v.received = yuan("20000000");
            // `received` is optional and is dereferenced here, so it must be filled first.
            v.change = *v.received - total;
            v.operatorName = QStringLiteral("小王");
            return receipt.layout(v);
        }
        pd::slips::LackOfReceipt receipt(*DM, &DM->BusinessSec);
        pd::slips::LackOfReceiptValues v;
        v.batchCode = kSerial;
        v.customerCode = job.customerCode;
        v.customerName = job.customerName;
        v.acceptDate = QStringLiteral("2026-03-17");
        v.acceptTime = QStringLiteral("10:30");
        v.amountDue = total;
        v.operatorCode = QStringLiteral("02");
        return receipt.layout(v);
    }
};

// Sizes are in millimetres. Boxes that merely share an edge do not overlap: 0–5 and 5–10 meet with
// width 0. Both directions must exceed 0.01, which also forgives rounding.
bool overlaps(const QRectF& a, const QRectF& b) {
    const QRectF both = a.intersected(b);
    return both.width() > 0.01 && both.height() > 0.01;
}

// Rules are left out because they may touch the edge of a box; slipStaysOnItsPaper checks them
// separately against the texts.
bool printsSomething(const Item& item) { return item.kind != Item::Kind::Line; }

QString describe(const Item& item) {
    return QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
        .arg(item.name, item.text)
        .arg(item.rect.x())
        .arg(item.rect.y())
        .arg(item.rect.width())
        .arg(item.rect.height());
}

// Three slips on three widths give nine rows. The column names must match the QFETCH names in the
// three tests that share this table.
void addSlipRows() {
    QTest::addColumn<QString>("slip");
    QTest::addColumn<int>("width");
    for (const char* slip : {"intake", "pickup", "unpaid"})
        for (int width : {58, 80, 100})
            QTest::newRow(qPrintable(QStringLiteral("%1 slip on %2 mm").arg(slip).arg(width)))
                << QString::fromLatin1(slip) << width;
}

}  // namespace

// Qt Test pairs a test with its rows by name: `x_data` fills the table and `x` runs once per row.
// A renamed test therefore needs its `_data` slot renamed too. Q_OBJECT in a .cpp file is why the
// .moc is included at the end.
class TestSlips : public QObject {
    Q_OBJECT

private slots:
    void slipStaysOnItsPaper_data() { addSlipRows(); }
    void slipStaysOnItsPaper();
    void longJobKeepsItsHeaderAndTotals_data() { addSlipRows(); }
    void longJobKeepsItsHeaderAndTotals();
    void barcodeScansBackToTheSerialNumber_data() { addSlipRows(); }
    void barcodeScansBackToTheSerialNumber();
    void settingsChooseThePaper_data();
    void settingsChooseThePaper();
    void emojiInANameDrawInColour_data();
    void emojiInANameDrawInColour();
};

void TestSlips::slipStaysOnItsPaper() {
    QFETCH(QString, slip);
    QFETCH(int, width);
    // Three lines are the fewest that contain an ordinary line, the long name and the large
    // amount, in that order; the indexes 1 and 2 below count on it.
    SlipShop shop(3);
    const Document doc = shop.layout(slip, width);
    const SlipNames names = namesOf(slip);
    const pd::slips::SlipPaper paper = pd::slips::SlipPaper::forWidth(width);
    QCOMPARE(doc.name, names.report);
    QCOMPARE(doc.pageSize.width(), double(width));
    // A roll is cut where the slip ends, so it must be one page of whatever height; a sheet has a
    // fixed height that depends on the slip.
    if (paper.roll())
        QCOMPARE(doc.pageCount(), 1);
    else
        QCOMPARE(doc.pageSize.height(), slip == "unpaid" ? 80.0 : 100.0);

    // The paper less its margins: `side` left and right, `edge` top and bottom. Item positions are
    // relative to their own page, so one rectangle serves whichever page is being checked.
    const QRectF printable(paper.side, paper.edge, paper.content(),
                           doc.pageSize.height() - 2 * paper.edge);
    for (const Page& page : doc.pages) {
    for (const Item& item : page.items) {
        if (!printsSomething(item)) continue;
        // Widened by a millionth of a millimetre so that an item exactly on the margin does not
        // fail through floating-point rounding.
        QVERIFY2(printable.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(item.rect),
                 qPrintable(QStringLiteral("beyond the paper: ") + describe(item)));
        if (item.kind != Item::Kind::Text) continue;
        // Every line of a text inside its box, across and down.
        const QStringList lines = item.lines.isEmpty() ? QStringList{item.text} : item.lines;
        // An empty `lines` means the text was not wrapped, so the whole text is measured as a
        // single line. The 0.05 mm of slack absorbs small measuring differences.
        for (const QString& line : lines)
            QVERIFY2(textWidthMm(line, item.fontSize, item.bold) <= item.rect.width() + 0.05,
                     qPrintable(QStringLiteral("runs out of its box: ") + describe(item)));
        QVERIFY2(lines.size() * lineHeightMm(item.fontSize, item.bold) <= item.rect.height() + 0.01,
                 qPrintable(QStringLiteral("too tall for its box: ") + describe(item)));
    }
    // Starting j after i compares each pair once and never an item with itself.
    for (int i = 0; i < page.items.size(); ++i)
        for (int j = i + 1; j < page.items.size(); ++j) {
            const Item& a = page.items[i];
            const Item& b = page.items[j];
            if (printsSomething(a) && printsSomething(b))
                QVERIFY2(!overlaps(a.rect, b.rect),
                         qPrintable(describe(a) + QStringLiteral(" over ") + describe(b)));
            // A rule never runs through a text.
            const Item* rule = a.kind == Item::Kind::Line ? &a : &b;
            // With two boxes `rule` ends up as b, and the kind test below rejects it; with two
            // rules `other` is a rule too and is rejected by printsSomething. Only a mixed pair
            // goes on.
            const Item* other = rule == &a ? &b : &a;
            if (rule->kind == Item::Kind::Line && printsSomething(*other)) {
                // A rule is taken as horizontal, at the height of its top edge.
                const double y = rule->rect.top();
                const bool across = rule->rect.left() < other->rect.right() &&
                                    other->rect.left() < rule->rect.right();
                // A rule may lie on the box's top or bottom edge, or up to 0.01 mm inside it; only
                // one further in fails.
                QVERIFY2(!(across && y > other->rect.top() + 0.01 && y < other->rect.bottom() - 0.01),
                         qPrintable(QStringLiteral("rule through ") + describe(*other)));
            }
        }
    }

    // Prices and amounts right-aligned against the same edge, the amount column at the margin.
    const double right = width - paper.side;
    // Cells are compared with the first of their own column, so prices and amounts may end at
    // different edges; the check after the loop ties the amounts to the margin.
    for (const QString& column : {names.price, names.money}) {
        const auto cells = doc.items(column);
        QCOMPARE(cells.size(), 3);
        for (const Item* cell : cells) {
            QCOMPARE(cell->align, Align::Right);
            QCOMPARE(cell->rect.right(), cells.first()->rect.right());
        }
    }
    QVERIFY(qAbs(doc.items(names.money).first()->rect.right() - right) < 1e-6);
    QCOMPARE(doc.texts(names.money).at(2), QStringLiteral("￥15239902.50"));  // whole, not cut

    // The long item name and the long customer name wrap, and keep their whole text.
    const Item& longItem = *doc.items(names.itemName).at(1);
    QCOMPARE(longItem.text, kLongName);
    QVERIFY(longItem.lines.size() >= 2);
    // Joined with nothing in between, the wrapped pieces must give back the exact name, so
    // wrapping may neither lose a character nor add a hyphen or space.
    QCOMPARE(longItem.lines.join(QString()), kLongName);
    const Item& customer = *doc.items(names.customer).first();
    // Compared at the end only, which leaves room for other text in front of the name in the same
    // box.
    QVERIFY(customer.text.endsWith(kLongCustomer));
    QVERIFY(customer.lines.size() >= 2);

    // The serial number's barcode lies under the number.
    const Item& number = *doc.items(names.number).first();
    const Item& barcode = *doc.items(names.barcode).first();
    QCOMPARE(number.text, QStringLiteral("NO.") + kSerial);
    QCOMPARE(barcode.kind, Item::Kind::Barcode);
    QCOMPARE(barcode.barcode, kSerial);
    QVERIFY(barcode.rect.top() >= number.rect.bottom() - 1e-6);
    QVERIFY(qAbs(barcode.rect.right() - number.rect.right()) < 1e-6);
}

void TestSlips::longJobKeepsItsHeaderAndTotals() {
    QFETCH(QString, slip);
    QFETCH(int, width);
    const SlipNames names = namesOf(slip);
    const bool roll = pd::slips::SlipPaper::forWidth(width).roll();
    // From a long job down to a short one: somewhere the totals no longer fit after the last
    // line of a page.
    SlipShop shop(16);
    // One shop serves 13 layouts. Stopping at four lines keeps the long name (index 1) and the
    // large amount (index 2) on the slip throughout.
    for (int lines = 16; lines >= 4; --lines) {
        const QString where = QStringLiteral("%1 lines").arg(lines);
        const Document doc = shop.layout(slip, width);
        // Counted over the whole document: a page break must neither swallow a line nor print it
        // twice.
        QCOMPARE(doc.texts(names.money).size(), lines);
        if (roll) {
            // Roll paper has no fixed length: one slip however many lines.
            QCOMPARE(doc.pageCount(), 1);
        } else {
            for (const Page& page : doc.pages) {
                const QStringList texts = page.texts();
                QVERIFY2(texts.contains(QStringLiteral("NO.") + kSerial), qPrintable(where));
                // The card number on every page; the long name once, on the first: repeated it
                // would take three lines of every page.
                QVERIFY2(std::any_of(texts.begin(), texts.end(),
                                     [](const QString& t) { return t.endsWith("M001"); }),
                         qPrintable(where));
                QCOMPARE(int(std::count_if(texts.begin(), texts.end(),
                                           [](const QString& t) { return t.contains(kLongCustomer); })),
                         page.number == 1 ? 1 : 0);
                // A single page carries no number requirement; with more, the text must give both
                // the page and the final count, such as 第1/2页.
                if (doc.pageCount() > 1)
                    QVERIFY2(texts.contains(
                                 QStringLiteral("第%1/%2页").arg(page.number).arg(doc.pageCount())),
                             qPrintable(where));
            }
        }
        // The totals close the last page, after its last line, never alone.
        const Page& last = doc.pages.last();
        // Looked up on the last page only, so totals left on an earlier page give null and fail
        // here before `total` is used.
        const Item* total = last.find(names.total);
        QVERIFY2(total, qPrintable(where));
        // Stays at -1 when the last page has no detail item, which the check below reports as
        // totals standing alone.
        double lastLine = -1;
        for (const Item& item : last.items)
            if (item.band == BandKind::Detail) lastLine = std::max(lastLine, item.rect.bottom());
        QVERIFY2(lastLine > 0, qPrintable(where + QStringLiteral(": the totals stand alone")));
        QVERIFY2(total->rect.top() >= lastLine, qPrintable(where));
        // Done last, so that the job again has exactly `lines` lines when the loop counter goes
        // down.
        shop.dropLastLine();
    }
}

void TestSlips::barcodeScansBackToTheSerialNumber() {
    QFETCH(QString, slip);
    QFETCH(int, width);
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // A missing decoder fails the test instead of skipping it, so the barcode cannot go unchecked
    // unnoticed.
    QVERIFY2(!zbarimg.isEmpty(), "zbarimg is missing: scripts/deps installs zbar-tools");
    SlipShop shop(2);
    const Document doc = shop.layout(slip, width);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("slip.png"));
    // A receipt printer's 300 dots per inch (the default of renderPage).
    QVERIFY(renderPage(doc, 0).save(png));

    QProcess scan;
    // With --raw zbarimg prints the decoded data without the barcode type in front, so the output
    // can be compared directly with the serial number.
    scan.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    QVERIFY(scan.waitForFinished(30000));
    // Only the closing newline is trimmed away. The whole output must equal the serial, so a
    // second symbol decoded from the page would fail as well.
    QCOMPARE(QString::fromLatin1(scan.readAllStandardOutput()).trimmed(), kSerial);
}

// Each row lists only the keys it sets; the remaining columns hold the defaults expected for keys
// that are absent.
void TestSlips::settingsChooseThePaper_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("drawer");
    QTest::newRow("nothing set: 100 mm sheets, preview, 30 ms") << "" << 100 << "" << 30 << 9600
                                                                << 0;
    QTest::newRow("58 mm roll on a named printer")
        << "ReceiptWidth=58\nReceiptPrinter=XP-58\nScanKeyInterval=50\n" << 58 << "XP-58" << 50
        << 9600 << 0;
    QTest::newRow("80 mm roll") << "ReceiptWidth=80\n" << 80 << "" << 30 << 9600 << 0;
    QTest::newRow("an unknown width is the 100 mm sheet") << "ReceiptWidth=75\n" << 100 << ""
                                                          << 30 << 9600 << 0;
    QTest::newRow("a nonsense interval keeps 30 ms") << "ScanKeyInterval=abc\n" << 100 << "" << 30
                                                     << 9600 << 0;
    QTest::newRow("a network printer without a width: the 80 mm roll")
        << "ReceiptPrinter=tcp://192.168.1.50\n" << 80 << "tcp://192.168.1.50" << 30 << 9600 << 0;
    QTest::newRow("a serial line at its speed, the drawer on pin 5")
        << "ReceiptPrinter=/dev/ttyUSB0\nReceiptBaud=19200\nCashDrawer=2\nReceiptWidth=58\n" << 58
        << "/dev/ttyUSB0" << 30 << 19200 << 2;
    QTest::newRow("a system printer keeps the 100 mm sheet")
        << "ReceiptPrinter=XP-80\nCashDrawer=1\n" << 100 << "XP-80" << 30 << 9600 << 1;
    // Unreadable numbers are not treated alike: a bad ScanKeyInterval returns to 30, while a bad
    // ReceiptBaud becomes 0 and not the 9600 of an absent key.
    QTest::newRow("an unknown drawer is none; a speed that is no number is kept as 0")
        << "ReceiptPrinter=/dev/ttyS0\nCashDrawer=3\nReceiptBaud=fast\n" << 80 << "/dev/ttyS0"
        << 30 << 0 << 0;
}

void TestSlips::settingsChooseThePaper() {
    QFETCH(QString, ini);
    QFETCH(int, width);
    QFETCH(QString, printer);
    QFETCH(int, interval);
    QFETCH(int, baud);
    QFETCH(int, drawer);
    QTemporaryDir dir;
    QFile file(dir.filePath(pd::Settings::fileName()));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The section header is added here, so rows hold bare keys. The "nothing set" row thus loads a
    // file that exists but has no keys, not a missing file.
    file.write("[General]\n" + ini.toUtf8());
    // Flushes the text to disk before load() reads the file by its path.
    file.close();
    const pd::Settings settings = pd::Settings::load(dir.path());
    QCOMPARE(settings.receiptWidth, width);
    QCOMPARE(settings.receiptPrinter, printer);
    QCOMPARE(settings.scanKeyInterval, interval);
    QCOMPARE(settings.receiptBaud, baud);
    QCOMPARE(settings.cashDrawer, drawer);
}

void TestSlips::emojiInANameDrawInColour_data() {
    QTest::addColumn<bool>("pdf");
    QTest::newRow("on the page as the preview and the printer draw it") << false;
    QTest::newRow("in the PDF") << true;
}

// A customer's name with colour emoji prints them in colour where the name stands, on the
// rendered page and in the PDF (whose writer cannot embed a colour font's pictures itself).
void TestSlips::emojiInANameDrawInColour() {
    QFETCH(bool, pdf);
    SlipShop shop(1);
    // Changing the job after it was stored is enough, because layout() passes the name from `job`
    // and not from the database.
    shop.job.customerName = QStringLiteral("王小明😀🎞👍🏽");
    const Document doc = shop.layout(QStringLiteral("unpaid"), 100);
    const Item& name = *doc.items(QStringLiteral("qrlabCustomerName_")).first();
    QVERIFY(name.text.endsWith(shop.job.customerName));
    // 150 dots per inch is about 5.9 dots per millimetre. It must agree with the -r 150 given to
    // pdftoppm, or the box below would miss the name in the PDF picture.
    constexpr double dotsPerMm = 150 / 25.4;
    QImage page;
    QTemporaryDir dir;
    if (pdf) {
        const QString file = dir.filePath(QStringLiteral("slip.pdf"));
        QVERIFY(exportPdf(doc, file));
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm is missing: scripts/deps installs poppler-utils");
        QProcess render;
        // -singlefile makes pdftoppm write slip.png with no page number in the name, which is the
        // file loaded below.
        render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                QStringLiteral("-singlefile"), file, dir.filePath(QStringLiteral("slip"))});
        QVERIFY(render.waitForFinished(30000));
        QVERIFY(page.load(dir.filePath(QStringLiteral("slip.png"))));
    } else {
        page = renderPage(doc, 0, dotsPerMm);
    }
    // Turns the name's box from millimetres into dots, dropping fractions: 10 mm becomes dot 59.
    const QRect box((name.rect.x() + 0) * dotsPerMm, name.rect.y() * dotsPerMm,
                    name.rect.width() * dotsPerMm, name.rect.height() * dotsPerMm);
    int coloured = 0;
    // QRect's bottom() and right() are the last dots inside the box, hence <=; the page size
    // bounds the loops in case the box reaches past the picture.
    for (int y = box.top(); y <= box.bottom() && y < page.height(); ++y)
        for (int x = box.left(); x <= box.right() && x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The spread between the strongest and weakest channel tells colour from grey: black,
            // white and grey smoothing give 0, while 255, 200, 0 gives 255.
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 80)
                ++coloured;
        }
    // A threshold well above zero keeps a few stray tinted dots from passing as emoji.
    QVERIFY2(coloured > 50, qPrintable(QStringLiteral("%1 coloured dots").arg(coloured)));
}

// `static` keeps the name local to this file, so tst_scanner.cpp can use the same one for its own
// registration.
static RegisterReportTests<TestSlips> registered;
#include "tst_slips.moc"
