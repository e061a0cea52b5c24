// Tests of the price-override dialog and the prices it accepts.
#include "DialogsTests.h"

namespace dialogs_test {

// Drives the price dialog with simulated keys and checks three stages in turn: what the field
// keeps of the keys, what the modal ask() hands back, and how priceValue() turns a text into
// money. Each test takes its rows from the function of the same name ending in _data. The stages
// are strict to different degrees. The field lets a lone minus through and ask() returns it as
// typed, and priceValue() is where it is refused with a message.
class PriceOverrideTest : public DialogsTestBase {
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each data row, not once for the class, so no
    // row sees the dialogs or data of the one before.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void priceKeys_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::newRow("minus five") << "-5"
                                    << "-5";
        QTest::newRow("twelve and a half") << "12.5"
                                           << "12.5";
        // Only the offending key is dropped, not the rest of the text: of "1.2.3" the second point
        // goes and the 3 still lands, which gives "1.23".
        QTest::newRow("a second point is refused") << "1.2.3"
                                                   << "1.23";
        QTest::newRow("a point into a blank field is refused") << ".5"
                                                               << "5";
        QTest::newRow("letters and blanks are dropped") << "a1 b2"
                                                        << "12";
        // The field does not check where the minus stands, so "5-" stays in it. Texts with a
        // misplaced minus are left for priceValue() to refuse, as its "5-3" row shows.
        QTest::newRow("minus is taken anywhere") << "5-"
                                                 << "5-";
    }

    void priceKeys() {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        TfrmModifyPrice dialog;
        // Cleared first so that the comparison sees the typed keys alone. The ".5" row depends on
        // this, as its point is refused because the field is blank.
        dialog.edtNewPrice->setTextValue(QString());
        QTest::keyClicks(dialog.edtNewPrice, keys);
        QCOMPARE(dialog.newPriceText(), shown);
    }

    void priceOverride_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        // Null and empty differ here: the test asks isNull(), so a cancelled row must give
        // QString() and not "".
        QTest::addColumn<QString>("result");  // null: cancelled
        QTest::newRow("ok button") << "30"
                                   << "button"
                                   << "30";
        QTest::newRow("enter in the price presses 确定") << "28.5"
                                                         << "enter"
                                                         << "28.5";
        QTest::newRow("cancel keeps the price") << "30"
                                                << "cancel" << QString();
        QTest::newRow("escape keeps the price") << "30"
                                                << "escape" << QString();
        QTest::newRow("a text that is no number comes back as typed") << "-"
                                                                      << "button"
                                                                      << "-";
        QTest::newRow("a price beyond the arrows' range is not clamped") << "150"
                                                                         << "enter"
                                                                         << "150";
        QTest::newRow("a negative price is not clamped") << "-5"
                                                         << "enter"
                                                         << "-5";
    }

    void priceOverride() {
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(QString, result);
        // Filled inside the handler and compared after ask() returns. QCOMPARE leaves its function
        // with a plain return, which would not compile in a handler that returns a value.
        QString label, shown;
        // The handler must be queued before ask() is called, because ask() runs the modal dialog
        // and does not return until it is closed.
        ui->queueModal(QStringLiteral("TfrmModifyPrice"), [&](QDialog& d) {
            auto& w = as<TfrmModifyPrice>(d);
            label = w.labModify->text();
            shown = w.newPriceText();
            // The old price is read before this line wipes it. Without the wipe the keys would
            // join the 35 already in the field.
            w.edtNewPrice->setTextValue(QString());
            QTest::keyClicks(w.edtNewPrice, typed);
            if (how == QLatin1String("button"))
                w.bbtnOK->click();
            else if (how == QLatin1String("enter"))
                QTest::keyClick(w.edtNewPrice, Qt::Key_Return);
            else if (how == QLatin1String("cancel"))
                w.bbtnCancel->click();
            else
                QTest::keyClick(w.edtNewPrice, Qt::Key_Escape);
            // The click or key above has already closed the dialog one way or the other, so the
            // handler returns this marker and no result code of its own.
            return ScriptedInteraction::kDialogResult;
        });
        const std::optional<QString> answer =
            TfrmModifyPrice::ask(QStringLiteral("柯达胶卷"), QStringLiteral("35"));
        QCOMPARE(label, QStringLiteral("名称:柯达胶卷  单价:35"));
        QCOMPARE(shown, QStringLiteral("35"));
        // A null result in the row means ask() must give no value at all. The texts are compared
        // only when there is one, since an empty optional must not be dereferenced.
        QCOMPARE(answer.has_value(), !result.isNull());
        if (answer) QCOMPARE(*answer, result);
    }

    void priceValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        // Money counts in ten-thousandths: 12.5 is 125000 units and -5 is -50000.
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("refusal");
        const QString noNumber = QStringLiteral("单价不是有效的数字,请重新输入!");
        QTest::newRow("twelve and a half") << "12.5" << true << qint64(125000) << "";
        QTest::newRow("minus five") << "-5" << true << qint64(-50000) << "";
        QTest::newRow("empty") << "" << false << qint64(0) << noNumber;
        QTest::newRow("minus alone") << "-" << false << qint64(0) << noNumber;
        QTest::newRow("minus inside") << "5-3" << false << qint64(0) << noNumber;
        // In units this would be about 10^20, while a qint64 ends near 9.2 * 10^18. It has its own
        // message, so the user can tell a price that is too large from one that is no number.
        QTest::newRow("too large for the books")
            << "9999999999999999" << false << qint64(0) << "单价太大,超出允许的范围,请重新输入!";
    }

    void priceValue() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(qint64, units);
        QFETCH(QString, refusal);
        const std::optional<pd::Money> value = TfrmModifyPrice::priceValue(text);
        QCOMPARE(value.has_value(), isNumber);
        // The two columns exclude each other: units counts only for a number and refusal only for
        // a refused text. The 0 or "" in the other column is a filler that is not compared.
        if (value) QCOMPARE(value->units(), units);
        else QCOMPARE(TfrmModifyPrice::invalidPriceMessage(text), refusal);
    }
};

// A namespace-scope object, so its constructor runs without a call from here. Being const it has
// internal linkage, and the other test files can use the same name.
const Register<PriceOverrideTest> registered;

}  // namespace dialogs_test

#include "tst_price.moc"
