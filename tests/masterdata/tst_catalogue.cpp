// The goods-and-services window: searches and the category filter, the restricted operator's
// view, adding stock, refused item codes and the workbook export.
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "MasterDataTests.h"
#include "MasterDesk.h"
#include "masterdata/TfrmServiceManage.h"
#include "ui/DbEdits.h"
#include "ui/DbNavigator.h"
#include "ui/SpinEdit.h"

using mdtest::addCatalogue;
using mdtest::MasterDesk;
using mdtest::shown;
using mdtest::StockInRecord;
using mdtest::stockInRecords;
using pd::masterdata::TfrmServiceManage;
using pd::ui::DbNavigator;

namespace {

// Whether the operator can change a control: typing, ticking or pressing it.
bool changeable(QWidget* w) {
    // A read-only editor still counts as enabled in Qt, so isEnabled() alone would call it
    // changeable. The kinds with a read-only flag are therefore asked for it before the general
    // answer at the end.
    if (auto* line = qobject_cast<QLineEdit*>(w)) return !line->isReadOnly() && line->isEnabled();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return !spin->isReadOnly();
    if (auto* check = dynamic_cast<pd::ui::DbCheckBox*>(w))
        return !check->isReadOnly() && check->isEnabled();
    if (auto* box = dynamic_cast<pd::ui::DbComboBox*>(w)) return !box->isReadOnly();
    // Controls without a read-only flag of their own, such as push buttons, can only be blocked by
    // disabling them.
    return w->isEnabled();
}

}  // namespace

// Drives the goods-and-services window through its own controls and then compares the grid, the
// message texts, the stored tables and the exported workbook. Each test builds a MasterDesk, fills
// it with addCatalogue and does its work inside inWindow, which runs the lambda while the modal
// window is open and closes it afterwards. The window and the tests share the dataset
// pd::DM->Service, so moving its current row chooses the item that the window works on. A QCOMPARE
// that fails inside a lambda leaves only the lambda; the failure is recorded, but the checks after
// inWindow still run.
class CatalogueWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this after each data row, when the row's MasterDesk has already gone and cleared
    // the forms itself. Clearing again keeps a window from being carried into the next row.
    void cleanup() { pd::ui::forms::clear(); }

    void searchAndCategoryFilter_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("codes");
        // The expected lists are in the order of the grid, which is by code, although addCatalogue
        // adds T001 first.
        const QStringList all{"C001", "C002", "D001", "R001", "S001", "T001", "T120"};
        QTest::newRow("商品零售 lists exactly the stock items")
            << "cbSType"
            << "商品零售" << QStringList{"C001", "C002"};
        QTest::newRow("普通胶卷 lists the T items") << "cbSType"
                                                    << "普通胶卷" << QStringList{"T001", "T120"};
        QTest::newRow("制作服务 lists the S items") << "cbSType"
                                                    << "制作服务" << QStringList{"S001"};
        QTest::newRow("a type matching no item lists every item") << "cbSType"
                                                                  << "x" << all;
        QTest::newRow("name contains 120") << "cbSName"
                                           << "120" << QStringList{"C001", "T120"};
        QTest::newRow("code contains 12") << "cbSCode"
                                          << "12" << QStringList{"T120"};
        QTest::newRow("an empty box lists every item") << "cbSCode"
                                                       << "" << all;
        // JJCX are the pinyin initials of 胶卷冲洗, which stands at the end of both film names. R001
        // is developed too, but its name has 片 where these have 胶卷, so it stays out.
        QTest::newRow("initials anywhere in the name") << "cbSName"
                                                       << "JJCX" << QStringList{"T001", "T120"};
        // Digits in a name stand for themselves among the initials: 富士胶卷120 is searched as
        // FSJJ120.
        QTest::newRow("initials with the digits of the name")
            << "cbSName"
            << "FSJJ120" << QStringList{"C001"};
        // A search without a hit leaves the grid empty, whereas an empty box lists every item. If
        // % reached the query as a wildcard, all seven items would appear.
        QTest::newRow("% is no wildcard") << "cbSName"
                                          << "%" << QStringList{};
    }
    void searchAndCategoryFilter() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, codes);
        MasterDesk desk;
        addCatalogue(desk.shop);
        desk.inWindow<TfrmServiceManage>([&](TfrmServiceManage& w) {
            auto* field = w.findChild<QComboBox*>(box);
            // The category box filters while it is being typed into, so no Enter is sent; the name
            // and code boxes search on Enter, which searchFor presses.
            if (box == "cbSType")
                mdtest::typeInto(field->lineEdit(), typed);
            else
                mdtest::searchFor(field, typed);
            QCOMPARE(shown(*w.dxdbgService, "sCode"), codes);
        });
        // Neither an empty result nor an unknown category may bring up a message box.
        QVERIFY(desk.ui.messages.empty());
    }

    // A restricted operator sees no cost price and changes no price, surcharge, free-price flag
    // or stock figure; codes, names, units, types, minimum, memo and the decimal flag stay his.
    void restrictedOperator_data() {
        QTest::addColumn<QString>("control");  // a control of the page, or "grid:<field>"
        QTest::addColumn<bool>("restrictedChanges");
        QTest::addColumn<bool>("restrictedSees");
        QTest::newRow("cost price editor") << "dbeSCostPrice" << false << false;
        // The first flag has no effect for this row, because the test does not ask whether a label
        // can be changed.
        QTest::newRow("cost price label") << "labSCostPrice" << true << false;
        for (const char* price : {"dbeSNormalPrice", "dbeSMemberPrice", "dbeSTradePrice",
                                  "dbeSNormalVIPPrice", "dbeSMemberVIPPrice", "dbeSTradeVIPPrice"})
            QTest::newRow(price) << price << false << true;
        QTest::newRow("surcharge") << "dbeSPress" << false << true;
        QTest::newRow("free-price flag") << "dbcbMidifyPrice" << false << true;
        for (const char* free : {"dbeSCode", "dbeSName", "dbeSUnit", "dbeSType", "dbeSMinNumber",
                                 "dbcSDecimal", "edtNewNumber", "BitBtn1"})
            QTest::newRow(free) << free << true << true;
        QTest::newRow("grid: 成本价") << "grid:sCostPrice" << false << false;
        for (const char* column : {"grid:sModifyPrice", "grid:sNumber", "grid:sNormalPrice",
                                   "grid:sMemberPrice", "grid:sTradePrice", "grid:sNormalVIPPrice",
                                   "grid:sMemberVIPPrice", "grid:sTradeVIPPrice", "grid:sPress"})
            QTest::newRow(column) << column << false << true;
        for (const char* column : {"grid:sCode", "grid:sName", "grid:sUnit", "grid:sType",
                                   "grid:sDecimal", "grid:sMinNumber", "grid:sMemo"})
            QTest::newRow(column) << column << true << true;
    }
    void restrictedOperator() {
        QFETCH(QString, control);
        QFETCH(bool, restrictedChanges);
        QFETCH(bool, restrictedSees);
        // Only grade 2 is restricted; for grades 0 and 1 the row's flags are ignored and
        // everything must be visible and changeable. Each grade gets a fresh desk, because the
        // constructor logs the operator in and that has to happen before the window opens.
        for (int grade : {2, 0, 1}) {
            const bool restricted = grade == 2;
            MasterDesk desk(grade);
            addCatalogue(desk.shop);
            desk.inWindow<TfrmServiceManage>([&](TfrmServiceManage& w) {
                const bool changes = restricted ? restrictedChanges : true;
                const bool sees = restricted ? restrictedSees : true;
                if (control.startsWith("grid:")) {
                    pd::ui::DbGrid& grid = *w.dxdbgService;
                    // mid(5) cuts off the prefix: "grid:sCostPrice" becomes the field sCostPrice.
                    const int c = grid.columnIndex(control.mid(5));
                    const auto flags =
                        grid.view()->model()->flags(grid.view()->model()->index(0, c));
                    // A cell can be changed by typing or by ticking, so either flag counts. Row 0
                    // exists because the catalogue was added before the window opened.
                    QCOMPARE(bool(flags & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)), changes);
                    QCOMPARE(grid.column(c).visible, sees);
                } else {
                    auto* widget = w.findChild<QWidget*>(control);
                    QVERIFY(widget);
                    if (!qobject_cast<QLabel*>(widget)) QCOMPARE(changeable(widget), changes);
                    // isHidden() tells whether the control itself was hidden, while isVisible()
                    // would also be false when only a parent is not showing.
                    QCOMPARE(!widget->isHidden(), sees);
                }
            });
        }
    }

    // C001 starts with 10 in stock. The row gives what is typed, what happens beforehand, and the
    // stock, message and record expected afterwards; a refused or empty entry leaves no record.
    void addStock_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("before");  // what happens before "增加库存"
        QTest::addColumn<QString>("stock");  // of C001 afterwards; empty: gone
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("recorded");  // siNumber, empty: no record
        QTest::newRow("five come in") << "5"
                                      << "" << "15" << "'富士胶卷120'新增库存'5',新增成功!"
                                      << "5";
        QTest::newRow("a negative quantity corrects the count")
            << "-2"
            << "" << "8" << "'富士胶卷120'新增库存'-2',新增成功!"
            << "-2";
        QTest::newRow("zero adds nothing") << "0"
                                           << "" << "10" << ""
                                           << "";
        QTest::newRow("no item in the list") << "5"
                                             << "empty list" << "10" << ""
                                             << "";
        // 10 - 3 + 5 = 12. The quantity has to be added to the stored figure, since adding it to
        // the 10 loaded earlier would give 15 and lose the other desk's sale.
        QTest::newRow("sold meanwhile at another desk")
            << "5"
            << "sale of 3" << "12" << "'富士胶卷120'新增库存'5',新增成功!"
            << "5";
        QTest::newRow("deleted meanwhile at another desk")
            << "5"
            << "deleted" << "" << "该商品已被删除,库存没有增加!"
            << "";
        QTest::newRow("decimals for an item sold by decimals")
            << "2.6" << "sold by decimals" << "12.6" << "'富士胶卷120'新增库存'2.6',新增成功!"
            << "2.6";
        // The refusal leaves the stock at 10; the quantity is neither rounded nor cut to a whole
        // number.
        QTest::newRow("decimals for an item counted in whole pieces")
            << "2.6" << "" << "10" << "'富士胶卷120'按整数计数,新进数量'2.6'不能有小数,请重新输入!"
            << "";
    }
    void addStock() {
        QFETCH(QString, typed);
        QFETCH(QString, before);
        QFETCH(QString, stock);
        QFETCH(QString, message);
        QFETCH(QString, recorded);
        MasterDesk desk(2);  // a restricted operator may add stock too
        addCatalogue(desk.shop);
        desk.inWindow<TfrmServiceManage>([&](TfrmServiceManage& w) {
            // The item is chosen before the other desk's changes are made, so the window already
            // stands on C001 when its row is altered or deleted.
            QVERIFY(pd::DM->Service.locate("sCode", "C001"));
            if (before == "empty list") mdtest::searchFor(w.cbSCode, "ZZZ");
            // exec writes to the table directly and not through the window, as another desk would.
            if (before == "sale of 3")
                desk.shop.exec("UPDATE Service SET sNumber=sNumber-3 WHERE sCode='C001'");
            if (before == "deleted") desk.shop.exec("DELETE FROM Service WHERE sCode='C001'");
            if (before == "sold by decimals")
                desk.shop.exec("UPDATE Service SET sDecimal=1 WHERE sCode='C001'");
            // Emptied first, so that the typed keys are not joined to a number already in the box.
            w.edtNewNumber->setTextValue(QString());
            QTest::keyClicks(w.edtNewNumber, typed);
            QTest::keyClick(w.edtNewNumber, Qt::Key_Return);  // as "增加库存" does
            // With an empty list or a deleted item there is no row whose stock the editor could
            // show.
            if (!stock.isEmpty() && before != "empty list") QCOMPARE(w.dbeSNumber->text(), stock);
            // After a success the box goes back to 0, so a second Enter does not add the same
            // delivery again.
            if (!recorded.isEmpty()) QCOMPARE(w.edtNewNumber->textValue(), "0");
        });
        QCOMPARE(desk.ui.messageTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        const QString stored = desk.shop.field("Service", "sCode", "C001", "sNumber");
        QCOMPARE(stored, stock);
        const auto records = stockInRecords(desk.shop);
        // This check also guards front() below, because a failing QCOMPARE returns from the test.
        QCOMPARE(records.size(), recorded.isEmpty() ? 0 : 1);
        if (!recorded.isEmpty()) {
            const StockInRecord& r = records.front();
            // The record holds the quantity that came in, 5 for example, and not the new stock of
            // 15. Date and time are those of the fixture's shop, and 07 is the operator MasterDesk
            // logs in.
            QCOMPARE(r.all(), (QStringList{"C001", "富士胶卷120", recorded, "2026-03-17", "10:30",
                                           "07", ""}));
        }
    }

    // The item's other changes are stored first, and the record names the item as stored.
    void addStockPostsTheRowFirst() {
        MasterDesk desk;
        addCatalogue(desk.shop);
        desk.inWindow<TfrmServiceManage>([&](TfrmServiceManage& w) {
            QVERIFY(pd::DM->Service.locate("sCode", "C002"));
            w.dbeSName->setFocus();
            // End puts the cursor behind the name, so the keys extend 电池 to 电池 AA.
            QTest::keyClick(w.dbeSName, Qt::Key_End);
            QTest::keyClicks(w.dbeSName, QStringLiteral(" AA"));
            // Makes sure the new name is still unsaved when the button is pressed; otherwise the
            // test would prove nothing about the order.
            QCOMPARE(pd::DM->Service.state(), pd::Query::State::Edit);
            w.edtNewNumber->setTextValue(QStringLiteral("6"));
            w.BitBtn1->click();
            QCOMPARE(pd::DM->Service.state(), pd::Query::State::Browse);
            // C002 had 4, and 6 came in.
            QCOMPARE(w.dbeSNumber->text(), QStringLiteral("10"));
        });
        QCOMPARE(desk.ui.messageTexts(), QStringList{"'电池 AA'新增库存'6',新增成功!"});
        QCOMPARE(desk.shop.field("Service", "sCode", "C002", "sName"), QStringLiteral("电池 AA"));
        QCOMPARE(stockInRecords(desk.shop).front().name, QStringLiteral("电池 AA"));
    }

    // The stock and its record go in together or not at all.
    void addStockIsAllOrNothing() {
        MasterDesk desk;
        addCatalogue(desk.shop);
        desk.inWindow<TfrmServiceManage>([&](TfrmServiceManage& w) {
            QVERIFY(pd::DM->Service.locate("sCode", "C001"));
            w.edtNewNumber->setTextValue(QStringLiteral("5"));
            // Makes the insert of the record fail. If the stock were changed outside the same
            // transaction, C001 would be left at 15 with no record to explain it.
            desk.shop.dm->DSDB.failNextStatementContaining(
                QStringLiteral("Insert Into ServiceInput"));
            w.BitBtn1->click();
        });
        QCOMPARE(desk.ui.messages.size(), size_t(1));
        // The operator is told once, as an error, and does not see the success message.
        QCOMPARE(desk.ui.lastMessage().kind, pd::ui::MsgKind::Error);
        QCOMPARE(desk.shop.field("Service", "sCode", "C001", "sNumber"), QStringLiteral("10"));
        QCOMPARE(desk.shop.count("ServiceInput"), 0);
    }

    void takenItemCodeIsRefusedInWords() {
        MasterDesk desk;
        addCatalogue(desk.shop);
        // Starts with a value the test does not expect, so the comparison below fails if the
        // lambda stops before reading the state.
        pd::Query::State after = pd::Query::State::Inactive;
        desk.inWindow<TfrmServiceManage>([&](TfrmServiceManage& w) {
            pd::ui::DbGrid& grid = *w.dxdbgService;
            QTest::keyClick(grid.view(), Qt::Key_Insert);
            QAbstractItemModel* model = grid.view()->model();
            const int row = grid.currentRow();
            // Lower case on purpose: c001 has to collide with the stored C001, so codes are
            // compared without regard to case.
            QVERIFY(model->setData(model->index(row, grid.columnIndex("sCode")), "c001"));
            w.dbnService->click(DbNavigator::Button::Post);
            // Read while the window is still open, so that closing it cannot influence the result.
            after = pd::DM->Service.state();
        });
        QCOMPARE(desk.ui.messageTexts(), QStringList{"代号'c001'已经存在,不能重复!"});
        // The refused row stays open for the operator to correct the code, and the count below
        // shows that nothing was stored.
        QCOMPARE(after, pd::Query::State::Insert);
        QCOMPARE(desk.shop.count("Service"), 7);
    }

    // What a restricted operator exports holds no cost price either.
    void exportHoldsWhatTheOperatorSees() {
        MasterDesk desk(2);
        addCatalogue(desk.shop);
        const QString path = desk.shop.path("items.xlsx");
        // Queued before the window opens, because the save dialog appears during the click on the
        // export button and takes its answer from there.
        desk.ui.queueSaveFileName(path);
        desk.inWindow<TfrmServiceManage>([&](TfrmServiceManage& w) {
            // Filters the list to the two stock items, so the export can be seen to follow the
            // filter.
            mdtest::typeInto(w.cbSType->lineEdit(), QStringLiteral("商品零售"));
            w.bbtnExportExcel->click();
        });
        QVERIFY(desk.ui.messages.empty());
        QCOMPARE(desk.ui.saveDialogs.front().caption, QStringLiteral("将商品表存成Excel文件"));
        QCOMPARE(desk.ui.saveDialogs.front().initialName, QStringLiteral("商品表"));
        const QList<QStringList> rows = mdtest::readWorkbook(path);
        // A title, the headings and the two filtered items. The count is checked first because the
        // lines below index into the rows.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].value(0), QStringLiteral("商品管理"));
        // Sixteen headings, the columns a restricted operator sees in the grid; 成本价 is the one
        // left out.
        QCOMPARE(rows[1], (QStringList{"代号", "名称", "单位", "类型", "小数", "改价", "数量",
                                       "最小数量", "门市价", "会员价", "行业价", "门市VIP价",
                                       "会员VIP价", "行业VIP价", "加急", "备注"}));
        QCOMPARE(rows[2].mid(0, 3), (QStringList{"C001", "富士胶卷120", "卷"}));
        // Indexes follow the headings above: 6 is 数量 and 8 is 门市价, which is written with its
        // currency sign and two decimals.
        QCOMPARE(rows[2].value(6), QStringLiteral("10"));
        QCOMPARE(rows[2].value(8), QStringLiteral("￥12.00"));
        QCOMPARE(rows[3].value(0), QStringLiteral("C002"));
    }
};

// The constructor adds a factory for the class to the list that main.cpp runs. That list is a
// static inside a function, so it exists on first use, whichever source file is initialised first.
static RegisterMasterDataTests<CatalogueWindowTest> registerCatalogueWindowTest;
#include "tst_catalogue.moc"
