// The navigator bar and the data-aware editors over the card table.
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "CardTable.h"
#include "UiTests.h"
#include "data/DbError.h"
#include "ui/DbEdits.h"
#include "ui/DbNavigator.h"
#include "ui/ScriptedInteraction.h"

using namespace pd::ui;
using uitest::CardTable;
using Button = DbNavigator::Button;
using State = pd::Query::State;

namespace {

// A card page: navigator and editors in one window, as the member window has them.
struct CardPage {
    // Declared first so that it is destroyed last: the editors in the window hold a pointer to its
    // query and must be gone before the query and its database are.
    CardTable cards;
    // A full member, constructed before the widgets below because they take it as parent. It also
    // deletes them, so the plain pointers need no cleanup.
    QWidget window;
    DbNavigator* nav = new DbNavigator(&window);
    DbEdit* code = new DbEdit(&window);
    DbEdit* name = new DbEdit(&window);
    DbMoneyEdit* money = new DbMoneyEdit(&window);
    DbCheckBox* credit = new DbCheckBox(QStringLiteral("月结"), &window);
    DbComboBox* type = new DbComboBox(&window);
    DbDateEdit* birthday = new DbDateEdit(&window);
    DbMemo* memo = new DbMemo(&window);
    CardPage() {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{nav, code, name, money, credit, type, birthday, memo})
            layout->addWidget(w);
        pd::Query* q = cards.query.get();
        nav->setQuery(q);
        code->setField(q, QStringLiteral("cCode"));
        // Applies to what is typed or pasted. A code already stored as c001 still shows in small
        // letters, and typing x after it gives c001X.
        code->setUpperCase(true);
        code->setMaxLength(20);
        name->setField(q, QStringLiteral("cName"));
        money->setField(q, QStringLiteral("cAddUpMoney"));
        credit->setField(q, QStringLiteral("cIfChalkItUp"));
        type->setItems({QStringLiteral("09:05"), QStringLiteral("14:30"), QStringLiteral("08:00")});
        type->setField(q, QStringLiteral("bAcceptTime"));
        birthday->setField(q, QStringLiteral("cBirthday"));
        memo->setField(q, QStringLiteral("cMemo"));
        window.show();
        // This merely asks for activation, which may come later. Tests that depend on keyboard
        // focus wait with qWaitForWindowActive before they set it.
        window.activateWindow();
    }
    pd::Query& q() { return *cards.query; }
    // Reads the buttons by rising enum value, the same order as the characters given to mask(), so
    // the two vectors can be compared directly.
    std::vector<bool> enabled() const {
        std::vector<bool> on;
        for (int b = 0; b < DbNavigator::kButtonCount; ++b) on.push_back(nav->isButtonEnabled(Button(b)));
        return on;
    }
};

// Enabled buttons as a mask in bar order: first prior next last insert delete edit post cancel refresh.
// Types text of any script, one character per key press (QTest::keyClicks knows ASCII only).
void type(QWidget* widget, const QString& text) {
    // The event goes straight to the widget, whatever has the focus. Its key code is 0, so the
    // text alone carries the character. A QChar is one UTF-16 unit, so a character outside the
    // basic plane would arrive as two separate presses.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}

// Turns one character per button into a flag, where anything but 1 means disabled. The string
// needs exactly kButtonCount characters, as vectors of different length never compare equal. For
// example 0011111001 enables next, last, insert, delete, edit and refresh.
std::vector<bool> mask(const char* bits) {
    std::vector<bool> on;
    for (const char* p = bits; *p; ++p) on.push_back(*p == '1');
    return on;
}

}  // namespace

// The list is indexed by button value, so a button added to the bar needs its hint added here at
// the same position.
void UiTests::navigatorHints() {
    const QStringList hints{"第一条记录", "上一条记录", "下一条记录", "最后一条记录", "插入一条新记录",
                            "删除当前一条记录", "修改当前一条记录", "确认修改", "放弃修改", "刷新数据"};
    DbNavigator nav;
    for (int b = 0; b < DbNavigator::kButtonCount; ++b) {
        QCOMPARE(DbNavigator::hint(Button(b)), hints[b]);
        QCOMPARE(nav.button(Button(b))->toolTip(), hints[b]);
    }
    // No dataset: nothing to do.
    for (int b = 0; b < DbNavigator::kButtonCount; ++b) QVERIFY(!nav.isButtonEnabled(Button(b)));
}

void UiTests::navigatorFollowsState() {
    ScriptedInteraction ui;
    CardPage page;
    QSignalSpy clicked(page.nav, &DbNavigator::clicked);
    // The query opens on row 0, so there is nothing before it: first and prior are off. Post and
    // cancel are off because no edit is under way.
    QCOMPARE(page.enabled(), mask("0011111001"));

    page.nav->click(Button::Last);
    // Rows count from 0, so the last of the four cards is row 3. The mask then swaps: first and
    // prior on, next and last off.
    QCOMPARE(page.q().currentRow(), 3);
    QCOMPARE(page.enabled(), mask("1100111001"));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.last().at(0).value<Button>(), Button::Last);

    page.nav->click(Button::Prior);
    QCOMPARE(page.q().currentRow(), 2);
    page.nav->click(Button::Edit);
    QCOMPARE(page.q().state(), State::Edit);
    // Row 2 has neighbours on both sides, so all four moves are on, and the open edit turns on
    // post and cancel.
    QCOMPARE(page.enabled(), mask("1111110110"));  // editing: no edit or refresh
    page.nav->click(Button::Cancel);
    QCOMPARE(page.q().state(), State::Browse);

    page.nav->click(Button::Insert);
    QCOMPARE(page.q().state(), State::Insert);
    page.code->setFocus();
    QTest::keyClicks(page.code, QStringLiteral("c200"));
    page.nav->click(Button::Post);
    QCOMPARE(page.q().state(), State::Browse);
    // The code was typed as c200. Finding it as C200 shows that the capitals reached the table and
    // not just the screen.
    QCOMPARE(page.cards.stored("C200", "cCode"), QStringLiteral("C200"));
    QCOMPARE(page.cards.storedCount(), 5);

    // A button that is disabled does nothing and reports no click.
    page.nav->click(Button::Post);
    // The six are last, prior, edit, cancel, insert and post. The second post came in browse
    // state, when the button was disabled, and is not counted.
    QCOMPARE(clicked.count(), 6);
    QVERIFY(ui.messages.empty());
}

void UiTests::navigatorDeleteAsks() {
    ScriptedInteraction ui;
    CardPage page;
    QSignalSpy clicked(page.nav, &DbNavigator::clicked);
    page.q().setCurrentRow(1);
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is still running.
    ui.queueAnswer(Answer::No);
    page.nav->click(Button::Delete);
    QCOMPARE(ui.lastMessage().text, QStringLiteral("删除记录吗?"));
    QCOMPARE(ui.lastMessage().kind, MsgKind::Confirmation);
    QCOMPARE(page.cards.storedCount(), 4);
    QCOMPARE(clicked.count(), 1);  // the window's own click handler runs after the question

    ui.queueAnswer(Answer::Yes);
    page.nav->click(Button::Delete);
    QCOMPARE(page.cards.storedCount(), 3);
    // The marker is what stored() returns when no row has the code, which tells a deleted card
    // from one with an empty name.
    QCOMPARE(page.cards.stored("c001", "cName"), QStringLiteral("<none>"));
    QCOMPARE(page.name->text(), QStringLiteral("李四"));  // the editors show the next card
}

void UiTests::navigatorHiddenButtons() {
    CardPage page;
    page.nav->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last});
    QVERIFY(page.nav->isButtonVisible(Button::Next));
    QVERIFY(!page.nav->isButtonVisible(Button::Delete));
    // Hiding a button also disables it, so a click made from code is ignored as well. It must stop
    // before the delete question, for which this test has queued no answer.
    QVERIFY(!page.nav->isButtonEnabled(Button::Delete));
    QVERIFY(!page.nav->button(Button::Delete)->isVisible());
    page.nav->click(Button::Delete);
    QCOMPARE(page.cards.storedCount(), 4);

    // On a statement that cannot be written back only moving is offered.
    pd::Query totals(page.cards.db, QStringLiteral("totals"));
    // Two of the cards have credit and two have not, so this gives two rows and next has somewhere
    // to go from the first.
    totals.setSql(QStringLiteral("Select cIfChalkItUp, Count(*) As n From Card Group By cIfChalkItUp"));
    totals.open();
    DbNavigator nav;
    nav.setQuery(&totals);
    QVERIFY(nav.isButtonEnabled(Button::Next));
    QVERIFY(!nav.isButtonEnabled(Button::Insert));
    QVERIFY(!nav.isButtonEnabled(Button::Edit));
    QVERIFY(!nav.isButtonEnabled(Button::Delete));
}

void UiTests::editorsShowCurrentRow() {
    CardPage page;
    QCOMPARE(page.code->text(), QStringLiteral("C003"));
    // Without the focus the amount shows in its display format: 1234.5 gets the currency sign, a
    // thousands separator and two decimals. A negative amount puts the minus before the sign, as
    // -3.5 does below.
    QCOMPARE(page.money->text(), QStringLiteral("￥1,234.50"));
    QVERIFY(page.credit->isChecked());
    QCOMPARE(page.type->currentText(), QStringLiteral("09:05"));
    QCOMPARE(page.birthday->dateValue(), QDate(1990, 5, 1));

    page.q().setCurrentRow(2);
    QCOMPARE(page.name->text(), QStringLiteral("李四"));
    QCOMPARE(page.money->text(), QStringLiteral("-￥3.50"));
    QVERIFY(page.credit->isChecked());
    QVERIFY(page.birthday->dateValue().isNull());  // an empty date shows empty

    page.q().next();
    QCOMPARE(page.name->text(), QStringLiteral("zhao"));
    QVERIFY(!page.credit->isChecked());

    // Closing the query must empty the editors, or they would go on showing a card that is no
    // longer open.
    page.q().close();
    QCOMPARE(page.name->text(), QString());
    QCOMPARE(page.money->text(), QString());
}

void UiTests::editorTypingEntersEditState() {
    CardPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    page.q().setCurrentRow(1);
    page.name->setFocus();
    page.name->selectAll();
    type(page.name, QStringLiteral("张三丰"));
    QCOMPARE(page.q().state(), State::Edit);
    // The query already holds the new name before any post, so the editor passes its text on while
    // the typing goes on.
    QCOMPARE(page.q().text("cName"), QStringLiteral("张三丰"));
    QCOMPARE(page.name->text(), QStringLiteral("张三丰"));
    page.memo->setFocus();
    type(page.memo, QStringLiteral("老客户"));
    page.code->setFocus();
    // Puts the cursor at the end with nothing selected, so that the x is added to the code and
    // does not replace it.
    page.code->end(false);
    QTest::keyClicks(page.code, QStringLiteral("x"));
    QCOMPARE(page.code->text(), QStringLiteral("c001X"));
    page.nav->click(Button::Post);
    QCOMPARE(page.cards.stored("c001X", "cName"), QStringLiteral("张三丰"));
    QCOMPARE(page.cards.stored("c001X", "cMemo"), QStringLiteral("老客户"));

    // Cancelling an edit shows the stored values again.
    page.name->setFocus();
    QTest::keyClicks(page.name, QStringLiteral("!"));
    QCOMPARE(page.q().state(), State::Edit);
    // Cancel drops the row's pending values, and the editor has to load the posted name again
    // without being told to by the test.
    page.nav->click(Button::Cancel);
    QCOMPARE(page.name->text(), QStringLiteral("张三丰"));
}

void UiTests::pastedCodeIsStoredInCapitals() {
    CardPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    page.q().setCurrentRow(1);
    page.code->setFocus();
    page.code->selectAll();
    // The clipboard path is tested apart from typing because pasted text arrives in one piece and
    // not as single key presses.
    QGuiApplication::clipboard()->setText(QStringLiteral("c0005"));
    QTest::keyClick(page.code, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(page.code->text(), QStringLiteral("C0005"));
    page.nav->click(Button::Post);
    QCOMPARE(page.cards.stored("C0005", "cCode"), QStringLiteral("C0005"));
}

void UiTests::editorsOnReadOnlyQuery() {
    CardTable cards;
    pd::Query totals(cards.db, QStringLiteral("totals"));
    totals.setSql(QStringLiteral("Select Min(cName) As cName From Card"));
    totals.open();
    DbEdit edit;
    edit.setField(&totals, QStringLiteral("cName"));
    // Min compares text by character code here, so the Latin name zhao comes before the three
    // Chinese ones.
    QCOMPARE(edit.text(), QStringLiteral("zhao"));
    QTest::keyClicks(&edit, QStringLiteral("x"));
    QCOMPARE(edit.text(), QStringLiteral("zhao"));  // the change is undone
    QCOMPARE(totals.state(), State::Browse);
}

void UiTests::moneyEditorWritesExactAmount() {
    CardPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    page.money->setFocus();
    page.money->selectAll();
    QTest::keyClicks(page.money, QStringLiteral("0.0003"));
    QCOMPARE(page.q().state(), State::Edit);
    // One unit is a ten-thousandth of a yuan, so 0.0003 is 3 units.
    QCOMPARE(page.q().money("cAddUpMoney").units(), qint64(3));
    // Moving the focus away switches the field to its rounded display. The post that follows must
    // still write 0.0003, which proves that the shown 0.00 is not read back as the value.
    page.name->setFocus();
    QCOMPARE(page.money->text(), QStringLiteral("￥0.00"));
    page.nav->click(Button::Post);
    QCOMPARE(page.cards.stored("C003", "cAddUpMoney"), QStringLiteral("0.0003"));
}

// A stored 0.525 shows as "￥0.53" (half a fen counts as a fen); going into the edit shows the
// amount itself, so typing on extends it and does not start from the rounded fen.
void UiTests::moneyEditorTypesOnFromStoredTenThousandths() {
    CardPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    // The amount is set through the query, so the editor starts from a stored value and has no
    // typed text of its own.
    page.q().edit();
    page.q().setMoney(QStringLiteral("cAddUpMoney"), pd::Money::fromUnits(5250));
    page.q().post();
    QCOMPARE(page.money->text(), QStringLiteral("￥0.53"));
    page.money->setFocus();
    QCOMPARE(page.money->text(), QStringLiteral("0.525"));
    // The cursor goes behind the last digit, so the 1 extends 0.525 to 0.5251. Starting from the
    // rounded display would have given 0.531 instead.
    page.money->end(false);
    QTest::keyClicks(page.money, QStringLiteral("1"));
    page.name->setFocus();
    QCOMPARE(page.money->text(), QStringLiteral("￥0.53"));
    page.nav->click(Button::Post);
    QCOMPARE(page.cards.stored("C003", "cAddUpMoney"), QStringLiteral("0.5251"));
}

void UiTests::halfTypedAmountIsReportedAtPost() {
    ScriptedInteraction ui;
    CardPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.window));
    page.money->setFocus();
    page.money->selectAll();
    QTest::keyClicks(page.money, QStringLiteral("-"));
    QCOMPARE(page.q().state(), State::Edit);
    QVERIFY(page.money->isDirty());
    // A lone minus may be the start of an amount, so typing it is accepted, but it cannot be
    // converted. Called directly, flushEditors throws; the bar's post below turns the same error
    // into a message.
    QVERIFY_THROWS_EXCEPTION(pd::ConversionError, flushEditors(page.q()));
    page.nav->click(Button::Post);  // the bar reports it and stores nothing
    QCOMPARE(ui.lastMessage().text, QStringLiteral("'-'不是有效的金额"));
    QCOMPARE(page.q().state(), State::Edit);
    QCOMPARE(page.cards.stored("C003", "cAddUpMoney"), QStringLiteral("1234.5"));
    // The refused text stayed in the field with its cursor, so the 7 completes it to -7 and the
    // next post goes through.
    QTest::keyClicks(page.money, QStringLiteral("7"));
    page.nav->click(Button::Post);
    QCOMPARE(page.cards.stored("C003", "cAddUpMoney"), QStringLiteral("-7"));
}

void UiTests::checkBoxAndComboBox() {
    CardPage page;
    page.q().setCurrentRow(1);
    QVERIFY(!page.credit->isChecked());
    page.credit->click();
    QCOMPARE(page.q().state(), State::Edit);
    QVERIFY(page.q().flag("cIfChalkItUp"));
    page.type->setCurrentIndex(2);
    // Qt sends activated for a choice made by the user and not for setCurrentIndex, so the test
    // has to send it by hand.
    emit page.type->activated(2);
    QCOMPARE(page.q().text("bAcceptTime"), QStringLiteral("08:00"));
    page.q().post();
    QVERIFY(page.cards.storedFlag("c001", "cIfChalkItUp"));
    QCOMPARE(page.cards.stored("c001", "bAcceptTime"), QStringLiteral("08:00"));

    // The date editor: a date chosen is written, clearing the text empties the field.
    page.q().setCurrentRow(2);
    QVERIFY(page.birthday->dateValue().isNull());
    page.birthday->setDateValue(QDate(2000, 2, 29));
    QCOMPARE(page.q().date("cBirthday"), QDate(2000, 2, 29));
    page.q().post();
    // Dates are stored as year-month-day text. The leap day also shows that a valid but unusual
    // date passes unchanged.
    QCOMPARE(page.cards.stored("C002", "cBirthday"), QStringLiteral("2000-02-29"));
    page.birthday->setFocus();
    page.birthday->selectAll();
    QTest::keyClick(page.birthday, Qt::Key_Delete);
    QVERIFY(page.birthday->dateValue().isNull());
    // An emptied date becomes null in the query and not some default day. After the post it reads
    // back from the table as empty text.
    QVERIFY(page.q().isNull("cBirthday"));
    page.q().post();
    QCOMPARE(page.cards.stored("C002", "cBirthday"), QString());

    // This card's credit was ticked and posted above, so the box starts checked. A click on the
    // read-only box must neither clear it nor open an edit.
    page.q().setCurrentRow(1);
    page.credit->setReadOnly(true);
    page.credit->click();
    QVERIFY(page.credit->isChecked());
    QCOMPARE(page.q().state(), State::Browse);
}

void UiTests::navigatorPostsEditorsBeforeLeavingRow() {
    ScriptedInteraction ui;
    CardPage page;
    QVERIFY(QTest::qWaitForWindowActive(&page.window));

    // Insert while a row is edited: that row is posted, with what its editors hold, first.
    page.nav->click(Button::Insert);
    page.code->setFocus();
    QTest::keyClicks(page.code, QStringLiteral("c201"));
    // The second insert first posts the row being typed, then opens another new one. Cancel
    // discards just that one, which leaves the four original cards and C201.
    page.nav->click(Button::Insert);
    QCOMPARE(page.q().state(), State::Insert);
    QCOMPARE(page.cards.stored("C201", "cCode"), QStringLiteral("C201"));
    page.nav->click(Button::Cancel);
    QCOMPARE(page.cards.storedCount(), 5);

    // A half-typed amount stops a move with its error instead of being dropped.
    page.q().setCurrentRow(0);
    // Kept now, because the stored amount is looked up by this code after the bar has moved to
    // another row.
    const QString code = page.q().text("cCode");
    page.money->setFocus();
    page.money->selectAll();
    QTest::keyClicks(page.money, QStringLiteral("1-2"));
    QVERIFY(page.money->isDirty());
    page.nav->click(Button::Next);
    QCOMPARE(ui.lastMessage().text, QStringLiteral("'1-2'不是有效的金额"));
    // The error stops the whole move: the row, the edit state and the typed text stay as they
    // were, so the user can correct the amount.
    QCOMPARE(page.q().currentRow(), 0);
    QCOMPARE(page.q().state(), State::Edit);
    QCOMPARE(page.money->text(), QStringLiteral("1-2"));
    page.money->selectAll();
    QTest::keyClicks(page.money, QStringLiteral("12"));
    page.nav->click(Button::Next);
    QCOMPARE(page.q().currentRow(), 1);
    // The corrected amount was posted by the move itself; no post button was clicked.
    QCOMPARE(page.cards.stored(code, "cAddUpMoney"), QStringLiteral("12"));
}
