#include "app/TfrmMainF.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <exception>

#include "accounts/TfrmBusinessChart.h"
#include "accounts/TfrmDayClose.h"
#include "accounts/TfrmReturnBusiness.h"
#include "accounts/TfrmReturnMoney.h"
#include "accounts/TfrmZAccFind.h"
#include "app/CashDrawerMenu.h"
#include "app/KeyboardIndicators.h"
#include "app/LoginLists.h"
#include "app/Maintenance.h"
#include "app/Restore.h"
#include "app/TfrmAbout.h"
#include "app/TfrmDesks.h"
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
#include "notices/TfrmFinishJob.h"
#include "masterdata/TfrmShopSettings.h"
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
#include "ui/PaymentChoice.h"
#include "ui/Interaction.h"

namespace pd::app {

namespace {

const QString kTitle = QStringLiteral("彩扩冲印店管理系统");

}  // namespace

QString exitQuestion(int pendingLines) {
    if (pendingLines <= 0) return QStringLiteral("真的要退出本管理系统吗?");
    return QStringLiteral("收件窗还有%1条记录没有确定收件,退出后这%1条记录将丢失。\n"
                          "真的要退出本管理系统吗?")
        .arg(pendingLines);
}

ui::Buttons exitButtons(int pendingLines) {
    // With work typed, a hasty Enter keeps the program open.
    return pendingLines > 0 ? ui::Buttons::YesNoDefaultNo : ui::Buttons::YesNo;
}

TfrmMainF::TfrmMainF(QWidget* parent) : TfrmMainF(PagesLater{}, parent) { makePages(); }

TfrmMainF::TfrmMainF(PagesLater, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TfrmMainF"));
    setWindowTitle(kTitle);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->tabBar()->setMouseTracking(true);
    pcMain->tabBar()->installEventFilter(this);
    setCentralWidget(pcMain);

    buildMenu();
    buildToolBar();
    buildStatusBar();

    pmHint = new QMenu(this);
    pmHint->setObjectName(QStringLiteral("pmHint"));
    miHint = pmHint->addAction(QStringLiteral("详细信息"));
    miHint->setObjectName(QStringLiteral("miHint"));
    // Shown in the menu; the key itself is the intake page's (TfrmMainF::FormKeyDown).
    miHint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    miHint->setShortcutContext(Qt::WidgetShortcut);
    connect(miHint, &QAction::triggered, this, ui::guarded([this] { miHintClick(); }));
    if (DM)
        connect(DM, &TDM::damageFound, this,
                ui::guarded([this](const QString& detail) { databaseDamaged(detail); }));

    keyboard_ = std::make_unique<KeyboardIndicators>();
    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this, ui::guarded([this] { updateStatusPanels(); }));
    clockTimer_->start();
    updateStatusPanels();

    // Notices that need no answer go to the hint panel, not into a box that takes the keys.
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    noticeTimer_->setInterval(30 * 1000);
    connect(noticeTimer_, &QTimer::timeout, this, [this] {
        notice_.clear();
        showHint(QString());
    });
    ui::Interaction::setNoticePanel([this](const QString& text) { showNotice(text); });

    // Key preview: the window sees each key before the focused control does.
    qApp->installEventFilter(this);
}

void TfrmMainF::makePages() {
    if (tsAcceptWindow) return;
    // The pages are the program's own objects (others find them through ui::forms).
    auto* accept = &ui::forms::get<intake::AcceptPage>();
    auto* get = &ui::forms::get<pickup::GetPage>();
    pcMain->addTab(accept, QStringLiteral("收件窗"));
    pcMain->setTabToolTip(0, QStringLiteral("收件窗(快捷键F2)"));
    accept->setStatusTip(QStringLiteral("收件窗(快捷键F2)"));
    pcMain->addTab(get, QStringLiteral("取件窗"));
    pcMain->setTabToolTip(1, QStringLiteral("取件窗(快捷键F3)"));
    get->setStatusTip(QStringLiteral("取件窗(快捷键F3)"));
    tsAcceptWindow = accept;
    tsGetWindow = get;

    connect(tsAcceptWindow, &intake::AcceptPage::openJobAdded, tsGetWindow,
            &pickup::GetPage::appendOpenJob);
    connect(tsGetWindow, &pickup::GetPage::jobSettled, this,
            ui::guarded([this](const QString& batchCode) { removeReminder(batchCode); }));
    if (QListWidget* list = tsAcceptWindow->lbHint) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QWidget::customContextMenuRequested, this,
                ui::guarded([this, list](const QPoint& pos) {
                    pmHint->popup(list->viewport()->mapToGlobal(pos));
                }));
    }
    // The pages' own filters (the pickup page's scanner) were installed after the window's key
    // preview: installed again, the preview sees each key first, as when the pages came first.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    // FormCreate: the intake page comes first.
    pcMain->setCurrentIndex(0);
    FormResize();
}

TfrmMainF::~TfrmMainF() {
    ui::Interaction::setNoticePanel({});
    if (qApp) qApp->removeEventFilter(this);
}

// --- login ----------------------------------------------------------------------------------

void TfrmMainF::completeLogin(const operators::OperatorLogin& who) {
    // Everything is read before anything changes, so an engine error stops the login with the
    // window as it was (and a second attempt does not add the staff names twice).
    makePages();
    const LoginLists lists = readLoginLists();

    DM->operatorName = who.name;
    DM->operatorCode = who.code;
    DM->operatorGrade = who.grade;
    Panel5->setText(QStringLiteral("操作员:") + who.name + QStringLiteral(" 操作号:") + who.code);
    applyGradeRestrictions(who.grade);

    pickup::GetPage& get = *tsGetWindow;
    get.cbBatchCode->clear();
    get.fcbCCode->clear();
    get.fcbCName->clear();
    for (const OpenJob& job : lists.openJobs)
        get.appendOpenJob(job.batchCode, job.customerCode, job.customerName);

    intake::AcceptPage& accept = *tsAcceptWindow;
    const std::pair<const QStringList*, std::pair<QComboBox*, QComboBox*>> staff[] = {
        {&lists.cj, {accept.fcbCJ_, get.fcbCJ}},
        {&lists.jf, {accept.fcbJF_, get.fcbJF}},
        {&lists.dn, {accept.fcbDN_, get.fcbDN}},
        {&lists.sy, {accept.fcbSY_, get.fcbSY}}};
    for (const auto& [names, boxes] : staff) {
        boxes.first->addItems(*names);
        boxes.second->addItems(*names);
    }

    accept.lbHint->clear();
    accept.lbHint->addItems(lists.reminders);
    // The shop's means of payment as the list stands now.
    accept.payMeans->setOffered(lists.means);
    get.payMeans_->setOffered(lists.means);

    DM->loginTime = clock::timeOfDay();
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
    miShopSettings->setEnabled(grade == 1);
    if (grade != 2) return;
    miAuditFind->setEnabled(false);
    miZAccFind->setVisible(false);
    // The shop's takings are the owner's business, as the business query is.
    miBusinessChart->setVisible(false);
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
    makePages();  // the question counts the intake page's lines
    // Asked from the login window (its 取消, Esc or close box), the question stands over it, so
    // the login window stays in sight behind it.
    auto& login = ui::forms::get<operators::TfrmLogin>();
    QWidget* over = login.isVisible() ? static_cast<QWidget*>(&login) : this;
    if (ui::Interaction::instance().message(ui::MsgKind::Information,
                                            exitQuestion(tsAcceptWindow->pendingLineCount()),
                                            exitButtons(tsAcceptWindow->pendingLineCount()),
                                            over) != ui::Answer::Yes)
        return false;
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
    makePages();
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

void TfrmMainF::miDesksClick() { TfrmDesks::openWindow(); }

void TfrmMainF::miDayCloseClick() { accounts::TfrmDayClose::openWindow(); }

void TfrmMainF::miOpenDrawerClick() { openDrawerFromMenu(this); }

void TfrmMainF::miAuditFindClick() { queries::TfrmAuditFind::openWindow(); }

void TfrmMainF::databaseDamaged(const QString& detail) {
    // The data module writes nothing more into the file; the clerk learns why at once, and the
    // notice stays in sight until the supervisor has restored the database.
    setStandingNotice(QStringLiteral("数据库已损坏!请通知超级用户恢复数据库。"),
                      QStringLiteral("数据库已损坏: ") + detail);
    // Found while the login window is up, the message stands over it, and the login window
    // stays in front of the disabled main window afterwards.
    auto& login = ui::forms::get<operators::TfrmLogin>();
    QWidget* over = login.isVisible() ? static_cast<QWidget*>(&login) : isVisible() ? this : nullptr;
    ui::Interaction::instance().message(
        ui::MsgKind::Error,
        QStringLiteral("检查发现数据库文件已损坏。为免损坏扩大,本收银台从现在起不再保存任何数据"
                       "(收件、取件、收款都不能完成)。请立即通知超级用户,用“Bak”文件夹中的备份"
                       "恢复数据库(系统设置 → 恢复数据库...)。"),
        ui::Buttons::Ok, over, detail);
}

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
    const bool background = hint.isEmpty() ||
                            (tsAcceptWindow && (hint == tsAcceptWindow->statusTip() ||
                                                hint == tsGetWindow->statusTip()));
    if (background && !notice_.isEmpty()) {
        Panel0->setText(notice_);
        Panel0->setStyleSheet(QStringLiteral("color: rgb(0, 110, 0); font-weight: bold;"));
        return;
    }
    const bool notice = background && !standingNotice_.isEmpty();
    Panel0->setText(notice ? standingNotice_ : hint);
    Panel0->setStyleSheet(notice ? QStringLiteral("color: rgb(200, 0, 0);") : QString());
}

void TfrmMainF::showNotice(const QString& notice) {
    notice_ = notice;
    Panel0->setToolTip(notice);
    noticeTimer_->start();
    showHint(QString());
}

void TfrmMainF::AboutItemClick() {
    ui::Interaction::instance().execModal(ui::forms::get<TfrmAbout>());
}

void TfrmMainF::sbtnWWWClick() {
    const QString address = DM ? DM->shop.webAddress.trimmed() : QString();
    auto& ui = ui::Interaction::instance();
    if (address.isEmpty()) {
        ui.information(
            QStringLiteral("还没有设置本店的网址。超级用户可以在“系统设置 → 本店信息...”中填写。"),
            this);
        return;
    }
    // A desk without a browser should say so, not stay silent.
    if (!ui.openUrl(QUrl::fromUserInput(address)))
        ui.message(ui::MsgKind::Error,
                   QStringLiteral("无法打开“%1”,请检查本机是否装有浏览器。").arg(address),
                   ui::Buttons::Ok, this);
}

// Like the other one-line handlers below, this leaves all the work to the window's own openWindow.
// The menu item and the tool button both come here.
void TfrmMainF::miUserManageClick() { operators::TfrmOperationManage::openWindow(); }

// The intake page shows the new number once the dialog has stored it.
void TfrmMainF::miMidofyBatchCodeClick() {
    makePages();
    tsAcceptWindow->miMidofyBatchCodeClick();
}

void TfrmMainF::sbtnCustomerManageClick() { masterdata::TfrmCustomerManage::openWindow(); }

void TfrmMainF::sbtnServiceManageClick() { masterdata::TfrmServiceManage::openWindow(); }

void TfrmMainF::miServiceInputClick() { masterdata::TfrmServiceInput::openWindow(); }

void TfrmMainF::N10Click() { masterdata::TfrmConfigF::openWindow(); }

void TfrmMainF::miShopSettingsClick() { masterdata::TfrmShopSettings::openWindow(); }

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
void TfrmMainF::miBusinessChartClick() { accounts::TfrmBusinessChart::openWindow(); }
void TfrmMainF::N4Click() { accounts::TfrmReturnMoney::openWindow(); }
void TfrmMainF::N6Click() { accounts::TfrmReturnBusiness::openWindow(); }
void TfrmMainF::miFinishJobClick() { notices::TfrmFinishJob::openWindow(); }

}  // namespace pd::app
