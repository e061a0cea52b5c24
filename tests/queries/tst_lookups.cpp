// The lookups, the spending ranking, the goods-sales query, the login log and the stock-in
// query: what each lists for what is typed or chosen, and what each stores.
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "QueriesTests.h"
#include "QueryShop.h"
#include "ui/DateEdit.h"
#include "queries/TfrmCustomerFind.h"
#include "queries/TfrmServiceFind.h"
#include "queries/TfrmServiceInputFind.h"
#include "queries/TfrmServiceTotalF.h"
#include "queries/TfrmUseLogFind.h"
#include "queries/TfrmWareFindF.h"

using namespace queries_test;
using namespace pd::queries;

namespace {

// Letters and digits come as key presses; Chinese characters as an input method commits them.
void type(QLineEdit* field, const QString& text) {
    // Each character is sent as an event of its own, so whatever the field does on a change runs
    // once per character, as with a real typist. For "kd135" that is five key presses; "会员"
    // arrives as two commits.
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, char(c.unicode()));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(field, &commit);
        }
    }
}

// An empty text sends just Return. That is how the rows with an empty field ask for the whole
// list, so the key must be sent even when nothing was typed.
void typeAndEnter(QLineEdit* field, const QString& text) {
    type(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The codes are chosen to tell "contains" from "begins with": C001 and C002 begin with C, SC01 has
// a C in the middle and begins with S, and D001, T120 and T135 have no C at all. Changing a code
// or a name here changes the lists expected by the item lookup.
void addItems(QueryShop& s) {
    const auto price = pd::test::samePrice(yuan("5"));
    s.shop.addItem("T135", "柯达135冲洗", "卷", price);
    s.shop.addItem("T120", "富士120冲洗", "卷", price);
    s.shop.addItem("C001", "电池", "节", price, 4);
    s.shop.addItem("C002", "相册", "本", price, 2);
    s.shop.addItem("SC01", "证照", "套", price);
    s.shop.addItem("D001", "数码冲印", "张", price);
}

}  // namespace

// Qt Test runs the private slots one by one and calls the slot of the same name ending in _data
// first, to get its rows. Every test builds its own QueryShop before it asks for a window, so no
// test relies on records left by another.
class TestLookups : public QObject {
    Q_OBJECT
private slots:
    // The expected codes stand in ascending order, because QCOMPARE on the lists checks the order
    // as well as the contents. A box named here must be the object name of a line edit in the
    // window, except cbCType, which the test handles apart.
    void customerLookup_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("code contains 01 anywhere") << "edtCCode"
                                                   << "01" << QStringList{"0123", "A01"};
        QTest::newRow("code typed in small letters") << "edtCCode"
                                                     << "a0" << QStringList{"A01"};
        QTest::newRow("name contains the text") << "edtCName"
                                                << "张" << QStringList{"0123", "B77"};
        QTest::newRow("empty code lists everyone") << "edtCCode"
                                                   << "" << QStringList{"0123", "A01", "B77"};
        QTest::newRow("initials of the name") << "edtCName"
                                              << "zs" << QStringList{"0123"};
        QTest::newRow("initials anywhere") << "edtCName"
                                           << "Z" << QStringList{"0123", "B77"};
        // Telephone numbers are searched through the name box. The number stored for A01 is
        // 0571-8888-1234, so 8888 matches in its middle, and no name has to match.
        QTest::newRow("a piece of a telephone number") << "edtCName"
                                                       << "8888" << QStringList{"A01"};
        // In an SQL LIKE pattern the underscore stands for one arbitrary character, so an
        // unescaped 0_2 would match the beginning of 0123. Taken literally it occurs in none of
        // the three codes, and the list must be empty.
        QTest::newRow("_ in the code is no wildcard") << "edtCCode"
                                                      << "0_2" << QStringList{};
        QTest::newRow("type lists one price type") << "cbCType"
                                                   << "会员" << QStringList{"A01"};
        // The stored price type is 行业VIP价. The typed text lacks the last character and has small
        // letters, and must still choose B77.
        QTest::newRow("VIP type typed in small letters") << "cbCType"
                                                         << "行业vip" << QStringList{"B77"};
        QTest::newRow("type naming none lists everyone")
            << "cbCType"
            << "散客" << QStringList{"0123", "A01", "B77"};
    }
    void customerLookup() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        // The customers go in as B77, A01, 0123, the reverse of the order expected, so a list in
        // order of entry would fail the first comparison.
        QueryShop s;
        s.shop.addCustomer("B77", "张大", "行业VIP价");
        s.shop.addCustomer("A01", "李四", "会员价");
        s.shop.addCustomer("0123", "张三", "门市价");
        s.shop.exec("UPDATE Customer SET cTelephone='0571-8888-1234' WHERE cCode='A01'");
        auto& window = pd::ui::forms::get<TfrmCustomerFind>();
        window.openQuery();
        QCOMPARE(shown(*window.dxdCustomer, "cCode"), (QStringList{"0123", "A01", "B77"}));
        // The type box is a combo box and filters while it is typed in, with no Enter. It also has
        // to be reached through its lineEdit(), since a search for a QLineEdit of that name would
        // not find the combo box.
        if (box == "cbCType")
            type(window.cbCType->lineEdit(), typed);
        else
            typeAndEnter(window.findChild<QLineEdit*>(box), typed);
        QCOMPARE(shown(*window.dxdCustomer, "cCode"), codes);
        // Closing the window has to close the shared customer dataset too. The check comes after
        // the comparison because the grid's rows are read from the open query.
        window.FormClose();
        QVERIFY(!DM->Customer.isOpen());
        QVERIFY(s.ui.messages.empty());
    }

    void itemLookup_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        // One small c has to find three codes: case is ignored, and SC01 counts because the letter
        // may stand anywhere in the code.
        QTest::newRow("code contains C") << "cbSCode"
                                         << "c" << QStringList{"C001", "C002", "SC01"};
        QTest::newRow("name contains 120") << "cbSName"
                                           << "120" << QStringList{"T120"};
        QTest::newRow("empty name lists every item")
            << "cbSName"
            << "" << QStringList{"C001", "C002", "D001", "SC01", "T120", "T135"};
        // Initials and digits mix in one search: 柯达 gives kd and the digits stand for themselves,
        // so kd135 finds 柯达135冲洗.
        QTest::newRow("initials of the name") << "cbSName"
                                              << "kd135" << QStringList{"T135"};
        // A category is decided by the first letter of the code, not by a field of the item. SC01
        // contains a C but begins with S, so it is missing here and appears alone in the next row.
        QTest::newRow("retail category lists codes beginning with C")
            << "cbSType"
            << "商品零售" << QStringList{"C001", "C002"};
        QTest::newRow("production category lists codes beginning with S")
            << "cbSType"
            << "制作服务" << QStringList{"SC01"};
        QTest::newRow("category naming none lists every item")
            << "cbSType"
            << "胶卷" << QStringList{"C001", "C002", "D001", "SC01", "T120", "T135"};
    }
    void itemLookup() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        QueryShop s;
        addItems(s);
        auto& window = pd::ui::forms::get<TfrmServiceFind>();
        window.openQuery();
        // Unlike the customer window, the three boxes here are all combo boxes, so one search by
        // object name serves them. The code and name boxes still wait for Enter; the category box
        // answers to typing alone.
        auto* combo = window.findChild<QComboBox*>(box);
        if (box == "cbSType")
            type(combo->lineEdit(), typed);
        else
            typeAndEnter(combo->lineEdit(), typed);
        QCOMPARE(shown(*window.dxdbgService, "sCode"), codes);
        window.FormClose();
        QVERIFY(!DM->Service.isOpen());
    }

    void itemLookupShowsTheCostPriceToEveryGrade() {
        QueryShop s;
        // The grade is set before the window is opened, so anything the opening might do with it
        // has the value in place. The cost column must then be visible for this grade as well.
        DM->operatorGrade = 2;
        s.shop.addItem("C001", "电池", "节", pd::test::samePrice(yuan("5")), 4);
        // Money is stored as whole ten-thousandths of a yuan: 35000 / 10000 = 3.5, which the grid
        // shows as ￥3.50. The price of 5 yuan differs from it, so a column showing the wrong price
        // would be noticed.
        s.shop.exec("UPDATE Service SET sCostPrice = 35000");
        auto& window = pd::ui::forms::get<TfrmServiceFind>();
        window.openQuery();
        pd::ui::DbGrid& grid = *window.dxdbgService;
        const int cost = grid.columnIndex("sCostPrice");
        QVERIFY(cost >= 0);
        QVERIFY(grid.column(cost).visible);
        QCOMPARE(grid.column(cost).caption, QStringLiteral("成本价"));
        QCOMPARE(grid.displayText(0, cost), QStringLiteral("￥3.50"));
        QVERIFY(grid.isReadOnly());
        QCOMPARE(grid.columnCount(), 17);
    }

    // Jobs are grouped by code and name together and ranked by their sum, largest first. C01 as 张三
    // gives 10 + 15.5 = 25.50, C01 as 张叁 stands apart with 40.00, and the two jobs without a
    // customer add up to 3 + 4 = 7.00.
    void rankingIsComputedOncePerOpening() {
        QueryShop s;
        s.addArchivedJob("1", "C01", "张三", yuan("10"));
        s.addArchivedJob("2", "C01", "张三", yuan("15.5"));
        s.addArchivedJob("3", "C01", "张叁", yuan("40"));  // renamed: a line of its own
        s.addArchivedJob("4", "", "", yuan("3"));          // walk-in jobs: one group
        s.addArchivedJob("5", "", "", yuan("4"));
        auto& window = pd::ui::forms::get<TfrmServiceTotalF>();
        QCOMPARE(window.dxgServiceTotal->rowCount(), 0);  // empty until asked

        window.bbtnTotal->click();
        pd::ui::DbGrid& grid = *window.dxgServiceTotal;
        QCOMPARE(shown(grid, "cName"), (QStringList{"张叁", "张三", ""}));
        const int total = grid.columnIndex("TotalMoney");
        QCOMPARE(grid.displayText(0, total), QStringLiteral("￥40.00"));
        QCOMPARE(grid.displayText(1, total), QStringLiteral("￥25.50"));
        QCOMPARE(grid.displayText(2, total), QStringLiteral("￥7.00"));

        // Jobs archived meanwhile appear only after the window was closed and opened again.
        s.addArchivedJob("6", "C02", "李四", yuan("100"));
        // A second click in the same opening must leave the three groups as they were, although
        // C02 has just been archived with 100 yuan. Closing empties the grid, and the next click
        // computes afresh, which puts C02 above the 40 yuan that led before.
        window.bbtnTotal->click();
        QCOMPARE(grid.rowCount(), 3);
        window.FormClose();
        QCOMPARE(grid.rowCount(), 0);
        window.bbtnTotal->click();
        QCOMPARE(shown(grid, "cCode").value(0), QStringLiteral("C02"));
        QVERIFY(s.ui.messages.empty());
    }

    void salesQuery_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        // C001 stands twice because the query lists sold lines, not items: it was sold once in job
        // 2 and once in job 3.
        QTest::newRow("C lists every stock item's line by code")
            << "C" << QStringList{"C001", "C001", "C002"};
        QTest::newRow("small c is typed as C") << "c0" << QStringList{"C001", "C001", "C002"};
        // C001, C002 and SC01 contain a 0 but no code begins with one, so a search inside the code
        // would list four lines where none is expected.
        QTest::newRow("a code's beginning, not its middle") << "0" << QStringList{};
        QTest::newRow("empty field lists every archived line")
            << "" << QStringList{"C001", "C001", "C002", "SC01", "T135"};
    }
    void salesQuery() {
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        QueryShop s;
        s.addArchivedJob("1", "C01", "张三", yuan("10"), {"T135", "C002"});
        s.addArchivedJob("2", "", "", yuan("10"), {"C001", "SC01"});
        s.addArchivedJob("3", "", "", yuan("10"), {"C001"});
        // C003 would show up under C and under the empty field if open jobs were counted; its
        // absence from the expected lists is the check.
        s.addOpenJob("4", "", "", QueryShop::today(), "C003");  // not archived: not counted
        auto& window = pd::ui::forms::get<TfrmWareFindF>();
        QCOMPARE(window.dxDBGrid1->rowCount(), 0);
        typeAndEnter(window.edtSCode, typed);
        QCOMPARE(shown(*window.dxDBGrid1, "sCode"), codes);
        QVERIFY(!window.dxDBGrid1->column(window.dxDBGrid1->columnIndex("_index")).visible);
        window.FormClose();
        QCOMPARE(window.edtSCode->text(), QString());
        QVERIFY(!DM->WareFind.isOpen());
    }

    void loginLogFiltersReplaceEachOther() {
        QueryShop s;
        s.addUseLog("01", "店长", QueryShop::today().addDays(-1));
        s.addUseLog("02", "王五", QueryShop::today().addDays(-1));
        s.addUseLog("01", "店长", QueryShop::today());
        auto& window = pd::ui::forms::get<TfrmUseLogFind>();
        window.openQuery();
        pd::ui::DbGrid& grid = *window.dxdbgUseLog;
        QCOMPARE(shown(grid, "_index"), (QStringList{"1", "2", "3"}));

        typeAndEnter(window.edtoCode, "01");
        QCOMPARE(shown(grid, "_index"), (QStringList{"1", "3"}));
        // Yesterday has records 1 and 2. Had the code 01 stayed in force beside the date, record 1
        // alone would be left, so the second row proves that the date replaced the code.
        window.dedtLoginDate->setDateValue(QueryShop::today().addDays(-1));
        QCOMPARE(shown(grid, "_index"), (QStringList{"1", "2"}));
        QCOMPARE(window.edtoCode->text(), QString());  // that filter no longer applies
        typeAndEnter(window.edtoCode, "02");
        QCOMPARE(shown(grid, "_index"), QStringList{"2"});
        // The list alone cannot show that the date was dropped, since record 2 is also from
        // yesterday and would pass both filters. The emptied date field is what tells the two
        // cases apart.
        QVERIFY(window.dedtLoginDate->isEmpty());
        // Two Backspaces remove the two characters of 02, and Enter on the emptied field lists the
        // whole log again. Typing adds to what the field holds, so it has to be cleared by keys
        // first.
        QTest::keyClick(window.edtoCode, Qt::Key_Backspace);
        QTest::keyClick(window.edtoCode, Qt::Key_Backspace);
        QTest::keyClick(window.edtoCode, Qt::Key_Return);
        QCOMPARE(grid.rowCount(), 3);
        window.dedtLoginDate->setDateValue(QueryShop::today().addDays(5));
        QCOMPARE(grid.rowCount(), 0);
        window.dedtLoginDate->setDateValue(QDate());
        QCOMPARE(grid.rowCount(), 3);
        QVERIFY(s.ui.messages.empty());
    }

    void loginLogStoresOnlyTheRemark() {
        QueryShop s;
        s.addUseLog("01", "店长", QueryShop::today().addDays(-1));
        s.addUseLog("02", "王五", QueryShop::today());
        auto& window = pd::ui::forms::get<TfrmUseLogFind>();
        window.openQuery();
        pd::ui::DbGrid& grid = *window.dxdbgUseLog;
        // typeIntoCell reports whether the cell took the text. The operator's name has to refuse
        // it, while the remark in the same row accepts it.
        QVERIFY(!typeIntoCell(grid, 0, "oName", QStringLiteral("别人")));
        QVERIFY(typeIntoCell(grid, 0, "lMemo", QStringLiteral("代班")));
        grid.setCurrentRow(1);  // leaving the row stores it
        QCOMPARE(s.shop.field("UseLog", "_index", "1", "lMemo"), QStringLiteral("代班"));
        QCOMPARE(s.shop.field("UseLog", "_index", "1", "oName"), QStringLiteral("店长"));

        // A remark typed and the window closed straight away is stored as well.
        QVERIFY(typeIntoCell(grid, 1, "lMemo", QStringLiteral("早退")));
        window.FormClose();
        QCOMPARE(s.shop.field("UseLog", "_index", "2", "lMemo"), QStringLiteral("早退"));
        QVERIFY(DM->UseLog.isOpen());  // the log stays open; the next opening reads it again
        QVERIFY(s.ui.messages.empty());
    }

    void loginLogRowsHaveNoAlternatingColours() {
        QueryShop s;
        // Two records are needed so that the model has rows 0 and 1 to compare. With alternating
        // colours their backgrounds would differ.
        s.addUseLog("01", "店长", QueryShop::today());
        s.addUseLog("02", "王五", QueryShop::today());
        auto& window = pd::ui::forms::get<TfrmUseLogFind>();
        window.openQuery();
        QAbstractItemModel* model = window.dxdbgUseLog->view()->model();
        QCOMPARE(model->data(model->index(1, 1), Qt::BackgroundRole),
                 model->data(model->index(0, 1), Qt::BackgroundRole));
    }

    void stockInQueryNewestFirstWithBothFilters_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QStringList>("listed");
        const QDate today = QueryShop::today();
        QTest::newRow("every record, newest first")
            << "" << QDate() << QStringList{"C002 -1", "C001 5", "C001 3", "C101 7"};
        // The code is matched from its beginning: C00 fits C001 and C002 but not C101.
        QTest::newRow("code by its beginning")
            << "C00" << QDate() << QStringList{"C002 -1", "C001 5", "C001 3"};
        QTest::newRow("one date") << "" << today.addDays(-3) << QStringList{"C101 7"};
        // Here the two filters hold together, unlike those of the login log. The small c is
        // accepted, and both deliveries of C001 are from the chosen day.
        QTest::newRow("code and date together")
            << "c001" << today << QStringList{"C001 5", "C001 3"};
    }
    void stockInQueryNewestFirstWithBothFilters() {
        QFETCH(QString, code);
        QFETCH(QDate, date);
        QFETCH(QStringList, listed);
        QueryShop s;
        const QDate today = QueryShop::today();
        // This record has the latest time of day but the earliest date. Sorting by time alone
        // would put 16:00 first; by date and time it comes last.
        s.addStockIn("C101", 7, today.addDays(-3), "16:00");
        s.addStockIn("C001", 3, today, "09:10");
        s.addStockIn("C001", 5, today, "09:10");  // the same minute, entered later
        s.addStockIn("C002", -1, today, "10:05");
        auto& window = pd::ui::forms::get<TfrmServiceInputFind>();
        window.openQuery();
        window.dedtDate->setDateValue(date);
        typeAndEnter(window.edtSCode, code);
        QStringList rows;
        // The code and the quantity are joined into one text, such as "C001 5", because two rows
        // share the code C001 and just the quantity shows which of them comes first.
        for (int row = 0; row < window.dxdbgServiceInput->rowCount(); ++row)
            rows << window.dxdbgServiceInput->value(row, "siCode").toString() + " " +
                        window.dxdbgServiceInput->value(row, "siNumber").toString();
        QCOMPARE(rows, listed);
        QVERIFY(window.dxdbgServiceInput->isReadOnly());
        window.FormClose();
        QCOMPARE(window.dxdbgServiceInput->rowCount(), 0);
        QVERIFY(s.ui.messages.empty());
    }
};

static RegisterQueriesTests<TestLookups> registerLookups;
#include "tst_lookups.moc"
