// The open-jobs query and the pickup reminders: the date filter at every opening, the key
// rules of the locate fields, locating without moving on a miss, and reminders edited, deleted
// and kept when the window closes.
#include <QLineEdit>
#include <QTest>

#include "QueriesTests.h"
#include "QueryShop.h"
#include "ui/DateEdit.h"
#include "queries/TfrmAcceptFind.h"
#include "queries/TfrmHint.h"
#include "ui/DbNavigator.h"

using namespace queries_test;
using pd::queries::TfrmAcceptFind;
using pd::queries::TfrmHint;
using pd::ui::Answer;
using pd::ui::DbNavigator;

// Qt Test keeps column values in QVariant, so Answer has to be known as a metatype before
// addColumn<Answer> compiles. The macro must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(pd::ui::Answer)

namespace {

// A moment written out in full, not the current time, lets the tests compare the stored promise
// with a literal text such as 2026-03-17 11:00:00.
const QDateTime kMorning(QDate(2026, 3, 17), QTime(11, 0));

// Reminders in the order of their promised moments: 2002 (11:00), 2003 (12:00), 2001 (15:00);
// customer C01 has two of them.
void addReminders(QueryShop& s) {
    // The serials are entered in ascending order while the promised moments are not: 2001 is due
    // four hours after 2002. A list sorted by serial or by entry would therefore differ from one
    // sorted by promise.
    s.addReminder("2001", "C01", "张三", kMorning.addSecs(4 * 3600));
    s.addReminder("2002", "C02", "李四", kMorning);
    s.addReminder("2003", "C01", "张三", kMorning.addSecs(3600));
}

// Gives null when the window has no line edit of that name, so a wrong name in a test row shows up
// as a null pointer at the first use unless the caller checks it.
QLineEdit* field(QWidget& window, const QString& name) {
    return window.findChild<QLineEdit*>(name);
}

}  // namespace

class TestOpenJobs : public QObject {
    Q_OBJECT
private slots:
    // The step is a text that the test compares literally. A row whose step matches no branch just
    // opens the window, which is how "open" works; a misspelt step would be tested in the same
    // way.
    void dateFilterAtEveryOpening_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("jobs");
        QTest::newRow("no intake today: empty list under today's date") << "open" << QStringList{};
        QTest::newRow("emptied date lists every open job")
            << "empty" << QStringList{"1001", "1002", "1003"};
        QTest::newRow("emptied from the keyboard lists every open job")
            << "select all, Delete" << QStringList{"1001", "1002", "1003"};
        QTest::newRow("another date lists that day's jobs")
            << "yesterday" << QStringList{"1002", "1003"};
        QTest::newRow("a date typed into the emptied field")
            << "empty, type 20260316" << QStringList{"1002", "1003"};
        QTest::newRow("second opening the same day lists today's jobs again")
            << "close, open" << QStringList{};
    }
    void dateFilterAtEveryOpening() {
        QFETCH(QString, step);
        QFETCH(QStringList, jobs);
        QueryShop s;
        // No job was taken in today. One is two days old and two are from yesterday, so the lists
        // for today, for yesterday and without a date all differ: none, two and three jobs.
        s.addOpenJob("1001", "C01", "张三", QueryShop::today().addDays(-2));
        s.addOpenJob("1002", "C02", "李四", QueryShop::today().addDays(-1));
        s.addOpenJob("1003", "", "", QueryShop::today().addDays(-1));
        auto& window = pd::ui::forms::get<TfrmAcceptFind>();
        window.openQuery();
        if (step == "empty") window.dedtAcceptDate->setDateValue(QDate());
        // The field is emptied first so that the eight digits make up the whole date. Typed
        // without separators, 20260316 has to be read as 16 March 2026, the shop's yesterday.
        if (step == "empty, type 20260316") {
            window.dedtAcceptDate->setDateValue(QDate());
            QTest::keyClicks(window.dedtAcceptDate, "20260316");
            QTest::keyClick(window.dedtAcceptDate, Qt::Key_Return);  // the date is taken
            QCOMPARE(window.dedtAcceptDate->dateValue(), QDate(2026, 3, 16));
        }
        // Clearing by keys goes through the field's own key handling, which setDateValue in the
        // step "empty" does not exercise. Both must end in the same unfiltered list.
        if (step == "select all, Delete") {
            window.dedtAcceptDate->selectAll();
            QTest::keyClick(window.dedtAcceptDate, Qt::Key_Delete);
        }
        if (step == "yesterday") window.dedtAcceptDate->setDateValue(QueryShop::today().addDays(-1));
        // The same window object is closed and opened again. The second opening must set today's
        // date and apply it, not come up with the unfiltered list of three jobs.
        if (step == "close, open") {
            window.FormClose();
            window.openQuery();
        }
        QCOMPARE(shown(*window.dxdbgBusinessMain, "bBatchCode"), jobs);
        // The other steps change the date themselves, so just these two can show which date the
        // window sets when it opens.
        if (step == "open" || step == "close, open")
            QCOMPARE(window.dedtAcceptDate->dateValue(), QueryShop::today());
        QVERIFY(s.ui.messages.empty());
    }

    void linesFollowTheChosenJob() {
        QueryShop s;
        s.addOpenJob("1001", "C01", "张三", QueryShop::today(), "T001");
        s.addOpenJob("1002", "C02", "李四", QueryShop::today(), "C001");
        // addOpenJob already gave job 1002 the line C001; this adds a second one. The two jobs
        // then differ in both the number and the codes of their lines.
        s.addLine("BusinessSec", "1002", "D001", yuan("3"));
        auto& window = pd::ui::forms::get<TfrmAcceptFind>();
        window.openQuery();
        QCOMPARE(shown(*window.dxdbgBusinessSec_, "sCode"), QStringList{"T001"});
        // Moving to another job is the whole action here: the lower grid must follow the current
        // row without a new query being asked for.
        window.dxdbgBusinessMain->setCurrentRow(1);
        QCOMPARE(shown(*window.dxdbgBusinessSec_, "sCode"), (QStringList{"C001", "D001"}));
        window.FormClose();
        QVERIFY(!DM->BusinessMain.isOpen());
        QVERIFY(!DM->BusinessSec_.isOpen());
    }

    void locateFieldKeyRules_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("open jobs serial: digits and dot pass") << "TfrmAcceptFind"
                                                               << "edtBatchCode"
                                                               << "12.5"
                                                               << "12.5";
        // Of the six characters typed just 1 and 2 are kept. The letters, the blank and the dash
        // are swallowed one by one, without ending the input.
        QTest::newRow("open jobs serial: letters and blanks dropped") << "TfrmAcceptFind"
                                                                      << "edtBatchCode"
                                                                      << "1a 2B-"
                                                                      << "12";
        QTest::newRow("open jobs serial: backspace removes") << "TfrmAcceptFind"
                                                             << "edtBatchCode"
                                                             << "123\b"
                                                             << "12";
        // keyClicks sends \r as the Return key, just as \b is sent as Backspace. The 3 typed
        // afterwards must join the 12, so Enter may neither clear the field nor select its text.
        QTest::newRow("open jobs serial: Enter is not typed") << "TfrmAcceptFind"
                                                              << "edtBatchCode"
                                                              << "12\r3"
                                                              << "123";
        // Thirteen digits are typed and the last one, a 3, is refused; the first twelve stay as
        // they are.
        QTest::newRow("open jobs serial: at most twelve") << "TfrmAcceptFind"
                                                          << "edtBatchCode"
                                                          << "1234567890123"
                                                          << "123456789012";
        // The serial field of the reminders is stricter than that of the open jobs: the same 12.5
        // loses its dot here and becomes 125.
        QTest::newRow("reminders serial: dot dropped") << "TfrmHint"
                                                       << "edtBatchCode"
                                                       << "12.5"
                                                       << "125";
        QTest::newRow("reminders serial: letters dropped") << "TfrmHint"
                                                           << "edtBatchCode"
                                                           << "1a2"
                                                           << "12";
        QTest::newRow("reminders serial: backspace removes") << "TfrmHint"
                                                             << "edtBatchCode"
                                                             << "12\b"
                                                             << "1";
        QTest::newRow("reminders customer: any key") << "TfrmHint"
                                                     << "edtCCode"
                                                     << "c. 1-A"
                                                     << "c. 1-A";
    }
    void locateFieldKeyRules() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QueryShop s;
        // The two windows are of different classes, and the conditional operator needs one common
        // type. Casting the first pointer to QDialog* lets the second convert to it.
        QDialog* w = window == "TfrmHint" ? static_cast<QDialog*>(&pd::ui::forms::get<TfrmHint>())
                                          : &pd::ui::forms::get<TfrmAcceptFind>();
        QLineEdit* edit = field(*w, name);
        QVERIFY(edit);
        // openQuery is not called in this test, so the key rules have to hold while the window's
        // list is not loaded, including the Return typed in one of the rows.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);
    }

    void enterLocates_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("located");
        QTest::newRow("open jobs: serial found") << "TfrmAcceptFind"
                                                 << "edtBatchCode" << 1 << "1003"
                                                 << "1003";
        // Row 1 is job 1002. A miss must leave the cursor there, neither on the first row nor past
        // the last one.
        QTest::newRow("open jobs: serial missing leaves the row") << "TfrmAcceptFind"
                                                                  << "edtBatchCode" << 1 << "9999"
                                                                  << "1002";
        QTest::newRow("reminders: serial found") << "TfrmHint"
                                                 << "edtBatchCode" << 2 << "2002"
                                                 << "2002";
        QTest::newRow("reminders: serial missing leaves the row") << "TfrmHint"
                                                                  << "edtBatchCode" << 2 << "9999"
                                                                  << "2001";
        // The rows are 2002, 2003, 2001, and the cursor starts on 2001, which belongs to C01 as
        // well. Locating must go back to 2003, due at 12:00 instead of 15:00, so the search may
        // not stop at the current row or look just below it.
        QTest::newRow("reminders: customer with several at the earliest promise")
            << "TfrmHint"
            << "edtCCode" << 2 << "C01"
            << "2003";
        QTest::newRow("reminders: customer typed in small letters") << "TfrmHint"
                                                                    << "edtCCode" << 0 << "c01"
                                                                    << "2003";
        QTest::newRow("reminders: customer missing leaves the row") << "TfrmHint"
                                                                    << "edtCCode" << 2 << "C99"
                                                                    << "2001";
    }
    void enterLocates() {
        QFETCH(QString, window);
        QFETCH(QString, name);
        QFETCH(int, startRow);
        QFETCH(QString, typed);
        QFETCH(QString, located);
        QueryShop s;
        // Jobs and reminders are both entered whichever window the row names. Their serials do not
        // overlap, 1001 to 1003 against 2001 to 2003, so a hit in the wrong list cannot pass.
        for (const char* batch : {"1001", "1002", "1003"})
            s.addOpenJob(batch, "C01", "张三", QueryShop::today());
        addReminders(s);
        QDialog* w = nullptr;
        pd::ui::DbGrid* grid = nullptr;
        if (window == "TfrmHint") {
            auto& hint = pd::ui::forms::get<TfrmHint>();
            hint.openQuery();
            w = &hint;
            grid = hint.dxdbgHint;
        } else {
            auto& find = pd::ui::forms::get<TfrmAcceptFind>();
            find.openQuery();
            w = &find;
            grid = find.dxdbgBusinessMain;
        }
        // The starting row is set before the typing and differs from the row to be found, so a
        // search that does nothing fails in the rows that expect a hit.
        grid->setCurrentRow(startRow);
        QLineEdit* edit = field(*w, name);
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(current(*grid, "bBatchCode"), located);
        // The typed text stays as it was, on a hit and on a miss; even c01 is not turned into
        // capitals. A miss is not reported by a message either.
        QCOMPARE(edit->text(), typed);
        QVERIFY(s.ui.messages.empty());
    }

    void remindersEditedInPlaceKeepTheirHour() {
        QueryShop s;
        addReminders(s);
        auto& window = pd::ui::forms::get<TfrmHint>();
        window.openQuery();
        pd::ui::DbGrid& grid = *window.dxdbgHint;
        QCOMPARE(shown(grid, "bBatchCode"), (QStringList{"2002", "2003", "2001"}));

        // A name changed is stored when the row is left; the promised hour stays.
        QVERIFY(typeIntoCell(grid, 0, "cName", QStringLiteral("李四光")));
        // Moving to another row is what stores the edit; until then the new name is just pending
        // in the grid. The table is therefore read after this step.
        grid.setCurrentRow(1);
        QCOMPARE(s.shop.field("Hint", "bBatchCode", "2002", "cName"), QStringLiteral("李四光"));
        QCOMPARE(s.shop.field("Hint", "bBatchCode", "2002", "bGetTime"),
                 QStringLiteral("2026-03-17 11:00:00"));

        // A new promised moment typed and the window closed at once is stored too.
        QVERIFY(typeIntoCell(grid, 1, "bGetTime", QStringLiteral("2026-03-18 16:45")));
        window.FormClose();
        QCOMPARE(s.shop.field("Hint", "bBatchCode", "2003", "bGetTime"),
                 QStringLiteral("2026-03-18 16:45:00"));
        QVERIFY(!DM->Hint.isOpen());
        QVERIFY(s.ui.messages.empty());
    }

    void appendedRowLeftEmptyIsNotStored() {
        QueryShop s;
        addReminders(s);
        auto& window = pd::ui::forms::get<TfrmHint>();
        window.openQuery();
        window.show();
        pd::ui::DbGrid& grid = *window.dxdbgHint;
        grid.setCurrentRow(2);
        // Down on the last of three rows appends an empty fourth one. It exists in the grid alone,
        // and closing the window must drop it, whereas a row with a real edit is stored.
        QTest::keyClick(grid.view(), Qt::Key_Down);
        QCOMPARE(grid.rowCount(), 4);
        window.FormClose();
        QCOMPARE(s.shop.count("Hint"), 3);
        QVERIFY(s.ui.messages.empty());
    }

    void navigatorDeletesAfterTheQuestion_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<int>("left");
        // The number is the count of reminders left from the three entered. The test also uses it
        // to tell the two cases apart, 2 meaning that the record is gone.
        QTest::newRow("No keeps the reminder") << Answer::No << 3;
        QTest::newRow("Yes deletes it") << Answer::Yes << 2;
    }
    void navigatorDeletesAfterTheQuestion() {
        QFETCH(Answer, answer);
        QFETCH(int, left);
        QueryShop s;
        addReminders(s);
        auto& window = pd::ui::forms::get<TfrmHint>();
        window.openQuery();
        window.dxdbgHint->setCurrentRow(1);
        // The answer has to be queued before the click, because the question is asked and answered
        // inside it.
        s.ui.queueAnswer(answer);
        window.DBNavigator2->click(DbNavigator::Button::Delete);
        QCOMPARE(s.ui.messageTexts(), QStringList{QStringLiteral("删除记录吗?")});
        QCOMPARE(s.shop.count("Hint"), left);
        // Row 1 is reminder 2003. Reading a field of a deleted record gives a null value, so the
        // one comparison covers both answers: null after Yes, not null after No. The count alone
        // would not show which reminder went.
        QCOMPARE(s.shop.field("Hint", "bBatchCode", "2003", "bBatchCode").isNull(), left == 2);
        // Deleting is offered by the navigator but inserting is not, although the grid itself can
        // append a row with the Down key.
        QVERIFY(window.DBNavigator2->isButtonVisible(DbNavigator::Button::Delete));
        QVERIFY(!window.DBNavigator2->isButtonVisible(DbNavigator::Button::Insert));
    }
};

static RegisterQueriesTests<TestOpenJobs> registerOpenJobs;
#include "tst_openjobs.moc"
