// The staff-list window: nothing shown before a list is chosen, each list with only its own
// rows, new names joining the list shown, and the names reaching both pages at the next login;
// and the main window's entries that open the master-data windows.
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "MasterDataTests.h"
#include "MasterDesk.h"
#include "app/TfrmMainF.h"
#include "intake/AcceptPage.h"
#include "masterdata/TfrmConfigF.h"
#include "operators/TfrmLogin.h"
#include "pickup/GetPage.h"
#include "ui/DbNavigator.h"
#include "ui/PaymentChoice.h"

using mdtest::MasterDesk;
using mdtest::shown;
using pd::masterdata::TfrmConfigF;
using pd::ui::DbNavigator;

namespace {

// Adds five rows to Config, four of them in three of the staff lists. The two names under cj_name
// are entered with another list's name between them, so a list that took neighbouring rows would
// show a stranger.
void addStaff(pd::test::ShopFixture& shop) {
    shop.addStaff("cj_name", "阿明");
    shop.addStaff("jf_name", "老周");
    shop.addStaff("cj_name", "阿亮");
    shop.addStaff("sy_name", "小林");
    // A row that belongs to no list.
    shop.exec("INSERT INTO Config (CfgName, CfgValue, CfgMemo) VALUES ('', '无名', '')");
}

// Collects the texts in the order of the box, so the comparisons check the order of the names too.
QStringList items(const QComboBox* box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
    return texts;
}

// The list number is an index into TfrmConfigF::kLists, whose button entry is the object name of
// the tool button. A number outside that table must not be passed.
QToolButton* listButton(TfrmConfigF& w, int list) {
    return w.findChild<QToolButton*>(QString::fromLatin1(TfrmConfigF::kLists[list].button));
}

}  // namespace

// The tests work on the Config table, which holds the staff names together with the shop's
// details, the means of payment and the program's own entries. Much of what they check is
// therefore that a list shows its own rows and no others.
class StaffListWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, so no form or its contents carries over into the
    // next one.
    void cleanup() { pd::ui::forms::clear(); }

    void nothingShownUntilAListIsChosen() {
        MasterDesk desk;
        addStaff(desk.shop);
        // The window is opened twice on the same desk, and the second opening must start as empty
        // as the first although a list was chosen in between.
        for (int opening = 0; opening < 2; ++opening)
            desk.inWindow<TfrmConfigF>([&](TfrmConfigF& w) {
                QVERIFY(!pd::DM->Config.isOpen());
                QCOMPARE(w.dxDBGrid1->rowCount(), 0);
                QCOMPARE(w.fcbtng->checkedButton(), static_cast<QAbstractButton*>(nullptr));
                QVERIFY(!w.DBNavigator1->isButtonEnabled(DbNavigator::Button::Insert));
                // Both ways of inserting are tried, the key in the grid and the navigator's
                // button. With no list chosen a new row would have no key to belong to, so neither
                // may even open the query.
                QTest::keyClick(w.dxDBGrid1->view(), Qt::Key_Insert);
                w.DBNavigator1->click(DbNavigator::Button::Insert);
                QVERIFY(!pd::DM->Config.isOpen());
                listButton(w, 0)->click();  // the next opening forgets it
                QCOMPARE(w.dxDBGrid1->rowCount(), 2);
            });
        // The 7 is the five rows of addStaff plus the counter and the password hash. With four
        // details and three means that makes 14, so the attempts to insert have added nothing.
        QCOMPARE(desk.shop.count("Config"), 7 + 4 + 3);  // the shop's four details, three means
        QVERIFY(desk.ui.messages.empty());
    }

    // The number is the list's place in kLists, and the names are expected in the order in which
    // addStaff entered them.
    void eachListShowsOnlyItsRows_data() {
        QTest::addColumn<int>("list");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("冲卷人员") << 0 << QStringList{"阿明", "阿亮"};
        QTest::newRow("机房人员") << 1 << QStringList{"老周"};
        // Choosing a list without names shows no rows, and the row with the empty key must not
        // turn up here either.
        QTest::newRow("电脑人员 is empty") << 2 << QStringList{};
        QTest::newRow("摄影人员") << 3 << QStringList{"小林"};
    }
    void eachListShowsOnlyItsRows() {
        QFETCH(int, list);
        QFETCH(QStringList, names);
        MasterDesk desk;
        addStaff(desk.shop);
        desk.inWindow<TfrmConfigF>([&](TfrmConfigF& w) {
            listButton(w, list)->click();
            // QCOMPARE needs both sides to be of the same type, hence the cast from QToolButton to
            // its base class.
            QCOMPARE(w.fcbtng->checkedButton(), static_cast<QAbstractButton*>(listButton(w, list)));
            QCOMPARE(shown(*w.dxDBGrid1, "CfgValue"), names);
            const QString key = QString::fromLatin1(TfrmConfigF::kLists[list].key);
            // Builds a list with the key repeated once for each name: two times for list 0, and no
            // entry for the empty list 2.
            QCOMPARE(shown(*w.dxDBGrid1, "CfgName"), QStringList(names.size(), key));
            // The serial number and the password hash never come into this window.
            for (const QString& name : shown(*w.dxDBGrid1, "CfgName"))
                QVERIFY(!name.startsWith(QLatin1Char('_')));
        });
    }

    void newNameJoinsTheListShown_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("navigator insert") << "navigator";
        QTest::newRow("the grid's own insertion") << "grid";
    }
    void newNameJoinsTheListShown() {
        QFETCH(QString, how);
        MasterDesk desk;
        addStaff(desk.shop);
        desk.inWindow<TfrmConfigF>([&](TfrmConfigF& w) {
            // List 2 has no names yet, so the new row is the only one shown and each column can be
            // compared with a list of one.
            listButton(w, 2)->click();
            pd::ui::DbGrid& grid = *w.dxDBGrid1;
            if (how == "navigator")
                w.DBNavigator1->click(DbNavigator::Button::Insert);
            else
                QTest::keyClick(grid.view(), Qt::Key_Insert);
            QCOMPARE(pd::DM->Config.state(), pd::Query::State::Insert);
            // The key and the memo are filled in as soon as the row is inserted, before a name is
            // typed. The key decides to which list a row belongs, which is why its cell cannot be
            // edited.
            QCOMPARE(shown(grid, "CfgName"), QStringList{"dn_name"});
            QCOMPARE(shown(grid, "CfgMemo"), QStringList{"电脑人员"});
            QAbstractItemModel* model = grid.view()->model();
            QVERIFY(
                !(model->flags(model->index(0, grid.columnIndex("CfgName"))) & Qt::ItemIsEditable));
            // The keyboard is in the name's cell, ready for the name.
            QCOMPARE(grid.view()->currentIndex().column(), grid.columnIndex("CfgValue"));
            // Writes to the current cell and not to a named one, which works only because the
            // insertion has put the cursor in CfgValue.
            QVERIFY(model->setData(grid.view()->currentIndex(), "小陈"));
            w.DBNavigator1->click(DbNavigator::Button::Post);
            QCOMPARE(shown(grid, "CfgMemo"), QStringList{"电脑人员"});
        });
        QVERIFY(desk.ui.messages.empty());
        QCOMPARE(desk.shop.field("Config", "CfgValue", "小陈", "CfgName"),
                 QStringLiteral("dn_name"));
        QCOMPARE(desk.shop.field("Config", "CfgValue", "小陈", "CfgMemo"),
                 QStringLiteral("电脑人员"));
    }

    // The means of payment besides cash are the supervisor's list: one added reaches 付款方式;
    // a blank one, 现金 (always offered) or one on the list already is refused, nothing stored.
    void meansOfPaymentAreTheSupervisorsList_data() {
        // An empty refusal means that the name is accepted; otherwise it is the exact message
        // expected.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("a means of the shop's own") << "云闪付" << "";
        // A single space counts as blank, so the text has to be trimmed before it is judged.
        QTest::newRow("blank") << " " << "付款方式不能为空,请输入!";
        QTest::newRow("cash is always there") << "现金" << "现金总在付款方式之中,不必再加!";
        QTest::newRow("one on the list already") << "微信" << "付款方式'微信'已经在列表中!";
        // Ten characters twice and one more make 21, one above the limit of 20 that the message
        // names.
        QTest::newRow("longer than a money record keeps")
            << "一二三四五六七八九十一二三四五六七八九十一"
            << "付款方式'一二三四五六七八九十一二三四五六七八九十一'太长,最多20个字!";
    }
    void meansOfPaymentAreTheSupervisorsList() {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        MasterDesk desk;  // a supervisor
        desk.inWindow<TfrmConfigF>([&](TfrmConfigF& w) {
            listButton(w, TfrmConfigF::kMeansList)->click();
            QCOMPARE(shown(*w.dxDBGrid1, "CfgValue"), (QStringList{"微信", "支付宝", "银行卡"}));
            pd::ui::DbGrid& grid = *w.dxDBGrid1;
            w.DBNavigator1->click(DbNavigator::Button::Insert);
            QVERIFY(grid.view()->model()->setData(grid.view()->currentIndex(), typed));
            w.DBNavigator1->click(DbNavigator::Button::Post);
            if (!refusal.isEmpty()) {
                QCOMPARE(desk.ui.lastMessage().text, refusal);
                // After a refusal the row is still being inserted. Cancelling drops it while the
                // window is open, so nothing is left pending when it closes.
                pd::DM->Config.cancel();
            }
        });
        pd::ui::PaymentChoice choice;
        const QStringList all{"现金", "微信", "支付宝", "银行卡"};
        // 现金 is offered first although the list in the window has no row for it, and a newly added
        // means comes last.
        QCOMPARE(choice.offered(), refusal.isEmpty() ? all + QStringList{typed} : all);
        // the counter, the password hash, the shop's four details and the means
        QCOMPARE(desk.shop.count("Config"), refusal.isEmpty() ? 10 : 9);
    }

    // A clerk sees the staff lists, not the means of payment.
    void clerkCannotChangeTheMeans() {
        // Grade 3 is the clerk here; a desk built without arguments belongs to a supervisor.
        MasterDesk desk(3);
        desk.inWindow<TfrmConfigF>([&](TfrmConfigF& w) {
            QVERIFY(!listButton(w, TfrmConfigF::kMeansList)->isEnabled());
            // Calls the button's handler directly, past the disabled button, to show that the
            // handler refuses a clerk as well.
            w.fcbtngfcShapeBtn5Click();
            QVERIFY(!pd::DM->Config.isOpen());
        });
    }

    // Names added, changed or removed here are on both pages' lists after the next login.
    void namesReachBothPagesAtTheNextLogin() {
        MasterDesk desk;
        addStaff(desk.shop);
        // The main window and the login window are fetched before the names are changed, so the
        // new names can reach the pages only by being loaded again.
        auto& main = pd::ui::forms::get<pd::app::TfrmMainF>();
        auto& login = pd::ui::forms::get<pd::operators::TfrmLogin>();
        desk.inWindow<TfrmConfigF>([&](TfrmConfigF& w) {
            listButton(w, 0)->click();
            w.DBNavigator1->click(DbNavigator::Button::Insert);
            pd::ui::DbGrid& grid = *w.dxDBGrid1;
            QAbstractItemModel* model = grid.view()->model();
            // The new row is reached through currentRow, so the test does not depend on where in
            // the grid the insertion puts it.
            QVERIFY(model->setData(model->index(grid.currentRow(), grid.columnIndex("CfgValue")),
                                   "阿强"));
            w.DBNavigator1->click(DbNavigator::Button::Post);
            pd::DM->Config.locate("CfgValue", "阿明");
            // Deleting asks for confirmation, so the answer has to be queued before the click.
            desk.ui.queueAnswer(pd::ui::Answer::Yes);
            w.DBNavigator1->click(DbNavigator::Button::Delete);
        });
        main.FormActivate();
        login.edtoUserName->setText(QString::fromUtf8(pd::test::ShopFixture::kSupervisorUser));
        login.edtoPassword->setText(QString::fromUtf8(pd::test::ShopFixture::kSupervisorPassword));
        login.bbtnLogin->click();
        // The question about deleting is the only message, so the login itself went through
        // without one.
        QCOMPARE(desk.ui.messageTexts(), QStringList{"删除记录吗?"});
        // 阿明 was deleted, 阿亮 stayed and 阿强 was added. Both pages must show the same result, while
        // the names under jf_name remain as they were.
        QCOMPARE(items(main.tsAcceptWindow->fcbCJ_), (QStringList{"阿亮", "阿强"}));
        QCOMPARE(items(main.tsGetWindow->fcbCJ), (QStringList{"阿亮", "阿强"}));
        QCOMPARE(items(main.tsAcceptWindow->fcbJF_), QStringList{"老周"});
    }
};

// The main window's menu items and tool buttons of the master-data windows.
class MasterDataEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { pd::ui::forms::clear(); }

    // The entry is the object name of a menu item or of a tool button. The keys in the row titles
    // only describe the entry; the test does not press them.
    void entriesOpenTheirWindows_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::newRow("miCustomerManage (F4)") << "miCustomerManage"
                                               << "TfrmCustomerManage"
                                               << "会员客户管理";
        QTest::newRow("sbtnCustomerManage") << "sbtnCustomerManage"
                                            << "TfrmCustomerManage"
                                            << "会员客户管理";
        QTest::newRow("miServiceManage (F5)") << "miServiceManage"
                                              << "TfrmServiceManage"
                                              << "商品管理";
        QTest::newRow("sbtnServiceManage") << "sbtnServiceManage"
                                           << "TfrmServiceManage"
                                           << "商品管理";
        QTest::newRow("miServiceInput (F6)") << "miServiceInput"
                                             << "TfrmServiceInput"
                                             << "商品入库登记";
        QTest::newRow("N10") << "N10"
                             << "TfrmConfigF"
                             << "系统配置";
    }
    void entriesOpenTheirWindows() {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        MasterDesk desk;
        auto& main = pd::ui::forms::get<pd::app::TfrmMainF>();
        // findChild looks for the type as well as the name and gives null when no QAction is
        // called so. That tells a menu item from a tool button without a column for it.
        if (auto* action = main.findChild<QAction*>(entry))
            action->trigger();
        else
            main.findChild<QToolButton*>(entry)->click();
        // Exactly one window may open; an entry connected twice would be noticed here.
        QCOMPARE(desk.ui.modals.size(), size_t(1));
        QCOMPARE(desk.ui.modals.front().objectName, window);
        QCOMPARE(desk.ui.modals.front().windowTitle, caption);
        QVERIFY(desk.ui.messages.empty());
    }
};

static RegisterMasterDataTests<StaffListWindowTest> registerStaffListWindowTest;
static RegisterMasterDataTests<MasterDataEntriesTest> registerMasterDataEntriesTest;
#include "tst_stafflists.moc"
