/*
 * Runs the shop's main window: two pages, intake and pickup, under a menu, a tool bar and a row of
 * status panels. The first activation disables the window and shows the login; completeLogin then
 * fills both pages, applies the operator's grade and enables it again. An event filter on the
 * whole application previews keys and follows the mouse for the hint panel, whose text showHint
 * shares between hints and a standing notice. Each way out goes through closeEvent, which asks,
 * writes the log row and then emits exitConfirmed.
 */
#include "app/TfrmMainF.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "accounts/TfrmDayClose.h"
#include "accounts/TfrmReturnBusiness.h"
#include "accounts/TfrmReturnMoney.h"
#include "accounts/TfrmZAccFind.h"
#include "app/KeyboardIndicators.h"
#include "app/LoginLists.h"
#include "app/Maintenance.h"
#include "app/Pictures.h"
#include "app/Restore.h"
#include "app/TfrmAbout.h"
#include "app/UseLogRow.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "intake/AcceptPage.h"
#include "intake/PickupTime.h"
#include "masterdata/TfrmConfigF.h"
#include "masterdata/TfrmCustomerManage.h"
#include "masterdata/TfrmServiceInput.h"
#include "masterdata/TfrmServiceManage.h"
#include "operators/TfrmLogin.h"
#include "operators/TfrmOperationManage.h"
#include "pickup/GetPage.h"
#include "queries/TfrmAcceptFind.h"
#include "queries/TfrmAuditFind.h"
#include "queries/TfrmCustomerFind.h"
#include "queries/TfrmHelp.h"
#include "queries/TfrmHint.h"
#include "queries/TfrmServiceFind.h"
#include "queries/TfrmServiceInputFind.h"
#include "queries/TfrmServiceTotalF.h"
#include "queries/TfrmUseLogFind.h"
#include "queries/TfrmWareFindF.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"

namespace pd::app {

namespace {

const QString kTitle = QStringLiteral("彩扩冲印店管理系统");

// A menu item: name, caption, shortcut and hint.
QAction* item(QMenu* menu, const char* name, const QString& caption,
              const QKeySequence& shortcut = {}, const QString& hint = {}) {
    auto* action = menu->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    // An empty shortcut or hint leaves the action without one. The hint comes back to the window
    // as a StatusTip event when the item is pointed at, and event() puts it in Panel0.
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (!hint.isEmpty()) action->setStatusTip(hint);
    return action;
}

// Is an Esc pressed now the business of an open drop-down list, popup or in-place editor? Then
// it closes that and goes no further: the exit question is for an Esc on the window itself.
bool escapeClosesSomethingOpen() {
    // An open popup, such as a combo box's list or a menu, takes the Esc before anything else.
    if (QApplication::activePopupWidget()) return true;
    // Climbs from the focused widget to its window. An in-place editor sits inside the viewport of
    // an item view, so reaching a viewport from below means an editor is open; focus on the
    // viewport itself, or on the view, does not count.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget());
        if (view && w == view->viewport()) return QApplication::focusWidget() != w;
        if (w->isWindow()) break;
    }
    return false;
}

// The fixed width keeps the neighbours in place when a text changes or goes empty. The bar owns
// the label.
QLabel* panel(QStatusBar* bar, const char* name, int width) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedWidth(width);
    label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    bar->addWidget(label);
    return label;
}

}  // namespace

// The order matters: the status panels and keyboard_ must exist before updateStatusPanels uses
// them, and the application-wide filter goes on last, when everything eventFilter touches has been
// made.
TfrmMainF::TfrmMainF(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TfrmMainF"));
    setWindowTitle(kTitle);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    // The pages are the program's own objects (others find them through ui::forms).
    tsAcceptWindow = &ui::forms::get<intake::AcceptPage>();
    tsGetWindow = &ui::forms::get<pickup::GetPage>();
    // The tool tips below go by index, so they rely on intake being added first (0) and pickup
    // second (1).
    pcMain->addTab(tsAcceptWindow, QStringLiteral("收件窗"));
    pcMain->setTabToolTip(0, QStringLiteral("收件窗(快捷键F2)"));
    // Besides being shown, this text is how showHint recognises that the mouse is merely over the
    // page, and not over a control with a hint of its own.
    tsAcceptWindow->setStatusTip(QStringLiteral("收件窗(快捷键F2)"));
    pcMain->addTab(tsGetWindow, QStringLiteral("取件窗"));
    pcMain->setTabToolTip(1, QStringLiteral("取件窗(快捷键F3)"));
    tsGetWindow->setStatusTip(QStringLiteral("取件窗(快捷键F3)"));
    // Without tracking, mouse moves arrive only while a button is held, and the tabs would show no
    // hints.
    pcMain->tabBar()->setMouseTracking(true);
    pcMain->tabBar()->installEventFilter(this);
    setCentralWidget(pcMain);

    buildMenu();
    buildToolBar();
    buildStatusBar();

    // A job taken in at intake can be picked up without reading the database again: the signal
    // adds it to the pickup page's lists.
    connect(tsAcceptWindow, &intake::AcceptPage::openJobAdded, tsGetWindow,
            &pickup::GetPage::appendOpenJob);
    // The other direction: once a job is settled at pickup, its reminder leaves the intake page's
    // list.
    connect(tsGetWindow, &pickup::GetPage::jobSettled, this,
            ui::guarded([this](const QString& batchCode) { removeReminder(batchCode); }));

    pmHint = new QMenu(this);
    pmHint->setObjectName(QStringLiteral("pmHint"));
    miHint = pmHint->addAction(QStringLiteral("详细信息"));
    miHint->setObjectName(QStringLiteral("miHint"));
    connect(miHint, &QAction::triggered, this, ui::guarded([this] { miHintClick(); }));
    if (QListWidget* list = tsAcceptWindow->lbHint) {
        // Makes the list emit a signal on a right click in place of handling the menu itself.
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                ui::guarded([this, list](const QPoint& pos) {
                    // The position of a scrolling view's request is relative to its viewport, not
                    // its frame, hence the mapping through the viewport.
                    pmHint->popup(list->viewport()->mapToGlobal(pos));
                }));
    }

    // Before the timer and the first updateStatusPanels, which use it without a null check.
    keyboard_ = std::make_unique<KeyboardIndicators>();
    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, ui::guarded([this] { updateStatusPanels(); }));
    clockTimer_->start();
    // Fills the panels now; the timer's first tick comes only after a second.
    updateStatusPanels();

    // FormCreate: the intake page comes first.
    pcMain->setCurrentIndex(0);

    // Key preview: the window sees each key before the focused control does.
    qApp->installEventFilter(this);
}

// Takes the filter off before the members are destroyed, so that no application event reaches
// eventFilter while keyboard_ is going. qApp is null if the application went first.
TfrmMainF::~TfrmMainF() {
    if (qApp) qApp->removeEventFilter(this);
}

// Makes all the items first and connects them at the end. The members keep their actions because
// applyGradeRestrictions later disables or hides some of them.
void TfrmMainF::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mmnuMain"));

    miSystemMenu = bar->addMenu(QStringLiteral("系统设置(&S)"));
    miSystemMenu->setObjectName(QStringLiteral("miSystemMenu"));
    miUserManage = item(miSystemMenu, "miUserManage", QStringLiteral("用户管理..."));
    N10 = item(miSystemMenu, "N10", QStringLiteral("人员设置..."));
    miMidofyBatchCode = item(miSystemMenu, "miMidofyBatchCode", QStringLiteral("修改流水号..."));
    miInitData = item(miSystemMenu, "miInitData", QStringLiteral("数据初始化"));
    N7 = item(miSystemMenu, "N7", QStringLiteral("备份数据库"));
    miRestore = item(miSystemMenu, "miRestore", QStringLiteral("恢复数据库..."), {},
                     QStringLiteral("从备份恢复数据库(超级用户)"));
    miSystemMenu->addSeparator();
    miDayClose = item(miSystemMenu, "miDayClose", QStringLiteral("日结对账..."), {},
                      QStringLiteral("核对当日收入与钱箱中的现金"));
    miAuditFind = item(miSystemMenu, "miAuditFind", QStringLiteral("操作记录查询..."), {},
                       QStringLiteral("查询改价、退件、删除等操作的记录"));
    miSystemMenu->addSeparator();
    // As a window shortcut, Esc would fire even with a list or an editor open; the
    // ShortcutOverride case in eventFilter holds it back then.
    miExit = item(miSystemMenu, "miExit", QStringLiteral("退出"), QKeySequence(Qt::Key_Escape),
                  QStringLiteral("退出系统"));

    miCustomer = bar->addMenu(QStringLiteral("会员管理"));
    miCustomer->setObjectName(QStringLiteral("miCustomer"));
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
    miBackupDataBase = item(miFindMenu, "miBackupDataBase", QStringLiteral("取件数据查询..."));
    N8 = item(miFindMenu, "N8", QStringLiteral("消费情况排行..."));
    N9 = item(miFindMenu, "N9", QStringLiteral("商品销售查询..."));
    miFindMenu->addSeparator();
    miUseLogFind = item(miFindMenu, "miUseLogFind", QStringLiteral("登陆日志查询..."));
    miZAccFind = item(miFindMenu, "miZAccFind", QStringLiteral("营业情况查询..."),
                      QKeySequence(Qt::Key_F11));

    HelpMenu = bar->addMenu(QStringLiteral("帮助(&H)"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    // F1 and F4 to F11 are shortcuts of menu items. F2 and F3 belong to no item: FormKeyDown
    // handles them, so a new item must not take those two.
    N3 = item(HelpMenu, "N3", QStringLiteral("帮助"), QKeySequence(Qt::Key_F1));
    TipsItem = item(HelpMenu, "TipsItem", QStringLiteral("使用说明"));
    HelpMenu->addSeparator();
    AboutItem = item(HelpMenu, "AboutItem", QStringLiteral("关于    (&A)"), {},
                     QStringLiteral("关于本系统"));

    connect(miUserManage, &QAction::triggered, this, ui::guarded([this] { miUserManageClick(); }));
    connect(miMidofyBatchCode, &QAction::triggered, this,
            ui::guarded([this] { miMidofyBatchCodeClick(); }));
    connect(miInitData, &QAction::triggered, this, ui::guarded([this] { miInitDataClick(); }));
    connect(N7, &QAction::triggered, this, ui::guarded([this] { N7Click(); }));
    connect(miRestore, &QAction::triggered, this, ui::guarded([this] { miRestoreClick(); }));
    connect(miDayClose, &QAction::triggered, this, ui::guarded([this] { miDayCloseClick(); }));
    connect(miAuditFind, &QAction::triggered, this, ui::guarded([this] { miAuditFindClick(); }));
    // close(), not quit(): the menu, the tool button and the window's own close box all end in
    // closeEvent with its question.
    connect(miExit, &QAction::triggered, this, ui::guarded([this] { close(); }));
    connect(AboutItem, &QAction::triggered, this, ui::guarded([this] { AboutItemClick(); }));
    connect(miCustomerManage, &QAction::triggered, this,
            ui::guarded([this] { sbtnCustomerManageClick(); }));
    connect(miServiceManage, &QAction::triggered, this,
            ui::guarded([this] { sbtnServiceManageClick(); }));
    connect(miServiceInput, &QAction::triggered, this,
            ui::guarded([this] { miServiceInputClick(); }));
    connect(N10, &QAction::triggered, this, ui::guarded([this] { N10Click(); }));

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
    // Both help items open the same window.
    connect(TipsItem, &QAction::triggered, this, ui::guarded([this] { N3Click(); }));

    // The accounts windows.
    connect(miZAccFind, &QAction::triggered, this, ui::guarded([this] { miZAccFindClick(); }));
    // Whatever its name says, this item makes no backup: it opens the same window as miZAccFind.
    // The backup is N7.
    connect(miBackupDataBase, &QAction::triggered, this,
            ui::guarded([this] { miZAccFindClick(); }));
    connect(N4, &QAction::triggered, this, ui::guarded([this] { N4Click(); }));
    connect(N6, &QAction::triggered, this, ui::guarded([this] { N6Click(); }));
}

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
    menuBar()->setContextMenuPolicy(Qt::PreventContextMenu);
    using pictures::Tool;
    // One caption serves as the button's text, tool tip and status tip; hintOf finds the status
    // tip first.
    auto button = [this](const char* name, const QString& caption, Tool picture) {
        auto* b = new QToolButton(CoolBarMain);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(caption);
        b->setStatusTip(caption);
        b->setIcon(QIcon(pictures::tool(picture)));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // A click leaves the focus in the field being typed in, so the clerk can go on there
        // afterwards.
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
    // Opens the same window as the menu items miZAccFind and miBackupDataBase.
    connect(sbtnGetFind, &QToolButton::clicked, this, ui::guarded([this] { miZAccFindClick(); }));
    connect(sbtnWWW, &QToolButton::clicked, this, ui::guarded([this] { sbtnWWWClick(); }));
    connect(sbtnCustomerManage, &QToolButton::clicked, this,
            ui::guarded([this] { sbtnCustomerManageClick(); }));
    connect(sbtnServiceManage, &QToolButton::clicked, this,
            ui::guarded([this] { sbtnServiceManageClick(); }));
    connect(sbtnExit, &QToolButton::clicked, this, ui::guarded([this] { close(); }));
}

// The panels stand from left to right in the order they are made here, 0, 3, 1, 2, 5, 4, and not
// in the order of their numbers.
void TfrmMainF::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbarMain"));
    Panel0 = panel(bar, "Panel0", 300);
    Panel3 = panel(bar, "Panel3", 136);
    Panel3->setAlignment(Qt::AlignCenter);
    Panel1 = panel(bar, "Panel1", 32);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel2 = panel(bar, "Panel2", 32);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel5 = panel(bar, "Panel5", 160);
    Panel4 = panel(bar, "Panel4", 48);
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setPixmap(pictures::statusPanel());
    Panel4->setCursor(Qt::PointingHandCursor);
    // A label has no clicked signal, so eventFilter catches the mouse release on it and opens the
    // web address.
    Panel4->installEventFilter(this);
    // An empty widget with the only stretch takes up the spare width, which keeps the panels
    // together on the left.
    bar->addWidget(new QWidget(bar), 1);
}

void TfrmMainF::updateStatusPanels() {
    Panel3->setText(QLocale::c().toString(clock::now(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // Read afresh on each tick, which also catches a lock key pressed while another program had
    // the keyboard.
    keyboard_->refresh();
    Panel1->setText(keyboard_->numLock() ? QStringLiteral("Num") : QString());
    Panel2->setText(keyboard_->capsLock() ? QStringLiteral("Caps") : QString());
}

// --- events ---------------------------------------------------------------------------------

bool TfrmMainF::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            // Comes with every activation; FormActivate itself sees to it that only the first one
            // does anything. The event then goes on to QMainWindow.
            ui::guard([this] { FormActivate(); });
            break;
        case QEvent::StatusTip: {
            // The hint panel, not Qt's temporary message (which would hide the panels).
            const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            // An empty tip means that the pointer has left a menu item, so the hint of whatever
            // lies under the mouse returns. With no widget of ours there, hintOf gets nullptr and
            // gives an empty string.
            showHint(!tip.isEmpty() ? tip : hintOf(QApplication::widgetAt(QCursor::pos())));
            return true;
        }
        default:
            break;
    }
    return QMainWindow::event(event);
}

// A control's hint is its own, or else the nearest one of the controls it sits on.
QString TfrmMainF::hintOf(const QWidget* widget) const {
    // At each level the status tip wins over the tool tip, and a child's tool tip wins over its
    // parent's status tip.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->statusTip().isEmpty()) return w->statusTip();
        if (!w->toolTip().isEmpty()) return w->toolTip();
        // Stops at the window, so a dialog does not borrow the hints of the window that owns it.
        if (w == this || w->isWindow()) break;
    }
    return QString();
}

// Sits on the application and so sees the events of other windows and dialogs too; the cases for
// keys and for Enter and Leave therefore check that the widget belongs to this window. Returning
// true ends the event there.
bool TfrmMainF::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Qt offers a key to the focused control before it fires a shortcut; taking Esc
            // here keeps miExit's Esc from reaching past an open list or editor.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
                escapeClosesSomethingOpen()) {
                // An accepted override tells Qt to deliver Esc as an ordinary key press, which the
                // list or editor then uses to close itself.
                key->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != this) break;
            auto* key = static_cast<QKeyEvent*>(event);
            // A key reaches the focused control first and climbs to its parents when ignored; it is
            // previewed (and a lock key counted) once, where it arrives.
            QWidget* target = focusWidget() ? focusWidget() : this;
            // When nothing has the focus, the window itself is the target.
            if (widget != target) break;
            // Updates the panels at once instead of up to a second later with the timer. Presses
            // and releases are both passed on, as this comes before the check that lets only
            // presses through.
            if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock) {
                keyboard_->keySeen(*key);
                Panel1->setText(keyboard_->numLock() ? QStringLiteral("Num") : QString());
                Panel2->setText(keyboard_->capsLock() ? QStringLiteral("Caps") : QString());
            }
            if (event->type() != QEvent::KeyPress) break;
            // Stays false unless FormKeyDown says it used the key, so in any other case the
            // focused control still gets it.
            bool consumed = false;
            ui::guard([&] { consumed = FormKeyDown(key); });
            return consumed;
        }
        case QEvent::Enter: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == this) showHint(hintOf(widget));
            break;
        }
        case QEvent::Leave: {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Moving from a control onto the parent around it sends no Enter to that parent, which
            // the mouse never left; the parent's hint is therefore brought back here.
            if (widget && widget->window() == this && widget != this)
                showHint(hintOf(widget->parentWidget()));
            break;
        }
        case QEvent::MouseMove:
            // Tabs are drawn by the bar and are not widgets, so their hint is found by position.
            // Over the empty part of the bar tabAt gives -1 and the hint is cleared.
            if (watched == pcMain->tabBar()) {
                const int tab =
                    pcMain->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                showHint(tab >= 0 ? pcMain->tabToolTip(tab) : QString());
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == Panel4 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                ui::guard([this] { sbtnWWWClick(); });
                return true;
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMainF::resizeEvent(QResizeEvent* event) {
    // The base class first, so that the pages have been laid out before their columns are set.
    QMainWindow::resizeEvent(event);
    ui::guard([this] { FormResize(); });
}

// Gives the remark column the width the other columns leave: a window 1024 wide gives 338. From
// 746 down the result stays at 60, so at 700 it is 60 and not 14.
void TfrmMainF::FormResize() {
    // A window narrower than the fixed columns still leaves the remark a little room.
    const int memoWidth = std::max(width() - 686, 60);
    tsAcceptWindow->setMemoColumnWidth(memoWidth);
    tsGetWindow->setMemoColumnWidth(memoWidth);
}

void TfrmMainF::FormActivate() {
    if (!firstActivation_) return;
    // Cleared before the login appears, because the window is activated again when the login is
    // done and must not ask a second time.
    firstActivation_ = false;
    // Nothing in the window can be used until completeLogin enables it again.
    setEnabled(false);
    auto& login = ui::forms::get<operators::TfrmLogin>();
    // Both callbacks are set before the login is shown, so neither answer can come too early.
    // Cancelling goes through close(), and so asks the same exit question.
    login.completeLogin = [this](const operators::OperatorLogin& who) { completeLogin(who); };
    login.cancelLogin = [this] { close(); };
    login.showForLogin();
    // The login window stays in front of the main window.
    if (login.windowHandle() && windowHandle())
        login.windowHandle()->setTransientParent(windowHandle());
}

// Returns true when the key has been used up. A Ctrl combination is offered first to the page in
// front; if that page declines, it can still count as Ctrl+F2 or Ctrl+F3 below.
bool TfrmMainF::FormKeyDown(QKeyEvent* event) {
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    // A digit key alone does not tell the keypad from the main row; the modifier does. Ctrl with a
    // keypad digit is not offered to the pages.
    const bool keypadDigit = event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 &&
                             event->modifiers().testFlag(Qt::KeypadModifier);
    if (ctrl && !keypadDigit) {
        if (pcMain->currentWidget() == tsAcceptWindow && tsAcceptWindow->handleCtrlKey(event))
            return true;
        if (pcMain->currentWidget() == tsGetWindow && tsGetWindow->handleCtrlKey(event))
            return true;
    }
    // F2 only brings the intake page to the front; with Ctrl the cursor also goes to the customer
    // code. F3 does the same for the pickup page and its batch code.
    if (event->key() == Qt::Key_F2) {
        pcMain->setCurrentWidget(tsAcceptWindow);
        if (ctrl) tsAcceptWindow->focusCustomerCode();
        return true;
    }
    if (event->key() == Qt::Key_F3) {
        pcMain->setCurrentWidget(tsGetWindow);
        if (ctrl) tsGetWindow->focusBatchCode();
        return true;
    }
    return false;
}

// --- login ----------------------------------------------------------------------------------

void TfrmMainF::completeLogin(const operators::OperatorLogin& who) {
    // Everything is read before anything changes, so an engine error stops the login with the
    // window as it was (and a second attempt does not add the staff names twice).
    const LoginLists lists = readLoginLists();

    // Other parts read the operator from the data module, for example the restore, which checks
    // the grade and records the code and name.
    DM->operatorName = who.name;
    DM->operatorCode = who.code;
    DM->operatorGrade = who.grade;
    Panel5->setText(QStringLiteral("操作员:") + who.name + QStringLiteral(" 操作号:") + who.code);
    applyGradeRestrictions(who.grade);

    pickup::GetPage& get = *tsGetWindow;
    // Emptied first, as appendOpenJob only adds. The three boxes are then filled together, job by
    // job.
    get.cbBatchCode->clear();
    get.fcbCCode->clear();
    get.fcbCName->clear();
    for (const OpenJob& job : lists.openJobs)
        get.appendOpenJob(job.batchCode, job.customerCode, job.customerName);

    intake::AcceptPage& accept = *tsAcceptWindow;
    // Each of the four name lists goes into a pair of boxes, one on the intake page and its
    // counterpart on the pickup page.
    const std::pair<const QStringList*, std::pair<QComboBox*, QComboBox*>> staff[] = {
        {&lists.cj, {accept.fcbCJ_, get.fcbCJ}},
        {&lists.jf, {accept.fcbJF_, get.fcbJF}},
        {&lists.dn, {accept.fcbDN_, get.fcbDN}},
        {&lists.sy, {accept.fcbSY_, get.fcbSY}}};
    // The names are added to what the boxes hold already, so this must run only once in the life
    // of the window.
    for (const auto& [names, boxes] : staff) {
        boxes.first->addItems(*names);
        boxes.second->addItems(*names);
    }

    accept.lbHint->clear();
    accept.lbHint->addItems(lists.reminders);

    DM->loginTime = clock::timeOfDay();
    // A failed backup does not stop the login: it leaves a red notice in Panel0, which stays until
    // a manual backup succeeds in N7Click.
    try {
        makeAutomaticBackup();
    } catch (const std::exception& e) {
        // The shop counts on its hourly copy: the clerk is told, and the log keeps why.
        const ui::FailureText failure = ui::failureText(e);
        pd::log::write(QStringLiteral("自动备份"),
                       failure.detail.isEmpty() ? failure.reason : failure.detail);
        // The panel is narrow: the reason is in its tool tip.
        setStandingNotice(QStringLiteral("自动备份失败!请从菜单再备份一次。"),
                          QStringLiteral("自动备份失败: ") + failure.reason);
    }

    // Only now, with the lists filled and the grade applied, can the clerk use the window. The
    // activation below runs FormActivate again, which returns at once.
    setEnabled(true);
    show();
    raise();
    activateWindow();
    // Disabling the window at its first activation took the focus away; the clerk's first key
    // after logging in belongs in the customer code, the first field of the intake page.
    if (pcMain->currentWidget() == tsAcceptWindow) accept.focusCustomerCode();
}

void TfrmMainF::applyGradeRestrictions(int grade) {
    // Only a supervisor puts an earlier database in place of the shop's.
    miRestore->setEnabled(grade == 1);
    // Grade 2 loses these items; a grade other than 1 and 2 loses only the restore. Nothing here
    // turns them on again, so the limits last as long as the window.
    if (grade != 2) return;
    miAuditFind->setEnabled(false);
    miZAccFind->setVisible(false);
    miUserManage->setEnabled(false);
    miInitData->setEnabled(false);
    sbtnUserManage->setEnabled(false);
}

void TfrmMainF::removeReminder(const QString& batchCode) {
    QListWidget* list = tsAcceptWindow->lbHint;
    for (int row = 0; row < list->count(); ++row) {
        if (intake::isReminderOf(list->item(row)->text(), batchCode)) {
            // takeItem hands the item over to the caller, so it has to be deleted here. Returning
            // straight away also avoids going on with a row count that has changed; one call
            // removes one reminder at most.
            delete list->takeItem(row);
            return;
        }
    }
}

// --- closing --------------------------------------------------------------------------------

void TfrmMainF::closeEvent(QCloseEvent* event) {
    // Once the exit is confirmed, a further close event passes without a second question or a
    // second log row.
    if (exitConfirmed_) {
        event->accept();
        return;
    }
    // Starts as no: unless FormClose comes back with true, the window stays open.
    bool mayClose = false;
    ui::guard([&] { mayClose = FormClose(); });
    if (!mayClose) {
        event->ignore();
        // Still nobody logged in: the login window stays in front of the disabled window.
        auto& login = ui::forms::get<operators::TfrmLogin>();
        if (login.isVisible()) {
            login.raise();
            login.activateWindow();
        }
        return;
    }
    // Set before the signal, so that a close caused by whoever receives it passes straight
    // through.
    exitConfirmed_ = true;
    ui::forms::get<operators::TfrmLogin>().hide();
    event->accept();
    // runApplication has turned off quitting with the last window, so a closed window alone does
    // not end the event loop; this signal reports that the exit is meant.
    emit exitConfirmed();
}

bool TfrmMainF::FormClose() {
    // Asked from the login window (its 取消, Esc or close box), the question stands over it, so
    // the login window stays in sight behind it.
    auto& login = ui::forms::get<operators::TfrmLogin>();
    QWidget* over = login.isVisible() ? static_cast<QWidget*>(&login) : this;
    if (!ui::Interaction::instance().ask(ui::MsgKind::Information,
                                         QStringLiteral("真的要退出本管理系统吗?"), over))
        return false;
    // Written while the window is still open: if it fails, the exit is called off and the clerk
    // can try again with the session intact.
    try {
        writeUseLogRow();
    } catch (const std::exception& e) {
        ui::showFailure(QStringLiteral("登录日志未能写入,系统没有退出:"), e, over,
                        QStringLiteral("退出时写登录日志"));
        return false;
    }
    return true;
}

// --- menu and tool bar ----------------------------------------------------------------------

void TfrmMainF::miInitDataClick() {
    auto& ui = ui::Interaction::instance();
    if (!ui.ask(ui::MsgKind::Warning,
                QStringLiteral("真的要初始化数据库吗?初始化后所有的业务数据将被清空!"), this))
        return;
    // The error is held back, not dropped: the pages are brought into line with the database
    // first, and only then is it thrown on to the guard around the handler.
    std::exception_ptr failure;
    try {
        clearBusinessData();
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever part was cleared, no page may go on with jobs, lines or reminders that are gone.
    showWhatInitialisationLeft();
    // The completion message comes first, then the engine's error in the general error box.
    ui.information(QStringLiteral("数据初始化完毕!"), this);
    if (failure) std::rethrow_exception(failure);
}

void TfrmMainF::showWhatInitialisationLeft() {
    // Everything is dropped before the lists are read again, so a failed read leaves empty lists
    // and not jobs that no longer exist.
    tsAcceptWindow->dropJobInProgress();
    tsGetWindow->dropOpenJobs();
    tsAcceptWindow->lbHint->clear();
    try {
        const LoginLists lists = readLoginLists();
        for (const OpenJob& job : lists.openJobs)
            tsGetWindow->appendOpenJob(job.batchCode, job.customerCode, job.customerName);
        tsAcceptWindow->lbHint->addItems(lists.reminders);
    } catch (const std::exception& e) {
        // The lists stay empty until the next run; the log says why.
        pd::log::write(QStringLiteral("数据初始化后读取列表"), ui::failureText(e).detail);
    }
}

void TfrmMainF::N7Click() {
    auto& ui = ui::Interaction::instance();
    Panel0->setText(QStringLiteral("正在备份数据资料......"));
    // The backup keeps the event loop busy, so an ordinary update would not be painted until it
    // was over; repaint draws the text now.
    Panel0->repaint();
    try {
        makeManualBackup();
    } catch (const std::exception& e) {
        // Puts back the standing notice, or an empty panel, in place of the progress text.
        showHint(QString());
        ui::showFailure(QStringLiteral("数据备份失败!"), e, this, QStringLiteral("备份数据库"));
        return;
    }
    // A copy exists now: a failed automatic one is no longer the shop's worry.
    setStandingNotice(QString());
    ui.information(QStringLiteral("数据备份成功!"), this);
    showHint(QString());
}

// Comes back before the database is swapped: the restart is queued, so this window is not deleted
// while its own handler is still running.
void TfrmMainF::miRestoreClick() { restoreFromMenu(this); }

void TfrmMainF::miDayCloseClick() { accounts::TfrmDayClose::openWindow(); }

void TfrmMainF::miAuditFindClick() { queries::TfrmAuditFind::openWindow(); }

// An empty notice removes the standing one. The tool tip carries the longer reason, or the notice
// itself when there is none.
void TfrmMainF::setStandingNotice(const QString& notice, const QString& why) {
    standingNotice_ = notice;
    Panel0->setToolTip(why.isEmpty() ? notice : why);
    showHint(QString());
}

void TfrmMainF::showHint(const QString& hint) {
    // The pages' own hints cover the whole of them: the notice stands above those, and gives
    // way only to the hint of a control pointed at.
    const bool background = hint.isEmpty() || hint == tsAcceptWindow->statusTip() ||
                            hint == tsGetWindow->statusTip();
    const bool notice = background && !standingNotice_.isEmpty();
    // With a failed backup pending, pointing at a tool button shows that button's hint in the
    // normal colour; moving back onto the bare page brings the notice back in red.
    Panel0->setText(notice ? standingNotice_ : hint);
    Panel0->setStyleSheet(notice ? QStringLiteral("color: rgb(200, 0, 0);") : QString());
}

void TfrmMainF::AboutItemClick() {
    ui::Interaction::instance().execModal(ui::forms::get<TfrmAbout>());
}

void TfrmMainF::sbtnWWWClick() {
    // An address that is missing, or only spaces, makes the click do nothing. The panel can be
    // clicked without a data module, hence the test of DM.
    const QString address = DM ? DM->settings.webAddress.trimmed() : QString();
    if (address.isEmpty()) return;
    // fromUserInput also accepts an address typed without its scheme, which a plain QUrl would
    // take for a relative path.
    ui::Interaction::instance().openUrl(QUrl::fromUserInput(address));
}

// Like the other one-line handlers below, this leaves all the work to the window's own openWindow.
// The menu item and the tool button both come here.
void TfrmMainF::miUserManageClick() { operators::TfrmOperationManage::openWindow(); }

// The intake page shows the new number once the dialog has stored it.
void TfrmMainF::miMidofyBatchCodeClick() { tsAcceptWindow->miMidofyBatchCodeClick(); }

void TfrmMainF::sbtnCustomerManageClick() { masterdata::TfrmCustomerManage::openWindow(); }

void TfrmMainF::sbtnServiceManageClick() { masterdata::TfrmServiceManage::openWindow(); }

void TfrmMainF::miServiceInputClick() { masterdata::TfrmServiceInput::openWindow(); }

void TfrmMainF::N10Click() { masterdata::TfrmConfigF::openWindow(); }

// --- the query windows ----------------------------------------------------------------------

void TfrmMainF::miAcceptFindClick() { queries::TfrmAcceptFind::openWindow(); }
void TfrmMainF::miCustomerFindClick() { queries::TfrmCustomerFind::openWindow(); }
void TfrmMainF::miServiceFindClick() { queries::TfrmServiceFind::openWindow(); }
void TfrmMainF::miServiceInputFindClick() { queries::TfrmServiceInputFind::openWindow(); }
void TfrmMainF::N8Click() { queries::TfrmServiceTotalF::openWindow(); }
void TfrmMainF::N9Click() { queries::TfrmWareFindF::openWindow(); }
void TfrmMainF::miUseLogFindClick() { queries::TfrmUseLogFind::openWindow(); }
void TfrmMainF::N3Click() { queries::TfrmHelp::openWindow(); }
// Reached from the right-click menu that the constructor puts on the reminder list, not from the
// menu bar.
void TfrmMainF::miHintClick() { queries::TfrmHint::openWindow(); }

// --- the accounts windows -------------------------------------------------------------------

void TfrmMainF::miZAccFindClick() { accounts::TfrmZAccFind::openWindow(); }
void TfrmMainF::N4Click() { accounts::TfrmReturnMoney::openWindow(); }
void TfrmMainF::N6Click() { accounts::TfrmReturnBusiness::openWindow(); }

}  // namespace pd::app
