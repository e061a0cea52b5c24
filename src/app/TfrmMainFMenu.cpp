// The main window's menu, tool bar and status bar.
#include "app/TfrmMainF.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "app/KeyboardIndicators.h"
#include "app/Pictures.h"
#include "data/Clock.h"
#include "ui/HandlerGuard.h"

namespace pd::app {

namespace {

// A menu item: name, caption, shortcut and hint.
QAction* item(QMenu* menu, const char* name, const QString& caption,
              const QKeySequence& shortcut = {}, const QString& hint = {}) {
    // The new action belongs to the menu, so the returned pointer stays good as long as the menu
    // does and is not deleted by the caller.
    auto* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    // An empty shortcut or hint means the item has none. Callers that want a hint but no shortcut
    // pass {} in the shortcut's place.
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    // While the pointer is on the item, Qt sends this text as a QStatusTipEvent, which
    // TfrmMainF::event passes to showHint.
    if (!hint.isEmpty()) action->setStatusTip(hint);
    return action;
}

// Makes one sunken cell of the status bar with a fixed width in pixels, so a changing text never
// shifts its neighbours. The label belongs to the bar; the caller only sets what is special to it,
// such as alignment or a picture.
QLabel* panel(QStatusBar* bar, const char* name, int width) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedWidth(width);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Cells stand from left to right in the order they are added here.
    bar->addWidget(label);
    return label;
}

}  // namespace

// Creates the items first, menu by menu, and connects them afterwards. The pointers go into
// members, because the connections below and other methods of the window need them. A new item
// needs both halves: without a connect it shows up but does nothing. Its shortcut must also differ
// from the others in the window, because Qt triggers neither of two actions that share a key.
void TfrmMainF::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mmnuMain"));

    // The mnemonic makes Alt+S open this menu, except while the intake or pickup page is in front:
    // there eventFilter takes the key first and FormKeyDown opens the split payment instead.
    miSystemMenu = bar->addMenu(QStringLiteral("系统设置(&S)"));
    miSystemMenu->setObjectName(QStringLiteral("miSystemMenu"));
    miUserManage = item(miSystemMenu, "miUserManage", QStringLiteral("用户管理..."));
    N10 = item(miSystemMenu, "N10", QStringLiteral("人员设置..."));
    miShopSettings = item(miSystemMenu, "miShopSettings", QStringLiteral("本店信息..."), {},
                          QStringLiteral("店名、地址、电话和网址(超级用户)"));
    miMidofyBatchCode = item(miSystemMenu, "miMidofyBatchCode", QStringLiteral("修改流水号..."));
    miInitData = item(miSystemMenu, "miInitData", QStringLiteral("数据初始化"));
    N7 = item(miSystemMenu, "N7", QStringLiteral("备份数据库"));
    miRestore = item(miSystemMenu, "miRestore", QStringLiteral("恢复数据库..."), {},
                     QStringLiteral("从备份恢复数据库(超级用户)"));
    miDesks = item(miSystemMenu, "miDesks", QStringLiteral("收银台..."), {},
                   QStringLiteral("查看各收银台,释放没有响应的收银台(超级用户)"));
    miSystemMenu->addSeparator();
    miDayClose = item(miSystemMenu, "miDayClose", QStringLiteral("日结对账..."), {},
                      QStringLiteral("核对当日收入与钱箱中的现金"));
    miOpenDrawer = item(miSystemMenu, "miOpenDrawer", QStringLiteral("打开钱箱"), {},
                        QStringLiteral("不做业务打开钱箱(需超级用户允许,记入操作记录)"));
    miAuditFind = item(miSystemMenu, "miAuditFind", QStringLiteral("操作记录查询..."), {},
                       QStringLiteral("查询改价、退件、删除等操作的记录"));
    miSystemMenu->addSeparator();
    // Esc is a shortcut of the whole window, so it would also fire while a list or an in-place
    // editor is open. eventFilter accepts the ShortcutOverride in that case, and the key then
    // closes the list or editor and leaves this item alone.
    miExit = item(miSystemMenu, "miExit", QStringLiteral("退出"), QKeySequence(Qt::Key_Escape),
                  QStringLiteral("退出系统"));

    miCustomer = bar->addMenu(QStringLiteral("会员管理"));
    miCustomer->setObjectName(QStringLiteral("miCustomer"));
    // The menus' function keys start at F4 apart from the F1 of the help item. F2 and F3 are left
    // out on purpose of the menus: FormKeyDown uses them to switch to the intake and pickup pages.
    miCustomerManage = item(miCustomer, "miCustomerManage", QStringLiteral("会员管理..."),
                            QKeySequence(Qt::Key_F4));
    miCustomerFind = item(miCustomer, "miCustomerFind", QStringLiteral("会员查询..."));

    miService = bar->addMenu(QStringLiteral("商品管理"));
    miService->setObjectName(QStringLiteral("miService"));
    miServiceManage =
        item(miService, "miServiceManage", QStringLiteral("商品管理..."), QKeySequence(Qt::Key_F5));
    miServiceFind = item(miService, "miServiceFind", QStringLiteral("商品查询..."));
    miService->addSeparator();
    miServiceInput = item(miService, "miServiceInput", QStringLiteral("商品进仓登记..."),
                          QKeySequence(Qt::Key_F6));
    miServiceInputFind = item(miService, "miServiceInputFind", QStringLiteral("商品进仓查询..."),
                              QKeySequence(Qt::Key_F7));

    N2 = bar->addMenu(QStringLiteral("其它管理"));
    N2->setObjectName(QStringLiteral("N2"));
    N4 = item(N2, "N4", QStringLiteral("还款处理..."), QKeySequence(Qt::Key_F8));
    N6 = item(N2, "N6", QStringLiteral("退件处理..."), QKeySequence(Qt::Key_F9));

    miFindMenu = bar->addMenu(QStringLiteral("数据查询"));
    miFindMenu->setObjectName(QStringLiteral("miFindMenu"));
    miAcceptFind = item(miFindMenu, "miAcceptFind", QStringLiteral("收件数据查询..."),
                        QKeySequence(Qt::Key_F10));
    // The object name speaks of a backup, but the item is a query: it is connected to
    // miZAccFindClick below. The item that backs up the database is N7.
    miBackupDataBase = item(miFindMenu, "miBackupDataBase", QStringLiteral("取件数据查询..."));
    N8 = item(miFindMenu, "N8", QStringLiteral("消费情况排行..."));
    N9 = item(miFindMenu, "N9", QStringLiteral("商品销售查询..."));
    miFindMenu->addSeparator();
    miUseLogFind = item(miFindMenu, "miUseLogFind", QStringLiteral("登陆日志查询..."));
    miZAccFind = item(miFindMenu, "miZAccFind", QStringLiteral("营业情况查询..."),
                      QKeySequence(Qt::Key_F11));
    // Qt compares the modifiers too, so Ctrl+F11 opens the charts and plain F11 still belongs to
    // miZAccFind.
    miBusinessChart = item(miFindMenu, "miBusinessChart", QStringLiteral("经营图表..."),
                           QKeySequence(Qt::CTRL | Qt::Key_F11),
                           QStringLiteral("按日、按月、按营业员和业务类别查看收入图表"));
    miFindMenu->addSeparator();
    miFinishJob = item(miFindMenu, "miFinishJob", QStringLiteral("完工登记..."),
                       QKeySequence(Qt::Key_F12),
                       QStringLiteral("扫描或输入流水号,登记冲印完成的业务并通知客户取件"));

    HelpMenu = bar->addMenu(QStringLiteral("帮助(&H)"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    N3 = item(HelpMenu, "N3", QStringLiteral("帮助"), QKeySequence(Qt::Key_F1));
    TipsItem = item(HelpMenu, "TipsItem", QStringLiteral("使用说明"));
    HelpMenu->addSeparator();
    AboutItem = item(HelpMenu, "AboutItem", QStringLiteral("关于    (&A)"), {},
                     QStringLiteral("关于本系统"));

    // Every connection names this window as its context object, so Qt drops it when the window is
    // destroyed and no lambda runs with a dangling pointer. Each handler is wrapped in
    // ui::guarded; a new one should be wrapped the same way.
    connect(miUserManage, &QAction::triggered, this, ui::guarded([this] { miUserManageClick(); }));
    connect(miMidofyBatchCode, &QAction::triggered, this,
            ui::guarded([this] { miMidofyBatchCodeClick(); }));
    connect(miInitData, &QAction::triggered, this, ui::guarded([this] { miInitDataClick(); }));
    connect(N7, &QAction::triggered, this, ui::guarded([this] { N7Click(); }));
    connect(miRestore, &QAction::triggered, this, ui::guarded([this] { miRestoreClick(); }));
    connect(miDesks, &QAction::triggered, this, ui::guarded([this] { miDesksClick(); }));
    connect(miDayClose, &QAction::triggered, this, ui::guarded([this] { miDayCloseClick(); }));
    connect(miOpenDrawer, &QAction::triggered, this, ui::guarded([this] { miOpenDrawerClick(); }));
    connect(miAuditFind, &QAction::triggered, this, ui::guarded([this] { miAuditFindClick(); }));
    // close() sends a close event, which the window may still refuse, where quitting the
    // application directly would pass it by. The tool bar's exit button and a cancelled login take
    // the same path.
    connect(miExit, &QAction::triggered, this, ui::guarded([this] { close(); }));
    connect(AboutItem, &QAction::triggered, this, ui::guarded([this] { AboutItemClick(); }));
    // The handler is named after the tool bar button because both share it: menu item, F4 and
    // button all end in sbtnCustomerManageClick. The goods item below is paired with its button in
    // the same way.
    connect(miCustomerManage, &QAction::triggered, this,
            ui::guarded([this] { sbtnCustomerManageClick(); }));
    connect(miServiceManage, &QAction::triggered, this,
            ui::guarded([this] { sbtnServiceManageClick(); }));
    connect(miServiceInput, &QAction::triggered, this,
            ui::guarded([this] { miServiceInputClick(); }));
    connect(N10, &QAction::triggered, this, ui::guarded([this] { N10Click(); }));
    connect(miShopSettings, &QAction::triggered, this,
            ui::guarded([this] { miShopSettingsClick(); }));

    // The query windows and the guide.
    connect(miAcceptFind, &QAction::triggered, this, ui::guarded([this] { miAcceptFindClick(); }));
    connect(miCustomerFind, &QAction::triggered, this,
            ui::guarded([this] { miCustomerFindClick(); }));
    connect(miServiceFind, &QAction::triggered, this,
            ui::guarded([this] { miServiceFindClick(); }));
    connect(miServiceInputFind, &QAction::triggered, this,
            ui::guarded([this] { miServiceInputFindClick(); }));
    connect(N8, &QAction::triggered, this, ui::guarded([this] { N8Click(); }));
    connect(N9, &QAction::triggered, this, ui::guarded([this] { N9Click(); }));
    connect(miUseLogFind, &QAction::triggered, this, ui::guarded([this] { miUseLogFindClick(); }));
    connect(N3, &QAction::triggered, this, ui::guarded([this] { N3Click(); }));
    // Both help items open the same guide; only N3 carries the F1 key.
    connect(TipsItem, &QAction::triggered, this, ui::guarded([this] { N3Click(); }));

    // The accounts windows.
    connect(miZAccFind, &QAction::triggered, this, ui::guarded([this] { miZAccFindClick(); }));
    connect(miBusinessChart, &QAction::triggered, this,
            ui::guarded([this] { miBusinessChartClick(); }));
    // The pickup query has no handler of its own: this item, miZAccFind and the tool bar's
    // sbtnGetFind all run miZAccFindClick, so a change to it shows in all three places.
    connect(miBackupDataBase, &QAction::triggered, this,
            ui::guarded([this] { miZAccFindClick(); }));
    connect(N4, &QAction::triggered, this, ui::guarded([this] { N4Click(); }));
    connect(N6, &QAction::triggered, this, ui::guarded([this] { N6Click(); }));
    connect(miFinishJob, &QAction::triggered, this, ui::guarded([this] { miFinishJobClick(); }));
}

// Builds the row of large buttons under the menu. They add no functions of their own: each click
// runs a handler that a menu item or, for the web site, a status bar panel uses as well.
void TfrmMainF::buildToolBar() {
    CoolBarMain = new QToolBar(this);
    CoolBarMain->setObjectName(QStringLiteral("CoolBarMain"));
    CoolBarMain->setMovable(false);
    CoolBarMain->setFloatable(false);
    CoolBarMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    CoolBarMain->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, CoolBarMain);
    // The bars are not the operator's to hide.
    CoolBarMain->setContextMenuPolicy(Qt::PreventContextMenu);
    // PreventContextMenu swallows the right click. NoContextMenu would hand it on to QMainWindow,
    // whose standard menu offers to hide the tool bars.
    menuBar()->setContextMenuPolicy(Qt::PreventContextMenu);
    using pictures::Tool;
    // Makes one button and appends it to the bar, so the order of the calls below is the order on
    // the screen. The caption serves as text, tool tip and hint at once.
    auto button = [this](const char* name, const QString& caption, Tool picture) {
        auto* b = new QToolButton(CoolBarMain);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(caption);
        // hintOf looks at the status tip before the tool tip, so this is the text shown when the
        // pointer enters the button.
        b->setStatusTip(caption);
        b->setIcon(QIcon(pictures::tool(picture)));
        // The style set on the bar reaches only buttons the bar creates for its actions. One added
        // through addWidget has to be given it separately, or it would show the icon alone.
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // A click leaves the focus in the field being edited, and Tab does not stop at the
        // buttons.
        b->setFocusPolicy(Qt::NoFocus);
        CoolBarMain->addWidget(b);
        return b;
    };
    sbtnAcceptFind = button("sbtnAcceptFind", QStringLiteral("收件查询"), Tool::AcceptFind);
    sbtnGetFind = button("sbtnGetFind", QStringLiteral("取件查询"), Tool::GetFind);
    sbtnCustomerManage =
        button("sbtnCustomerManage", QStringLiteral("会员管理"), Tool::CustomerManage);
    sbtnServiceManage =
        button("sbtnServiceManage", QStringLiteral("商品管理"), Tool::ServiceManage);
    sbtnUserManage = button("sbtnUserManage", QStringLiteral("用户管理"), Tool::UserManage);
    CoolBarMain->addSeparator();
    sbtnWWW = button("sbtnWWW", QStringLiteral("公司网站"), Tool::WWW);
    sbtnExit = button("sbtnExit", QStringLiteral("退出系统"), Tool::Exit);

    connect(sbtnAcceptFind, &QToolButton::clicked, this,
            ui::guarded([this] { miAcceptFindClick(); }));
    connect(sbtnUserManage, &QToolButton::clicked, this,
            ui::guarded([this] { miUserManageClick(); }));
    connect(sbtnGetFind, &QToolButton::clicked, this, ui::guarded([this] { miZAccFindClick(); }));
    connect(sbtnWWW, &QToolButton::clicked, this, ui::guarded([this] { sbtnWWWClick(); }));
    connect(sbtnCustomerManage, &QToolButton::clicked, this,
            ui::guarded([this] { sbtnCustomerManageClick(); }));
    connect(sbtnServiceManage, &QToolButton::clicked, this,
            ui::guarded([this] { sbtnServiceManageClick(); }));
    connect(sbtnExit, &QToolButton::clicked, this, ui::guarded([this] { close(); }));
}

// The panels' numbers are not their positions: from left to right they stand as 0, 3, 1, 2, 5, 4.
// Together they take 300 + 136 + 32 + 32 + 160 + 48 = 708 pixels, before the bar's own spacing.
void TfrmMainF::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbarMain"));
    Panel0 = panel(bar, "Panel0", 300);
    Panel3 = panel(bar, "Panel3", 136);
    Panel3->setAlignment(Qt::AlignCenter);
    // Panel1 shows Num and Panel2 Caps. Both are written in two places, eventFilter when a lock
    // key is seen and updateStatusPanels, so a change of the texts must be made in both.
    Panel1 = panel(bar, "Panel1", 32);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel2 = panel(bar, "Panel2", 32);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel5 = panel(bar, "Panel5", 160);
    Panel4 = panel(bar, "Panel4", 48);
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setPixmap(pictures::statusPanel());
    Panel4->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal. The filter catches the release of the left button on this
    // panel and runs sbtnWWWClick, just as the tool bar's web site button does.
    Panel4->installEventFilter(this);
    // An empty widget with the only stretch factor takes up whatever width the fixed panels leave.
    bar->addWidget(new QWidget(bar), 1);
}

// Needs the panels of buildStatusBar and keyboard_ to exist. The clock shows the moment of the
// call, so it moves only as often as this is called.
void TfrmMainF::updateStatusPanels() {
    // The C locale keeps the digits and the order the same whatever the system's language is, and
    // HH counts to 23: nine seconds past 3:05 in the afternoon shows as 15:05:09.
    Panel3->setText(QLocale::c().toString(clock::now(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // Refreshed before the two reads below, so that the panels show the state as it is after the
    // refresh. An unlit lock gives an empty panel.
    keyboard_->refresh();
    Panel1->setText(keyboard_->numLock() ? QStringLiteral("Num") : QString());
    Panel2->setText(keyboard_->capsLock() ? QStringLiteral("Caps") : QString());
}

}  // namespace pd::app
