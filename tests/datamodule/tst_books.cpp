// Rules of the books that several windows follow, each written once: which items have a stock
// on the shelf (the intake page, the appended line, the correction, the commit, the stock-in
// window), and what a choice in the type boxes selects (the lookups and the member and
// catalogue windows, which each once kept their own lists).
#include <QtTest>

#include "books/Categories.h"
#include "books/Stock.h"

class BooksTest : public QObject {
    Q_OBJECT

private slots:
    void stockItem_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("stockItem");
        QTest::newRow("a code beginning with C") << "C001" << true;
        QTest::newRow("a lower-case c, as the codes compare") << "c001" << true;
        QTest::newRow("blanks typed around the code") << "  C001 " << true;
        QTest::newRow("a service") << "A001" << false;
        QTest::newRow("C later in the code") << "AC01" << false;
        QTest::newRow("no code") << "" << false;
        QTest::newRow("blanks only") << "   " << false;
    }
    void stockItem() {
        QFETCH(QString, code);
        QFETCH(bool, stockItem);
        QCOMPARE(pd::stock::isStockItem(code), stockItem);
    }

    void typeBoxChoice_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("priceType");
        QTest::addColumn<QString>("codePattern");
        QTest::newRow("nothing chosen lists every customer and item") << -1 << "" << "%%";
        QTest::newRow("the first kind") << 0 << "门市价" << "T%";
        QTest::newRow("goods on the shelf") << 3 << "门市VIP价" << "C%";
        QTest::newRow("the last item kind") << 4 << "会员VIP价" << "S%";
        QTest::newRow("the last customer kind") << 5 << "行业VIP价" << "%%";
        QTest::newRow("past the list") << 6 << "" << "%%";
    }
    void typeBoxChoice() {
        QFETCH(int, item);
        QFETCH(QString, priceType);
        QFETCH(QString, codePattern);
        QCOMPARE(pd::books::priceTypeOfItem(item), priceType);
        QCOMPARE(pd::books::codePatternOfItem(item), codePattern);
    }

};

int runBooksTests(int argc, char** argv) {
    BooksTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_books.moc"
