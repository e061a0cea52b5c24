/*
 * Holds the scripted-dialog helpers and the base class that a set of test classes builds on. A
 * test class is announced by constructing a Register object for it, which stores a creator in the
 * shared factory list that the test program later hands to its runner. DialogsTestBase owns a
 * fresh shop and a scripted Interaction: setUp must run before dm() or runCheck is used, and
 * tearDown undoes both along with the static receivers and cached windows. A test queues a script
 * for a named window, then calls the code that opens it, and the script fills and closes that
 * window.
 */
#pragma once
// The front desk's small windows, each driven headless through the scripted Interaction: the
// shop and the helpers their test classes share. main.cpp runs every class.
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "data/DataModule.h"
#include "intake/TfrmModifyBatchCode.h"
#include "intake/TfrmModifyPrice.h"
#include "intake/TfrmSelectCustomer.h"
#include "intake/TfrmSelectService.h"
#include "operators/SupervisorCheck.h"
#include "operators/TfrmAdminUserValidate.h"
#include "operators/TfrmOperationManage.h"
#include "support/ShopFixture.h"
#include "ui/Colors.h"
#include "ui/DbEdits.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"
#include "ui/SpinEdit.h"
#include <functional>
#include <stdexcept>
#include <vector>

#include "support/TestClasses.h"

namespace dialogs_test {


using pd::intake::TfrmModifyBatchCode;
using pd::intake::TfrmModifyPrice;
using pd::intake::TfrmSelectCustomer;
using pd::intake::TfrmSelectService;
using pd::operators::TfrmAdminUserValidate;
using pd::operators::TfrmOperationManage;
using pd::test::ShopFixture;
using pd::ui::DbNavigator;
using pd::ui::MsgKind;
using pd::ui::ScriptedInteraction;

// A function-local static is built on first use, so a Register object at namespace scope in
// another source file may add to the list before main starts, whatever the initialisation order.
// Being inline, the function shares one list across all sources.
inline std::vector<std::function<QObject*()>>& factories() {
    static std::vector<std::function<QObject*()>> all;
    return all;
}

// Construction stores only the recipe; no T exists until the runner calls it. T needs a default
// constructor and must convert to QObject, and each call returns a new object through a raw
// pointer.
template <class T>
struct Register {
    Register() { factories().push_back([] { return new T; }); }
};

inline const QString kRefused = QStringLiteral("该超级帐号不存在,请重试!");

template <class T>
T& as(QDialog& dialog) {
    // qobject_cast gives null for a window of another class, and the throw then stops the script
    // before it touches widgets that window lacks.
    auto* typed = qobject_cast<T*>(&dialog);
    if (!typed) throw std::logic_error("another window was shown");
    return *typed;
}

// The values of one field over every row of a dataset, in its order.
inline QStringList column(pd::Query& query, const QString& field) {
    QStringList values;
    for (int row = 0; row < query.recordCount(); ++row)
        values << query.textAt(row, query.fieldIndex(field));
    return values;
}

// A double-click as the mouse makes it: a click, then the second press.
inline void doubleClickCell(pd::ui::DbGrid& grid, int row, int col) {
    QTableView* view = grid.view();
    // Let the freshly shown view lay out its header sections.
    QCoreApplication::processEvents();
    const QPoint centre = view->visualRect(view->model()->index(row, col)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, centre);
}

// A password field that shows "*" for every character typed, as the shop's windows always did.
inline bool showsStars(QLineEdit& field) {
    return field.echoMode() == QLineEdit::Password &&
           field.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, &field) ==
               int(u'*');
}

// A shop of its own for every test function, and the scripted Interaction.
class DialogsTestBase : public QObject {
protected:
    std::unique_ptr<ShopFixture> shop;
    // Declared after the shop and therefore destroyed before it, the same order tearDown uses.
    std::unique_ptr<ScriptedInteraction> ui;

    pd::TDM& dm() { return shop->data(); }

    // The supervisor check with the dialog filled and closed as the script says.
    bool runCheck(const QString& user, const QString& password, const QString& how) {
        // The script must be queued before the check opens its dialog. It copies its captures, so
        // it doesn't depend on the caller's strings.
        ui->queueModal(QStringLiteral("TfrmAdminUserValidate"), [=](QDialog& d) {
            auto& v = as<TfrmAdminUserValidate>(d);
            QTest::keyClicks(v.edtoUserName, user);
            QTest::keyClicks(v.edtoPassword, password);
            if (how == QLatin1String("button"))
                v.bbtnLogin->click();
            else if (how == QLatin1String("enter in name"))
                QTest::keyClick(v.edtoUserName, Qt::Key_Return);
            else if (how == QLatin1String("enter in password"))
                QTest::keyClick(v.edtoPassword, Qt::Key_Enter);
            else if (how == QLatin1String("cancel"))
                v.bbtnCancel->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(v.edtoPassword, Qt::Key_Escape);
            else if (how == QLatin1String("close box"))
                v.close();
            return ScriptedInteraction::kDialogResult;
        });
        return pd::operators::supervisorCheck();
    }

    void setUp() {
        shop = std::make_unique<ShopFixture>(ShopFixture::defaultNow(), QStringLiteral("100"));
        ui = std::make_unique<ScriptedInteraction>();
    }

    void tearDown() {
        // The receivers are static and would outlive the test that set them, so each tag is given
        // an empty one.
        TfrmSelectService::setReceiver(QStringLiteral("MAIN"), {});
        TfrmSelectService::setReceiver(QStringLiteral("ADDNEW"), {});
        TfrmSelectService::setReceiver(QStringLiteral("INPUT"), {});
        TfrmSelectCustomer::setReceiver({});
        // Cached windows go first, while the Interaction and the shop's data still exist.
        pd::ui::forms::clear();
        ui.reset();
        shop.reset();
    }

    void addItems() {
        // In code order the items are C001, C002, D001, R001, S001, T001, T002, so zero-based row
        // 2 of the full list is D001.
        const auto price = pd::test::samePrice(pd::Money::fromYuan(10));
        shop->addItem(QStringLiteral("T001"), QStringLiteral("柯达胶卷冲洗"), QStringLiteral("卷"),
                      price);
        shop->addItem(QStringLiteral("T002"), QStringLiteral("富士胶卷冲洗"), QStringLiteral("卷"),
                      price);
        shop->addItem(QStringLiteral("D001"), QStringLiteral("数码冲印5寸"), QStringLiteral("张"),
                      price);
        shop->addItem(QStringLiteral("C001"), QStringLiteral("柯达相册"), QStringLiteral("本"),
                      price, 5);
        shop->addItem(QStringLiteral("C002"), QStringLiteral("电池"), QStringLiteral("节"), price,
                      9);
        shop->addItem(QStringLiteral("R001"), QStringLiteral("反转片冲洗"), QStringLiteral("卷"),
                      price);
        shop->addItem(QStringLiteral("S001"), QStringLiteral("证照制作"), QStringLiteral("张"),
                      price);
    }

    void loadAllItems() {
        dm().SelectService.setSql(QStringLiteral("Select * From Service Order By sCode"));
        dm().SelectService.open();
    }

    void addCustomers() {
        shop->addCustomer(QStringLiteral("C001"), QStringLiteral("张三"), QStringLiteral("会员价"));
        shop->addCustomer(QStringLiteral("C002"), QStringLiteral("小张"), QStringLiteral("门市价"));
        shop->addCustomer(QStringLiteral("C003"), QStringLiteral("李四"), QStringLiteral("会员价"));
        shop->addCustomer(QStringLiteral("C004"), QStringLiteral("王五"), QStringLiteral("行业价"));
        // Written as plain SQL to store a real NULL name, which lets a test tell a missing name
        // from an empty one.
        shop->exec(QStringLiteral(
            "INSERT INTO Customer (cCode, cName, cPriceType) VALUES ('X001', NULL, '门市价')"));
    }
};

}  // namespace dialogs_test
