// The card box and the item code box of the intake page when the clerk does not type a code:
// a customer by telephone (the whole number or its last digits) or by the initials of the name,
// an item by the initials of its name. A code always wins; one match is taken as if its code had
// been typed; several open the picker showing just them, the first selected; none is not found.
#include <QDialog>
#include <QTableView>
#include <QTest>

#include "Desk.h"
#include "IntakeTests.h"
#include "intake/TfrmSelectCustomer.h"
#include "intake/TfrmSelectService.h"
#include "ui/DbGrid.h"

using namespace intake_test;
using pd::ui::ScriptedInteraction;

namespace {

void setTelephone(pd::test::ShopFixture& shop, const QString& code, const QString& telephone) {
    pd::Query q(shop.dm->DSDB, QStringLiteral("telephone"));
    q.setSql(QStringLiteral("Update Customer Set cTelephone=:_cTelephone Where cCode=:_cCode"));
    q.bindText(QStringLiteral("_cTelephone"), telephone);
    q.bindText(QStringLiteral("_cCode"), code);
    q.execSql();
}

// What a picker the box opened listed and which row was selected; the clerk then takes the
// selected row with Enter.
struct PickerSeen {
    QStringList listed;
    int selected = -1;
};

void takeWhatThePickerSelects(Desk& desk, const QString& picker, const QString& codeField,
                              PickerSeen& seen) {
    desk.ui.queueModal(picker, [&seen, codeField](QDialog& d) {
        pd::ui::DbGrid& grid = *d.findChild<pd::ui::DbGrid*>();
        for (int r = 0; r < grid.rowCount(); ++r) seen.listed << grid.value(r, codeField).toString();
        seen.selected = grid.currentRow();
        QTest::keyClick(grid.view(), Qt::Key_Return);
        return ScriptedInteraction::kDialogResult;
    });
}

}  // namespace

class TestFindingByTelephoneAndInitials : public QObject {
    Q_OBJECT
private slots:
    void cardBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");          // the card number in the box afterwards
        QTest::addColumn<QStringList>("offered");    // what the picker listed; empty: none opened
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        auto notFound = [](const char* typed) {
            return QStringList{QStringLiteral("没有存在代号为'%1'的会员客户!请重新输入!").arg(typed)};
        };
        QTest::newRow("a card number wins over a telephone ending in it")
            << "5678" << "5678" << none << none;
        QTest::newRow("the last four digits of one number") << "9999" << "M06" << none << none;
        QTest::newRow("the whole number as written in another format")
            << "137-0000-5678" << "M05" << none << none;
        QTest::newRow("the last digits of several numbers, before initials")
            << "1234" << "M02" << QStringList{"M02", "M03"} << none;
        QTest::newRow("initials once no number has the digits") << "1234D" << "M04" << none << none;
        QTest::newRow("whole initials of one name") << "ZSF" << "M02" << none << none;
        QTest::newRow("whole initials before longer ones") << "ZS" << "M01" << none << none;
        QTest::newRow("initials of another reading") << "CQ" << "M07" << none << none;
        QTest::newRow("initials beginning several names")
            << "Z" << "M01" << QStringList{"M01", "M02", "M03", "M05", "M07"} << none;
        QTest::newRow("letters matching nobody") << "QQQ" << "QQQ" << none << notFound("QQQ");
        QTest::newRow("fewer than four digits") << "234" << "234" << none << notFound("234");
        QTest::newRow("a wildcard") << "%" << "%" << none << notFound("%");
        QTest::newRow("punctuation") << "?!" << "?!" << none << notFound("?!");
    }
    void cardBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, messages);
        Desk desk;  // M01 张三 (会员价), K01 李四 (a credit customer)
        desk.shop.addCustomer("5678", "王小明", "门市价");
        desk.shop.addCustomer("M02", "张三丰", "会员价");
        desk.shop.addCustomer("M03", "赵六", "行业价");
        desk.shop.addCustomer("M04", "1234店", "会员价");
        desk.shop.addCustomer("M05", "周五", "会员价");
        desk.shop.addCustomer("M06", "钱六", "会员价");
        desk.shop.addCustomer("M07", "重庆", "门市价");
        setTelephone(desk.shop, "M02", "13812341234");
        setTelephone(desk.shop, "M03", "0571-8888-1234");
        setTelephone(desk.shop, "M05", "13700005678");
        setTelephone(desk.shop, "M06", "13600009999");
        PickerSeen seen;
        if (!offered.isEmpty()) takeWhatThePickerSelects(desk, "TfrmSelectCustomer", "cCode", seen);
        desk.customer(typed);
        QCOMPARE(seen.listed, offered);
        if (!offered.isEmpty()) QCOMPARE(seen.selected, 0);
        QCOMPARE(desk.texts(), messages);
        QCOMPARE(desk.page->edtCCode->text(), taken);
        if (messages.isEmpty()) {
            // Taken as if the card number had been typed: its name and price type shown, and the
            // lines priced for it.
            QCOMPARE(desk.page->fedtCName->text(),
                     desk.shop.field("Customer", "cCode", taken, "cName"));
            QVERIFY(desk.page->edtSCode->hasFocus());
            const QString priceType = desk.page->fedtCPriceType->text();
            desk.line("T001");
            const QString price = priceType == QStringLiteral("会员价")   ? QStringLiteral("9")
                                  : priceType == QStringLiteral("行业价") ? QStringLiteral("8")
                                                                         : QStringLiteral("10");
            QCOMPARE(desk.shop.field("BusinessSec_Temp", "sCode", "T001", "bPrice"), price);
        } else {
            QCOMPARE(desk.page->fedtCName->text(), QString());
        }
    }

    void itemCodeBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("taken");  // the code in the box afterwards
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        QTest::newRow("an item code wins over initials") << "ZJZ" << "ZJZ" << none << none;
        QTest::newRow("whole initials of one item") << "JJCX" << "T001" << none << none;
        QTest::newRow("whole initials in small letters") << "xczz" << "S002" << none << none;
        QTest::newRow("initials beginning several items")
            << "KD" << "C001" << QStringList{"C001", "C002"} << none;
        QTest::newRow("letters matching nothing")
            << "QQQ" << "QQQ" << none << QStringList{"没有存在代号为'QQQ'的商品!请重新输入!"};
        QTest::newRow("a wildcard")
            << "_" << "_" << none << QStringList{"没有存在代号为'_'的商品!请重新输入!"};
    }
    void itemCodeBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, taken);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, messages);
        Desk desk;  // T001 胶卷冲洗, D001 数码冲印5寸, C001 柯达电池, S001 证件照, S002 相册制作
        const auto price = pd::test::samePrice(yuan("3"));
        desk.shop.addItem("ZJZ", "照片夹子", "个", price, 4);
        desk.shop.addItem("C002", "柯达胶卷", "卷", price, 6);
        desk.customer("M01");
        PickerSeen seen;
        if (!offered.isEmpty()) takeWhatThePickerSelects(desk, "TfrmSelectService", "sCode", seen);
        desk.page->edtSCode->clear();
        Desk::typeAndEnter(desk.page->edtSCode, typed);
        QCOMPARE(seen.listed, offered);
        if (!offered.isEmpty()) QCOMPARE(seen.selected, 0);
        QCOMPARE(desk.texts(), messages);
        QCOMPARE(desk.page->edtSCode->text(), taken);
        if (messages.isEmpty()) {
            // Taken as if its code had been typed: name and price shown, the quantity next.
            const QString name = desk.page->fedtSName->text();
            QCOMPARE(name, desk.shop.field("Service", "sCode", taken, "sName"));
            QVERIFY(desk.page->edtBNumber->hasFocus());
            QTest::keyClick(desk.page->edtBNumber, Qt::Key_Return);
            QCOMPARE(desk.shop.field("BusinessSec_Temp", "sCode", taken, "sName"), name);
        } else {
            QCOMPARE(desk.page->fedtSName->text(), QString());
            QVERIFY(desk.page->edtSCode->hasFocus());
        }
    }

    // A customer added through a dataset, as the member window adds one, has its key at once
    // and is found by the initials of the name and by the number typed there.
    void aCustomerAddedInTheMemberWindowIsFound()
    {
        Desk desk;
        pd::Query members(desk.shop.dm->DSDB, QStringLiteral("members"));
        members.setSql(QStringLiteral("Select * From Customer Order By cCode"));
        members.open();
        members.append();
        members.setText(QStringLiteral("cCode"), QStringLiteral("N01"));
        members.setText(QStringLiteral("cName"), QStringLiteral("孙悟空"));
        members.setText(QStringLiteral("cPriceType"), QStringLiteral("行业价"));
        members.setText(QStringLiteral("cTelephone"), QStringLiteral("186 0000 1111"));
        members.post();
        QVERIFY(desk.shop.field("Customer", "cCode", "N01", "cKeys").contains(",SWK,"));
        desk.customer("SWK");
        QCOMPARE(desk.page->edtCCode->text(), QStringLiteral("N01"));
        desk.customer("18600001111");
        QCOMPARE(desk.page->edtCCode->text(), QStringLiteral("N01"));
        QCOMPARE(desk.page->fedtCPriceType->text(), QStringLiteral("行业价"));
        QVERIFY(desk.ui.messages.empty());
    }
};

static RegisterIntakeTests<TestFindingByTelephoneAndInitials> registerFindingBy;
#include "tst_findby.moc"
