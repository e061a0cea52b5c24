#pragma once
// The main window (彩扩冲印店管理系统): the intake and pickup pages, the menu, the tool bar, the
// status bar, the hot keys, the login at the first activation and the use log at exit.
#include <QMainWindow>
#include <memory>

#include "ui/Interaction.h"

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace pd::intake {
class AcceptPage;
}
namespace pd::pickup {
class GetPage;
}
namespace pd::operators {
struct OperatorLogin;
}

namespace pd::app {

class KeyboardIndicators;

// The exit question, naming the lines typed on the intake page that closing would lose, and
// its buttons: 否 is the default while there are such lines.
QString exitQuestion(int pendingLines);
ui::Buttons exitButtons(int pendingLines);

class TfrmMainF : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMainF(QWidget* parent = nullptr);
    // The program's start: the window without its pages (the menu, the tool bar and the status
    // bar, behind the login window), so that the login shows sooner; makePages adds them.
    struct PagesLater {};
    explicit TfrmMainF(PagesLater, QWidget* parent = nullptr);
    ~TfrmMainF() override;

    // Makes the intake and pickup pages when they are not there yet (once; every handler that
    // needs them makes them first).
    void makePages();

    // --- pages ---
    QTabWidget* pcMain = nullptr;
    pd::intake::AcceptPage* tsAcceptWindow = nullptr;
    pd::pickup::GetPage* tsGetWindow = nullptr;

    // --- status bar sbarMain ---
    QLabel* Panel0 = nullptr;  // hint / backup progress
    QLabel* Panel3 = nullptr;  // date and time
    QLabel* Panel1 = nullptr;  // Num
    QLabel* Panel2 = nullptr;  // Caps
    QLabel* Panel5 = nullptr;  // operator
    QLabel* Panel4 = nullptr;  // picture: the maker's web page

    // --- tool bar CoolBarMain ---
    QToolBar* CoolBarMain = nullptr;
    QToolButton* sbtnAcceptFind = nullptr;
    QToolButton* sbtnGetFind = nullptr;
    QToolButton* sbtnCustomerManage = nullptr;
    QToolButton* sbtnServiceManage = nullptr;
    QToolButton* sbtnUserManage = nullptr;
    QToolButton* sbtnWWW = nullptr;
    QToolButton* sbtnExit = nullptr;

    // --- main menu mmnuMain ---
    QMenu* miSystemMenu = nullptr;
    QAction* miUserManage = nullptr;
    QAction* N10 = nullptr;
    QAction* miShopSettings = nullptr;  // 本店信息..., supervisors only
    QAction* miMidofyBatchCode = nullptr;
    QAction* miInitData = nullptr;
    QAction* N7 = nullptr;
    QAction* miRestore = nullptr;    // 恢复数据库..., supervisors only
    QAction* miDesks = nullptr;      // 收银台...: releasing a silent desk is a supervisor's
    QAction* miDayClose = nullptr;   // 日结对账...
    QAction* miOpenDrawer = nullptr;  // 打开钱箱, allowed by a supervisor
    QAction* miAuditFind = nullptr;  // 操作记录查询..., not for restricted operators
    QAction* miExit = nullptr;
    QMenu* miCustomer = nullptr;
    QAction* miCustomerManage = nullptr;
    QAction* miCustomerFind = nullptr;
    QMenu* miService = nullptr;
    QAction* miServiceManage = nullptr;
    QAction* miServiceFind = nullptr;
    QAction* miServiceInput = nullptr;
    QAction* miServiceInputFind = nullptr;
    QMenu* N2 = nullptr;
    QAction* N4 = nullptr;
    QAction* N6 = nullptr;
    QMenu* miFindMenu = nullptr;
    QAction* miAcceptFind = nullptr;
    QAction* miBackupDataBase = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    QAction* miUseLogFind = nullptr;
    QAction* miZAccFind = nullptr;
    QAction* miFinishJob = nullptr;  // 完工登记..., F12
    QAction* miBusinessChart = nullptr;  // 经营图表..., not for restricted operators
    QMenu* HelpMenu = nullptr;
    QAction* N3 = nullptr;
    QAction* TipsItem = nullptr;
    QAction* AboutItem = nullptr;

    // --- the reminder list's context menu ---
    QMenu* pmHint = nullptr;
    QAction* miHint = nullptr;

    // --- handlers ---
    // The first activation disables the window and shows the login window.
    void FormActivate();
    // The hot keys; true when the key was one of them and has been handled (it goes no further).
    bool FormKeyDown(QKeyEvent* event);
    // Both line grids' remark columns take what the window's width leaves.
    void FormResize();
    // The steps of an accepted login that belong to the main window (throws on engine errors,
    // leaving everything as it was).
    void completeLogin(const pd::operators::OperatorLogin& who);
    void miInitDataClick();
    void N7Click();
    void miRestoreClick();
    void miDesksClick();
    void miDayCloseClick();
    void miOpenDrawerClick();
    void miAuditFindClick();
    void AboutItemClick();
    void sbtnWWWClick();
    void miUserManageClick();
    void miMidofyBatchCodeClick();
    // Master data: member customers (F4), the catalogue (F5), stock-in (F6), the staff lists.
    void sbtnCustomerManageClick();
    void sbtnServiceManageClick();
    void miServiceInputClick();
    void N10Click();
    void miShopSettingsClick();
    // The query windows and the guide.
    void miAcceptFindClick();
    void miCustomerFindClick();
    void miServiceFindClick();
    void miServiceInputFindClick();
    void N8Click();
    void N9Click();
    void miUseLogFindClick();
    void N3Click();
    void miHintClick();
    void miZAccFindClick();  // also miBackupDataBase and sbtnGetFind
    void miBusinessChartClick();
    void N4Click();
    void N6Click();
    void miFinishJobClick();
    // The reminder line of a settled job leaves the list.
    void removeReminder(const QString& batchCode);
    // The date-time and keyboard panels.
    void updateStatusPanels();
    // The check found the file damaged (TDM::damageFound): the clerk is told to call the
    // supervisor, and the hint panel keeps saying so.
    void databaseDamaged(const QString& detail);
    // A notice that stays in the hint panel (Panel0) whenever no control's hint is shown there:
    // a failed automatic backup or a damaged database, with why in the panel's tool tip.
    // Empty: none.
    void setStandingNotice(const QString& notice, const QString& why = QString());
    const QString& standingNotice() const { return standingNotice_; }
    // A notice that needs no answer (Interaction::notice, a birthday greeting): in the hint
    // panel for half a minute, above the pages' own hints, without taking the keyboard.
    void showNotice(const QString& notice);
    const QString& notice() const { return notice_; }

    bool firstActivation() const { return firstActivation_; }
    KeyboardIndicators& keyboard() { return *keyboard_; }

signals:
    // The exit was confirmed and the use log written: the program ends.
    void exitConfirmed();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    // FormClose: true when the use log was written and the window may close.
    bool FormClose();
    void applyGradeRestrictions(int grade);
    QString hintOf(const QWidget* widget) const;
    // The hint panel shows `hint`, or the standing notice when there is no hint.
    void showHint(const QString& hint);
    // After the data initialisation: the pages drop the cleared jobs and show what is left.
    void showWhatInitialisationLeft();

    bool firstActivation_ = true;
    bool exitConfirmed_ = false;
    QString standingNotice_;
    QString notice_;
    QTimer* noticeTimer_ = nullptr;
    std::unique_ptr<KeyboardIndicators> keyboard_;
    QTimer* clockTimer_ = nullptr;
};

}  // namespace pd::app
