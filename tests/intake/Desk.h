#pragma once
// The front desk for one test: a shop of its own, a scripted Interaction, and the real intake
// page shown and active, driven from the keyboard as the operator drives it.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <memory>

#include "data/DataModule.h"
#include "intake/AcceptPage.h"
#include "report/Report.h"
#include "slips/AcceptReceipt.h"
#include "support/ShopFixture.h"
#include "ui/ButtonEdit.h"
#include "ui/CurrencyEdit.h"
#include "ui/DbGrid.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"
#include "ui/SpinEdit.h"

using pd::DM;

namespace intake_test {

using pd::Money;
using pd::intake::AcceptPage;

inline Money yuan(const char* text) { return *Money::parse(QString::fromUtf8(text)); }

struct Desk {
    pd::test::ShopFixture shop;
    pd::ui::ScriptedInteraction ui;
    std::unique_ptr<AcceptPage> page;

    explicit Desk(const QString& firstBatchCode = QStringLiteral("1"))
        : shop(pd::test::ShopFixture::defaultNow(), firstBatchCode)
    {
        // Members of every price type, a credit customer, and a catalogue with stock goods.
        shop.addCustomer("M01", "张三", "会员价");
        shop.addCustomer("K01", "李四", "行业价", /*credit*/ true);
        shop.addItem("T001", "胶卷冲洗", "卷", pd::test::prices(10, 9, 8, 7, 6, 5));
        shop.addItem("D001", "数码冲印5寸", "张", pd::test::samePrice(yuan("0.8")), 0,
                     /*decimal*/ true);
        shop.addItem("C001", "柯达电池", "节", pd::test::samePrice(yuan("12.5")), 5);
        shop.addItem("S001", "证件照", "套", pd::test::samePrice(yuan("10")), 0, false,
                     /*free price*/ false, /*express %*/ 20);
        shop.addItem("S002", "相册制作", "本", pd::test::samePrice(yuan("30")), 0, false,
                     /*free price*/ true);
        shop.addOperator("clerk", "secret1", "王五", "02", 3);
        DM->operatorName = QStringLiteral("王五");
        DM->operatorCode = QStringLiteral("02");
        DM->operatorGrade = 3;
        DM->shop.name = QStringLiteral("光明彩扩");
        DM->shop.address = QStringLiteral("地址:人民路8号");
        DM->shop.telephone = QStringLiteral("电话:12345678");
        makePage();
    }
    ~Desk()
    {
        page.reset();
        pd::ui::forms::clear();
    }

    void makePage()
    {
        page = std::make_unique<AcceptPage>();
        page->resize(1024, 640);
        page->show();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
        page->focusCustomerCode();
    }

    // The operator types into a field and presses Enter.
    static void typeAndEnter(QWidget* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    void customer(const QString& code)
    {
        page->edtCCode->clear();
        typeAndEnter(page->edtCCode, code);
    }

    // Item code, Enter, quantity (replacing the "1" selected there), Enter.
    void line(const QString& code, const QString& quantity = QStringLiteral("1"), bool express = false)
    {
        typeAndEnter(page->edtSCode, code);
        if (express) page->chkSPress->setChecked(true);
        if (quantity != QLatin1String("1")) {
            page->edtBNumber->setFocus();
            page->edtBNumber->selectAll();
            QTest::keyClicks(page->edtBNumber, quantity);
        }
        QTest::keyClick(page->edtBNumber, Qt::Key_Return);
    }

    void ctrl(Qt::Key key, Qt::KeyboardModifiers extra = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier | extra);
        page->handleCtrlKey(&event);
    }

    int pendingCount() { return shop.count("BusinessSec_Temp"); }
    QStringList texts() const { return ui.messageTexts(); }
};

}  // namespace intake_test
