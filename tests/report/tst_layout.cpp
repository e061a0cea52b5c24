// The report engine's handling of real content: texts that wrap and push down what lies below,
// numbers that shrink to stay whole, lines that close up, totals that keep their last row,
// roll paper, page counts, barcodes, and PDF text that copies out as printed.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "ReportTests.h"
#include "data/Database.h"
#include "data/Query.h"
#include "report/Barcode.h"
#include "report/Document.h"
#include "report/PageSource.h"
#include "report/Report.h"
#include "report/TextMetrics.h"

using namespace pd::report;

namespace {

// A table of lines with a code, a name and a number per row.
struct Lines {
    // The order of these members matters. They are destroyed from the last to the first: the query
    // goes before the database it reads, and the directory is removed last, after the database
    // inside it is gone.
    QTemporaryDir dir;
    pd::Database db;
    // A pointer, because the query is created in the constructor body once the table exists and is
    // filled.
    std::unique_ptr<pd::Query> query;

    explicit Lines(const QStringList& names) {
        db.create(dir.filePath(QStringLiteral("DSDB.mdb")));
        db.exec(QStringLiteral("CREATE TABLE Lines(sCode TEXT(20), sName TEXT(50), bNumber TEXT(20))"));
        // Row i gets the code T followed by i and the number i + 1, so the first row is T0 with
        // number 1. The tests recognise rows by these codes.
        for (int i = 0; i < names.size(); ++i)
            db.exec(QStringLiteral("INSERT INTO Lines VALUES('T%1','%2','%3')")
                        .arg(i)
                        .arg(names[i])
                        .arg(i + 1));
        query = std::make_unique<pd::Query>(db, QStringLiteral("lines"));
        // Ordering by rowid returns the rows as they were inserted, which the expected sequences
        // T0, T1 and so on rely on.
        query->setSql(QStringLiteral("Select * From Lines Order By rowid"));
        // The query is already open when a test hands its raw pointer to a report. Lines keeps
        // ownership, so it must outlive the layout that reads from it.
        query->open();
    }
};

QStringList repeated(const QString& text, int times) {
    QStringList out;
    for (int i = 0; i < times; ++i) out << text;
    return out;
}

// Where a program lives, or empty (the test says which package brings it).
QString tool(const char* name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

}  // namespace

// Lengths are millimetres, and positions in a finished document are measured from the page's edge.
// An element at 0 in the first band under a 4 mm margin therefore has its top at 4. The tests
// compute their expected positions by adding margin, bands above and the element's own offset.
class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void wrappedTextGrowsItsRowAndPushesWhatIsBelow();
    void longNumberShrinksToItsColumn_data();
    void longNumberShrinksToItsColumn();
    void emptyLineClosesUpUnlessSomethingPrintsBeside_data();
    void emptyLineClosesUpUnlessSomethingPrintsBeside();
    void totalsTakeTheLastRowToTheNextPage();
    void rollPaperIsOnePageAsLongAsTheSlip();
    void pageCountPrintsOnlyOnSlipsOfSeveralPages();
    void barcodeFitsItsBoxAgainstItsEdge_data();
    void barcodeFitsItsBoxAgainstItsEdge();
    void pdfTextCopiesOutAsPrinted();
};

void TestLayout::wrappedTextGrowsItsRowAndPushesWhatIsBelow() {
    const QString longName = QStringLiteral("富士专业彩色负片冲洗加扫描刻录光盘及索引小样一套");
    Lines lines({longName, QStringLiteral("胶卷冲洗")});
    Report rep;
    // A page 200 mm high leaves room for both rows even after the first has grown, so no page
    // break disturbs the positions.
    rep.setPageSizeMm(100, 200);
    rep.setMarginsMm(4);
    rep.setDataset(lines.query.get());
    rep.detailBand().setHeight(5);
    rep.detailBand().addField("code", {0, 0, 10, 5}, "sCode");
    rep.detailBand().addField("name", {10, 0, 20, 5}, "sName").setWordWrap(true);
    rep.detailBand().addField("number", {0, 5, 10, 5}, "bNumber");  // below the name
    // The height set last is the one that counts. The 10 mm row takes in the number starting at 5
    // mm, and the second row's position below is computed from it.
    rep.detailBand().setHeight(10);

    const Document doc = rep.layout();
    const auto names = doc.items("name");
    QCOMPARE(names.size(), 2);
    const Item& name = *names[0];
    QCOMPARE(name.text, longName);  // the whole name, for search and copy
    QVERIFY(name.lines.size() >= 2);
    // Joining the lines must give back the name exactly, so breaking neither loses a character nor
    // adds one.
    QCOMPARE(name.lines.join(QString()), longName);
    // Each line has to fit the 20 mm column when measured in the item's own font; the tiny
    // allowance covers floating-point rounding.
    for (const QString& line : name.lines)
        QVERIFY2(textWidthMm(line, name.fontSize, name.bold) <= 20 + 1e-6, qPrintable(line));
    // The designed 5 mm already hold the first line, so only further lines add height: a name on
    // three lines would grow by two line heights.
    const double growth = (name.lines.size() - 1) * name.lineHeight;
    QCOMPARE(name.rect.height(), 5 + growth);
    // The code beside it stays; the number below it and the next row move down.
    QCOMPARE(doc.items("code")[0]->rect.top(), 4.0);
    // Margin 4, the number's own offset 5, then the growth of the name above it. The code in the
    // same row starts level with the name and so does not move.
    QCOMPARE(doc.items("number")[0]->rect.top(), 4 + 5 + growth);
    // The second row starts one full 10 mm row plus the growth below the margin.
    QCOMPARE(doc.items("code")[1]->rect.top(), 4 + 10 + growth);
    QVERIFY(names[1]->lines.size() == 1);
}

void TestLayout::longNumberShrinksToItsColumn_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("smaller");
    // Both amounts go into the same 16 mm column, so the length of the text alone decides whether
    // the font shrinks.
    QTest::newRow("a price that fits keeps its size") << "￥10.00" << false;
    QTest::newRow("a large amount shrinks, whole") << "￥15239902.50" << true;
}

void TestLayout::longNumberShrinksToItsColumn() {
    QFETCH(QString, amount);
    QFETCH(bool, smaller);
    Report rep;
    rep.setPageSizeMm(58, 50);
    rep.setMarginsMm(5);
    rep.titleBand().addLabel("money", {30, 0, 16, 5}, amount).setShrinkToFit(true)
        .setAlign(Align::Right);
    const Item& money = *rep.layout().items("money").first();
    QCOMPARE(money.text, amount);
    // The label sets no font, so 9 is the size it starts from, and anything below means it was
    // shrunk.
    QCOMPARE(money.fontSize < 9, smaller);
    QVERIFY(textWidthMm(money.text, money.fontSize, money.bold) <= 16);
    // The column begins at 30 and is 16 wide, so it ends at 46; the 5 mm margin puts that edge at
    // 51 on the page. Shrinking must not move it.
    QCOMPARE(money.rect.right(), 5 + 46.0);  // right-aligned in its unchanged column
}

void TestLayout::emptyLineClosesUpUnlessSomethingPrintsBeside_data() {
    QTest::addColumn<QString>("beside");
    QTest::addColumn<double>("nextTop");
    // The total sits 5 mm down in its band under a 4 mm margin, which gives 9. When the empty line
    // closes up, its 5 mm drop out and 4 is left.
    QTest::newRow("alone on its line: the next line moves up") << "" << 4.0;
    QTest::newRow("something beside it: the line stays") << "开票:小王" << 9.0;
}

void TestLayout::emptyLineClosesUpUnlessSomethingPrintsBeside() {
    QFETCH(QString, beside);
    QFETCH(double, nextTop);
    Report rep;
    rep.setPageSizeMm(58, 100);
    rep.setMarginsMm(4);
    Band& summary = rep.summaryBand();
    // Only this label may collapse. The one beside it has no such flag, yet when it is empty too
    // it does not hold the line open.
    summary.addLabel("prepay", {0, 0, 25, 5}, "").setCollapseWhenEmpty(true);
    summary.addLabel("beside", {25, 0, 25, 5}, beside);
    summary.addLabel("total", {0, 5, 50, 5}, "合计:￥35.00");
    summary.setHeight(10);
    const Document doc = rep.layout();
    QCOMPARE(doc.items("total").first()->rect.top(), nextTop);
    // In both rows the empty label leaves no item in the document, whether or not its line closed
    // up.
    QVERIFY(doc.items("prepay").isEmpty());
}

void TestLayout::totalsTakeTheLastRowToTheNextPage() {
    // 100 x 100 mm with 4 mm margins: a 20 mm title, six 10 mm rows and a 20 mm summary would
    // need 100 mm; the summary does not fit after the sixth row.
    Lines lines(repeated(QStringLiteral("胶卷冲洗"), 6));
    Report rep;
    rep.setPageSizeMm(100, 100);
    rep.setMarginsMm(4);
    // Title and six rows take 80 of the 92 mm between the margins, so all six would fit. This
    // setting sends the sixth on with the summary, which would otherwise stand alone on page two.
    rep.setKeepSummaryWithLastDetail(true);
    rep.setDataset(lines.query.get());
    rep.titleBand().setHeight(20).addText("caption", {0, 0, 40, 6}, "收件单");
    // Left off the first page, so its 8 mm count against the second page and not against the title
    // page.
    rep.pageHeaderBand().setPrintOnFirstPage(false).setHeight(8).addText("continued", {0, 0, 40, 6},
                                                                         "NO.12 续");
    rep.detailBand().setHeight(10).addField("sCode", {0, 0, 20, 5}, "sCode");
    rep.summaryBand().setHeight(20).addText("total", {0, 0, 40, 5}, "合计:￥60.00");

    const Document doc = rep.layout();
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.pages[0].texts(), (QStringList{"收件单", "T0", "T1", "T2", "T3", "T4"}));
    QCOMPARE(doc.pages[1].texts(), (QStringList{"NO.12 续", "T5", "合计:￥60.00"}));
    // On page two the margin of 4 and the header of 8 put the moved row at 12, and its 10 mm put
    // the total at 22.
    QCOMPARE(doc.pages[1].find("sCode")->rect.top(), 12.0);
    QCOMPARE(doc.pages[1].find("total")->rect.top(), 22.0);
    QCOMPARE(doc.texts("sCode").size(), 6);  // the row moved, it did not print twice
    // Laid out a page at a time, as the preview asks for them, the pages are the same.
    const auto pages = rep.pages();
    const Document paged = collectPages(*pages);
    QCOMPARE(paged.pageCount(), 2);
    QCOMPARE(paged.pages[1].texts(), doc.pages[1].texts());
}

void TestLayout::rollPaperIsOnePageAsLongAsTheSlip() {
    Lines lines(repeated(QStringLiteral("胶卷冲洗"), 40));
    Report rep;
    rep.setPageSizeMm(58, 100);
    rep.setMarginsMm(5, 3, 5, 3);
    // With this set, the height of 100 given above is no limit: the page grows to the content and
    // no row causes a break.
    rep.setPageHeightFollowsContent(true);
    rep.setDataset(lines.query.get());
    rep.titleBand().setHeight(20).addText("caption", {0, 0, 40, 6}, "收件单");
    // This header is meant for later pages. With a single page it must neither print nor add to
    // the length.
    rep.pageHeaderBand().setPrintOnFirstPage(false).addText("continued", {0, 0, 40, 6}, "续");
    rep.detailBand().setHeight(4.5).addField("sCode", {0, 0, 20, 4.5}, "sCode");
    rep.summaryBand().setHeight(10).addText("total", {0, 0, 40, 5}, "合计");

    const Document doc = rep.layout();
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.texts("sCode").size(), 40);
    QCOMPARE(doc.pageSize.width(), 58.0);
    // Forty rows of 4.5 mm make 180, so the page is 3 + 20 + 180 + 10 + 3 = 216 mm long.
    QCOMPARE(doc.pageSize.height(), 3 + 20 + 40 * 4.5 + 10 + 3);
    QVERIFY(!doc.containsText(QStringLiteral("续")));
    const auto pages = rep.pages();
    // The page source has to report the final length and count before the test has asked it for a
    // page.
    QCOMPARE(pages->pageSize(), doc.pageSize);
    QCOMPARE(pages->pageCount(), 1);
}

void TestLayout::pageCountPrintsOnlyOnSlipsOfSeveralPages() {
    // Between the margins there are 92 mm. Three rows need 30 and stay on one page; twelve need
    // 120, and since at most nine fit on a page they run on to a second.
    for (int rows : {3, 12}) {
        Lines lines(repeated(QStringLiteral("胶卷冲洗"), rows));
        Report rep;
        rep.setPageSizeMm(100, 100);
        rep.setMarginsMm(4);
        rep.setDataset(lines.query.get());
        rep.pageHeaderBand().addSystem("pages", {50, 0, 42, 5}, SystemField::PageOfPages)
            .setFormat("第%1/%2页");
        rep.detailBand().setHeight(10).addField("sCode", {0, 0, 20, 5}, "sCode");
        const Document doc = rep.layout();
        if (rows == 3) {
            QCOMPARE(doc.pageCount(), 1);
            QVERIFY(doc.items("pages").isEmpty());
        } else {
            QCOMPARE(doc.pageCount(), 2);
            QCOMPARE(doc.texts("pages"), (QStringList{"第1/2页", "第2/2页"}));
        }
        const auto pages = rep.pages();
        // The first page already prints 第1/2页, so even when pages are delivered one at a time the
        // total must be known before the first is handed out.
        QCOMPARE(collectPages(*pages).texts("pages"), doc.texts("pages"));
    }
}

void TestLayout::barcodeFitsItsBoxAgainstItsEdge_data() {
    QTest::addColumn<double>("boxWidth");
    QTest::addColumn<double>("module");
    QTest::newRow("room enough: bars of 0.25 mm") << 55.0 << 0.25;
    // The code is 101 modules wide and has 10 blank ones on either side, 121 together. At 0.25 mm
    // that is 30.25 mm, which fits a 55 mm box but not one of 20 mm, so there the module becomes
    // 20 / 121, about 0.165 mm.
    QTest::newRow("a narrow box: thinner bars, quiet zones kept") << 20.0 << 20.0 / 121;
}

void TestLayout::barcodeFitsItsBoxAgainstItsEdge() {
    QFETCH(double, boxWidth);
    QFETCH(double, module);
    const Code128 code = encodeCode128(QStringLiteral("260317012345"));
    // Start, six pairs and check are eight symbols of 11 modules, which is 88; the stop symbol has
    // 13, and that makes 101.
    QCOMPARE(code.modules, 101);  // start, six digit pairs, check, stop
    QVERIFY(!encodeCode128(QStringLiteral("示范")).isValid());
    QVERIFY(!encodeCode128(QString()).isValid());

    Report rep;
    rep.setPageSizeMm(100, 100);
    rep.setMarginsMm(4);
    // The left edge is derived from the width so that the box always ends at 92, which the 4 mm
    // margin turns into 96 on the page. Both widths can then be checked against the same right
    // edge.
    rep.titleBand().addBarcode("bars", {92 - boxWidth, 10, boxWidth, 6}, "260317012345")
        .setAlign(Align::Right);
    rep.titleBand().addBarcode("nothing", {0, 20, 40, 6}, "示范");
    const Document doc = rep.layout();
    // A text that Code 128 cannot encode leaves no item at all, rather than an empty box.
    QVERIFY(doc.items("nothing").isEmpty());
    const Item& bars = *doc.items("bars").first();
    QCOMPARE(bars.kind, Item::Kind::Barcode);
    QCOMPARE(bars.barcode, QStringLiteral("260317012345"));
    // The item is as wide as the symbol with its quiet zones and not as wide as the box: 30.25 mm
    // in the 55 mm box, the full 20 mm in the narrow one.
    QVERIFY(qAbs(bars.rect.width() - 121 * module) < 1e-9);
    QVERIFY(qAbs(bars.rect.right() - 96) < 1e-9);
    QCOMPARE(bars.bars.size(), code.bars.size());
    // Ten modules of white on either side of the bars.
    QVERIFY(qAbs(bars.bars.first().left() - (bars.rect.left() + 10 * module)) < 1e-9);
    QVERIFY(qAbs(bars.bars.last().right() - (bars.rect.right() - 10 * module)) < 1e-9);
}

void TestLayout::pdfTextCopiesOutAsPrinted() {
    const QString pdftotext = tool("pdftotext");
    // A missing tool fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext is missing: scripts/deps installs poppler-utils");
    QTemporaryDir dir;
    Report rep(QStringLiteral("qrepGet"));
    rep.setPageSizeMm(100, 60);
    rep.setMarginsMm(4);
    // Characters whose glyphs the CJK font shares with radicals and variants, digits after a
    // letter, and a space.
    const QStringList texts{"示范冲印店", "NO.12", "T000 胶卷冲洗", "金额:￥20.00", "一二八十"};
    // The texts stand 6 mm apart, so the five end at 30 mm and fit on the one 60 mm page.
    for (int i = 0; i < texts.size(); ++i)
        rep.titleBand().addText(QStringLiteral("t%1").arg(i), {0, i * 6.0, 90, 6}, texts[i])
            .setFont(10, i == 1);
    const QString path = dir.filePath("slip.pdf");
    QVERIFY(exportPdf(rep.layout(), path));

    QProcess extract;
    // The last argument, a dash, makes pdftotext write to standard output, where the test reads
    // it; -layout keeps the text arranged as on the page.
    extract.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY(extract.waitForFinished(30000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    // Each text must be found unbroken, the space inside the third one included. Their order in
    // the output is not checked.
    for (const QString& expected : texts) QVERIFY2(text.contains(expected), qPrintable(text));
}

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included below
// it; without that the link lacks its meta-object.
static RegisterReportTests<TestLayout> registered;
#include "tst_layout.moc"
