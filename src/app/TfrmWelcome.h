#pragma once
// The first-start window (欢迎使用): shown when the shop's folder holds no shop yet, instead
// of an error that no database is there. Three ways to a shop:
//   新建店铺       a new shop: its name, address and telephone, the supervisor's user name and
//                  password (typed twice), with or without the demo data;
//   打开已有数据   a folder holding the shop's DSDB.mdb (the shop moving to a new computer, or a
//                  shared folder), or the URL of the shop's PostgreSQL database;
//   从备份恢复     a copy from a Bak folder, through the restore's checks.
// Each is checked before anything is kept (app/FirstStart.h); a refusal is said and the window
// stays. Then the program goes on to the login in that folder.
#include <QDialog>
#include <QString>
#include <optional>

#include "app/ShopFolder.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace pd::masterdata {
class ShopDetailsFields;
}

namespace pd::app {

class TfrmWelcome : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWelcome(const shopfolder::Choice& choice, QWidget* parent = nullptr);
    ~TfrmWelcome() override;

    // Shows the window modally through Interaction; the folder that holds the shop now, or
    // nullopt when the window was closed without one (the program then ends). A folder chosen
    // here (not one the working folder or PHOTODESK_HOME named) is kept for the next start.
    static std::optional<QString> run(const shopfolder::Choice& choice);

    // The folder that holds the shop once the window has closed with Accepted.
    const QString& shopFolder() const { return shopFolder_; }

    // --- controls ---
    QLabel* lblWelcome = nullptr;
    QLabel* lblWhere = nullptr;  // where the program looked, and a folder chosen before gone
    QStackedWidget* pages = nullptr;
    QWidget* pageChoose = nullptr;
    QPushButton* btnNewShop = nullptr;
    QPushButton* btnOpenExisting = nullptr;
    QPushButton* btnRestore = nullptr;

    QWidget* pageNewShop = nullptr;
    QLineEdit* edtNewFolder = nullptr;
    QPushButton* btnNewFolder = nullptr;
    masterdata::ShopDetailsFields* shopFields = nullptr;
    QLineEdit* edtSupervisorUser = nullptr;
    QLineEdit* edtSupervisorPassword = nullptr;
    QLineEdit* edtSupervisorPasswordAgain = nullptr;
    QCheckBox* chkDemo = nullptr;

    QWidget* pageOpen = nullptr;
    QRadioButton* rbFolder = nullptr;
    QLineEdit* edtExistingFolder = nullptr;
    QPushButton* btnExistingFolder = nullptr;
    QRadioButton* rbServer = nullptr;
    QLineEdit* edtServerUrl = nullptr;
    QLineEdit* edtServerPassword = nullptr;  // the shop's database password, if it has one

    QWidget* pageRestore = nullptr;
    QLineEdit* edtCopyFile = nullptr;
    QPushButton* btnCopyFile = nullptr;
    QLineEdit* edtRestoreFolder = nullptr;
    QPushButton* btnRestoreFolder = nullptr;
    QLineEdit* edtRestorePassword = nullptr;

    QPushButton* bbtnBack = nullptr;
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnCancel = nullptr;

    // --- handlers ---
    void btnNewShopClick();
    void btnOpenExistingClick();
    void btnRestoreClick();
    void bbtnBackClick();
    // "确定" on the page shown: the way chosen, checked and carried out; closes on success.
    void bbtnOKClick();
    void btnNewFolderClick();
    void btnExistingFolderClick();
    void btnCopyFileClick();
    void btnRestoreFolderClick();

protected:
    // Esc on one of the three pages goes back to the choice; on the choice it closes.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildChoosePage();
    QWidget* buildNewShopPage();
    QWidget* buildOpenPage();
    QWidget* buildRestorePage();
    // A field with its "浏览..." button, as one row of `form`.
    QLineEdit* browseRow(QWidget* page, QFormLayout* form, const QString& label, const char* name,
                         const char* buttonName, QPushButton*& button);
    void showPage(QWidget* page, QWidget* focus);
    void finish(const QString& folder);
    void createShop();
    void openExisting();
    void restore();
    QString browseFolder(QLineEdit* edit);

    shopfolder::Choice choice_;
    QString shopFolder_;
};

}  // namespace pd::app
