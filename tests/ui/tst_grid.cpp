// The data-aware grid over a query of a small card table: what each column kind shows, the
// current row followed both ways, sorting and filtering by what is shown, editing in place,
// row colours, the fixed band, insertion and deletion, keys, and the workbook export.
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <QVBoxLayout>
#include <QApplication>
#include "CardTable.h"
#include "UiTests.h"
#include "data/DbError.h"
#include "ui/Colors.h"
#include "ui/DbEdits.h"
#include "ui/DbGrid.h"
#include "ui/ScriptedInteraction.h"
#include "support/Spreadsheet.h"

using namespace pd::ui;
using uitest::CardTable;

namespace {

// The values double as column numbers, so they must stay in the order in which defineColumns lists
// the columns. The enum is unscoped because the tests pass these names straight to the grid and
// the model as int.
enum Col { Code, Name, Mask, Currency, Credit, Birthday, Time, Memo, Index };

// The columns of a member grid over Card, fixed band first.
void defineColumns(DbGrid& grid) {
    // Columns that name no band fall into band 0, which is how 卡号 and 姓名 become the fixed part
    // once setBands marks that band fixed. 余额 and 累计金额 read the same field, cAddUpMoney, to
    // compare two formats of one amount: ￥1234.50 and ￥1,234.50. A column added here needs its
    // place in Col too.
    grid.setColumns({
        GridColumn::make(QStringLiteral("卡号"), QStringLiteral("cCode")).upper().editable(),
        GridColumn::make(QStringLiteral("姓名"), QStringLiteral("cName")).editable(),
        GridColumn::make(QStringLiteral("余额"), QStringLiteral("cAddUpMoney"), ColumnKind::Mask).inBand(1),
        GridColumn::make(QStringLiteral("累计金额"), QStringLiteral("cAddUpMoney"), ColumnKind::Money).inBand(1).editable(),
        GridColumn::make(QStringLiteral("月结"), QStringLiteral("cIfChalkItUp"), ColumnKind::Check).inBand(1).editable(),
        GridColumn::make(QStringLiteral("生日"), QStringLiteral("cBirthday"), ColumnKind::Date).inBand(1),
        GridColumn::make(QStringLiteral("时间"), QStringLiteral("bAcceptTime"), ColumnKind::Time).inBand(1),
        GridColumn::make(QStringLiteral("备注"), QStringLiteral("cMemo"), ColumnKind::Memo).inBand(1),
        GridColumn::make(QStringLiteral("序号"), QStringLiteral("_index")).inBand(1).hidden(),
    });
}

// A fresh card table with a grid bound to it; each test builds its own, so edits in one don't
// reach another. cards is declared before grid on purpose: members are destroyed in reverse order,
// so the grid goes while the query it points to still exists.
struct GridOnCards {
    CardTable cards;
    DbGrid grid;
    GridOnCards() {
        defineColumns(grid);
        grid.setKeyField(QStringLiteral("_index"));
        grid.setQuery(cards.query.get());
        grid.resize(800, 300);
    }
    pd::Query& q() { return *cards.query; }
    // Reads a column top to bottom as the grid shows it, so the result reflects sorting and
    // filtering. The tests mostly call it with Code, which identifies the cards: unsorted it gives
    // C003, c001, C002, C004.
    QStringList shownColumn(int column) const {
        QStringList texts;
        for (int r = 0; r < grid.rowCount(); ++r) texts << grid.displayText(r, column);
        return texts;
    }
    // The row is a shown row, not a query row; the two differ as soon as the grid is sorted or
    // filtered.
    QModelIndex index(int row, int column) const { return grid.view()->model()->index(row, column); }
};

}  // namespace

// Row numbers follow the query's own order, as nothing is sorted here: 0 is C003, 1 is c001, 2 is
// C002 and 3 is C004.
void UiTests::gridShowsColumnKinds_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("shown");
    QTest::newRow("text") << 1 << int(Code) << "c001";
    QTest::newRow("mask ￥0.00") << 0 << int(Mask) << "￥1234.50";
    // The sign goes before the currency mark, not between the mark and the digits.
    QTest::newRow("mask of a negative amount") << 2 << int(Mask) << "-￥3.50";
    QTest::newRow("mask of zero") << 3 << int(Mask) << "￥0.00";
    QTest::newRow("money edit format") << 0 << int(Currency) << "￥1,234.50";
    QTest::newRow("check box ticked") << 0 << int(Credit) << "True";
    QTest::newRow("check box clear") << 1 << int(Credit) << "False";
    QTest::newRow("date") << 1 << int(Birthday) << "1985-12-24";
    QTest::newRow("empty date") << 2 << int(Birthday) << "";
    QTest::newRow("time hh:nn") << 0 << int(Time) << "09:05";
}

void UiTests::gridShowsColumnKinds() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, shown);
    GridOnCards g;
    QCOMPARE(g.grid.rowCount(), 4);
    QCOMPARE(g.grid.displayText(row, column), shown);
    const QModelIndex cell = g.index(row, column);
    // A check column hands the view a check state and an empty display text, so no word is drawn
    // beside the box. displayText still answers True or False, which filtering and the export rely
    // on.
    if (column == Credit) {
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(shown == "True" ? Qt::Checked : Qt::Unchecked));
        QVERIFY(cell.data(Qt::DisplayRole).toString().isEmpty());
    } else {
        QCOMPARE(cell.data(Qt::DisplayRole).toString(), shown);
    }
}

void UiTests::gridFollowsCurrentRowBothWays() {
    GridOnCards g;
    QSignalSpy moved(&g.grid, &DbGrid::currentRowChanged);
    QCOMPARE(g.grid.currentRow(), 0);

    // From the query to the grid: the view's current index and its selection must both follow, not
    // just the number the grid reports.
    g.q().setCurrentRow(2);
    QCOMPARE(g.grid.currentRow(), 2);
    QCOMPARE(g.grid.view()->currentIndex().row(), 2);
    QVERIFY(g.grid.view()->selectionModel()->isRowSelected(2, {}));

    // The opposite direction: the grid moves the query, whose fields then read from c001's record.
    g.grid.setCurrentRow(1);
    QCOMPARE(g.q().currentRow(), 1);
    QCOMPARE(g.q().text("cName"), QStringLiteral("张三"));

    // Clicking a row, as the operator does.
    QTableView* view = g.grid.view();
    // The grid is shown first so that the cell has a place on screen. The click goes to the
    // viewport because that is the widget which receives mouse events in a scroll area.
    g.grid.show();
    const QRect cell = view->visualRect(g.index(3, Mask));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(g.q().currentRow(), 3);
    // The current row went 0, 2, 1, 3, which makes three changes. The check is a lower bound, so
    // an extra signal doesn't fail it.
    QVERIFY(moved.count() >= 3);

    // After sorting, the row shown is not the query's row of the same number.
    g.grid.sortByColumn(Code, Qt::AscendingOrder);  // c001 C002 C003 C004
    // Sorting moves rows, not the current record: the query stays on C004, which is last in both
    // orders. The next steps pick rows whose numbers differ, such as c001 at shown row 0 and query
    // row 1.
    QCOMPARE(g.q().text("cCode"), QStringLiteral("C004"));
    QCOMPARE(g.grid.currentRow(), 3);
    g.grid.setCurrentRow(0);
    QCOMPARE(g.q().text("cCode"), QStringLiteral("c001"));
    g.q().setCurrentRow(0);  // C003
    QCOMPARE(g.grid.currentRow(), 2);
    QCOMPARE(g.grid.view()->currentIndex().row(), 2);
}

void UiTests::gridSortsByValue_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("codes");
    // By plain character codes "c" comes after "C", which would put c001 last; ignoring case puts
    // it first.
    QTest::newRow("code without regard to case") << int(Code) << false
                                                 << QStringList{"c001", "C002", "C003", "C004"};
    QTest::newRow("code descending") << int(Code) << true << QStringList{"C004", "C003", "C002", "c001"};
    // The amounts are -3.50, 0, 35 and 1234.50. Compared as text, ￥1234.50 would come before
    // ￥35.00 and swap the last two cards.
    QTest::newRow("money by amount, not by text") << int(Mask) << false
                                                  << QStringList{"C002", "C004", "c001", "C003"};
    QTest::newRow("money descending") << int(Currency) << true << QStringList{"C003", "c001", "C004", "C002"};
    // Equal values keep the query's order: the clear flags c001 and C004 are query rows 1 and 3,
    // the ticked ones C003 and C002 are rows 0 and 2.
    QTest::newRow("flag") << int(Credit) << false << QStringList{"c001", "C004", "C003", "C002"};
    QTest::newRow("date, empty first") << int(Birthday) << false
                                       << QStringList{"C002", "c001", "C003", "C004"};
}

void UiTests::gridSortsByValue() {
    QFETCH(int, column);
    QFETCH(bool, descending);
    QFETCH(QStringList, codes);
    GridOnCards g;
    // sortByColumn doesn't depend on this switch, as other tests call it without; the switch
    // decides whether a click on a caption sorts.
    g.grid.setSortingEnabled(true);
    g.grid.sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QCOMPARE(g.shownColumn(Code), codes);
    QCOMPARE(g.grid.sortColumn(), column);
}

// Serial and card numbers are texts of digits: the header sort reads them as numbers, also
// inside a code and past what a double holds exactly.
void UiTests::gridSortsDigitsAsNumbers() {
    GridOnCards g;
    for (const char* code : {"10", "2", "260317000001", "1", "A10", "A9", "007", "7", "260316999999"})
        g.cards.add({code, "某", "1", false, QDate(), "09:00"});
    g.q().refresh();
    g.grid.setSortingEnabled(true);
    g.grid.sortByColumn(Code, Qt::AscendingOrder);
    QCOMPARE(g.shownColumn(Code),
             (QStringList{"1", "2", "7", "007", "10", "260316999999", "260317000001", "A9", "A10",
                          "c001", "C002", "C003", "C004"}));
    g.grid.sortByColumn(Code, Qt::DescendingOrder);
    QCOMPARE(g.shownColumn(Code).mid(8, 5), (QStringList{"10", "007", "7", "2", "1"}));
}

void UiTests::gridHeaderClicks() {
    GridOnCards g;
    g.grid.show();
    QHeaderView* header = g.grid.view()->horizontalHeader();
    // Clicks 8 pixels in from the section's left edge, which keeps clear of the filter button at
    // its right end.
    auto clickCaption = [&](int column) {
        const int x = header->sectionViewportPosition(column) + 8;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    // Counts caption clicks for the whole test, so the later checks on its count include this
    // first click made with sorting off.
    QSignalSpy captionClicks(&g.grid, &DbGrid::headerClicked);
    clickCaption(Code);
    QCOMPARE(g.shownColumn(Code), (QStringList{"C003", "c001", "C002", "C004"}));  // not asked to sort
    QCOMPARE(g.grid.sortColumn(), -1);
    QCOMPARE(captionClicks.count(), 1);  // the window still hears the click
    QCOMPARE(captionClicks.last().at(0).toInt(), int(Code));

    g.grid.setSortingEnabled(true);
    clickCaption(Code);
    QCOMPARE(g.shownColumn(Code), (QStringList{"c001", "C002", "C003", "C004"}));
    // A second click on the column already sorted reverses the order.
    clickCaption(Code);
    QCOMPARE(g.shownColumn(Code), (QStringList{"C004", "C003", "C002", "c001"}));

    // The drop-down button at the right end of a caption offers "(全部)" and the values shown.
    g.grid.setFilterEnabled(true);
    // The section's left edge plus its width gives its right edge; 8 pixels back from there lies
    // on the button.
    const int right = header->sectionViewportPosition(Credit) + header->sectionSize(Credit) - 8;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(right, header->height() / 2));
    // The popup is looked up by object name among the grid's children, so that name is part of
    // what this test depends on.
    auto* popup = g.grid.findChild<QListWidget*>(QStringLiteral("filterPopup"));
    QVERIFY(popup);
    QStringList offered;
    for (int i = 0; i < popup->count(); ++i) offered << popup->item(i)->text();
    QCOMPARE(offered, (QStringList{"(全部)", "False", "True"}));
    QCOMPARE(g.grid.sortColumn(), int(Code));  // the button does not sort
    QCOMPARE(captionClicks.count(), 3);          // nor count as a click on the caption
    // Emitting the signal stands for the user's choice without needing the popup's geometry. Item
    // 2 is "True", after "(全部)" and "False".
    emit popup->itemClicked(popup->item(2));
    // The filter leaves the two credit cards, and the descending sort by code still holds: C003
    // before C002.
    QCOMPARE(g.shownColumn(Code), (QStringList{"C003", "C002"}));
    QCOMPARE(g.grid.columnFilter(Credit), QStringLiteral("True"));
}

void UiTests::gridFiltersByShownValue() {
    GridOnCards g;
    g.grid.setFilterEnabled(true);
    QCOMPARE(g.grid.filterValues(Credit), (QStringList{"False", "True"}));
    // Each distinct shown text is listed in text order, not by amount, so ￥1234.50 stands before
    // ￥35.00 here although the column itself sorts by amount.
    QCOMPARE(g.grid.filterValues(Mask), (QStringList{"-￥3.50", "￥0.00", "￥1234.50", "￥35.00"}));
    // An empty date is not offered (choosing it would only clear the filter).
    QCOMPARE(g.grid.filterValues(Birthday), (QStringList{"1985-12-24", "1990-05-01", "2001-01-31"}));

    // Puts the query on C004 before filtering. Being the one card left by the next filter, it must
    // turn up as shown row 0 while it remains query row 3.
    g.q().setCurrentRow(3);
    g.grid.setColumnFilter(Name, QStringLiteral("ZHAO"));  // without regard to case
    QCOMPARE(g.shownColumn(Code), QStringList{"C004"});
    QCOMPARE(g.grid.currentRow(), 0);

    // Choosing the "all" entry removes the filter on this column; otherwise it would combine with
    // the Credit filter set next.
    g.grid.setColumnFilter(Name, DbGrid::allFilterText());
    g.grid.setColumnFilter(Credit, QStringLiteral("true"));
    QCOMPARE(g.shownColumn(Code), (QStringList{"C003", "C002"}));
    // The other filter's values are offered among the rows this one lets through.
    QCOMPARE(g.grid.filterValues(Name), (QStringList{"李四", "王五"}));
    QCOMPARE(g.grid.currentRow(), -1);  // the current card is not credit: no row is selected

    // Filters on different columns combine: C002 passes both the code filter and the Credit filter
    // still in force.
    g.grid.setColumnFilter(Code, QStringLiteral("c002"));
    QCOMPARE(g.shownColumn(Name), QStringList{"李四"});
    g.grid.setCurrentRow(0);
    QCOMPARE(g.q().text("cCode"), QStringLiteral("C002"));
    g.grid.clearFilters();
    QCOMPARE(g.grid.rowCount(), 4);
    // With no filter and no sort, shown rows equal query rows again, and C002 is query row 2.
    // Clearing the filters kept the card chosen while they were on.
    QCOMPARE(g.grid.currentRow(), 2);
}

void UiTests::gridEditInPlacePostsWhenRowIsLeft() {
    // Collects the messages the grid raises, so the test can check both that a clean post raises
    // none and what a refused one says.
    ScriptedInteraction ui;
    GridOnCards g;
    g.grid.sortByColumn(Code, Qt::AscendingOrder);  // shown row 1 is C002
    QAbstractItemModel* model = g.grid.view()->model();
    // A cell can be edited in place when its column was marked editable; 余额 wasn't, though 累计金额
    // over the same field was.
    QVERIFY(model->flags(g.index(1, Name)) & Qt::ItemIsEditable);
    QVERIFY(!(model->flags(g.index(1, Mask)) & Qt::ItemIsEditable));

    // The query still stands on C003 at this point. Writing to a cell of another row first makes
    // that row current and then starts the edit, so all three values land in C002.
    QVERIFY(model->setData(g.index(1, Name), QStringLiteral("李四新")));
    QVERIFY(model->setData(g.index(1, Currency), QStringLiteral("2.5")));
    QVERIFY(model->setData(g.index(1, Credit), int(Qt::Unchecked), Qt::CheckStateRole));
    QCOMPARE(g.q().state(), pd::Query::State::Edit);
    QCOMPARE(g.q().text("cCode"), QStringLiteral("C002"));
    // The grid shows the pending value in the column's format: 2.5 typed becomes ￥2.50, while the
    // table later holds 2.5.
    QCOMPARE(g.grid.displayText(1, Currency), QStringLiteral("￥2.50"));
    QCOMPARE(g.cards.stored("C002", "cName"), QStringLiteral("李四"));  // not yet posted

    g.grid.setCurrentRow(3);  // leaving the row posts it
    QCOMPARE(g.q().state(), pd::Query::State::Browse);
    QCOMPARE(g.cards.stored("C002", "cName"), QStringLiteral("李四新"));
    QCOMPARE(g.cards.stored("C002", "cAddUpMoney"), QStringLiteral("2.5"));
    QCOMPARE(g.cards.storedFlag("C002", "cIfChalkItUp"), false);
    QCOMPARE(g.grid.displayText(1, Credit), QStringLiteral("False"));
    QVERIFY(ui.messages.empty());

    // A post the table refuses keeps the row being edited (and the selection on it).
    QVERIFY(model->setData(g.index(3, Name), QStringLiteral("赵")));
    // Throwing DbError from beforePost makes the post fail on demand. The grid must turn it into a
    // message, not let it escape from setCurrentRow.
    g.q().beforePost = [](pd::Query&) { throw pd::DbError(QStringLiteral("不能保存")); };
    g.grid.setCurrentRow(0);
    QCOMPARE(ui.lastMessage().text, QStringLiteral("不能保存"));
    QCOMPARE(g.q().state(), pd::Query::State::Edit);
    QCOMPARE(g.q().text("cCode"), QStringLiteral("C004"));
    // The requested move to row 0 is undone as a whole: query, grid and view all stay on C004, so
    // the unsaved text isn't attributed to another card.
    QCOMPARE(g.grid.currentRow(), 3);
    QCOMPARE(g.grid.view()->currentIndex().row(), 3);
    // The hook is taken off and the pending edit dropped, so the read-only check starts from a
    // query with nothing unsaved.
    g.q().beforePost = nullptr;
    g.q().cancel();

    // A read-only grid edits nothing.
    g.grid.setReadOnly(true);
    QVERIFY(!(model->flags(g.index(1, Name)) & Qt::ItemIsEditable));
}

// Drives the delegate directly through the steps a view takes when editing a cell: create the
// editor, load it, type, write back.
void UiTests::gridEditorTakesUpperCase() {
    GridOnCards g;
    QTableView* view = g.grid.view();
    const QModelIndex cell = g.index(1, Code);
    QStyleOptionViewItem option;
    QWidget* editor = view->itemDelegate()->createEditor(view->viewport(), option, cell);
    auto* line = qobject_cast<QLineEdit*>(editor);
    QVERIFY(line);
    view->itemDelegate()->setEditorData(editor, cell);
    // Upper-casing applies to what is typed, not to what is loaded. The stored c001 must appear
    // unchanged, or merely opening the cell would alter the code.
    QCOMPARE(line->text(), QStringLiteral("c001"));
    line->clear();
    // Real key events are needed here because the conversion is part of typing.
    QTest::keyClicks(line, QStringLiteral("c009"));
    QCOMPARE(line->text(), QStringLiteral("C009"));
    view->itemDelegate()->setModelData(editor, view->model(), cell);
    QCOMPARE(g.q().text("cCode"), QStringLiteral("C009"));
    // setModelData only changes the record being edited; the table holds the new code after the
    // post. Finding 张三 under C009 proves that the same card was renamed.
    g.q().post();
    QCOMPARE(g.cards.stored("C009", "cName"), QStringLiteral("张三"));
    delete editor;
}

// A text that isn't an amount is turned down at the cell: setData returns false, one error names
// the text, and the old value stays on show.
void UiTests::gridRefusesBadAmount() {
    ScriptedInteraction ui;
    GridOnCards g;
    QVERIFY(!g.grid.view()->model()->setData(g.index(0, Currency), QStringLiteral("12元")));
    QCOMPARE(ui.messages.size(), size_t(1));
    QCOMPARE(ui.lastMessage().kind, MsgKind::Error);
    QCOMPARE(ui.lastMessage().text, QStringLiteral("'12元'不是有效的金额"));
    QCOMPARE(g.grid.displayText(0, Currency), QStringLiteral("￥1,234.50"));
}

void UiTests::gridPassingThroughCellKeepsValue_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    // Columns: 0 a code editor taking two characters, 1 a date, 2 a pick list of two times.
    QTest::newRow("code longer than the editor takes") << 0 << 0 << "cCode" << "C003";
    // Opening a date editor on an empty date must not turn it into some real date when the cell is
    // left.
    QTest::newRow("empty date stays empty") << 2 << 1 << "cBirthday" << "";
    QTest::newRow("date kept") << 1 << 1 << "cBirthday" << "1985-12-24";
    // The stored 09:05 matches neither 10:00 nor 11:00, so the list has nothing to select, yet
    // passing through must not replace the time.
    QTest::newRow("time not among the items") << 0 << 2 << "bAcceptTime" << "09:05";
}

// Opens, loads and commits an editor without typing, as happens when the user tabs through a cell.
// The columns are built locally, so the Col numbers don't apply here.
void UiTests::gridPassingThroughCellKeepsValue() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    ScriptedInteraction ui;
    CardTable cards;
    DbGrid grid;
    GridColumn code = GridColumn::make(QStringLiteral("卡号"), QStringLiteral("cCode")).editable();
    code.maxLength = 2;
    grid.setColumns({code,
                     GridColumn::make(QStringLiteral("生日"), QStringLiteral("cBirthday"), ColumnKind::Date).editable(),
                     GridColumn::make(QStringLiteral("时间"), QStringLiteral("bAcceptTime"), ColumnKind::PickList)
                         .items({QStringLiteral("10:00"), QStringLiteral("11:00")})
                         .editable()});
    grid.setQuery(cards.query.get());
    QTableView* view = grid.view();
    const QModelIndex cell = view->model()->index(row, column);
    QWidget* editor = view->itemDelegate()->createEditor(view->viewport(), QStyleOptionViewItem(), cell);
    view->itemDelegate()->setEditorData(editor, cell);
    view->itemDelegate()->setModelData(editor, view->model(), cell);
    delete editor;
    // The commit must not even start an edit. A query left in Edit would post the row when it is
    // left, though nobody changed it.
    QCOMPARE(cards.query->state(), pd::Query::State::Browse);
    pd::Query& q = *cards.query;
    QCOMPARE(q.textAt(grid.queryRow(row), q.fieldIndex(field)), stored);
    // Goes to a different row, whichever one was tested, so that any change wrongly pending would
    // be posted and show up in the stored value checked next.
    grid.setCurrentRow(row == 0 ? 1 : 0);
    QCOMPARE(cards.stored(q.textAt(grid.queryRow(row), q.fieldIndex(QStringLiteral("cCode"))), field), stored);
    QVERIFY(ui.messages.empty());
}

void UiTests::gridLeavingRowTakesEditorsFirst() {
    // A money editor of the window over the same rows still holds a half-typed amount: choosing
    // another row in the grid reports it and stays, instead of posting without it.
    ScriptedInteraction ui;
    GridOnCards g;
    DbMoneyEdit money;
    money.setField(&g.q(), QStringLiteral("cAddUpMoney"));
    money.show();
    // The editor needs keyboard focus for this test, and a window can take it reliably only once
    // it is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&money));
    money.setFocus();
    money.selectAll();
    // Each of these characters can be typed into a money field, but together they form no amount.
    // The fault therefore shows up when the text is taken over, not while typing.
    QTest::keyClicks(&money, QStringLiteral("1-2"));
    // Typing alone already puts the query into Edit, before the text has been turned into a value.
    QCOMPARE(g.q().state(), pd::Query::State::Edit);
    g.grid.setCurrentRow(2);
    QCOMPARE(ui.lastMessage().text, QStringLiteral("'1-2'不是有效的金额"));
    QCOMPARE(g.q().currentRow(), 0);
    QCOMPARE(g.grid.currentRow(), 0);
    QCOMPARE(g.grid.view()->currentIndex().row(), 0);

    // Selecting the text first makes the new digit replace the rejected 1-2 instead of being added
    // to it.
    money.selectAll();
    QTest::keyClicks(&money, QStringLiteral("8"));
    g.grid.sortByColumn(Code, Qt::AscendingOrder);  // reordering posts the row too
    // The current card is C003, query row 0, so the 8 must be stored there although the sort has
    // moved the card to another shown row.
    QCOMPARE(g.cards.stored("C003", "cAddUpMoney"), QStringLiteral("8"));
}

void UiTests::gridRowColours() {
    GridOnCards g;
    // Asks the model for the background role, so no painting is needed. By default two colours
    // alternate with the shown row number.
    auto background = [&](int row) { return g.index(row, Name).data(Qt::BackgroundRole).value<QColor>(); };
    QCOMPARE(background(0), QColor(236, 242, 244));
    QCOMPARE(background(1), QColor(243, 238, 220));
    QCOMPARE(background(2), QColor(236, 242, 244));

    // A window's painting rule: cards on credit in their own colour, the rest as by default.
    g.grid.setRowColorHook([](const DbGrid& grid, int row) {
        // The number packs blue, green and red from high byte to low: 14466754 is 220 * 65536 +
        // 190 * 256 + 194, hence the QColor(194, 190, 220) expected below.
        return grid.value(row, QStringLiteral("cIfChalkItUp")).toBool() ? windowsColor(14466754) : QColor();
    });
    g.grid.sortByColumn(Code, Qt::AscendingOrder);  // c001, C002 (credit), C003 (credit), C004
    QCOMPARE(background(0), QColor(236, 242, 244));
    QCOMPARE(background(1), QColor(194, 190, 220));
    QCOMPARE(background(2), QColor(194, 190, 220));
    // C004 is not on credit, so it falls back to the default for shown row 3, the odd-row colour.
    // Rows coloured by the hook don't shift the alternation.
    QCOMPARE(background(3), QColor(243, 238, 220));
}

void UiTests::gridBandLayout() {
    GridOnCards g;
    // The flag marks a band as fixed, so the columns of band 0 go to the fixed view and the others
    // to the scrolling one.
    g.grid.setBands({{QStringLiteral("会员"), true}, {QStringLiteral("资料"), false}});
    g.grid.show();
    QTableView* fixed = g.grid.fixedView();
    QTableView* main = g.grid.view();
    QVERIFY(fixed->isVisible());
    QVERIFY(g.grid.bandHeaderVisible());
    // Both views carry every column and each hides what belongs to the other, so column numbers
    // mean the same in both. The 序号 column is hidden in both.
    for (int c = 0; c < g.grid.columnCount(); ++c) {
        const bool inFixed = c == Code || c == Name;
        QCOMPARE(g.grid.isFixedColumn(c), inFixed);
        QCOMPARE(fixed->isColumnHidden(c), !inFixed);
        QCOMPARE(main->isColumnHidden(c), inFixed || c == Index);
    }
    // Each column keeps its width in the part that shows it.
    QVERIFY(fixed->columnWidth(Code) > 0);
    QVERIFY(main->columnWidth(Mask) > 0);
    QVERIFY(main->columnWidth(Currency) > 0);
    // Scrolling sideways moves the scrolling part only.
    main->horizontalScrollBar()->setValue(main->horizontalScrollBar()->maximum());
    QCOMPARE(fixed->horizontalScrollBar()->value(), 0);
    // Both parts share the current row.
    g.grid.setCurrentRow(2);
    QCOMPARE(fixed->currentIndex().row(), 2);
    QVERIFY(fixed->selectionModel()->isRowSelected(2, {}));
    // Column widths can be set (the remark column takes what the window leaves).
    g.grid.setColumnWidth(QStringLiteral("cMemo"), 114);
    QCOMPARE(g.grid.columnWidth(Memo), 114);
    QCOMPARE(main->columnWidth(Memo), 114);
}

void UiTests::gridInsertAndDelete() {
    ScriptedInteraction ui;
    GridOnCards g;
    g.grid.setAllowInsert(true);
    g.grid.setAllowDelete(true);
    QTableView* view = g.grid.view();
    g.q().setCurrentRow(1);

    // The answer is queued before the key is pressed because the question is asked and answered
    // while the key event is being handled.
    ui.queueAnswer(Answer::No);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(ui.lastMessage().text, QStringLiteral("删除记录吗?"));
    QCOMPARE(ui.lastMessage().buttons, Buttons::YesNo);
    QCOMPARE(g.cards.storedCount(), 4);

    ui.queueAnswer(Answer::Yes);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(g.cards.storedCount(), 3);
    QCOMPARE(g.cards.stored("c001", "cName"), QStringLiteral("<none>"));
    QCOMPARE(g.grid.rowCount(), 3);
    QCOMPARE(g.shownColumn(Code), (QStringList{"C003", "C002", "C004"}));
    QCOMPARE(g.grid.currentRow(), g.q().currentRow());

    QTest::keyClick(view, Qt::Key_Insert);
    QCOMPARE(g.q().state(), pd::Query::State::Insert);
    // The new row is on show before it is posted: the grid counts 4 rows while the table still
    // holds 3 cards.
    QCOMPARE(g.grid.rowCount(), 4);
    const int inserted = g.grid.currentRow();
    QCOMPARE(g.grid.displayText(inserted, Code), QString());
    QVERIFY(view->model()->setData(g.index(inserted, Code), QStringLiteral("C100")));
    // Any other row will do, since leaving the inserted row is what posts it; the choice avoids
    // asking for the row already current.
    g.grid.setCurrentRow(inserted == 0 ? 1 : 0);
    QCOMPARE(g.cards.storedCount(), 4);
    QCOMPARE(g.cards.stored("C100", "cCode"), QStringLiteral("C100"));

    // Without permission the keys do nothing.
    g.grid.setAllowDelete(false);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(g.cards.storedCount(), 4);

    // Appending: Down on the last row adds a row at the end, once; elsewhere Down just moves.
    g.grid.setCurrentRow(g.grid.rowCount() - 1);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(g.q().state(), pd::Query::State::Browse);  // not allowed yet
    QCOMPARE(g.grid.rowCount(), 4);
    g.grid.setAllowAppend(true);
    g.grid.setCurrentRow(0);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(g.grid.currentRow(), 1);
    QCOMPARE(g.grid.rowCount(), 4);
    g.grid.setCurrentRow(3);
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(g.q().state(), pd::Query::State::Insert);
    QCOMPARE(g.grid.rowCount(), 5);
    QCOMPARE(g.grid.currentRow(), 4);
    QTest::keyClick(view, Qt::Key_Down);
    // The second Down finds an appended row that is still blank and adds no other, so holding the
    // key can't pile up empty rows.
    QCOMPARE(g.grid.rowCount(), 5);
    // Escape gives up the insertion: the grid drops back to 4 rows and the table was never written
    // to.
    QTest::keyClick(view, Qt::Key_Escape);
    QCOMPARE(g.grid.rowCount(), 4);
    QCOMPARE(g.cards.storedCount(), 4);

    // Up from a new row nothing was typed into drops it; one with a value is posted.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(g.grid.rowCount(), 5);
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(g.q().state(), pd::Query::State::Browse);
    QCOMPARE(g.grid.rowCount(), 4);
    QCOMPARE(g.grid.currentRow(), 3);
    QCOMPARE(g.cards.storedCount(), 4);
    g.grid.setCurrentRow(1);
    QTest::keyClick(view, Qt::Key_Insert);
    // Insert places the new row at the current position and pushes the old one down, unlike Down,
    // which appends at the end.
    QCOMPARE(g.grid.currentRow(), 1);
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(g.grid.rowCount(), 4);
    // After the blank row is dropped, the current row is the one above it, as Up asks, not the
    // card that slides back into row 1.
    QCOMPARE(g.grid.currentRow(), 0);
    g.grid.setCurrentRow(2);
    QTest::keyClick(view, Qt::Key_Insert);
    // One typed value is enough to make the row worth keeping, so the same Up key now posts it and
    // the table grows from 4 to 5 cards.
    QVERIFY(view->model()->setData(g.index(g.grid.currentRow(), Code), QStringLiteral("C101")));
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(g.cards.storedCount(), 5);
    QCOMPARE(g.cards.stored("C101", "cCode"), QStringLiteral("C101"));
}

void UiTests::gridKeyHookConsumes() {
    ScriptedInteraction ui;
    GridOnCards g;
    // Deletion is allowed, so if the hook failed to stop the key the grid would ask its question
    // and the check on ui.messages would notice.
    g.grid.setAllowDelete(true);
    int seen = 0;
    g.grid.setKeyHook([&](QKeyEvent& key) {
        if (key.key() != Qt::Key_Delete) return false;
        ++seen;
        return true;  // the window handles deletion itself
    });
    QSignalSpy passed(&g.grid, &DbGrid::keyPressed);
    QTest::keyClick(g.grid.view(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(seen, 1);
    QVERIFY(ui.messages.empty());
    // keyClick with a modifier first sends a press of Ctrl itself. The hook returns false for that
    // one, so it reaches keyPressed, while Delete is consumed before the signal.
    QCOMPARE(passed.count(), 1);  // only the Ctrl key itself went on
    QTest::keyClick(g.grid.view(), Qt::Key_Down);
    QCOMPARE(passed.count(), 2);
    QCOMPARE(g.q().currentRow(), 1);

    // A window's slot that accepts the key consumes it too.
    QObject::connect(&g.grid, &DbGrid::keyPressed, [](QKeyEvent* key) {
        if (key->key() == Qt::Key_Down) key->accept();
    });
    QTest::keyClick(g.grid.view(), Qt::Key_Down);
    QCOMPARE(g.q().currentRow(), 1);
}

void UiTests::gridTabLeavesForTheNextControl() {
    // A picker's search boxes follow its grid in the tab order: Tab must get the clerk there.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    GridOnCards g;
    g.grid.setParent(&window);
    layout->addWidget(&g.grid);
    auto* search = new QLineEdit(&window);
    layout->addWidget(search);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Focus goes to the inner table view, the widget that takes the keys. An item view by default
    // uses Tab to step between cells, which is the behaviour this test rules out.
    g.grid.view()->setFocus();
    QTest::keyClick(g.grid.view(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(search));
    // The window became the grid's parent, but g holds the grid by value. Detaching it ensures
    // that the window has no claim to delete it.
    g.grid.setParent(nullptr);
}

// The workbook as a spreadsheet program reads it: each cell shows what the grid shows, and holds
// what it is. A text cell comes back in quotes; a number or a date without them, through the
// number format the export gave it.
void UiTests::gridExportReadBack_data() {
    QTest::addColumn<int>("row");     // of the sheet: 0 the bands, 1 the captions, then the cards
    QTest::addColumn<int>("column");  // of the sheet
    QTest::addColumn<QString>("cell");
    QTest::newRow("band caption over the fixed band") << 0 << 0 << "\"会员客户管理\"";
    QTest::newRow("band caption over the rest") << 0 << 2 << "\"资料\"";
    QTest::newRow("column caption") << 1 << 3 << "\"累计金额\"";
    QTest::newRow("a code stays text") << 2 << 0 << "\"C003\"";
    QTest::newRow("a code of digits keeps its zero") << 3 << 0 << "\"0123\"";
    QTest::newRow("a name is text") << 2 << 1 << "\"王五\"";
    QTest::newRow("money under the mask ￥0.00 is a number") << 2 << 2 << "￥1234.50";
    QTest::newRow("money in the edit format is a number") << 2 << 3 << "￥1,234.50";
    QTest::newRow("a negative amount") << 4 << 3 << "-￥3.50";
    QTest::newRow("ten-thousandths shown to the fen") << 3 << 2 << "￥0.00";
    QTest::newRow("a flag is text") << 2 << 4 << "\"True\"";
    QTest::newRow("a date is a date") << 2 << 5 << "1990-05-01";
    QTest::newRow("the leap day") << 3 << 5 << "2000-02-29";
    QTest::newRow("no date, no cell") << 4 << 5 << "";
    QTest::newRow("a time is a time") << 2 << 6 << "09:05";
    QTest::newRow("a quantity is a number") << 2 << 8 << "1234.5";
    QTest::newRow("a quantity keeps its decimals") << 3 << 8 << "0.0003";
}

void UiTests::gridExportReadBack() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, cell);
    // One workbook for every row of the table: LibreOffice reads it once.
    static QList<QStringList> sheet;
    static QTemporaryDir keep;
    if (sheet.isEmpty()) {
        GridOnCards g;
        g.cards.add({"0123", "钱七", "0.0003", true, QDate(2000, 2, 29), "07:45"});
        g.q().refresh();
        g.grid.addColumn(GridColumn::make(QStringLiteral("数量"), QStringLiteral("cAddUpMoney"),
                                          ColumnKind::Number)
                             .inBand(1));
        g.grid.setBands({{QStringLiteral("会员客户管理"), true}, {QStringLiteral("资料"), false}});
        g.grid.setBandHeaderVisible(true);
        g.grid.sortByColumn(Mask, Qt::DescendingOrder);
        g.grid.setColumnFilter(Credit, QStringLiteral("True"));
        const QString path = keep.filePath(QStringLiteral("会员表.xlsx"));
        QString error;
        QVERIFY2(g.grid.exportToXlsx(path, &error), qPrintable(error));
        sheet = pd::test::readSheet(path);
        // The rows as the grid shows them: its order, its filter.
        QCOMPARE(sheet.size(), 5);
    }
    QVERIFY2(row < sheet.size(), qPrintable(sheet.value(0).join(QLatin1Char('|'))));
    QCOMPARE(sheet[row].value(column), cell);
}

void UiTests::gridExportFailureIsReported() {
    ScriptedInteraction ui;
    GridOnCards g;
    QString error;
    const QString path = g.cards.dir.filePath(QStringLiteral("no such folder/会员表.xlsx"));
    QVERIFY(!g.grid.exportToXlsx(path, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));

    // The windows' export: the message, and no file to open.
    QVERIFY(!exportWorkbookAndOpen(g.grid, path, QStringLiteral("会员客户管理")));
    QCOMPARE(ui.lastMessage().text, QStringLiteral("无法保存 ") + path + QStringLiteral(",请查文件是否被打开"));
    QCOMPARE(ui.lastMessage().kind, MsgKind::Information);
    QVERIFY(ui.openedUrls.isEmpty());

    // Written: the first band carries the window's caption in the file only, and the desktop
    // opens the file.
    g.grid.setBands({{QStringLiteral("会员"), true}, {QStringLiteral("资料"), false}});
    g.grid.setBandHeaderVisible(false);
    const QString good = g.cards.dir.filePath(QStringLiteral("会员表.xlsx"));
    QVERIFY(exportWorkbookAndOpen(g.grid, good, QStringLiteral("会员客户管理")));
    QCOMPARE(ui.openedUrls, QList<QUrl>{QUrl::fromLocalFile(good)});
    QCOMPARE(ui.messages.size(), size_t(1));  // nothing more to say
    const QList<QStringList> rows = pd::test::unquoted(pd::test::readSheet(good));
    QCOMPARE(rows.value(0).value(0), QStringLiteral("会员客户管理"));
    QCOMPARE(rows.value(1).value(0), QStringLiteral("卡号"));
    QVERIFY(!g.grid.bandHeaderVisible());
    QCOMPARE(g.grid.bands().front().caption, QStringLiteral("会员"));

    // A desk with no spreadsheet program: the clerk is told where the workbook lies.
    ui.desktopOpens = false;
    QVERIFY(exportWorkbookAndOpen(g.grid, good, QStringLiteral("会员客户管理")));
    QCOMPARE(ui.lastMessage().kind, MsgKind::Information);
    QCOMPARE(ui.lastMessage().text, notOpenedMessage(good));
    QVERIFY(ui.lastMessage().text.contains(QFileInfo(good).absoluteFilePath()));
}

void UiTests::gridLargeQuery() {
    // 200,000 rows: no widget per row, and sorting and moving stay quick.
    CardTable cards;
    // The amounts rise with the number, so K200000 has the highest and must lead a descending
    // sort. The four cards already in the table bring the total to 200,004.
    cards.db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 200000) "
        "INSERT INTO Card(cCode, cName, cAddUpMoney, cIfChalkItUp) "
        "SELECT printf('K%06d', i), 'n' || (i % 97), i * 100, i % 2 FROM n"));
    // The rows were inserted behind the query's back, so it has to read the table again before the
    // grid is bound.
    cards.query->refresh();
    DbGrid grid;
    defineColumns(grid);
    QElapsedTimer timer;
    timer.start();
    grid.setQuery(cards.query.get());
    grid.resize(800, 400);
    grid.show();
    QCOMPARE(grid.rowCount(), 200004);
    cards.query->last();
    QCOMPARE(grid.currentRow(), 200003);
    grid.sortByColumn(Currency, Qt::DescendingOrder);
    QCOMPARE(grid.displayText(0, Code), QStringLiteral("K200000"));
    // rowOfQueryRow maps a query row to its shown row. After the sort the current record has
    // moved, and the grid's current row must have moved with it.
    QCOMPARE(grid.rowOfQueryRow(cards.query->currentRow()), grid.currentRow());
    // The time is reported, not checked, so a slow machine doesn't fail the test.
    qInfo("200,000 rows bound, moved and sorted in %lld ms", timer.elapsed());
}

void UiTests::gridShowsALongListAsItsRowsArrive() {
    // A long list paints its first screen from the rowids read at the open; the rest arrive
    // while the event loop turns, and a sort or a window walking the rows sees them all.
    CardTable cards;
    // 96 rows join the four cards to make 100. Unsorted, the cards fill rows 0 to 3 and K001
    // follows at row 4, so row r shows number r - 3: K028 at row 31, K096 at row 99.
    cards.db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 96) "
        "INSERT INTO Card(cCode, cName, cAddUpMoney) SELECT printf('K%03d', i), 'n', i * 100 FROM n"));
    // Set before the refresh, so that the reopened query takes it up and starts with part of its
    // rows.
    cards.query->setWindowing({2, 4, 16});
    cards.query->refresh();
    QVERIFY(cards.query->isWindowed());
    QVERIFY(!cards.query->allRowsLoaded());
    DbGrid grid;
    defineColumns(grid);
    grid.setQuery(cards.query.get());
    grid.resize(800, 400);
    grid.show();
    // The model reports the rows that have arrived so far, which is why the partial count of 32 is
    // read from it.
    QAbstractItemModel* model = grid.view()->model();
    QCOMPARE(model->rowCount(), 32);
    QCOMPARE(grid.displayText(31, Code), QStringLiteral("K028"));
    // Each turn of the event loop lets more rows arrive. The limit of 100 turns makes a load that
    // never completes fail the next check instead of hanging the test.
    for (int turn = 0; turn < 100 && !cards.query->allRowsLoaded(); ++turn) QCoreApplication::processEvents();
    QVERIFY(cards.query->allRowsLoaded());
    QCOMPARE(model->rowCount(), 100);
    QCOMPARE(grid.displayText(99, Code), QStringLiteral("K096"));

    // Opened again: a sort reads every rowid and the sort column first.
    cards.query->refresh();
    QCOMPARE(model->rowCount(), 32);
    grid.sortByColumn(Currency, Qt::DescendingOrder);
    QCOMPARE(model->rowCount(), 100);
    // The raw number 9600 written for K096 ranks below c001's ￥35.00, so integers put straight
    // into the column aren't whole units of the amount shown. That is why two of the cards lead
    // the list.
    QCOMPARE(grid.displayText(0, Code), QStringLiteral("C003"));
    QCOMPARE(grid.displayText(1, Code), QStringLiteral("c001"));
    QCOMPARE(grid.displayText(2, Code), QStringLiteral("K096"));
    cards.query->refresh();
    grid.clearSort();
    QCOMPARE(grid.rowCount(), 100);  // a walk over the rows shown sees them all

    // Scrolled to the end before the rest arrived: the end is the list's last row.
    cards.query->refresh();
    QCOMPARE(model->rowCount(), 32);
    grid.view()->scrollToBottom();
    QCoreApplication::processEvents();
    QTableView* view = grid.view();
    // Probes just above the viewport's lower edge. It must be row 99, the last of all 100, not row
    // 31, where the part loaded at first ended.
    QCOMPARE(view->rowAt(view->viewport()->height() - 2), 99);
    // Opened again, it starts at the top.
    cards.query->close();
    cards.query->open();
    QCoreApplication::processEvents();
    QCOMPARE(view->rowAt(1), 0);

    // With a fixed band, a sort that brings in the rest keeps the current job in view in
    // both parts of the grid.
    std::vector<GridColumn> banded;
    // Copies the grid's present columns and changes only the band, so 姓名 moves to the scrolling
    // part and the code column alone stays fixed.
    for (int c = 0; c < grid.columnCount(); ++c) {
        GridColumn column = grid.column(c);
        column.band = c == 0 ? 0 : 1;
        banded.push_back(column);
    }
    grid.setBands({{QStringLiteral("卡号"), true}, {QStringLiteral("其余"), false}});
    grid.setColumns(banded);
    cards.query->refresh();
    QVERIFY(!cards.query->allRowsLoaded());
    // K050 is query row 53, beyond the 32 rows loaded at first, so locate has to find a record
    // that hasn't arrived yet.
    QVERIFY(cards.query->locate("cCode", "K050"));
    grid.sortByColumn(Currency, Qt::DescendingOrder);
    QCoreApplication::processEvents();
    // In the sorted list K050 follows C003, c001 and the 46 rows K096 to K051, which puts it at
    // shown row 48, well below the first screen.
    const int shown = grid.currentRow();
    QCOMPARE(grid.displayText(shown, Code), QStringLiteral("K050"));
    // The row is in view when it lies between the rows found at the top and the bottom of the
    // viewport. Both parts are checked because each is a table view with its own scroll position.
    for (QTableView* part : {grid.view(), grid.fixedView()}) {
        QVERIFY(part->rowAt(0) <= shown);
        QVERIFY(part->rowAt(part->viewport()->height() - 2) >= shown);
    }
}
