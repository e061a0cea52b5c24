// Dates as the clerk types them, in every date field: the forms of a whole date, a date that
// does not exist, the calendar, and the field as the query windows and the data-aware editors
// use it.
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "CardTable.h"
#include "UiTests.h"
#include "data/Clock.h"
#include "data/DateText.h"
#include "ui/DateEdit.h"
#include "ui/DbEdits.h"
#include "ui/ScriptedInteraction.h"

using pd::TypedDate;
using pd::ui::DateEdit;

namespace {

struct FixedClock {
    FixedClock() { pd::clock::setFixed(QDateTime(QDate(2026, 3, 17), QTime(10, 30))); }
    ~FixedClock() { pd::clock::useSystem(); }
};

const QString kNoDate = QStringLiteral("'%1'不是有效的日期,请按 1990-05-20 的样子输入!");

}  // namespace

void UiTests::typedDateForms_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");  // null: no date (or nothing typed)
    QTest::addColumn<bool>("empty");
    const QDate may20(1990, 5, 20);
    QTest::newRow("with dashes") << "1990-05-20" << may20 << false;
    QTest::newRow("digits only") << "19900520" << may20 << false;
    QTest::newRow("with slashes") << "1990/05/20" << may20 << false;
    QTest::newRow("with points, single digits") << "1990.5.20" << may20 << false;
    QTest::newRow("in Chinese") << "1990年5月20日" << may20 << false;
    QTest::newRow("blanks around it") << " 1990-5-2 " << QDate(1990, 5, 2) << false;
    QTest::newRow("a day that does not exist") << "2027-02-29" << QDate() << false;
    QTest::newRow("a month that does not exist") << "1990-13-01" << QDate() << false;
    QTest::newRow("half a date") << "1990-05" << QDate() << false;
    QTest::newRow("a two-digit year") << "900520" << QDate() << false;
    QTest::newRow("two kinds of separator") << "1990-05/20" << QDate() << false;
    QTest::newRow("letters") << "today" << QDate() << false;
    QTest::newRow("nothing") << "  " << QDate() << true;
}

void UiTests::typedDateForms() {
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(bool, empty);
    const TypedDate parsed = pd::parseTypedDate(typed);
    const auto kind = empty ? TypedDate::Kind::Empty
                            : date.isValid() ? TypedDate::Kind::Date : TypedDate::Kind::NoDate;
    QCOMPARE(parsed.kind, kind);
    QCOMPARE(parsed.date, date);
}

// Typed as a clerk types it; the date counts once Enter is pressed (or the field is emptied).
void UiTests::dateFieldTyping_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("keys");  // typed text; "\b" is Delete over the whole field
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("refused");  // the message, when the text is no date
    QTest::newRow("a whole date typed into an empty field")
        << QDate() << "2026-03-10" << QDate(2026, 3, 10) << 1 << "";
    QTest::newRow("digits only") << QDate() << "20260310" << QDate(2026, 3, 10) << 1 << "";
    QTest::newRow("over another date, with slashes")
        << QDate(2026, 1, 1) << "1990/05/20" << QDate(1990, 5, 20) << 1 << "";
    QTest::newRow("points and single digits") << QDate() << "1990.5.20" << QDate(1990, 5, 20) << 1 << "";
    QTest::newRow("today typed into an empty field counts as a change")
        << QDate() << "2026-03-17" << QDate(2026, 3, 17) << 1 << "";
    QTest::newRow("Delete over the whole field empties it") << QDate(2026, 3, 10) << "\b" << QDate() << 1 << "";
    QTest::newRow("a day that does not exist is refused, the date kept")
        << QDate(2026, 3, 10) << "2027-02-29" << QDate(2026, 3, 10) << 0 << "2027-02-29";
    QTest::newRow("half a date is refused, never completed by today")
        << QDate() << "1990-5" << QDate() << 0 << "1990-5";
}

void UiTests::dateFieldTyping() {
    QFETCH(QDate, start);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    QFETCH(int, changes);
    QFETCH(QString, refused);
    FixedClock clock;
    pd::ui::ScriptedInteraction ui;
    QWidget window;
    auto* field = new DateEdit(&window);
    new QVBoxLayout(&window);
    window.layout()->addWidget(field);
    field->setDateValue(start);
    QSignalSpy changed(field, &DateEdit::dateValueChanged);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    field->selectAll();
    if (keys == "\b") {
        QTest::keyClick(field, Qt::Key_Delete);
    } else {
        QTest::keyClicks(field, keys);
        QCOMPARE(changed.count(), 0);  // not at every digit
        QTest::keyClick(field, Qt::Key_Return);
    }
    QCOMPARE(field->dateValue(), expected);
    QCOMPARE(changed.count(), changes);
    if (refused.isEmpty()) {
        QVERIFY(ui.messages.empty());
        QCOMPARE(field->text(), pd::dateText(expected));  // shown as the short date
        return;
    }
    QCOMPARE(ui.messageTexts(), QStringList{kNoDate.arg(refused)});
    // The text stays for correcting, selected, the focus still there.
    QCOMPARE(field->text(), refused);
    QCOMPARE(field->selectedText(), refused);
    QVERIFY(field->hasFocus());
}

void UiTests::dateFieldTabLeavesTheField() {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* field = new DateEdit(&window);
    auto* after = new QLineEdit(&window);
    window.show();
    field->setFocus();
    QTest::keyClicks(field, "2026-03-10");
    QCOMPARE(window.focusWidget(), static_cast<QWidget*>(field));
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(window.focusWidget(), static_cast<QWidget*>(after));
    QCOMPARE(field->dateValue(), QDate(2026, 3, 10));  // taken on the way out
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Backtab);
    QCOMPARE(window.focusWidget(), static_cast<QWidget*>(before));
}

// F4 or Alt+Down opens the calendar in Chinese, on the field's date or on today (the program's
// clock), never on the earliest date there is; Enter takes the day, Esc leaves the field as it
// was.
void UiTests::dateFieldCalendar_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<bool>("altDown");
    QTest::addColumn<QDate>("opensOn");
    QTest::newRow("F4 on an empty field: today") << QDate() << false << QDate(2026, 3, 17);
    QTest::newRow("Alt+Down on a date: that date") << QDate(1990, 5, 20) << true << QDate(1990, 5, 20);
}

void UiTests::dateFieldCalendar() {
    QFETCH(QDate, start);
    QFETCH(bool, altDown);
    QFETCH(QDate, opensOn);
    FixedClock clock;
    QWidget window;
    auto* field = new DateEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setDateValue(start);
    QSignalSpy changed(field, &DateEdit::dateValueChanged);
    field->setFocus();
    QTest::keyClick(field, altDown ? Qt::Key_Down : Qt::Key_F4, altDown ? Qt::AltModifier : Qt::NoModifier);
    QCalendarWidget* calendar = field->calendar();
    QVERIFY(calendar);
    QVERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), opensOn);
    QCOMPARE(calendar->yearShown(), opensOn.year());
    QCOMPARE(calendar->locale().language(), QLocale::Chinese);
    QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);

    QTest::keyClick(calendar, Qt::Key_Escape);
    QVERIFY(!field->calendar());  // closed
    QCOMPARE(field->dateValue(), start);
    QCOMPARE(changed.count(), 0);

    field->showCalendar();
    calendar = field->calendar();
    QVERIFY(calendar);
    calendar->setSelectedDate(opensOn.addDays(1));  // the clerk moves on a day
    emit calendar->activated(calendar->selectedDate());  // and presses Enter
    QVERIFY(!field->calendar());
    QCOMPARE(field->dateValue(), opensOn.addDays(1));
    QCOMPARE(field->text(), pd::dateText(opensOn.addDays(1)));
    QCOMPARE(changed.count(), 1);
}

// The data-aware date editor writes the date typed; a date that does not exist is refused
// when the row is posted and nothing is written.
void UiTests::dateEditorWritesTheDateTyped_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // empty: refused
    QTest::newRow("digits only") << "19900520" << "1990-05-20";
    QTest::newRow("points") << "1990.5.20" << "1990-05-20";
    QTest::newRow("a day that does not exist") << "2027-02-29" << "";
}

void UiTests::dateEditorWritesTheDateTyped() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    FixedClock clock;
    pd::ui::ScriptedInteraction ui;
    uitest::CardTable cards;
    QWidget window;
    auto* birthday = new pd::ui::DbDateEdit(&window);
    auto* other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(birthday);
    layout->addWidget(other);
    birthday->setField(cards.query.get(), QStringLiteral("cBirthday"));  // C003, 1990-05-01
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    birthday->setFocus();
    birthday->selectAll();
    QTest::keyClicks(birthday, typed);
    other->setFocus();  // leaving the field writes it, or says why not
    if (stored.isEmpty()) {
        QCOMPARE(ui.messageTexts(), QStringList{kNoDate.arg(typed)});
        QVERIFY_THROWS_EXCEPTION(pd::DbError, pd::ui::flushEditors(*cards.query));
        cards.query->cancel();
        QCOMPARE(cards.stored("C003", "cBirthday"), QStringLiteral("1990-05-01"));
        return;
    }
    QVERIFY(ui.messages.empty());
    cards.query->post();
    QCOMPARE(cards.stored("C003", "cBirthday"), stored);
    QCOMPARE(birthday->text(), stored);
}
