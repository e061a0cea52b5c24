// The optional date fields of the filter panels, typed as a clerk types them.
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "AccountsTests.h"
#include "data/Clock.h"
#include "ui/OptionalDateEdit.h"

using pd::ui::OptionalDateEdit;

// Drives an OptionalDateEdit with simulated keystrokes and checks the value it ends with, how
// often it signals a change and where the focus goes. Each row of typing_data gives typing() a
// starting date, the keys and the expected result, while tabLeavesTheField sets the field between
// two line edits. The clock is fixed before each run and released after it.
class TestDateField : public QObject {
    Q_OBJECT
private slots:
    // Makes 2026-03-17 today, so the row that types today's date means the same whenever the tests
    // run.
    void init() { pd::clock::setFixed(QDateTime(QDate(2026, 3, 17), QTime(10, 30))); }
    void cleanup() { pd::clock::useSystem(); }
    void typing_data();
    void typing();
    void tabLeavesTheField();
};

void TestDateField::typing_data() {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("keys");  // typed text; "\b" is Delete over the whole field
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<int>("changes");
    QTest::newRow("a whole date typed into an empty field")
        << QDate() << "2026-03-10" << QDate(2026, 3, 10) << 1;
    QTest::newRow("digits only") << QDate() << "20260310" << QDate(2026, 3, 10) << 1;
    QTest::newRow("today typed into an empty field counts as a change")
        << QDate() << "2026-03-17" << QDate(2026, 3, 17) << 1;
    QTest::newRow("Delete over the whole field empties it")
        << QDate(2026, 3, 10) << "\b" << QDate() << 1;
}

void TestDateField::typing() {
    QFETCH(QDate, start);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    QFETCH(int, changes);
    OptionalDateEdit field;
    field.setDateValue(start);
    // Attached after setDateValue, so that setting the starting date adds nothing to the count.
    QSignalSpy changed(&field, &OptionalDateEdit::dateValueChanged);
    field.show();
    field.setFocus();
    if (keys == "\b") {
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Delete);
    } else {
        QTest::keyClicks(&field, keys);
        QCOMPARE(changed.count(), 0);  // not at every digit
        QTest::keyClick(&field, Qt::Key_Return);
    }
    QCOMPARE(field.dateValue(), expected);
    QCOMPARE(changed.count(), changes);
}

void TestDateField::tabLeavesTheField() {
    QWidget window;
    // Tab order follows the order of creation: before, field, after.
    auto* before = new QLineEdit(&window);
    auto* field = new OptionalDateEdit(&window);
    auto* after = new QLineEdit(&window);
    window.show();
    // The separators still step through the parts of the date, with a field after it.
    field->setFocus();
    QTest::keyClicks(field, "2026-03-10");
    QCOMPARE(window.focusWidget(), static_cast<QWidget*>(field));
    // One Tab has to commit the typed date and move to the next widget, not step from one part of
    // the date to another.
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(window.focusWidget(), static_cast<QWidget*>(after));
    QCOMPARE(field->dateValue(), QDate(2026, 3, 10));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Backtab);
    QCOMPARE(window.focusWidget(), static_cast<QWidget*>(before));
}

static RegisterAccountsTests<TestDateField> registerDateField;
#include "tst_datefield.moc"
