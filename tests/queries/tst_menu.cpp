// Every entry of the main menu, the reminder list's popup and every tool button opens
// something: its window (with its caption), its question or message, or the web page. And the
// guide lists every hot key of the menu.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "QueriesTests.h"
#include "QueryShop.h"
#include "app/TfrmMainF.h"
#include "queries/TfrmHelp.h"

using namespace queries_test;
using pd::app::TfrmMainF;
using pd::ui::Answer;

namespace {

// The strings are plain literals and are decoded when the test rows are built: the names and kinds
// as Latin-1, the texts and captions as UTF-8. The caption is compared for windows alone, so the
// other kinds leave it empty.
struct Entry {
    const char* entry;
    const char* opens;    // "window", "message" or "url"
    const char* what;     // window name, message text or address
    const char* caption;  // of the window
};

const char* const kExitQuestion = "真的要退出本管理系统吗?";

// In the order of the menu, then the popup, then the tool bar.
const Entry kEntries[] = {
    {"miUserManage", "window", "TfrmOperationManage", "用户管理"},
    {"N10", "window", "TfrmConfigF", "系统配置"},
    {"miShopSettings", "window", "TfrmShopSettings", "本店信息"},
    {"miMidofyBatchCode", "window", "TfrmModifyBatchCode", "修改流水号"},
    {"miInitData", "message", "真的要初始化数据库吗?初始化后所有的业务数据将被清空!", ""},
    {"N7", "message", "数据备份成功!", ""},
    {"miRestore", "message", "备份文件夹Bak中没有可以恢复的备份!", ""},
    {"miDesks", "window", "TfrmDesks", "收银台"},
    {"miDayClose", "window", "TfrmDayClose", "日结对账"},
    {"miOpenDrawer", "message",
     "没有设置钱箱。钱箱接在收银打印机上时,请在 photodesk.ini 中设置 CashDrawer=1(2 号针脚)或 "
     "CashDrawer=2(5 号针脚)。",
     ""},
    {"miAuditFind", "window", "TfrmAuditFind", "操作记录查询"},
    {"miExit", "message", kExitQuestion, ""},
    {"miCustomerManage", "window", "TfrmCustomerManage", "会员客户管理"},
    {"miCustomerFind", "window", "TfrmCustomerFind", "会员查询"},
    {"miServiceManage", "window", "TfrmServiceManage", "商品管理"},
    {"miServiceFind", "window", "TfrmServiceFind", "商品查询"},
    {"miServiceInput", "window", "TfrmServiceInput", "商品入库登记"},
    {"miServiceInputFind", "window", "TfrmServiceInputFind", "商品进仓查询"},
    {"N4", "window", "TfrmReturnMoney", "还款处理"},
    {"N6", "window", "TfrmReturnBusiness", "退件处理"},
    {"miAcceptFind", "window", "TfrmAcceptFind", "收件数据查询"},
    {"miBackupDataBase", "window", "TfrmZAccFind", "营业情况查询"},
    {"N8", "window", "TfrmServiceTotalF", "消费排行"},
    {"N9", "window", "TfrmWareFindF", "商品销售查询"},
    {"miUseLogFind", "window", "TfrmUseLogFind", "用户登陆日志查询"},
    {"miZAccFind", "window", "TfrmZAccFind", "营业情况查询"},
    {"miBusinessChart", "window", "TfrmBusinessChart", "经营图表"},
    {"miFinishJob", "window", "TfrmFinishJob", "完工登记"},
    {"N3", "window", "TfrmHelp", "帮助"},
    {"TipsItem", "window", "TfrmHelp", "帮助"},
    {"AboutItem", "window", "TfrmAbout", "关于本软件"},
    {"miHint", "window", "TfrmHint", "取件提示表"},
    {"sbtnAcceptFind", "window", "TfrmAcceptFind", "收件数据查询"},
    {"sbtnGetFind", "window", "TfrmZAccFind", "营业情况查询"},
    {"sbtnCustomerManage", "window", "TfrmCustomerManage", "会员客户管理"},
    {"sbtnServiceManage", "window", "TfrmServiceManage", "商品管理"},
    {"sbtnUserManage", "window", "TfrmOperationManage", "用户管理"},
    {"sbtnWWW", "url", "http://www.example.com", ""},
    {"sbtnExit", "message", kExitQuestion, ""},
};

// Collects object names in the order menu bar, popup, tool buttons. kEntries has to follow the
// same order, because the two lists are compared position by position.
QStringList entriesOf(TfrmMainF& main) {
    QStringList names;
    // Each top-level action is taken to have a menu of its own: menu() gives null for an action
    // without one, and the inner loop would then go through a null pointer.
    for (QAction* menu : main.menuBar()->actions())
        for (QAction* entry : menu->menu()->actions())
            if (!entry->isSeparator()) names << entry->objectName();
    for (QAction* entry : main.pmHint->actions()) names << entry->objectName();
    // A tool bar also holds buttons that Qt creates, such as the one for items that do not fit.
    // The prefix sbtn keeps those out of the list.
    for (QToolButton* button : main.CoolBarMain->findChildren<QToolButton*>())
        if (button->objectName().startsWith(QLatin1String("sbtn"))) names << button->objectName();
    return names;
}

}  // namespace

class TestMenu : public QObject {
    Q_OBJECT
private slots:
    void everyEntryOpensSomething_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("caption");
        // The entry's name also names the test row, so a failure tells which entry it was, and a
        // single entry can be run by that name.
        for (const Entry& e : kEntries)
            QTest::newRow(e.entry) << QString::fromLatin1(e.entry) << QString::fromLatin1(e.opens)
                                   << QString::fromUtf8(e.what) << QString::fromUtf8(e.caption);
    }
    void everyEntryOpensSomething() {
        QFETCH(QString, entry);
        QFETCH(QString, opens);
        QFETCH(QString, what);
        QFETCH(QString, caption);
        QueryShop s;
        s.ui.setDefaultYesNo(Answer::No);  // no data initialisation, no leaving the program
        // The address must be in place before the web button is clicked, and must equal the one in
        // the table's sbtnWWW row.
        DM->shop.webAddress = QStringLiteral("http://www.example.com");
        auto& main = pd::ui::forms::get<TfrmMainF>();
        // Menu and popup entries are found as actions by their object names. The tool buttons have
        // no action of that name, so the search gives null and the other branch looks for the
        // button itself.
        if (auto* action = main.findChild<QAction*>(entry)) {
            // Triggering a disabled action does nothing in Qt. Checking this first separates an
            // entry that is switched off from one that is enabled but opens nothing.
            QVERIFY(action->isEnabled());
            action->trigger();
        } else {
            auto* button = main.CoolBarMain->findChild<QToolButton*>(entry);
            QVERIFY(button);
            QVERIFY(button->isEnabled());
            button->click();
        }
        // This broad check comes before the exact ones so that a dead entry fails with its own
        // name in the message, not with a bare difference in sizes.
        const bool opened =
            !s.ui.modals.empty() || !s.ui.messages.empty() || !s.ui.openedUrls.isEmpty();
        QVERIFY2(opened, qPrintable(entry + " opens nothing"));
        if (opens == "window") {
            // Exactly one window may have opened. The size is checked before element 0 is read,
            // since QCOMPARE leaves the test on a failure and so protects the access that follows.
            QCOMPARE(s.ui.modals.size(), size_t(1));
            QCOMPARE(s.ui.modals[0].objectName, what);
            QCOMPARE(s.ui.modals[0].windowTitle, caption);
            QVERIFY(s.ui.messages.empty());
        } else if (opens == "message") {
            // The whole list of messages is compared, so a second message after the expected one
            // fails as well.
            QCOMPARE(s.ui.messageTexts(), QStringList{what});
        } else {
            QCOMPARE(s.ui.openedUrls, QList<QUrl>{QUrl(what)});
        }
    }

    // A new entry cannot be left out of the walk above.
    void theWalkCoversEveryEntry() {
        // The comparison includes the order. An entry added to the menu needs its row at the same
        // position in kEntries; adding it at the end of the table would fail here.
        QueryShop s;
        QStringList walked;
        for (const Entry& e : kEntries) walked << QString::fromLatin1(e.entry);
        QCOMPARE(entriesOf(pd::ui::forms::get<TfrmMainF>()), walked);
    }

    void guideListsEveryHotKeyOfTheMenu() {
        QueryShop s;
        auto& main = pd::ui::forms::get<TfrmMainF>();
        const QString guide = pd::queries::TfrmHelp::guide();
        int keys = 0;
        for (QAction* menu : main.menuBar()->actions())
            for (QAction* entry : menu->menu()->actions()) {
                // Entries without a hot key need no mention in the guide and are not counted.
                if (entry->shortcut().isEmpty()) continue;
                ++keys;
                // The key is looked for as the menu shows it and in bold, for example
                // <b>Ctrl+F11</b>. A key named in the guide without the bold tags does not count.
                const QString key = entry->shortcut().toString(QKeySequence::NativeText);
                QVERIFY2(guide.contains(QStringLiteral("<b>%1</b>").arg(key)), qPrintable(key));
                QString what = entry->text();
                // The guide uses the plain wording, so the trailing dots and the mnemonic (&S) are
                // taken off first. A hot-key entry with another mnemonic would keep it, and would
                // then be searched for with it.
                what.remove(QStringLiteral("...")).remove(QStringLiteral("(&S)"));
                if (entry->objectName() != "miExit")
                    QVERIFY2(guide.contains(what), qPrintable(what));
            }
        // The count keeps the loop from passing with nothing checked: if the menu lost its
        // shortcuts, each entry would be skipped. A new hot key means raising this number too.
        QCOMPARE(keys, 12);  // F1, F4 to F12, Ctrl+F11 and Esc
        // These keys are not among the twelve counted from the menu, so they are listed by hand.
        // It is enough that the guide contains them, bold or not.
        for (const char* page : {"Ctrl+P", "Ctrl+M", "Ctrl+A", "Ctrl+F2", "Ctrl+F3", "Ctrl+E",
                                 "Ctrl+R", "Ctrl+T"})
            QVERIFY2(guide.contains(QString::fromLatin1(page)), page);
    }
};

static RegisterQueriesTests<TestMenu> registerMenu;
#include "tst_menu.moc"
