// The barcode scanner at the pickup desk: a burst of digits and Enter finds the job from
// wherever the focus is on the page; typing by hand stays typing.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "PickupDesk.h"
#include "ReportTests.h"
#include "pickup/ScannedJob.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/FlatEdit.h"
#include "ui/ScanDetector.h"

using pd::DM;
using report_test::PickupDesk;

namespace {

// Keys as the window system delivers them to the focused control, each press stamped `stepMs`
// after the one before (a scanner: a few ms; a hand: a tenth of a second and more).
class Keyboard {
public:
    // The key code is computed from the digit's value, so '8' becomes Key_0 + 8, which is Key_8.
    // That works for decimal digits only, so keys must contain nothing else.
    void type(const QString& keys, int stepMs) {
        for (QChar c : keys) key(Qt::Key(Qt::Key_0 + c.digitValue()), QString(c), stepMs);
    }
    void enter(int stepMs) { key(Qt::Key_Return, QStringLiteral("\r"), stepMs); }
    void tab(int stepMs) { key(Qt::Key_Tab, QStringLiteral("\t"), stepMs); }

private:
    void key(Qt::Key key, const QString& text, int stepMs) {
        now_ += quint64(stepMs);
        // Looked up anew for every key, because the key before may have moved the focus.
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // The pace is carried by these stamps and not by real time, so a slow machine cannot turn
        // a scan into typing.
        press.setTimestamp(now_);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        release.setTimestamp(now_ + 1);
        // Enter and Tab can move the focus during the press, so the release goes to whichever
        // control has it now, or nowhere if none does.
        if (QWidget* still = QApplication::focusWidget()) QApplication::sendEvent(still, &release);
    }
    // The starting value is arbitrary, as the tests work with the gaps between keys. It keeps
    // rising within one Keyboard, so a test uses a single one throughout.
    quint64 now_ = 1000000;
};

// Three open jobs: 801 of a member paying now, 802 of a credit customer, 5 (a new shop's fifth
// job, one digit on its slip) of a member paying now.
void addJobs(PickupDesk& desk) {
    desk.add(report_test::job35(QStringLiteral("801"), "M001", "张三"));
    desk.add(report_test::job35(QStringLiteral("802"), "K001", "公司甲", /*credit=*/true));
    desk.add(report_test::job35(QStringLiteral("5"), "M001", "张三"));
}

QWidget* control(PickupDesk& desk, const QString& name) {
    if (name == QLatin1String("grid")) return desk.page->dxDBGBusinessSec->view();
    if (name == QLatin1String("dropped-down list")) {
        desk.page->cbBatchCode->showPopup();
        return desk.page->cbBatchCode->view();
    }
    return desk.page->findChild<QWidget*>(name);
}

}  // namespace

class TestScanner : public QObject {
    Q_OBJECT

private slots:
    void scanFindsTheJobWhereverTheFocusIs_data();
    void scanFindsTheJobWhereverTheFocusIs();
    void typingByHandStaysTyping();
    void digitAndEnterByHandStayTyping();
    void burstEndedByAnotherKeyIsTypedWhereItWasAimed();
    void jobTakenInAtAnotherDeskJoinsTheLists();
    void scannedNumberThatIsNotOpenIsExplained_data();
    void scannedNumberThatIsNotOpenIsExplained();
};

void TestScanner::scanFindsTheJobWhereverTheFocusIs_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("focusAfter");
    QTest::newRow("from the money received to a credit job: on to the button")
        << "edtGetMoney_" << "802" << "bbtnGet";
    QTest::newRow("from the serial-number list") << "cbBatchCode" << "802" << "bbtnGet";
    QTest::newRow("from a staff list to a job paid now: on to the money")
        << "fcbCJ" << "801" << "edtGetMoney_";
    QTest::newRow("from the lines grid") << "grid" << "801" << "edtGetMoney_";
    QTest::newRow("a job of one digit") << "edtGetMoney_" << "5" << "edtGetMoney_";
    QTest::newRow("from the serial-number list dropped down")
        << "dropped-down list" << "802" << "bbtnGet";
}

void TestScanner::scanFindsTheJobWhereverTheFocusIs() {
    QFETCH(QString, focus);
    QFETCH(QString, scanned);
    QFETCH(QString, focusAfter);
    PickupDesk desk;
    addJobs(desk);
    desk.show(scanned == "801" ? 1 : 0);  // another job is on the page
    QWidget* field = control(desk, focus);
    QVERIFY(field);
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    const QString staffBefore = desk.page->fcbCJ->currentText();

    Keyboard keys;
    keys.type(scanned, 4);
    keys.enter(4);

    QCOMPARE(desk.page->cbBatchCode->currentText(), scanned);
    QCOMPARE(desk.page->fcbCCode->currentText(), scanned == "802" ? "K001" : "M001");
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(desk.page->fedtSumMoney->text(), QStringLiteral("35"));
    QCOMPARE(DM->BusinessSec.recordCount(), 2);
    QCOMPARE(QApplication::focusWidget(), control(desk, focusAfter));
    // Nothing of the number landed in the control that had the focus.
    QCOMPARE(desk.page->edtGetMoney_->text().contains(scanned), false);
    QCOMPARE(desk.page->fcbCJ->currentText(), staffBefore);
    QVERIFY(desk.ui.messages.empty());
}

void TestScanner::typingByHandStaysTyping() {
    PickupDesk desk;
    addJobs(desk);
    desk.show(0);  // 801, 35 yuan due
    desk.page->edtGetMoney_->setFocus();
    Keyboard keys;
    // At 150 ms between keys the digits are far slower than the detector's 30 ms, so the Enter
    // after them must not turn 50 into a job number.
    keys.type(QStringLiteral("50"), 150);
    keys.enter(150);  // the page's own Enter: the change
    QCOMPARE(desk.page->cbBatchCode->currentText(), QStringLiteral("801"));
    QCOMPARE(desk.page->edtGetMoney_->value(), report_test::yuan("50"));
    // Received 50 less the 35 due leaves 15. This shows that Enter reached the page's own
    // handling.
    QCOMPARE(desk.page->edtChange_->value(), report_test::yuan("15"));
    QCOMPARE(QApplication::focusWidget(), desk.page->bbtnGet);
}

// A digit and Enter pressed almost together by hand: Enter goes down while the digit is still
// held, which a scanner never does. The digit is typed where it was aimed; no job is looked up.
void TestScanner::digitAndEnterByHandStayTyping() {
    PickupDesk desk;
    addJobs(desk);
    desk.show(0);  // 801, 35 yuan due
    desk.page->edtGetMoney_->setFocus();
    QWidget* field = desk.page->edtGetMoney_;
    auto send = [&](QEvent::Type type, Qt::Key key, const QString& text, quint64 at) {
        QKeyEvent e(type, key, Qt::NoModifier, text);
        e.setTimestamp(at);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : field, &e);
    };
    send(QEvent::KeyPress, Qt::Key_4, "4", 2000000);
    send(QEvent::KeyPress, Qt::Key_Return, "\r", 2000012);  // 4 still held
    send(QEvent::KeyRelease, Qt::Key_4, "4", 2000020);
    send(QEvent::KeyRelease, Qt::Key_Return, "\r", 2000025);
    QCOMPARE(desk.page->cbBatchCode->currentText(), QStringLiteral("801"));
    QCOMPARE(desk.page->edtGetMoney_->value(), report_test::yuan("4"));
}

void TestScanner::burstEndedByAnotherKeyIsTypedWhereItWasAimed() {
    PickupDesk desk;
    addJobs(desk);
    desk.show(0);
    desk.page->edtGetMoney_->setFocus();
    auto* detector = desk.page->findChild<pd::ui::ScanDetector*>();
    QVERIFY(detector);
    // The paces in this class lie on either side of this limit: 3 to 5 ms for a scanner, 150 ms
    // and more for a hand. A new interval has to keep them apart.
    QCOMPARE(detector->interval(), 30);

    Keyboard keys;
    keys.type(QStringLiteral("12"), 5);
    QCOMPARE(detector->heldCount(), 2);  // held back a moment: it might be a scan
    keys.tab(5);                          // it was not
    // Tab ends the burst without making it a scan, so the two held digits are typed into the money
    // field and the job shown stays the same.
    QCOMPARE(desk.page->edtGetMoney_->value(), report_test::yuan("12"));
    QCOMPARE(desk.page->cbBatchCode->currentText(), QStringLiteral("801"));

    // Digits with no key after them are typed once the scanner's interval has passed.
    desk.page->edtGetMoney_->setFocus();
    // Selects the 12 left from before, so the next digit replaces it and the field reads 7 rather
    // than a longer number.
    desk.page->edtGetMoney_->selectAll();
    keys.type(QStringLiteral("7"), 500);
    // Even a single digit after a long pause is held at first, since it could be the beginning of
    // a scan.
    QCOMPARE(detector->heldCount(), 1);
    // Called directly in place of waiting for the interval to run out.
    detector->release();
    QCOMPARE(desk.page->edtGetMoney_->value(), report_test::yuan("7"));
}

void TestScanner::jobTakenInAtAnotherDeskJoinsTheLists() {
    PickupDesk desk;
    addJobs(desk);
    pd::test::addOpenJob(report_test::job35(QStringLiteral("803"), "M001", "张三"));
    desk.page->edtGetMoney_->setFocus();
    Keyboard keys;
    keys.type(QStringLiteral("803"), 3);
    keys.enter(3);
    QCOMPARE(desk.page->cbBatchCode->count(), 4);
    QCOMPARE(desk.page->cbBatchCode->currentText(), QStringLiteral("803"));
    QCOMPARE(desk.page->fcbCName->currentText(), QStringLiteral("张三"));
    QCOMPARE(QApplication::focusWidget(), desk.page->edtGetMoney_);
}

void TestScanner::scannedNumberThatIsNotOpenIsExplained_data() {
    // Chooses the wording of the expected message: already handed out, or no such job.
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<bool>("pickedUp");
    QTest::newRow("a job already handed out") << "700" << true;
    QTest::newRow("a number of no job") << "999" << false;
}

void TestScanner::scannedNumberThatIsNotOpenIsExplained() {
    QFETCH(QString, scanned);
    QFETCH(bool, pickedUp);
    PickupDesk desk;
    addJobs(desk);
    desk.shop.exec(QStringLiteral("INSERT INTO BusinessMainBAK (bBatchCode, cCode, cName) "
                                  "VALUES ('700', 'M001', '张三')"));
    desk.show(0);
    desk.page->edtGetMoney_->setFocus();
    Keyboard keys;
    keys.type(scanned, 3);
    keys.enter(3);
    QCOMPARE(desk.ui.messageTexts(),
             QStringList{pd::pickup::scannedJobNotOpenMessage(scanned, pickedUp)});
    QCOMPARE(desk.page->cbBatchCode->count(), 3);
    QCOMPARE(desk.page->cbBatchCode->currentText(), QStringLiteral("801"));
    QCOMPARE(desk.page->fedtSumMoney->text(), QStringLiteral("35"));
}

static RegisterReportTests<TestScanner> registered;
#include "tst_scanner.moc"
