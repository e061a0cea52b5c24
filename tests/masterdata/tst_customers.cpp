// The member-customer window: searches, the price-type filter, the birthday lists on the
// program's clock, the workbook export, refused card numbers, and what the window keeps between
// openings.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "MasterDataTests.h"
#include "MasterDesk.h"
#include "data/Money.h"
#include "masterdata/TfrmCustomerManage.h"
#include "ui/DbEdits.h"
#include "ui/DbNavigator.h"

using mdtest::MasterDesk;
using mdtest::shown;
using pd::masterdata::TfrmCustomerManage;
using pd::ui::DbNavigator;
using pd::ui::MsgKind;

namespace {

// Four members: card numbers that contain "01" in different places, four price types.
void addMembers(pd::test::ShopFixture& shop) {
    // The rows are not entered in card-number order: A01 goes in before 0123, so a list that reads
    // 0123, A01, B77, C05 has been sorted by card number.
    shop.addCustomer(QStringLiteral("A01"), QStringLiteral("张三"), QStringLiteral("会员价"), true);
    // 张 ends this name and begins 张三, so a search for 张 finds both only if it looks anywhere in
    // the name. This is also the one member added without the last argument, which the export test
    // relies on when it filters on cIfChalkItUp.
    shop.addCustomer(QStringLiteral("0123"), QStringLiteral("李张"), QStringLiteral("门市价"));
    // This price type begins with the same two characters as 会员价, so a filter that compared only
    // beginnings would mix B77 with A01.
    shop.addCustomer(QStringLiteral("B77"), QStringLiteral("王五"), QStringLiteral("会员VIP价"),
                     true);
    shop.addCustomer(QStringLiteral("C05"), QStringLiteral("赵六"), QStringLiteral("行业价"), true);
}

// Writes the amount straight to the Customer table, past the window's own dataset, so tests call
// it before the window opens. A card number that has no row changes nothing and raises no failure
// here.
void setSpending(pd::test::ShopFixture& shop, const QString& code, pd::Money amount) {
    pd::Query q(shop.dm->DSDB, QStringLiteral("spending"));
    q.setSql(QStringLiteral("UPDATE Customer SET cAddUpMoney=:_cAddUpMoney WHERE cCode=:_cCode"));
    q.bindMoney(QStringLiteral("_cAddUpMoney"), amount);
    q.bindText(QStringLiteral("_cCode"), code);
    q.execSql();
}

}  // namespace

// Each test builds its own MasterDesk and adds its own customers, so no test depends on rows left
// by another. Functions ending in _data fill a table, and Qt Test runs the function of the same
// name once for each row of it.
class CustomerWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and after each data row. The window keeps its
    // page and search texts between openings, so without this call the texts of one row would
    // still be there in the next.
    void cleanup() { pd::ui::forms::clear(); }

    // The box column is the object name of the search field, which search() looks up with
    // findChild, so it must match the name in the window exactly. The codes column is compared in
    // order as well as in content.
    void search_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("card number contains 01 anywhere") << "cbCCode"
                                                          << "01" << QStringList{"0123", "A01"};
        QTest::newRow("an empty box lists every customer by card number")
            << "cbCCode"
            << "" << QStringList{"0123", "A01", "B77", "C05"};
        // Only A01 contains "A0"; the small a has to be raised before the comparison is made.
        QTest::newRow("typed letters become capitals") << "cbCCode"
                                                       << "a0" << QStringList{"A01"};
        QTest::newRow("name contains the character anywhere") << "cbCName"
                                                              << "张" << QStringList{"0123", "A01"};
        QTest::newRow("name matching nobody") << "cbCName"
                                              << "钱" << QStringList{};
        // The initials of 赵六 are ZL, and typing them small must find the same member as typing
        // them in capitals.
        QTest::newRow("initials of the name, typed small") << "cbCName"
                                                           << "zl" << QStringList{"C05"};
        // The initials are ZS for 张三, LZ for 李张 and ZL for 赵六, so Z is found at the start or at
        // the end. 王五 gives WW and stays out.
        QTest::newRow("initials anywhere in the name") << "cbCName"
                                                       << "Z" << QStringList{"0123", "A01", "C05"};
        QTest::newRow("the last digits of a telephone") << "cbCName"
                                                        << "5678" << QStringList{"B77"};
        // search() stores this number with spaces, so neither side equals the other as text. The
        // row passes only when the separators are disregarded and 13912345678 is what gets
        // compared.
        QTest::newRow("a telephone number typed with dashes")
            << "cbCName"
            << "139-1234-5678" << QStringList{"B77"};
        // Put unescaped into an SQL LIKE pattern, % would match all four customers instead of
        // none.
        QTest::newRow("% is no wildcard") << "cbCCode"
                                          << "%" << QStringList{};
        // As a LIKE wildcard the underscore would stand for the 1 in 0123, and that customer would
        // be listed.
        QTest::newRow("_ is no wildcard") << "cbCCode"
                                          << "0_2" << QStringList{};
    }
    void search() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        MasterDesk desk;
        addMembers(desk.shop);
        // Only B77 gets a telephone, so a hit in the two telephone rows can come from no other
        // customer.
        desk.shop.exec(QStringLiteral("UPDATE Customer SET cTelephone='139 1234 5678' WHERE cCode='B77'"));
        desk.inWindow<TfrmCustomerManage>([&](TfrmCustomerManage& w) {
            auto* field = w.findChild<QComboBox*>(box);
            mdtest::searchFor(field, typed);
            // One comparison serves all the rows, because toUpper leaves digits, signs and Chinese
            // characters as they are.
            QCOMPARE(field->currentText(), typed.toUpper());
            QCOMPARE(shown(*w.dxdCustomer, "cCode"), codes);
        });
        // This holds for the rows that find nobody too: an empty result is shown as an empty list,
        // without a message.
        QVERIFY(desk.ui.messages.empty());
    }

    // The items in the box lack the final 价 that the stored price types carry, so the filter has
    // to go from one to the other: 门市 lists the customers stored with 门市价.
    void priceTypeFilter_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("门市 lists 门市价") << "门市" << QStringList{"0123"};
        QTest::newRow("会员 lists 会员价, not 会员VIP价") << "会员" << QStringList{"A01"};
        QTest::newRow("会员VIP lists 会员VIP价") << "会员VIP" << QStringList{"B77"};
        QTest::newRow("行业 lists 行业价") << "行业" << QStringList{"C05"};
        // 会员VIP contains these letters, yet part of an item's text does not count as choosing it,
        // so no filter applies and all four customers are listed.
        QTest::newRow("typed text matching no item lists everyone")
            << "vip" << QStringList{"0123", "A01", "B77", "C05"};
    }
    void priceTypeFilter() {
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        MasterDesk desk;
        addMembers(desk.shop);
        desk.inWindow<TfrmCustomerManage>([&](TfrmCustomerManage& w) {
            mdtest::typeInto(w.cbCType->lineEdit(), typed);
            QCOMPARE(shown(*w.dxdCustomer, "cCode"), codes);
            // Choosing the item from the list does the same.
            const int item = w.cbCType->findText(typed);
            // findText gives -1 for "vip", which is no item, so that row ends with the typed text.
            if (item >= 0) {
                // Typing may already have made the item current, and QComboBox signals a change
                // only when the index really changes. Going through -1 makes the next line a real
                // choice.
                w.cbCType->setCurrentIndex(-1);
                w.cbCType->setCurrentIndex(item);
                QCOMPARE(shown(*w.dxdCustomer, "cCode"), codes);
            }
        });
    }

    // Each row gives the program's date, then who is expected on the day's list and who on the
    // month's list.
    void birthdayLists_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("todayList");
        QTest::addColumn<QStringList>("monthList");
        // Both month lists run by day of the month: 10, 28, 29 here and 1, 15 for March. Neither
        // the order of entry nor the year of birth plays a part.
        const QStringList february{"F10", "F28", "L29"};
        const QStringList march{"M01", "M15"};
        QTest::newRow("28 February of a leap year")
            << QDate(2024, 2, 28) << QStringList{"F28"} << february;
        QTest::newRow("29 February") << QDate(2024, 2, 29) << QStringList{"L29"} << february;
        QTest::newRow("1 March of a leap year") << QDate(2024, 3, 1) << QStringList{"M01"} << march;
        // 2026 has no 29 February. L29 is then on the month's list only, and on the day's list
        // neither on 28 February nor on 1 March.
        QTest::newRow("28 February of a common year")
            << QDate(2026, 2, 28) << QStringList{"F28"} << february;
        QTest::newRow("1 March of a common year")
            << QDate(2026, 3, 1) << QStringList{"M01"} << march;
    }
    void birthdayLists() {
        QFETCH(QDate, today);
        QFETCH(QStringList, todayList);
        QFETCH(QStringList, monthList);
        // The desk's clock is set to nine o'clock on the row's date. The expected lists hold only
        // if the window asks that clock and not the computer's.
        MasterDesk desk(1, QDateTime(today, QTime(9, 0)));
        // Entered out of their order in the month; one customer has no birthday.
        desk.shop.addCustomer("M15", "三月中", "", false, QDate(1980, 3, 15));
        desk.shop.addCustomer("L29", "闰日生", "", false, QDate(1996, 2, 29));
        // With no birthday stored, this customer must appear in neither list, whatever the date.
        desk.shop.addCustomer("NONE", "无生日", "");
        desk.shop.addCustomer("F28", "二月末", "", false, QDate(1990, 2, 28));
        desk.shop.addCustomer("M01", "三月初", "", false, QDate(1985, 3, 1));
        desk.shop.addCustomer("F10", "二月十", "", false, QDate(2000, 2, 10));
        desk.inWindow<TfrmCustomerManage>([&](TfrmCustomerManage& w) {
            w.bbtnShowNowBirthdayCustomer->click();
            QStringList todays = shown(*w.dxdCustomer, "cCode");
            // The order of the day's list is left open, so it is sorted before the comparison; the
            // month's list below is compared as it stands.
            todays.sort();
            QCOMPARE(todays, todayList);
            // Sorting by name first leaves the grid in another order, so the month button has to
            // bring back the order by day itself.
            w.dxdCustomer->sortByColumn(w.dxdCustomer->columnIndex("cName"));
            w.bbtnShowBirthdayCustomerByMonth->click();
            QCOMPARE(shown(*w.dxdCustomer, "cCode"), monthList);
        });
    }

    // The workbook holds the band row with the window's caption, the column captions, then the
    // rows as the grid shows them: its sort, its filter, money as shown.
    void exportWritesWhatTheGridShows() {
        MasterDesk desk;
        addMembers(desk.shop);
        // Money counts 10000 units to the yuan, so 12345000 units are 1234.50, which the workbook
        // must show as ￥1,234.50.
        setSpending(desk.shop, "A01", pd::Money::fromUnits(12345000));
        setSpending(desk.shop, "C05", pd::Money::fromYuan(88));
        const QString path = desk.shop.path("members.xlsx");
        {
            QFile junk(path);  // an older file of that name is replaced without a question
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a workbook");
        }
        // The save dialog takes its answer from this queue, so the name has to be there before the
        // export button is clicked.
        desk.ui.queueSaveFileName(path);
        desk.inWindow<TfrmCustomerManage>([&](TfrmCustomerManage& w) {
            pd::ui::DbGrid& grid = *w.dxdCustomer;
            // The filter compares with the text the grid shows for the flag. It leaves A01, B77
            // and C05 and drops 0123.
            grid.setColumnFilter(grid.columnIndex("cIfChalkItUp"), "True");
            // By falling amount the order is A01 with 1234.50, C05 with 88, then B77, whose
            // spending was never set. This differs from the card-number order, so the rows prove
            // that the grid's sort was followed.
            grid.sortByColumn(grid.columnIndex("cAddUpMoney"), Qt::DescendingOrder);
            w.bbtnExportExcel->click();
            QVERIFY(!grid.bandHeaderVisible());  // the band row is the workbook's only
        });
        QVERIFY(desk.ui.messages.empty());
        QCOMPARE(desk.ui.saveDialogs.size(), size_t(1));
        const auto& dialog = desk.ui.saveDialogs.front();
        QCOMPARE(dialog.caption, QStringLiteral("将会员表存成Excel文件"));
        QCOMPARE(dialog.initialName, QStringLiteral("会员表"));
        QCOMPARE(dialog.defaultExtension, QStringLiteral("xlsx"));
        QCOMPARE(dialog.filter, QStringLiteral("*.xlsx|*.xlsx"));
        // After a successful export the finished workbook is opened, once, as a local file
        // address.
        QCOMPARE(desk.ui.openedUrls, QList<QUrl>{QUrl::fromLocalFile(path)});

        const QList<QStringList> rows = mdtest::readWorkbook(path);
        // Five rows are the band row, the column captions and the three members left by the
        // filter.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].value(0), QStringLiteral("会员客户管理"));
        QCOMPARE(rows[1],
                 (QStringList{"卡号", "姓名", "工作单位", "价格类型", "联系电话", "生日",
                              "累计金额", "月结", "折扣", "地址", "邮编", "电子邮箱", "备注"}));
        QCOMPARE(rows[2].mid(0, 4), (QStringList{"A01", "张三", "", "会员价"}));
        // Cells count from 0, so 6 is 累计金额 and 7 is 月结 in the caption row checked above.
        QCOMPARE(rows[2].value(6), QStringLiteral("￥1,234.50"));
        QCOMPARE(rows[2].value(7), QStringLiteral("True"));
        QCOMPARE(rows[3].mid(0, 2), (QStringList{"C05", "赵六"}));
        QCOMPARE(rows[3].value(6), QStringLiteral("￥88.00"));
        QCOMPARE(rows[4].mid(0, 2), (QStringList{"B77", "王五"}));
    }

    void exportFailureIsReported() {
        MasterDesk desk;
        addMembers(desk.shop);
        // The folder in this path is never created, so the workbook cannot be written there.
        const QString path = desk.shop.path("no such folder/members.xlsx");
        desk.ui.queueSaveFileName(path);
        desk.inWindow<TfrmCustomerManage>(
            [&](TfrmCustomerManage& w) { w.bbtnExportExcel->click(); });
        QCOMPARE(desk.ui.messages.size(), size_t(1));
        QCOMPARE(desk.ui.lastMessage().kind, MsgKind::Information);
        QCOMPARE(desk.ui.lastMessage().text,
                 QStringLiteral("无法保存 ") + path + QStringLiteral(",请查文件是否被打开"));
        QVERIFY(desk.ui.openedUrls.isEmpty());  // there is no file to open

        // Cancelling the dialog writes and says nothing.
        desk.ui.clearRecords();
        // A null name is what a cancelled save dialog gives back.
        desk.ui.queueSaveFileName(QString());
        desk.inWindow<TfrmCustomerManage>(
            [&](TfrmCustomerManage& w) { w.bbtnExportExcel->click(); });
        QVERIFY(desk.ui.messages.empty());
        QVERIFY(desk.ui.openedUrls.isEmpty());
    }

    // The how column chooses the way in: "page" inserts a customer through the navigator, "grid"
    // changes the card number in the first row. The name and price type are used for "page" only,
    // which is why the grid row leaves them empty.
    void takenCardNumberIsRefusedInWords_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("priceType");
        QTest::addColumn<QString>("message");
        QTest::newRow("new customer on the edit page")
            << "page" << "A01" << "新客" << "会员价" << "卡号'A01'已经存在,不能重复!";
        // b77 differs from the stored B77 only in case and still counts as taken. The message
        // quotes it as it was typed.
        QTest::newRow("card number changed in the grid")
            << "grid" << "b77" << "" << "" << "卡号'b77'已经存在,不能重复!";
        QTest::newRow("no card number") << "page" << "" << "新客" << "会员价" << "卡号不能为空,请输入卡号!";
        // The card number is free and the price type is given, so the missing name is the only
        // thing that can be refused.
        QTest::newRow("a new customer needs a name")
            << "page" << "N01" << "" << "会员价" << "姓名不能为空,请输入姓名!";
        QTest::newRow("a new customer needs a price type")
            << "page" << "N02" << "新客" << "" << "价格类型不能为空,请选择价格类型!";
    }
    void takenCardNumberIsRefusedInWords() {
        QFETCH(QString, how);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, priceType);
        QFETCH(QString, message);
        MasterDesk desk;
        addMembers(desk.shop);
        // The state is taken while the window is open, because closing the window also closes the
        // customer query.
        pd::Query::State after = pd::Query::State::Inactive;
        desk.inWindow<TfrmCustomerManage>([&](TfrmCustomerManage& w) {
            pd::Query& customer = pd::DM->Customer;
            if (how == "page") {
                w.dbnCustomer->click(DbNavigator::Button::Insert);
                QTest::keyClicks(w.dbeCCode, code);
                if (!name.isEmpty()) mdtest::typeInto(w.dbeCName, name);
                if (!priceType.isEmpty()) {
                    w.dbcCPriceType->setCurrentIndex(w.dbcCPriceType->findText(priceType));
                    // Setting the index from code does not emit activated, which QComboBox sends
                    // only for a choice made by the user, so the test sends it itself.
                    emit w.dbcCPriceType->activated(w.dbcCPriceType->currentIndex());
                }
                w.dbnCustomer->click(DbNavigator::Button::Post);
            } else {
                pd::ui::DbGrid& grid = *w.dxdCustomer;
                QAbstractItemModel* model = grid.view()->model();
                // Row 0 is 0123 in card-number order, so this tries to give 李张 the number of 王五.
                QVERIFY(model->setData(model->index(0, grid.columnIndex("cCode")), code));
                grid.setCurrentRow(1);  // leaving the row posts it
            }
            after = customer.state();
        });
        QCOMPARE(desk.ui.messageTexts(), QStringList{message});
        QCOMPARE(desk.ui.lastMessage().kind, MsgKind::Error);
        // A refused post leaves the record in the state it was in, Insert for a new customer and
        // Edit for a changed one, so the entries are still there to be corrected.
        QCOMPARE(after, how == "page" ? pd::Query::State::Insert : pd::Query::State::Edit);
        // No fifth customer has been stored, and 李张 is still found under the old card number.
        QCOMPARE(desk.shop.count("Customer"), 4);
        QCOMPARE(desk.shop.field("Customer", "cCode", "0123", "cName"), QStringLiteral("李张"));
    }

    // A member's birthday is stored as typed, in any of the forms a clerk types a date; a date
    // that does not exist is refused and the stored birthday stays.
    void birthdayStoredAsTyped_data() {
        // An empty stored text means that B77 has no birthday afterwards, just as addMembers left
        // it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("with dashes") << "1990-05-20" << "1990-05-20";
        QTest::newRow("digits only") << "19900520" << "1990-05-20";
        QTest::newRow("with slashes") << "1990/05/20" << "1990-05-20";
        QTest::newRow("points, single digits") << "1990.5.20" << "1990-05-20";
        // 2027 is not a leap year, so its February ends on the 28th.
        QTest::newRow("a day that does not exist") << "2027-02-29" << "";
    }
    void birthdayStoredAsTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        MasterDesk desk;
        addMembers(desk.shop);
        desk.inWindow<TfrmCustomerManage>([&](TfrmCustomerManage& w) {
            // The edit page works on the current record, so B77 has to be made current before
            // anything is typed.
            QVERIFY(pd::DM->Customer.locate(QStringLiteral("cCode"), QStringLiteral("B77")));
            w.dbeCBirthday->setFocus();
            QTest::keyClicks(w.dbeCBirthday, typed);
            w.dbnCustomer->click(DbNavigator::Button::Post);
        });
        QCOMPARE(desk.shop.field("Customer", "cCode", "B77", "cBirthday"), stored);
        // The refused date is the only row with nothing stored, so an empty text tells which
        // outcome to expect.
        if (stored.isEmpty())
            QCOMPARE(desk.ui.messageTexts(),
                     QStringList{"'2027-02-29'不是有效的日期,请按 1990-05-20 的样子输入!"});
        else
            QVERIFY(desk.ui.messages.empty());
    }

    // Spending grows with the jobs paid: the edit page shows it only; the grid corrects it.
    void spendingReadOnlyOnThePageEditableInTheGrid() {
        MasterDesk desk;
        addMembers(desk.shop);
        desk.inWindow<TfrmCustomerManage>([&](TfrmCustomerManage& w) {
            QVERIFY(w.dbeCAddUpMoney->isReadOnly());
            QTest::keyClicks(w.dbeCAddUpMoney, QStringLiteral("99"));
            // Typing into the read-only field must not even begin an edit; otherwise the record
            // would later be posted without a real change.
            QCOMPARE(pd::DM->Customer.state(), pd::Query::State::Browse);

            pd::ui::DbGrid& grid = *w.dxdCustomer;
            QAbstractItemModel* model = grid.view()->model();
            // Row 1 is A01, because 0123 comes first by card number.
            QVERIFY(model->setData(model->index(1, grid.columnIndex("cAddUpMoney")), "12.34"));
            // Leaving the row posts the new amount, so the database can be checked after the
            // window has closed.
            grid.setCurrentRow(0);
        });
        QVERIFY(desk.ui.messages.empty());
        QCOMPARE(desk.shop.field("Customer", "cCode", "A01", "cAddUpMoney"),
                 QStringLiteral("12.34"));
    }

    // The page and the search texts stay from the last use; the list is the full list again,
    // and what was typed into a row is stored before another list replaces it.
    void openingKeepsPageAndTextsButListsEveryone() {
        MasterDesk desk;
        addMembers(desk.shop);
        desk.inWindow<TfrmCustomerManage>([&](TfrmCustomerManage& w) {
            // Page 1 is chosen because a later opening on page 0 could not be told from a window
            // that had kept nothing.
            w.pcCustomer->setCurrentIndex(1);
            mdtest::searchFor(w.cbCName, "王");
            QCOMPARE(shown(*w.dxdCustomer, "cCode"), QStringList{"B77"});
            // A column filter is set besides the search, so the full list at the next opening
            // proves that both have been lifted.
            w.dxdCustomer->setColumnFilter(w.dxdCustomer->columnIndex("cName"), "王五");
            w.dbeCCompany->setFocus();
            mdtest::typeInto(w.dbeCCompany, QStringLiteral("照相馆"));
            // The company typed into B77 has not been posted yet. This search replaces the list,
            // so the entry survives only if it is stored first.
            mdtest::searchFor(w.cbCCode, "");
        });
        QCOMPARE(desk.shop.field("Customer", "cCode", "B77", "cCompany"), QStringLiteral("照相馆"));
        QVERIFY(!pd::DM->Customer.isOpen());
        desk.inWindow<TfrmCustomerManage>([&](TfrmCustomerManage& w) {
            QCOMPARE(w.pcCustomer->currentIndex(), 1);
            // The box still says 王 although the list below it shows all four customers: the text
            // is kept, the search is not.
            QCOMPARE(w.cbCName->currentText(), QStringLiteral("王"));
            QCOMPARE(shown(*w.dxdCustomer, "cCode"), (QStringList{"0123", "A01", "B77", "C05"}));
            // A double-click takes the customer to the first page.
            w.dxdCustomer->setCurrentRow(2);
            // Row 2 of the full list is B77. The window is still on page 1 here, so the change to
            // page 0 comes from the double-click.
            emit w.dxdCustomer->doubleClicked(2);
            QCOMPARE(w.pcCustomer->currentIndex(), 0);
            QCOMPARE(w.dbeCCode->text(), QStringLiteral("B77"));
        });
    }
};

static RegisterMasterDataTests<CustomerWindowTest> registerCustomerWindowTest;
#include "tst_customers.moc"
