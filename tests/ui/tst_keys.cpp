// Keyboard conventions of the windows: key filters, upper-case fields, code fields acting on
// Enter and opening their picker on space, dialogs with one default button, the spin edit that
// never refuses what is typed, and the money edit.
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "UiTests.h"
#include "data/DbError.h"
#include "ui/ButtonEdit.h"
#include "ui/CodeEdit.h"
#include "ui/Colors.h"
#include "ui/CurrencyEdit.h"
#include "ui/Dialogs.h"
#include "ui/KeyFilters.h"
#include "ui/ScriptedInteraction.h"
#include "ui/SpinEdit.h"

using namespace pd::ui;

void UiTests::windowsColours_data() {
    QTest::addColumn<uint>("value");
    QTest::addColumn<QColor>("colour");
    // Red sits in the lowest byte and blue in the highest: 16052972 is 0xF4F2EC, so red is 0xEC =
    // 236, green 0xF2 = 242 and blue 0xF4 = 244.
    QTest::newRow("even rows 16052972") << 16052972u << QColor(236, 242, 244);
    QTest::newRow("odd rows 14479091") << 14479091u << QColor(243, 238, 220);
    QTest::newRow("owing job 14466754") << 14466754u << QColor(194, 190, 220);
    // The smallest case that shows the byte order: 255 fills just the lowest byte, which would be
    // blue if the value were read as 0xRRGGBB.
    QTest::newRow("255 is red, not blue") << 255u << QColor(255, 0, 0);
}

void UiTests::windowsColours() {
    QFETCH(uint, value);
    QFETCH(QColor, colour);
    QCOMPARE(windowsColor(value), colour);
}

namespace {

// Unscoped, so a value converts to int for the test table and can be used again as a case label in
// rulesFor.
enum Rule { Digits, DigitsDot, PriceKeys, DigitsDropEnter };

// Starts from a default KeyRules, which accepts digits, and switches on what each rule adds.
// Digits has no case of its own and falls to the default, leaving the rules untouched.
KeyRules rulesFor(int rule) {
    KeyRules r;
    switch (rule) {
    case DigitsDot: r.dot = true; break;
    case PriceKeys:
        r.dot = true;
        r.minus = true;
        // Narrows the dot rule set above: a point must follow something and may occur once. The
        // minus has no such limit.
        r.dotOnlyOnceAndNotFirst = true;
        break;
    case DigitsDropEnter: r.dropEnter = true; break;
    default: break;
    }
    return r;
}

}  // namespace

// "text" is what the key would type and "fieldText" is what the field holds before it; the second
// matters to the rows about the point.
void UiTests::keyFilterRules_data() {
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fieldText");
    QTest::addColumn<bool>("passes");
    // Kept as an int because the modifiers column is an int, and a row's values must have exactly
    // the types of their columns.
    const int none = Qt::NoModifier;
    QTest::newRow("digit passes") << int(Digits) << int(Qt::Key_7) << none << "7" << "" << true;
    QTest::newRow("letter dropped") << int(Digits) << int(Qt::Key_A) << none << "a" << "" << false;
    QTest::newRow("capital dropped") << int(Digits) << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << "" << false;
    QTest::newRow("space dropped") << int(Digits) << int(Qt::Key_Space) << none << " " << "" << false;
    // No key code, just a character, so the filter has to judge the text and not the key.
    QTest::newRow("Chinese dropped") << int(Digits) << 0 << none << "张" << "" << false;
    QTest::newRow("dot dropped without dot rule") << int(Digits) << int(Qt::Key_Period) << none << "." << "1" << false;
    // The text "\r" is no digit either, so Enter passes because it is a control key; the last row
    // shows the rule that stops it.
    QTest::newRow("Enter passes") << int(Digits) << int(Qt::Key_Return) << none << "\r" << "" << true;
    QTest::newRow("keypad Enter passes") << int(Digits) << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << "" << true;
    QTest::newRow("Tab passes") << int(Digits) << int(Qt::Key_Tab) << none << "\t" << "" << true;
    QTest::newRow("Backspace passes") << int(Digits) << int(Qt::Key_Backspace) << none << "\b" << "12" << true;
    QTest::newRow("Delete passes") << int(Digits) << int(Qt::Key_Delete) << none << "" << "12" << true;
    QTest::newRow("arrow passes") << int(Digits) << int(Qt::Key_Left) << none << "" << "12" << true;
    QTest::newRow("Home passes") << int(Digits) << int(Qt::Key_Home) << none << "" << "12" << true;
    // The same key code as the dropped letter above. With Ctrl it is a command and not typing, so
    // it must pass or select-all would stop working.
    QTest::newRow("Ctrl+A passes") << int(Digits) << int(Qt::Key_A) << int(Qt::ControlModifier) << "\x01" << "12" << true;
    QTest::newRow("Escape passes") << int(Digits) << int(Qt::Key_Escape) << none << "\x1b" << "" << true;
    QTest::newRow("dot with dot rule") << int(DigitsDot) << int(Qt::Key_Period) << none << "." << "1" << true;
    // The field already holds "12", so the minus is accepted without regard to its position.
    QTest::newRow("price: minus anywhere") << int(PriceKeys) << int(Qt::Key_Minus) << none << "-" << "12" << true;
    QTest::newRow("price: second dot refused") << int(PriceKeys) << int(Qt::Key_Period) << none << "." << "1.5" << false;
    QTest::newRow("price: dot into blank refused") << int(PriceKeys) << int(Qt::Key_Period) << none << "." << "" << false;
    QTest::newRow("price: first dot after digit") << int(PriceKeys) << int(Qt::Key_Period) << none << "." << "12" << true;
    QTest::newRow("Enter dropped when told") << int(DigitsDropEnter) << int(Qt::Key_Return) << none << "\r" << "1" << false;
}

void UiTests::keyFilterRules() {
    QFETCH(int, rule);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, fieldText);
    QFETCH(bool, passes);
    KeyFilter filter(rulesFor(rule));
    // The event is built by hand and no widget is involved, so passes() is judged purely on the
    // event and the field text handed to it.
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(filter.passes(event, fieldText), passes);
}

void UiTests::keyFilterDropsRefusedTyping() {
    QLineEdit edit;
    KeyRules rules;
    rules.dot = true;
    rules.dotOnlyOnceAndNotFirst = true;
    KeyFilter::install(&edit, rules);
    QSignalSpy entered(&edit, &QLineEdit::returnPressed);
    // Traced key by key: the leading point is refused, 1 goes in, a is refused, 2 and the first
    // point go in, b and the second point are refused, 3 goes in and x is refused, leaving "12.3".
    QTest::keyClicks(&edit, QStringLiteral(".1a2.b.3x"));
    QCOMPARE(edit.text(), QStringLiteral("12.3"));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("12."));
    // The filter sees this key as well; returnPressed arriving once shows that Enter still reaches
    // the line edit behind it.
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(entered.count(), 1);

    // A point typed over a selection is judged by what stays: over ".3" it passes, over the
    // whole text it would be a leading point.
    edit.setText(QStringLiteral("12.3"));
    // Start 2 and length 2 mark ".3". The text that stays is "12", which has no point and is not
    // blank, so a new one is allowed.
    edit.setSelection(2, 2);
    QTest::keyClick(&edit, Qt::Key_Period, Qt::NoModifier);
    QCOMPARE(edit.text(), QStringLiteral("12."));
    // With everything selected nothing would stay, so the point counts as a leading one. The key
    // is dropped before the edit sees it, so the selected text is not deleted either.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Period, Qt::NoModifier);
    QCOMPARE(edit.text(), QStringLiteral("12."));
}

void UiTests::upperCaseFields() {
    CodeEdit code;
    code.setUpperCase(true);
    QTest::keyClicks(&code, QStringLiteral("c0a1"));
    QCOMPARE(code.text(), QStringLiteral("C0A1"));

    QLineEdit plain;
    UpperCaseFilter::install(&plain);
    // The length limit still holds for converted letters: of "t0x9" the first three become "T0X"
    // and the 9 no longer fits.
    plain.setMaxLength(3);
    QTest::keyClicks(&plain, QStringLiteral("t0x9"));
    QCOMPARE(plain.text(), QStringLiteral("T0X"));

    CodeEdit asTyped;  // a code field that keeps the case (the lookups' search boxes)
    QTest::keyClicks(&asTyped, QStringLiteral("ab"));
    QCOMPARE(asTyped.text(), QStringLiteral("ab"));
}

void UiTests::upperCaseTakesPastedText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");  // the field's text, as the program set it
    QTest::addColumn<QString>("after");
    QTest::newRow("code field") << "code" << "" << "C0005";
    QTest::newRow("filtered line edit") << "filtered" << "" << "C0005";
    // The existing "ab" was set by the program and keeps its case, so the conversion has to work
    // on the inserted text and not on the whole field.
    QTest::newRow("only what is pasted turns") << "code" << "ab" << "abC0005";
    QTest::newRow("a field that keeps the case") << "plain" << "" << "c0005";
}

void UiTests::upperCaseTakesPastedText() {
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QWidget window;
    auto* code = new CodeEdit(&window);
    code->setUpperCase(true);
    auto* filtered = new QLineEdit(&window);
    UpperCaseFilter::install(filtered);
    auto* plain = new CodeEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    // The casts give the braced list one element type; the three pointers have different classes
    // and the loop could not deduce it otherwise.
    for (QWidget* w : {static_cast<QWidget*>(code), static_cast<QWidget*>(filtered), static_cast<QWidget*>(plain)})
        layout->addWidget(w);
    window.show();
    window.activateWindow();
    // setFocus gives a widget real keyboard focus just in an active window, so the test waits for
    // that before it goes on.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QLineEdit* edit = field == QLatin1String("code") ? code : field == QLatin1String("filtered") ? filtered : plain;
    edit->setText(before);
    // Checks that setText leaves the case alone, even in the field that turns typed and pasted
    // letters to capitals.
    QCOMPARE(edit->text(), before);
    edit->setFocus();
    // Puts the cursor at the end without marking anything, so the paste is added after "ab" and
    // does not replace it.
    edit->end(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("c0005"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), after);
}

namespace {

// A dialog as the windows build them: a code field, OK (the default) and Cancel.
struct CodeDialog {
    // Must stay the first member, since the initialisers below use it as the parent.
    QDialog dialog;
    ButtonEdit* code = new ButtonEdit(&dialog);
    QLineEdit* other = new QLineEdit(&dialog);
    QPushButton* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    QPushButton* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    CodeDialog() {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(code);
        layout->addWidget(other);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        // Called once both buttons exist. Just ok is passed, yet cancel must lose its autoDefault
        // as well, as the Enter test below checks.
        setupDialogButtons(dialog, ok);
        // Shown at once so that the tests can send keys to its fields and use isVisible() to tell
        // whether it has closed.
        dialog.show();
    }
};

}  // namespace

void UiTests::enterInCodeFieldDoesNotPressOk() {
    CodeDialog d;
    QSignalSpy accepted(&d.dialog, &QDialog::accepted);
    QSignalSpy entered(d.code, &CodeEdit::enterPressed);
    d.code->setText(QStringLiteral("C001"));
    // The code field reports Enter through enterPressed and keeps the key from the dialog. Without
    // that, looking up a code would also press OK and close the window.
    QTest::keyClick(d.code, Qt::Key_Return);
    QCOMPARE(entered.count(), 1);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(d.dialog.isVisible());
    // An autoDefault button can take over as the dialog's default when it has focus, so it is
    // switched off on both and ok remains the one default.
    QVERIFY(!d.ok->autoDefault());
    QVERIFY(!d.cancel->autoDefault());

    // A plain field of the same dialog still lets Enter reach the one default button.
    QTest::keyClick(d.other, Qt::Key_Return);
    // The spy counts from the start of the test, so 1 means that this Enter was the first to
    // accept the dialog.
    QCOMPARE(accepted.count(), 1);
}

void UiTests::enterClicksFocusedButton() {
    CodeDialog d;
    QSignalSpy accepted(&d.dialog, &QDialog::accepted);
    QSignalSpy rejected(&d.dialog, &QDialog::rejected);
    // With autoDefault off, a QPushButton that is not the default does not click itself on Enter,
    // and the key would go on to the dialog and press OK. The dialog setup has to make the focused
    // button win.
    QTest::keyClick(d.cancel, Qt::Key_Return);
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(accepted.count(), 0);
}

void UiTests::spaceInCodeFieldOpensPicker() {
    CodeDialog d;
    QSignalSpy picker(d.code, &CodeEdit::spacePressed);
    QSignalSpy button(d.code, &ButtonEdit::buttonClicked);
    // The space is consumed: it emits spacePressed once and leaves no blank in the text, so the 1
    // follows directly and the field reads "C01".
    QTest::keyClicks(d.code, QStringLiteral("C0 1"));
    QCOMPARE(d.code->text(), QStringLiteral("C01"));
    QCOMPARE(picker.count(), 1);
    // The button inside the field has its own signal, so a window that wants both ways to open its
    // picker must connect both.
    d.code->clickButton();
    QCOMPARE(button.count(), 1);

    // The same convention on any line edit through installCodeKeys.
    QLineEdit edit;
    int enters = 0, spaces = 0;
    // The first function is called for Enter and the second for space; neither key reaches the
    // text.
    installCodeKeys(&edit, [&] { ++enters; }, [&] { ++spaces; });
    QTest::keyClicks(&edit, QStringLiteral("a b"));
    // Key_Enter is the one on the keypad, a different code from Key_Return, and it has to count
    // the same.
    QTest::keyClick(&edit, Qt::Key_Enter);
    QCOMPARE(edit.text(), QStringLiteral("ab"));
    QCOMPARE(enters, 1);
    QCOMPARE(spaces, 1);
}

void UiTests::keyHandlerConsumes() {
    // Needed for the second half: the failing handler reports through Interaction, and this
    // records the message instead of opening a box.
    ScriptedInteraction ui;
    QLineEdit edit;
    QSignalSpy entered(&edit, &QLineEdit::returnPressed);
    // The first handler consumes Enter; the key reaches neither the field nor an older handler.
    int olderSaw = 0;
    // Qt calls the event filter installed last first, so this older handler sees a key just when
    // the newer one returns false.
    KeyHandler::install(&edit, [&](QKeyEvent&) { ++olderSaw; return false; });
    KeyHandler::install(&edit, [](QKeyEvent& key) { return isEnter(key); });
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(edit.text(), QStringLiteral("ab"));
    // The letters a and b were passed on by the newer handler and counted here; Enter was consumed
    // before it got this far.
    QCOMPARE(olderSaw, 2);
    QCOMPARE(entered.count(), 0);

    // A handler that fails shows the error box and ends the key.
    QLineEdit failing;
    // The return type is spelled out because a lambda that just throws would be deduced as void,
    // while a handler has to return bool.
    KeyHandler::install(&failing, [](QKeyEvent&) -> bool { throw pd::DbError(QStringLiteral("磁盘已满")); });
    QTest::keyClick(&failing, Qt::Key_A);
    // The letter does not appear in the field: a handler that throws is treated as having consumed
    // the key.
    QCOMPARE(failing.text(), QString());
    QCOMPARE(ui.lastMessage().text, QStringLiteral("磁盘已满"));
    QCOMPARE(ui.lastMessage().kind, MsgKind::Error);
}

void UiTests::spinEditKeepsTypedText_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("decimal quantity") << "2.5";
    QTest::newRow("above the maximum") << "150";
    QTest::newRow("negative") << "-5";
    QTest::newRow("not a number") << "abc";
}

void UiTests::spinEditKeepsTypedText() {
    QFETCH(QString, typed);
    QWidget window;
    auto* spin = new SpinEdit(&window);
    auto* next = new QLineEdit(&window);
    // The range limits the arrow steps, not the typing, so "150" and "-5" have to survive although
    // they lie outside 1 to 100.
    spin->setRange(1, 100);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    spin->setFocus();
    QTest::keyClicks(spin, typed);
    next->setFocus();  // leaving the field neither clamps nor fixes it up
    QCOMPARE(spin->textValue(), typed);
}

// The expected values rest on the range 1 to 10 set in spinEditSteps; changing it there changes
// most of these rows.
void UiTests::spinEditSteps_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("after");
    QTest::newRow("up one") << "5" << 1 << "6";
    QTest::newRow("down one") << "5" << -1 << "4";
    QTest::newRow("up stops at the maximum") << "10" << 1 << "10";
    // 1 - 3 would be -2, which is brought back to the minimum of 1.
    QTest::newRow("down stops at the minimum") << "1" << -3 << "1";
    // Typed text may lie outside the range, but a step puts the result back into it: 151 becomes
    // 10.
    QTest::newRow("from above the range") << "150" << 1 << "10";
    // A step leaves a whole number: from 2.5 it goes to 3, not to 3.5.
    QTest::newRow("from a decimal") << "2.5" << 1 << "3";
    QTest::newRow("from nothing") << "" << 1 << "1";
}

void UiTests::spinEditSteps() {
    QFETCH(QString, start);
    QFETCH(int, steps);
    QFETCH(QString, after);
    SpinEdit spin;
    spin.setRange(1, 10);
    spin.setTextValue(start);
    spin.stepBy(steps);
    QCOMPARE(spin.textValue(), after);
}

void UiTests::currencyEditParses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");
    // Units are ten-thousandths of a yuan, so 12.5 becomes 12.5 × 10000 = 125000.
    QTest::newRow("plain") << "12.5" << true << qint64(125000);
    QTest::newRow("display format") << "￥1,234.50" << true << qint64(12345000);
    // The minus stands before the currency sign, as the edit itself writes negative amounts, so
    // its own display can be read back.
    QTest::newRow("negative display") << "-￥3.50" << true << qint64(-35000);
    QTest::newRow("four decimals exactly") << "0.0003" << true << qint64(3);
    QTest::newRow("blanks around") << " 35 " << true << qint64(350000);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    QTest::newRow("lone minus") << "-" << false << qint64(0);
}

void UiTests::currencyEditParses() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    CurrencyEdit edit;
    edit.setText(text);
    const auto amount = edit.parsedValue();
    QCOMPARE(amount.has_value(), valid);
    // The amount may be dereferenced just when the text was valid; for the other rows the optional
    // is empty.
    if (valid) QCOMPARE(amount->units(), units);
    // Checked for invalid rows too: where parsedValue() is empty, value() gives zero. A caller
    // that must tell a wrong text from a real zero needs parsedValue().
    QCOMPARE(edit.value().units(), units);
}

void UiTests::currencyEditRefusesAmountsTooLarge_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The books hold amounts up to 922,337,203,685,477.5807 yuan.
    QTest::newRow("one digit too many") << "9999999999999999" << "99999999999999";
    // The largest whole yuan amount: times 10000 it is 9223372036854770000, just under the 64-bit
    // limit of 9223372036854775807.
    QTest::newRow("the largest that fits") << "922337203685477" << "922337203685477";
    QTest::newRow("negative beyond") << "-9999999999999999" << "-99999999999999";
}

void UiTests::currencyEditRefusesAmountsTooLarge() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    CurrencyEdit edit;
    // Each key is judged by the amount it would produce. Fourteen nines fit, a fifteenth would
    // exceed 922337203685477, so it and the sixteenth are refused and the field keeps a readable
    // amount.
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), kept);
    QCOMPARE(edit.parsedValue().has_value(), true);
    QGuiApplication::clipboard()->setText(QStringLiteral("99999999999999999999"));
    edit.clear();
    // A paste is taken or refused as a whole: the twenty digits are not cut down to a part that
    // fits, which would be a different amount, so the field stays empty.
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.text(), QString());
}

void UiTests::currencyEditShowsDisplayFormat() {
    QWidget window;
    auto* edit = new CurrencyEdit(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The display format appears while the edit does not have focus, so focus is placed elsewhere
    // before the value is set.
    other->setFocus();
    edit->setValue(pd::Money::fromUnits(12345000));
    QCOMPARE(edit->text(), QStringLiteral("￥1,234.50"));
    edit->setValue(-pd::Money::fromUnits(35000));
    QCOMPARE(edit->text(), QStringLiteral("-￥3.50"));

    edit->setFocus();
    // Gaining focus swaps the display for a plain text that can be edited: no currency sign, no
    // thousands separators and no trailing zeros.
    QCOMPARE(edit->text(), QStringLiteral("-3.5"));
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1x2.25"));  // the letter is refused
    // Read while the edit still has focus, so the value follows the typing and does not wait for
    // the field to be left.
    QCOMPARE(edit->value().units(), qint64(122500));
    other->setFocus();
    QCOMPARE(edit->text(), QStringLiteral("￥12.25"));
    QCOMPARE(edit->value().units(), qint64(122500));
}

void UiTests::currencyEditKeepsAmountBehindRoundedDisplay_data() {
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typing");
    // 5250 units are 52.5 fen, shown as 53. Rounding halves to the even neighbour would give 52,
    // so this row tells the two rules apart; the next one, 53.5 to 54, comes out the same under
    // both.
    QTest::newRow("half a fen rounds away from zero") << qint64(5250) << "￥0.53" << "0.525";
    QTest::newRow("half a fen after an odd fen too") << qint64(5350) << "￥0.54" << "0.535";
    QTest::newRow("half a fen shows a fen") << qint64(50) << "￥0.01" << "0.005";
    // 49 units are 0.49 fen and show as zero, yet the amount is not zero: on focus the edit has to
    // offer "0.0049".
    QTest::newRow("less than half a fen shows nothing") << qint64(49) << "￥0.00" << "0.0049";
    QTest::newRow("above the half rounds up") << qint64(151) << "￥0.02" << "0.0151";
    // -52.5 fen goes to -53, the mirror of the positive row; rounding halves upwards would give
    // -52.
    QTest::newRow("negative half rounds away from zero") << qint64(-5250) << "-￥0.53" << "-0.525";
    QTest::newRow("thousands") << qint64(12345678) << "￥1,234.57" << "1234.5678";
}

// The edit shows fen, but what it holds is read back to the ten-thousandth: before, while and
// after the operator passes through it.
void UiTests::currencyEditKeepsAmountBehindRoundedDisplay() {
    QFETCH(qint64, units);
    QFETCH(QString, shown);
    QFETCH(QString, typing);
    QWidget window;
    auto* edit = new CurrencyEdit(&window);
    auto* other = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    edit->setValue(pd::Money::fromUnits(units));
    QCOMPARE(edit->text(), shown);
    // Reading the displayed text back would give 5300 units for "￥0.53" instead of 5250, so the
    // exact amount must be held apart from the text.
    QCOMPARE(edit->value().units(), units);
    QCOMPARE(edit->parsedValue()->units(), units);

    edit->setFocus();
    QCOMPARE(edit->text(), typing);
    // Passing through without typing must not change the amount, otherwise merely tabbing across a
    // form would round it to whole fen.
    other->setFocus();
    QCOMPARE(edit->text(), shown);
    QCOMPARE(edit->value().units(), units);

    // Typed by the operator: the same amount survives leaving the edit.
    edit->clearValue();
    // The value was cleared first, so the amount checked below can come just from the keys typed
    // here.
    edit->setFocus();
    QTest::keyClicks(edit, typing);
    other->setFocus();
    QCOMPARE(edit->text(), shown);
    QCOMPARE(edit->value().units(), units);

    // A text put in from outside is read as it stands.
    edit->setText(QStringLiteral("￥1.00"));
    // The exact amount held from before must give way to the new text; if it were kept, this would
    // still return the row's units instead of 1 yuan.
    QCOMPARE(edit->value(), pd::Money::fromYuan(1));
}
