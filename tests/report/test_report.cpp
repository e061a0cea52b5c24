// The banded report engine over small tables made here, and its preview window driven headless.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Query.h"
#include "report/Document.h"
#include "report/Report.h"
#include "ui/ReportPreviewDialog.h"
#include "ui/ScriptedInteraction.h"

#include "ReportTests.h"

using namespace pd::report;

namespace {

// A job table with its lines, like the archive the business report reads.
struct Fixture {
    // The directory is declared before the database, so destruction runs the other way: db goes
    // first and the folder holding its file is removed afterwards.
    QTemporaryDir dir;
    pd::Database db;

    // Each fixture creates its database file in a temporary directory of its own, so no rows carry
    // over from one test or data row to the next. Both tables start empty.
    Fixture() {
        db.create(dir.filePath(QStringLiteral("DSDB.mdb")));
        db.exec(QStringLiteral(
            "CREATE TABLE Lines(bBatchCode TEXT(12), sCode TEXT(10), sName TEXT(40), "
            "bNumber DOUBLE, bPrice MONEY, bMoney MONEY, bDate DATE);"
            "CREATE TABLE Jobs(bBatchCode TEXT(12), cName TEXT(20), bSumMoney MONEY);"));
    }

    // Money columns hold 1/10000 yuan.
    void addLine(const QString& batch, const QString& code, const QString& quantity,
                 qint64 priceUnits, qint64 moneyUnits) {
        // The three-argument arg() fills %1 to %3 in one pass and the chained calls then fill %4
        // and %5. %2 occurs twice, so code T01 gives sCode 'T01' and sName '冲洗T01'. The quantity
        // goes in unquoted and must therefore be a number written as text, such as "2.5". The
        // texts are pasted in as they are, so they must not contain a single quote. The date is
        // the same for every line; the date format test relies on it.
        db.exec(QStringLiteral("INSERT INTO Lines VALUES('%1','%2','冲洗%2',%3,%4,%5,'2026-03-05')")
                    .arg(batch, code, quantity)
                    .arg(priceUnits)
                    .arg(moneyUnits));
    }
    // The sum is stored as 0, since the sub-detail test needs only the batch code that links a job
    // to its lines.
    void addJob(const QString& batch, const QString& name) {
        db.exec(QStringLiteral("INSERT INTO Jobs VALUES('%1','%2',0)").arg(batch, name));
    }

    // The caller owns the query, which works on this fixture's db. Declare the Fixture before the
    // returned pointer, so that the query is destroyed while the database still exists.
    std::unique_ptr<pd::Query> open(const QString& sql) {
        auto q = std::make_unique<pd::Query>(db, QStringLiteral("q"));
        q->setSql(sql);
        q->open();
        return q;
    }
};

// A receipt-shaped report: 100 x 100 mm, 4 mm margins.
void receiptPage(Report& rep) {
    // This leaves a printable area of 92 x 92 mm whose top left corner is at (4, 4). The positions
    // and page breaks expected in the tests below are worked out from these numbers.
    rep.setPageSizeMm(100, 100);
    rep.setMarginsMm(4);
}

// A file that cannot be opened gives an empty array, so a comparison with "%PDF" fails as an
// ordinary test failure.
QByteArray fileHead(const QString& path, int bytes) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(bytes);
}

// Counts page objects by searching the raw file text. The [^s] keeps the "/Type /Pages" tree node
// out of the count, and \s* accepts the key and value with or without space between them. Latin-1
// maps each byte to one character, so binary streams in the file do no harm to the search. The
// result is -1 if the file cannot be opened, which differs from a file with 0 matches.
int pdfPageCount(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray data = f.readAll();
    return int(
        QString::fromLatin1(data).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Builds the document by hand without a Report, so the export and preview tests do not depend on
// the layout engine. Page numbers start at 1 while the index in doc.pages starts at 0.
Document pagesWithNumbers(int pages) {
    Document doc;
    doc.name = QStringLiteral("qrepTest");
    doc.title = QStringLiteral("测试");
    doc.pageSize = QSizeF(100, 80);
    for (int i = 0; i < pages; ++i) {
        Page page;
        page.number = i + 1;
        Item item;
        item.name = QStringLiteral("pageText");
        item.rect = QRectF(4, 4, 60, 6);
        item.text = QStringLiteral("第%1页 收件").arg(i + 1);
        page.items << item;
        doc.pages << page;
    }
    return doc;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it supplies the rows with which the slot of the same name is run. Because the class
// with Q_OBJECT lives in a .cpp file, the moc output has to be included after it, at the end of
// the file.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and data row, also after a failed one, so a
    // clock fixed by one test cannot change the times seen by the next.
    void cleanup() { pd::clock::useSystem(); }

    void bandsPrintInOrderWithRunningNumbers();
    void dataFieldFormats_data();
    void dataFieldFormats();
    void printHookReplacesText_data();
    void printHookReplacesText();
    void hookSeesTheRowBeingPrinted();
    void emptyDatasetStillPrintsTitleAndSummary_data();
    void emptyDatasetStillPrintsTitleAndSummary();
    void detailsOverflowOntoNewPages();
    void summaryThatDoesNotFitStartsAPage();
    void subDetailFollowsEachDetailRow();
    void labelsAreSetByName();
    void elementsBelowTheBandDoNotPrint();
    void printTimeComesFromTheClock();
    void pdfIsWrittenAtThePageSize_data();
    void pdfIsWrittenAtThePageSize();
    void pdfToAnUnwritablePlaceFails();
    void receiptFolderKeepsEveryPreview();

    void previewNavigatesPages();
    void previewZooms();
    void previewSavesPdf();
    void previewPrintsTheChosenRange();
};

void TestReport::bandsPrintInOrderWithRunningNumbers() {
    Fixture fx;
    fx.addLine("1001", "T01", "1", 10000, 10000);
    fx.addLine("1001", "T02", "2", 10000, 20000);
    fx.addLine("1001", "T03", "3", 10000, 30000);
    auto lines = fx.open("Select * From Lines Order By sCode");
    // The cursor is moved off the first row on purpose. The last check can then tell a cursor that
    // layout() put back from one it left at the start or the end.
    lines->setCurrentRow(1);

    Report rep(QStringLiteral("qrepAccept"));
    receiptPage(rep);
    // The report receives a bare pointer and lines keeps the ownership. As lines is declared
    // before rep, the query outlives the report.
    rep.setDataset(lines.get());
    rep.titleBand().addText("caption", {0, 0, 60, 8}, "收件单").setFont(14, true);
    rep.detailBand().setHeight(5);
    rep.detailBand().addSystem("rowNo", {0, 0, 8, 5}, SystemField::DetailNumber);
    rep.detailBand().addField("sCode", {10, 0, 20, 5}, "sCode");
    // In the summary, DetailNumber has stopped at the last row printed, so it serves as the row
    // count: three rows give "共:3".
    rep.summaryBand().addSystem("count", {0, 0, 40, 5}, SystemField::DetailNumber, "共:");
    rep.summaryBand().addSystem("page", {50, 0, 40, 5}, SystemField::PageNumber, "Page:");

    const Document doc = rep.layout();
    QCOMPARE(doc.name, QStringLiteral("qrepAccept"));
    QCOMPARE(doc.pageSize, QSizeF(100, 100));
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.allTexts(),
             (QStringList{"收件单", "1", "T01", "2", "T02", "3", "T03", "共:3", "Page:1"}));

    // Bands flow down from the top margin: title 8 mm, then 5 mm per row.
    const auto codes = doc.items("sCode");
    QCOMPARE(codes.size(), 3);
    // Item rectangles are in page millimetres with the margin added: left is 4 + 10 = 14 and top
    // is 4 + 8 = 12. The title band sets no height of its own; its 8 mm come from the caption.
    QCOMPARE(codes[0]->rect, QRectF(14, 12, 20, 5));
    // The third row starts two row heights below the first: 12 + 2 * 5 = 22.
    QCOMPARE(codes[2]->rect.top(), 22.0);
    // Item::row counts from 0, whereas the printed row number counts from 1.
    QCOMPARE(codes[2]->row, 2);
    QCOMPARE(doc.items("caption").first()->bold, true);
    // The summary follows directly after the third row: 12 + 3 * 5 = 27.
    QCOMPARE(doc.items("count").first()->rect.top(), 27.0);
    // The window's dataset stands where it stood.
    QCOMPARE(lines->currentRow(), 1);
}

void TestReport::dataFieldFormats_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("expected");
    // The price is stored as 12345000 units of 1/10000 yuan, which is 1234.5. The mask adds the
    // sign and pads to two decimals.
    QTest::newRow("money with the receipt mask") << "bPrice"
                                                 << "￥0.00"
                                                 << "￥1234.50";
    QTest::newRow("zero money with the mask") << "bMoney"
                                              << "￥0.00"
                                              << "￥0.00";
    QTest::newRow("money without a mask reads as a number") << "bPrice"
                                                            << ""
                                                            << "1234.5";
    // The part before the semicolon formats positive amounts and the part after it negative ones.
    // The comma asks for thousands separators, hence 1,234.50.
    QTest::newRow("money in the edit format") << "bPrice"
                                              << "￥,0.00;-￥,0.00"
                                              << "￥1,234.50";
    QTest::newRow("a number text with the money mask") << "bNumber"
                                                       << "￥0.00"
                                                       << "￥2.50";
    QTest::newRow("quantity read as the engine reads it") << "bNumber"
                                                          << ""
                                                          << "2.5";
    // The date pattern goes through the same setMask() as the money masks. A single M or d prints
    // without a leading zero, so 03-05 becomes 3月5日.
    QTest::newRow("date with a format") << "bDate"
                                        << "yyyy年M月d日"
                                        << "2026年3月5日";
    // A value that is not a number passes through a money mask unchanged.
    QTest::newRow("text ignores a money mask") << "sCode"
                                               << "￥0.00"
                                               << "T01";
}

void TestReport::dataFieldFormats() {
    QFETCH(QString, field);
    QFETCH(QString, mask);
    QFETCH(QString, expected);
    Fixture fx;
    // This one line serves every data row: quantity 2.5, price 1234.5 yuan and money 0.
    fx.addLine("1001", "T01", "2.5", 12345000, 0);
    auto lines = fx.open("Select * From Lines");

    Report rep;
    receiptPage(rep);
    rep.setDataset(lines.get());
    // The mask is set even when it is empty, and an empty mask has to act like none: 1234.5 then
    // prints without padding or currency sign.
    rep.detailBand().addField("value", {0, 0, 30, 5}, field).setMask(mask);
    QCOMPARE(rep.layout().text("value"), expected);
}

void TestReport::printHookReplacesText_data() {
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("printed");
    QTest::newRow("quantity 0 prints X") << "0"
                                         << "X";
    QTest::newRow("quantity 3 prints as it is") << "3"
                                                << "3";
    // Guards the exact comparison in the hook. A value rounded or cut to a whole number before the
    // hook runs would turn 0.5 into "0" and print X.
    QTest::newRow("quantity 0.5 is not 0") << "0.5"
                                           << "0.5";
}

void TestReport::printHookReplacesText() {
    QFETCH(QString, quantity);
    QFETCH(QString, printed);
    Fixture fx;
    fx.addLine("1001", "T01", quantity, 0, 0);
    auto lines = fx.open("Select * From Lines");

    Report rep;
    receiptPage(rep);
    rep.setDataset(lines.get());
    rep.detailBand()
        .addField("bNumber", {0, 0, 10, 5}, "bNumber")
        .setAlign(Align::Center)
        .setOnPrint([](QString& text) {
            // The hook receives the text about to be printed by reference and may rewrite it. It
            // compares the whole text, so "0" becomes "X" while "0.5" and "3" stay.
            if (text == QLatin1String("0")) text = QStringLiteral("X");
        });
    rep.summaryBand()
        .addLabel("qrlabGetTime", {0, 0, 40, 5}, "取件:一小时")
        .setOnPrint([](QString& text) { text.clear(); });

    const Document doc = rep.layout();
    QCOMPARE(doc.texts("bNumber"), QStringList{printed});
    QCOMPARE(doc.items("bNumber").first()->align, Align::Center);
    // A label blanked by its hook leaves nothing on paper.
    QVERIFY(doc.items("qrlabGetTime").isEmpty());
}

void TestReport::hookSeesTheRowBeingPrinted() {
    Fixture fx;
    fx.addLine("1001", "T01", "1", 0, 0);
    fx.addLine("1001", "C02", "1", 0, 0);
    // Ordering by rowid keeps the order of insertion, T01 before C02. Sorting by sCode would swap
    // the two expected texts.
    auto lines = fx.open("Select * From Lines Order By rowid");

    Report rep;
    receiptPage(rep);
    rep.setDataset(lines.get());
    pd::Query* q = lines.get();
    // The hook ignores the text it is given and reads the query directly. This gives the right
    // answer only because layout() moves the query's cursor to a row before it calls the hooks for
    // that row. The element's own text is empty, so blank texts must be dropped after the hook has
    // run, not before.
    rep.detailBand().addText("kind", {0, 0, 20, 5}, "").setOnPrint([q](QString& text) {
        text = q->text("sCode").startsWith('C') ? QStringLiteral("商品") : QStringLiteral("冲印");
    });
    QCOMPARE(rep.layout().texts("kind"), (QStringList{"冲印", "商品"}));
}

void TestReport::emptyDatasetStillPrintsTitleAndSummary_data() {
    QTest::addColumn<QString>("dataset");
    QTest::newRow("table without rows") << "empty";
    QTest::newRow("closed query") << "closed";
    QTest::newRow("no dataset at all") << "none";
}

// In all three cases the detail band prints nothing, while the title and summary still fill one
// page.
void TestReport::emptyDatasetStillPrintsTitleAndSummary() {
    QFETCH(QString, dataset);
    Fixture fx;
    auto lines = fx.open("Select * From Lines");
    if (dataset == "closed") lines->close();

    Report rep;
    receiptPage(rep);
    if (dataset != "none") rep.setDataset(lines.get());
    rep.titleBand().addText("caption", {0, 0, 40, 6}, "收件单");
    // A field in the title has no row to read here. It must give an empty text, which leaves no
    // item, and so it does not appear in the expected list.
    rep.titleBand().addField("titleCode", {40, 0, 40, 6}, "sCode");
    rep.detailBand().addField("sCode", {0, 0, 20, 5}, "sCode");
    rep.summaryBand().addLabel("qrlabSumMoney", {0, 0, 40, 5}, "合计:￥0.00");

    const Document doc = rep.layout();
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.allTexts(), (QStringList{"收件单", "合计:￥0.00"}));
}

void TestReport::detailsOverflowOntoNewPages() {
    Fixture fx;
    // The codes are padded to two digits so that sorting them as text gives the numeric order;
    // unpadded, T10 would come before T2.
    for (int i = 1; i <= 12; ++i)
        fx.addLine("1001", QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), "1", 0, 0);
    auto lines = fx.open("Select * From Lines Order By sCode");

    // 92 mm between the margins: a 20 mm title and seven 10 mm rows fill the first page.
    Report rep;
    receiptPage(rep);
    rep.setDataset(lines.get());
    rep.titleBand().setHeight(20).addText("caption", {0, 0, 40, 6}, "营业情况报表");
    rep.detailBand().setHeight(10).addField("sCode", {0, 0, 20, 5}, "sCode");
    rep.summaryBand().setHeight(10).addText("end", {0, 0, 20, 5}, "完");
    // The explicit height is 0, yet the footer takes up the 4 mm of its element and stands at the
    // bottom of the printable area.
    rep.pageFooterBand().setHeight(0).addSystem("pageNo", {0, 0, 20, 4}, SystemField::PageNumber,
                                                "Page:");

    const Document doc = rep.layout();
    QCOMPARE(doc.pageCount(), 2);
    // The footer's 4 mm leave 88 mm: title and six rows on page 1.
    QCOMPARE(doc.pages[0].texts(),
             (QStringList{"营业情况报表", "T01", "T02", "T03", "T04", "T05", "T06", "Page:1"}));
    // Six rows of 10 mm and the 10 mm summary need 70 of the 88 mm, so the rest fits on page 2.
    QCOMPARE(doc.pages[1].texts(),
             (QStringList{"T07", "T08", "T09", "T10", "T11", "T12", "完", "Page:2"}));
    // The title is not repeated, so the first row of page 2 starts right at the top margin.
    QCOMPARE(doc.pages[1].find("sCode")->rect.top(), 4.0);
    // The footer top is the page height less the bottom margin and the footer: 100 - 4 - 4 = 92.
    QCOMPARE(doc.pages[1].find("pageNo")->rect.top(), 92.0);
    QCOMPARE(doc.pageOf("end"), 2);
    QCOMPARE(doc.pageOf("caption"), 1);
}

// Nine rows of 10 mm use 90 of the 92 mm, so the 12 mm summary no longer fits. The band moves to
// the next page as a whole, even though its 5 mm text is smaller than the band.
void TestReport::summaryThatDoesNotFitStartsAPage() {
    Fixture fx;
    for (int i = 0; i < 9; ++i) fx.addLine("1001", QStringLiteral("T%1").arg(i), "1", 0, 0);
    auto lines = fx.open("Select * From Lines");

    Report rep;
    receiptPage(rep);
    rep.setDataset(lines.get());
    rep.detailBand().setHeight(10).addField("sCode", {0, 0, 20, 5}, "sCode");
    rep.summaryBand().setHeight(12).addText("end", {0, 0, 20, 5}, "完");

    const Document doc = rep.layout();
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.pages[0].texts().size(), 9);
    QCOMPARE(doc.pages[1].texts(), QStringList{"完"});
}

void TestReport::subDetailFollowsEachDetailRow() {
    Fixture fx;
    fx.addJob("1001", "张三");
    fx.addJob("1002", "李四");
    // Job 1002 gets no lines, to show that a detail row without sub-details still prints and that
    // the lines of its neighbours do not appear under it.
    fx.addJob("1003", "王五");
    fx.addLine("1001", "T01", "1", 0, 0);
    fx.addLine("1001", "D02", "2", 0, 0);
    fx.addLine("1003", "C03", "3", 0, 0);
    auto jobs = fx.open("Select * From Jobs Order By bBatchCode");
    auto lines = std::make_unique<pd::Query>(fx.db, QStringLiteral("lines"));
    lines->setSql(
        QStringLiteral("Select * From Lines Where bBatchCode=:bBatchCode Order By rowid"));
    // The parameter :bBatchCode has the name of the master's field and takes its value from the
    // current job. The test never opens lines itself; its rows follow as the report steps through
    // jobs.
    lines->setMaster(jobs.get());
    // Row 2 is job 1003, whose only line is C03. After layout() both queries must stand there
    // again, which the last two checks confirm.
    jobs->setCurrentRow(2);

    Report rep(QStringLiteral("qrepZACC"));
    rep.setA4();
    rep.setDataset(jobs.get());
    rep.setSubDetailDataset(lines.get());
    rep.detailBand().addField("bBatchCode", {0, 0, 20, 5}, "bBatchCode");
    // In the sub-detail band the number starts again for each job: 1 and 2 under 1001, then 1
    // under 1003.
    rep.subDetailBand().addSystem("lineNo", {0, 0, 8, 5}, SystemField::DetailNumber);
    rep.subDetailBand().addField("sCode", {10, 0, 20, 5}, "sCode");

    const Document doc = rep.layout();
    QCOMPARE(doc.allTexts(),
             (QStringList{"1001", "1", "T01", "2", "D02", "1002", "1003", "1", "C03"}));
    const auto codes = doc.items("sCode");
    // codes[1] is D02, the second line of the first job, so masterRow is 0 and row is 1. Both
    // count from 0, and row counts within the job.
    QCOMPARE(codes[1]->masterRow, 0);
    QCOMPARE(codes[1]->row, 1);
    QCOMPARE(codes[2]->masterRow, 2);
    QCOMPARE(jobs->currentRow(), 2);
    QCOMPARE(lines->text("sCode"), QStringLiteral("C03"));
}

void TestReport::labelsAreSetByName() {
    Report rep(QStringLiteral("qrepGet"));
    receiptPage(rep);
    rep.titleBand()
        .addLabel("qrlabBatchCode_G", {50, 0, 42, 6})
        .setFont(12, true)
        .setAlign(Align::Right);
    // addLabel() returns a reference to the element held by the band. Changing the text through it
    // and changing it with setLabel() by name must both reach the printed page.
    Element& change = rep.summaryBand().addLabel("qrlabChange_G", {0, 0, 40, 5});

    rep.setLabel("qrlabBatchCode_G", "NO.260305001");
    change.setText("找零:￥15.00");
    QCOMPARE(rep.label("qrlabBatchCode_G"), QStringLiteral("NO.260305001"));
    // An unknown name throws instead of being ignored, so a misspelt label shows up at once.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, rep.setLabel("qrlabNoSuchLabel", "x"));

    const Document doc = rep.layout();
    QCOMPARE(doc.text("qrlabBatchCode_G"), QStringLiteral("NO.260305001"));
    QCOMPARE(doc.text("qrlabChange_G"), QStringLiteral("找零:￥15.00"));
    const Item* batch = doc.items("qrlabBatchCode_G").first();
    QCOMPARE(batch->align, Align::Right);
    QCOMPARE(batch->fontSize, 12.0);
    // Label texts are read at layout time: a later change shows in the next preview only.
    rep.setLabel("qrlabBatchCode_G", "NO.260305002");
    QCOMPARE(doc.text("qrlabBatchCode_G"), QStringLiteral("NO.260305001"));
    QCOMPARE(rep.layout().text("qrlabBatchCode_G"), QStringLiteral("NO.260305002"));
}

void TestReport::elementsBelowTheBandDoNotPrint() {
    // The staff names are set on the intake receipt but lie outside its printed summary.
    Report rep;
    receiptPage(rep);
    rep.summaryBand().setHeight(20);
    rep.summaryBand().addLabel("qrlabOperation", {0, 10, 40, 5}, "开票:王");
    // The label starts at 25 mm in a band 20 mm high, so it is left out. qrlabOperation covers 10
    // to 15 mm and the rule lies at 19 mm, so both print.
    rep.summaryBand().addLabel("qrlabCJ_", {0, 25, 40, 5}, "小李");
    rep.summaryBand().addLine("rule", 0, 19, 92, LineStyle::Dotted);
    // This label lies inside the band and is left out only because it is invisible.
    rep.summaryBand().addLabel("hidden", {0, 0, 40, 5}, "不见").setVisible(false);

    const Document doc = rep.layout();
    QCOMPARE(doc.allTexts(), QStringList{"开票:王"});
    const auto rules = doc.items("rule");
    QCOMPARE(rules.size(), 1);
    QCOMPARE(rules.first()->kind, Item::Kind::Line);
    QCOMPARE(rules.first()->lineStyle, LineStyle::Dotted);
    // The line keeps its 92 mm width with a height of 0, and its top is the margin plus its place
    // in the band: 4 + 19 = 23.
    QCOMPARE(rules.first()->rect, QRectF(4, 23, 92, 0));
}

void TestReport::printTimeComesFromTheClock() {
    // Minute and second have one digit, so the expected texts also show the zero padding.
    // cleanup() sets the clock back to the system time.
    pd::clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)));
    Report rep;
    receiptPage(rep);
    rep.titleBand().addSystem("qrAcceptDateTime", {0, 0, 40, 5}, SystemField::DateTime);
    rep.titleBand().addSystem("date", {0, 5, 40, 5}, SystemField::Date, "日期:");
    // Without a format the system fields print as yyyy-MM-dd and HH:mm:ss; setFormat() replaces
    // that for this element alone.
    rep.titleBand().addSystem("time", {0, 10, 40, 5}, SystemField::Time).setFormat("HH:mm");
    const Document doc = rep.layout();
    QCOMPARE(doc.text("qrAcceptDateTime"), QStringLiteral("2026-03-05 14:07:09"));
    QCOMPARE(doc.text("date"), QStringLiteral("日期:2026-03-05"));
    QCOMPARE(doc.text("time"), QStringLiteral("14:07"));
}

void TestReport::pdfIsWrittenAtThePageSize_data() {
    QTest::addColumn<QSizeF>("sizeMm");
    QTest::addColumn<QString>("mediaBox");
    // A MediaBox is given in points, 72 to the inch: 100 mm / 25.4 * 72 = 283.46. In the same way
    // 80 mm gives 226.77, 210 mm gives 595.28 and 297 mm gives 841.89.
    QTest::newRow("intake receipt 100 x 100") << QSizeF(100, 100) << "0 0 283.46 283.46";
    QTest::newRow("unpaid-balance receipt 100 x 80") << QSizeF(100, 80) << "0 0 283.46 226.77";
    QTest::newRow("business report A4") << QSizeF(210, 297) << "0 0 595.28 841.89";
}

void TestReport::pdfIsWrittenAtThePageSize() {
    QFETCH(QSizeF, sizeMm);
    QFETCH(QString, mediaBox);
    QTemporaryDir dir;
    Report rep(QStringLiteral("qrepLackOf"));
    rep.setPageSizeMm(sizeMm.width(), sizeMm.height());
    rep.setMarginsMm(4);
    rep.titleBand().addText("caption", {0, 0, 60, 10}, "未 付 款 单").setFont(16, true);
    rep.titleBand().addLine("rule", 0, 11, 92);
    QImage logo(40, 20, QImage::Format_RGB32);
    // A new QImage of a given size has undefined pixels, so it is filled before use.
    logo.fill(Qt::red);
    rep.titleBand().addPicture("qrImgKodak", {0, 12, 20, 10}, logo);
    const QString path = dir.filePath("receipt.pdf");

    QVERIFY(exportPdf(rep.layout(), path));
    QCOMPARE(fileHead(path, 4), QByteArray("%PDF"));
    QVERIFY(QFileInfo(path).size() > 1000);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString content = QString::fromLatin1(f.readAll());
    // Takes the first MediaBox in the file and captures its four numbers, which simplified() then
    // separates by single spaces for the split.
    const QRegularExpression box(QStringLiteral("/MediaBox \\[([0-9. ]+)\\]"));
    const auto match = box.match(content);
    QVERIFY(match.hasMatch());
    const QStringList numbers = match.captured(1).simplified().split(' ');
    const QStringList expected = mediaBox.split(' ');
    QCOMPARE(numbers.size(), 4);
    // A difference of less than one point is accepted, which leaves room for a writer that rounds
    // the page size to whole points.
    for (int i = 0; i < 4; ++i)
        QVERIFY2(qAbs(numbers[i].toDouble() - expected[i].toDouble()) < 1.0,
                 qPrintable(match.captured(1)));
}

void TestReport::pdfToAnUnwritablePlaceFails() {
    QTemporaryDir dir;
    Document doc = pagesWithNumbers(1);
    // exportPdf() does not create missing folders; it returns false, as it does for an empty path.
    QVERIFY(!exportPdf(doc, dir.filePath("no/such/folder/receipt.pdf")));
    QVERIFY(!exportPdf(doc, QString()));
}

void TestReport::receiptFolderKeepsEveryPreview() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("receipts");
    Document doc = pagesWithNumbers(1);
    doc.title = QStringLiteral("收件单 260305001");

    // The variable may be set in the environment the tests are started from, so it is removed
    // first. Without it the export returns an empty string.
    qunsetenv("PHOTODESK_RECEIPT_PDF_DIR");
    QCOMPARE(exportPdfToReceiptFolder(doc), QString());

    // The folder does not exist yet, so the export has to create it. The variable holds for the
    // whole process and is removed before the next checks, because a failing QCOMPARE leaves the
    // function at once and would leave it set for later tests.
    qputenv("PHOTODESK_RECEIPT_PDF_DIR", folder.toUtf8());
    const QString first = exportPdfToReceiptFolder(doc);
    const QString second = exportPdfToReceiptFolder(doc);
    qunsetenv("PHOTODESK_RECEIPT_PDF_DIR");
    // The space in the title becomes an underscore and a three-digit counter follows. The second
    // export of the same title gets 002 and does not overwrite the first.
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("收件单_260305001_001.pdf"));
    QCOMPARE(QFileInfo(second).fileName(), QStringLiteral("收件单_260305001_002.pdf"));
    QCOMPARE(fileHead(second, 4), QByteArray("%PDF"));
}

void TestReport::previewNavigatesPages() {
    pd::ui::ReportPreviewDialog dialog(pagesWithNumbers(3));
    dialog.show();
    QCOMPARE(dialog.objectName(), QStringLiteral("ReportPreview"));
    auto* next = dialog.findChild<QPushButton*>("btnNextPage");
    auto* prior = dialog.findChild<QPushButton*>("btnPriorPage");
    QVERIFY(next && prior);
    QCOMPARE(dialog.pageText(), QStringLiteral("1 / 3"));
    QVERIFY(!prior->isEnabled());

    next->click();
    QCOMPARE(dialog.pageText(), QStringLiteral("2 / 3"));
    QTest::keyClick(&dialog, Qt::Key_End);
    QCOMPARE(dialog.pageText(), QStringLiteral("3 / 3"));
    QVERIFY(!next->isEnabled());
    // On the last page nextPage() changes nothing. currentPage() counts from 0, so 2 is the page
    // shown as "3 / 3".
    dialog.nextPage();
    QCOMPARE(dialog.currentPage(), 2);
    dialog.findChild<QPushButton*>("btnFirstPage")->click();
    QCOMPARE(dialog.pageText(), QStringLiteral("1 / 3"));

    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void TestReport::previewZooms() {
    pd::ui::ReportPreviewDialog dialog(pagesWithNumbers(1));
    dialog.show();
    auto* image = dialog.findChild<QLabel*>("labPageImage");
    QVERIFY(image);
    // Fixes the zoom at a known factor, so that the later widths can be compared with width100.
    dialog.setZoom(1.0);
    const int width100 = image->width();
    dialog.findChild<QPushButton*>("btnZoomIn")->click();
    QVERIFY(image->width() > width100);
    // The zoom is a factor, not a percentage, and is limited to 4.0, so 100 ends up at 4.0.
    dialog.setZoom(100);
    QCOMPARE(dialog.zoom(), 4.0);
    dialog.findChild<QPushButton*>("btnActualSize")->click();
    QCOMPARE(image->width(), width100);
}

void TestReport::previewSavesPdf() {
    QTemporaryDir dir;
    pd::ui::ScriptedInteraction ui;
    pd::ui::ReportPreviewDialog dialog(pagesWithNumbers(2));

    // The name is given without an extension, and the file is then found as receipt.pdf: the
    // dialog adds the suffix.
    ui.queueSaveFileName(dir.filePath("receipt"));
    dialog.findChild<QPushButton*>("btnSavePdf")->click();
    QCOMPARE(fileHead(dir.filePath("receipt.pdf"), 4), QByteArray("%PDF"));
    QCOMPARE(pdfPageCount(dir.filePath("receipt.pdf")), 2);

    // Cancelling the save dialog writes nothing and says nothing.
    ui.queueSaveFileName(QString());
    dialog.savePdfCommand();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    QVERIFY(ui.messages.empty());

    // The folder "missing" does not exist, so the export fails. The user gets exactly one message,
    // and only its fixed beginning is compared.
    ui.queueSaveFileName(dir.filePath("missing/receipt.pdf"));
    dialog.savePdfCommand();
    QCOMPARE(ui.messages.size(), size_t(1));
    QVERIFY(ui.lastMessage().text.startsWith(QStringLiteral("无法保存PDF文件:")));
}

void TestReport::previewPrintsTheChosenRange() {
    QTemporaryDir dir;
    pd::ui::ReportPreviewDialog dialog(pagesWithNumbers(4));
    QPrinter printer(QPrinter::HighResolution);
    // Printing goes to a PDF file, so the test needs no real printer and can count the pages
    // afterwards.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    printer.setPageLayout(pageLayoutOf(dialog.document()));
    printer.setCopyCount(2);
    printer.setCollateCopies(true);
    // The range counts from 1 and includes both ends. The copies have to appear as further pages
    // in the file: 2 pages * 2 copies = 4.
    QVERIFY(dialog.printTo(printer, 2, 3));
    QCOMPARE(pdfPageCount(dir.filePath("printed.pdf")), 4);  // pages 2-3, twice
}

// The constructor of this static object adds the class to the factory list before main() reads it.
// The list is a static inside a function, so it exists by then in whatever order the files' static
// objects are set up.
static RegisterReportTests<TestReport> registered;
#include "test_report.moc"
