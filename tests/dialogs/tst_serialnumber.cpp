// Tests of the serial-number dialog.
#include "DialogsTests.h"

namespace dialogs_test {

// Checks that a change of the serial number moves the number and this desk's pending lines
// together, and that the return value, the signal and the message all agree on whether anything
// changed. One test goes through the modal dialog, one makes the database update fail and expects
// the old state, and one types keys into the field to see which it keeps. The starting number is
// 100 throughout.
class SerialNumberDialogTest : public DialogsTestBase {
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // The stored column is the number expected afterwards, and "100" there means that nothing
    // changed.
    void serialNumberChange_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("stored");
        QTest::newRow("new number moves the pending lines") << "500" << true << "500";
        QTest::newRow("blanks around the number are dropped") << " 77 " << true << "77";
        // An empty number confirmed with OK must end just like a cancel: no return value, no
        // signal and no message.
        QTest::newRow("empty number changes nothing") << "" << true << "100";
        QTest::newRow("cancel changes nothing") << "500" << false << "100";
    }

    void serialNumberChange() {
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        QFETCH(QString, stored);
        // Derived from the row, so no extra column is needed: " 77 " is stored as "77", which
        // differs from 100 and counts as a change, while the empty and cancelled rows stay at
        // "100".
        const bool changes = stored != QLatin1String("100");
        // This desk's two lines, and one of another desk that must keep its number.
        shop->exec(QStringLiteral(
            "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, sName, bNumber, bDeskKey) VALUES "
            "('100', 'T001', 'Film', 1, '%1'); INSERT INTO BusinessSec_Temp (bBatchCode, sCode, "
            "sName, bNumber, bDeskKey) VALUES ('100', 'C001', 'Album', 2, '%1'); "
            "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, sName, bNumber, bDeskKey) VALUES "
            "('100', 'T001', 'Film', 3, 'another desk')").arg(dm().deskKey()));
        // Opened before the change on purpose. The check of its bBatchCode column further down
        // then shows that the dataset follows the change.
        dm().BusinessSec_Temp.open();
        // The spy has to watch the same dialog object that change() shows, so it is fetched from
        // the forms registry and not built here. The spy must also exist before change(), or the
        // signal would be missed.
        auto& dialog = pd::ui::forms::get<TfrmModifyBatchCode>();
        QSignalSpy changed(&dialog, &TfrmModifyBatchCode::batchCodeChanged);
        QString label, shownNumber;
        ui->queueModal(QStringLiteral("TfrmModifyBatchCode"), [&](QDialog& d) {
            auto& w = as<TfrmModifyBatchCode>(d);
            label = w.labModify->text();
            shownNumber = w.edtNewBatchCode->text();
            // setText() puts the text in without key presses. Typed blanks are dropped by the
            // field, as serialNumberKeys() shows, so this is how " 77 " gets as far as the OK
            // button with its blanks.
            w.edtNewBatchCode->setText(typed);
            (ok ? w.bbtnOK : w.bbtnCancel)->click();
            return ScriptedInteraction::kDialogResult;
        });
        const std::optional<QString> result = TfrmModifyBatchCode::change();

        QCOMPARE(label, QStringLiteral("当前的流水号: 100"));
        QCOMPARE(shownNumber, QStringLiteral("100"));
        QCOMPARE(dm().GetBatchCode(), stored);
        // Still three lines: the change may renumber lines but must not add or remove them.
        QCOMPARE(shop->count("BusinessSec_Temp"), 3);
        // The other desk is left out because in the unchanged rows its line has the number 100
        // too, and the count would be 3 instead of 2.
        QCOMPARE(shop->scalar(QStringLiteral(
                                  "SELECT Count(*) FROM BusinessSec_Temp WHERE bBatchCode='") +
                              stored + "' AND bDeskKey<>'another desk'")
                     .toInt(),
                 2);
        // The other desk's line began with the same number, so an update that selected by number
        // alone would be caught here.
        QCOMPARE(shop->scalar(QStringLiteral(
                                  "SELECT bBatchCode FROM BusinessSec_Temp WHERE bDeskKey='another desk'"))
                     .toString(),
                 QStringLiteral("100"));
        // The pending grid's dataset shows the lines under their number.
        QCOMPARE(column(dm().BusinessSec_Temp, QStringLiteral("bBatchCode")),
                 (QStringList{stored, stored}));
        QCOMPARE(result.has_value(), changes);
        QCOMPARE(changed.count(), changes ? 1 : 0);
        if (changes) {
            QCOMPARE(*result, stored);
            // The first emission and its first argument: listeners get the number as stored, "77"
            // and not " 77 ".
            QCOMPARE(changed.at(0).at(0).toString(), stored);
            QCOMPARE(ui->messages.size(), size_t(1));
            QCOMPARE(ui->lastMessage().kind, MsgKind::Information);
            QCOMPARE(ui->lastMessage().text, QStringLiteral("设置成功!"));
        } else {
            QCOMPARE(ui->messages.size(), size_t(0));
        }
    }

    // Calls applyBatchCode() directly, without the dialog, so that the DbError reaches the test.
    void serialNumberFailureChangesNothing() {
        shop->exec(QStringLiteral(
            "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, sName, bNumber) VALUES "
            "('100', 'T001', 'Film', 1)"));
        // Armed after the insert above, and matched by the text of the statement, so that the
        // failure hits the update of the lines.
        dm().DSDB.failNextStatementContaining(QStringLiteral("Update BusinessSec_Temp"));
        QVERIFY_THROWS_EXCEPTION(pd::DbError,
                                 TfrmModifyBatchCode::applyBatchCode(QStringLiteral("500")));
        // Both halves are checked. If the number had moved while the line stayed behind, the line
        // would no longer be found under the current number.
        QCOMPARE(dm().GetBatchCode(), QStringLiteral("100"));
        QCOMPARE(shop->field("BusinessSec_Temp", "sCode", "T001", "bBatchCode"),
                 QStringLiteral("100"));
    }

    void serialNumberKeys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits pass") << "2026031701"
                                     << "2026031701";
        QTest::newRow("letters, signs and points are dropped") << "12a-3.4 5"
                                                               << "12345";
        // Fourteen digits are typed and the last two are refused, so the first twelve stay.
        QTest::newRow("at most twelve digits") << "12345678901234"
                                               << "123456789012";
        // The backspace removes the 3 and the 4 then follows the 2, giving "124".
        QTest::newRow("backspace passes") << "123\b4"
                                          << "124";
    }

    void serialNumberKeys() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TfrmModifyBatchCode dialog;
        dialog.edtNewBatchCode->clear();
        // Sent one character at a time so that '\b' can become a real press of the Backspace key,
        // in its place between the digits.
        for (QChar c : keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(dialog.edtNewBatchCode, Qt::Key_Backspace);
            else
                QTest::keyClicks(dialog.edtNewBatchCode, QString(c));
        }
        QCOMPARE(dialog.edtNewBatchCode->text(), shown);
    }
};

const Register<SerialNumberDialogTest> registered;

}  // namespace dialogs_test

#include "tst_serialnumber.moc"
