// Fields that mean what they show: a card number typed but not confirmed with Enter, an item
// code typed but never looked up, the change beside the money received, codes pasted in lower
// case, amounts too large for the books, and the pictures of the pickup-time choices.
#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QToolButton>

#include "Desk.h"
#include "IntakeTests.h"
#include "report/Document.h"

using namespace intake_test;

namespace {

// An empty code drops the quoted part as well, so a cleared card field expects 会员卡号与显示的客户不符...,
// while M01 expects 会员卡号'M01'与显示的客户不符...
QString unconfirmed(const QString& code)
{
    return QStringLiteral("会员卡号") + (code.isEmpty() ? QString() : QStringLiteral("'%1'").arg(code))
           + QStringLiteral("与显示的客户不符,请在会员卡号中按回车键确认!");
}

// The text the last previewed slip gives one of its labels.
QString slipText(const Desk& desk, const QString& label)
{
    // No preview, a label that is absent and a label that is blank all give an empty string here.
    // A test that expects an empty text must therefore check separately that a slip was previewed.
    return desk.ui.previews.empty() ? QString() : desk.ui.previews.back().texts(label).value(0);
}

// The text arrives in one piece through Ctrl+V instead of key by key, so a field that only adjusts
// typed keys would not pass. The previous content of the clipboard is overwritten.
void paste(QWidget* field, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

}  // namespace

// QtTest runs a slot once for each row of its _data partner. Each run builds its own Desk, which
// is why the stored job can be looked up under batch code 1 every time.
class TestFields : public QObject {
    Q_OBJECT
private slots:
    void cardNumberMustBeConfirmedWithEnter_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("typedName");
        QTest::newRow("another member's card typed without Enter") << "M01" << "K01" << "李四";
        QTest::newRow("a card typed for a walk-in job") << "" << "M01" << "张三";
        QTest::newRow("the card cleared without Enter") << "M01" << "" << "";
    }
    // One line is saved for the customer shown, then the card field is changed without Enter. Both
    // ways of using the stale customer, committing and adding a line, must be refused until Enter
    // is pressed.
    void cardNumberMustBeConfirmedWithEnter()
    {
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, typedName);
        Desk desk;
        desk.customer(shown);
        desk.line("T001");
        desk.page->edtCCode->clear();
        desk.page->edtCCode->setFocus();
        // An empty string sends no keys, so in the third row the field simply stays cleared.
        QTest::keyClicks(desk.page->edtCCode, typed);
        desk.ui.clearRecords();

        // Neither the commit nor another line goes to the customer shown.
        desk.ctrl(Qt::Key_P);
        QCOMPARE(desk.texts(), QStringList{unconfirmed(typed)});
        QVERIFY(desk.page->edtCCode->hasFocus());
        desk.ui.clearRecords();
        desk.line("T001");
        QCOMPARE(desk.texts(), QStringList{unconfirmed(typed)});
        // The line saved before the card was changed is still there; only the second one was
        // refused.
        QCOMPARE(desk.pendingCount(), 1);
        QCOMPARE(desk.shop.count("BusinessMain"), 0);
        QCOMPARE(desk.shop.count("BusinessMainBAK"), 0);

        // Enter confirms the card: the job is the typed customer's.
        QTest::keyClick(desk.page->edtCCode, Qt::Key_Return);
        desk.ui.clearRecords();
        desk.ctrl(Qt::Key_P);
        // Only the last message is compared, because a commit may ask other questions before it
        // reports that it is done.
        QCOMPARE(desk.texts().last(), QStringLiteral("处理完毕,按回车继续!"));
        // In the row with the cleared card both expected values are empty: Enter on an empty field
        // turns the member's job into a walk-in job.
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "1", "cCode"), typed);
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "1", "cName"), typedName);
    }

    void saveLooksUpACodeTypedWithoutEnter_data()
    {
        QTest::addColumn<QString>("lookedUp");  // looked up with Enter before the code was typed
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::newRow("never looked up") << "" << "T001" << "2" << "" << "胶卷冲洗" << "10";
        QTest::newRow("changed after another item's lookup")
            << "T001" << "S001" << "1" << "" << "证件照" << "10";
        // An empty name marks the row whose line must be refused; the test then checks only the
        // message and that nothing is pending.
        QTest::newRow("a stock item beyond its stock")
            << "" << "C001" << "6" << "库存商品数量不足,请重新输入!" << "" << "";
    }
    void saveLooksUpACodeTypedWithoutEnter()
    {
        QFETCH(QString, lookedUp);
        QFETCH(QString, code);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        QFETCH(QString, name);
        QFETCH(QString, price);
        Desk desk;
        // This leaves T001's details on the desk, so saving S001 afterwards shows whether the save
        // notices that the code no longer matches them.
        if (!lookedUp.isEmpty()) Desk::typeAndEnter(desk.page->edtSCode, lookedUp);
        desk.page->edtSCode->clear();
        desk.page->edtSCode->setFocus();
        QTest::keyClicks(desk.page->edtSCode, code);
        desk.page->edtBNumber->setTextValue(quantity);
        desk.ui.clearRecords();
        // A click made in code does not move the focus, so the code field gets neither Enter nor a
        // loss of focus from it. The save itself has to do the lookup.
        desk.page->sbtnSaveToSecTemp->click();
        QCOMPARE(desk.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (name.isEmpty()) {
            QCOMPARE(desk.pendingCount(), 0);
            return;
        }
        QCOMPARE(desk.pendingCount(), 1);
        QCOMPARE(desk.shop.field("BusinessSec_Temp", "sCode", code, "sName"), name);
        QCOMPARE(desk.shop.field("BusinessSec_Temp", "sCode", code, "bPrice"), price);
        QCOMPARE(desk.shop.field("BusinessSec_Temp", "sCode", code, "bNumber"), quantity);
    }

    void changeFollowsTheMoneyReceived_data()
    {
        QTest::addColumn<bool>("untick");
        QTest::addColumn<QString>("cashAgain");  // typed over the cash after the change was shown
        QTest::addColumn<QString>("slipChange");
        QTest::newRow("collect-now unticked: no change on the slip") << true << "" << "";
        QTest::newRow("cash typed again without Enter") << false << "25" << "找零:￥15.00";
    }
    // The job costs 10 and 50 is received, so 40 is shown as change. Either step that follows
    // makes that 40 out of date, and it must not reach the slip.
    void changeFollowsTheMoneyReceived()
    {
        QFETCH(bool, untick);
        QFETCH(QString, cashAgain);
        QFETCH(QString, slipChange);
        Desk desk;
        desk.line("T001");  // 10.00
        desk.ctrl(Qt::Key_1);
        desk.ctrl(Qt::Key_M);
        QTest::keyClicks(desk.page->edtGetMoney, "50");
        QTest::keyClick(desk.page->edtGetMoney, Qt::Key_Return);
        QCOMPARE(desk.page->edtChange->value(), yuan("40"));
        if (untick) {
            // The second Ctrl+M undoes the first: the money is no longer collected now, and the
            // job ends up in BusinessMain instead of BusinessMainBAK.
            desk.ctrl(Qt::Key_M);
            QVERIFY(desk.page->edtChange->isBlank());
        } else {
            desk.page->edtGetMoney->setFocus();
            // With the old 50 selected, the typed digits replace it instead of being added to it.
            desk.page->edtGetMoney->selectAll();
            QTest::keyClicks(desk.page->edtGetMoney, cashAgain);
            // The change goes blank as soon as the cash is edited. The commit works it out again
            // from the new cash, 25 - 10 = 15.
            QVERIFY(desk.page->edtChange->isBlank());
        }
        desk.ctrl(Qt::Key_P);
        // Without this check, the row that expects no change would also pass if no slip had been
        // previewed.
        QCOMPARE(desk.ui.previewCount, 1);
        QCOMPARE(slipText(desk, "qrlabChange"), slipChange);
        QCOMPARE(desk.shop.count(untick ? "BusinessMain" : "BusinessMainBAK"), 1);
    }

    void pastedCodesAreStoredInCapitals()
    {
        Desk desk;
        paste(desk.page->edtCCode, "m01");
        // Compared before Enter is pressed, so the capitals must already be in the field and not
        // come from the lookup.
        QCOMPARE(desk.page->edtCCode->text(), QStringLiteral("M01"));
        QTest::keyClick(desk.page->edtCCode, Qt::Key_Return);
        paste(desk.page->edtSCode, "t001");
        QCOMPARE(desk.page->edtSCode->text(), QStringLiteral("T001"));
        QTest::keyClick(desk.page->edtSCode, Qt::Key_Return);
        QTest::keyClick(desk.page->edtBNumber, Qt::Key_Return);
        desk.ctrl(Qt::Key_1);
        desk.ctrl(Qt::Key_P);
        QCOMPARE(desk.shop.field("BusinessMain", "bBatchCode", "1", "cCode"), QStringLiteral("M01"));
        // The query has no condition, which works because this job has a single line.
        QCOMPARE(desk.shop.scalar("Select sCode From BusinessSec").toString(), QStringLiteral("T001"));
    }

    void amountsTooLargeForTheBooksAreRefused_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("saved");
        QTest::newRow("two lines whose total would wrap")
            << "900000000000000" << QStringList{"1", "1"}
            << "本单的合计金额太大,超出允许的范围,不能再加这条记录!" << 1;
        QTest::newRow("one line beyond the books")
            << "900000000000000" << QStringList{"3"}
            << "单价乘以数量的金额太大,超出允许的范围,请重新输入!" << 0;
    }
    // In the first row 900000000000000 is stored, and the second line would double the total, so
    // it is refused and one line stays. In the second row 3 x 900000000000000 is already too much
    // for one line, so nothing is stored.
    void amountsTooLargeForTheBooksAreRefused()
    {
        QFETCH(QString, price);
        QFETCH(QStringList, quantities);
        QFETCH(QString, message);
        QFETCH(int, saved);
        Desk desk;
        for (const QString& quantity : quantities) {
            Desk::typeAndEnter(desk.page->edtSCode, "S002");  // priced freely
            desk.page->fedtSPrice->setText(price);
            desk.page->edtBNumber->setTextValue(quantity);
            QTest::keyClick(desk.page->edtBNumber, Qt::Key_Return);
        }
        // The list must hold exactly one message, so the first of the two lines has to be accepted
        // silently.
        QCOMPARE(desk.texts(), QStringList{message});
        QCOMPARE(desk.pendingCount(), saved);
        // A total that wrapped round could come out negative.
        QVERIFY(desk.page->runningTotal() >= Money());
        QCOMPARE(desk.page->runningTotal(), saved ? *Money::parse(price) : Money());
    }

    void pickupTimeChoicesHavePictures()
    {
        Desk desk;
        // The fixed count also keeps the loop below from passing on an empty list.
        QCOMPARE(desk.page->cbBGetTime->count(), 7);
        for (int i = 0; i < desk.page->cbBGetTime->count(); ++i)
            QVERIFY2(!desk.page->cbBGetTime->itemIcon(i).isNull(), qPrintable(QString::number(i)));
    }
};

// Nothing else here refers to the class; constructing this static object is what registers it.
static RegisterIntakeTests<TestFields> registerFields;
#include "tst_fields.moc"
