// What the first-start window's buttons do.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

#include "app/FirstStart.h"
#include "app/TfrmWelcome.h"
#include "masterdata/ShopDetailsFields.h"
#include "ui/Interaction.h"

namespace pd::app {

namespace {

// Blank text stays an empty string instead of becoming a path, so openExisting and browseFolder
// can tell that nothing was entered.
QString folderOf(const QLineEdit* edit) {
    const QString text = edit->text().trimmed();
    return text.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(text));
}

// Compares the two paths as text once they are absolute and cleaned, so a relative entry matches
// the same folder written in full; links are not resolved.
bool sameFolder(const QString& a, const QString& b) {
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

}  // namespace

// Accepted alone is not enough: an empty folder also counts as leaving without a shop. The window
// is a local object, so the folder is returned as a copy.
std::optional<QString> TfrmWelcome::run(const shopfolder::Choice& choice) {
    TfrmWelcome window(choice);
    if (ui::Interaction::instance().execModal(window) != QDialog::Accepted ||
        window.shopFolder().isEmpty())
        return std::nullopt;
    return window.shopFolder();
}

void TfrmWelcome::btnNewShopClick() { showPage(pageNewShop, shopFields->edtShopName); }

void TfrmWelcome::btnOpenExistingClick() { showPage(pageOpen, edtExistingFolder); }

void TfrmWelcome::btnRestoreClick() { showPage(pageRestore, edtCopyFile); }

void TfrmWelcome::bbtnBackClick() { showPage(pageChoose, btnNewShop); }

// The page on display decides the way taken. On the choice page none of the three tests matches,
// so the button does nothing there.
void TfrmWelcome::bbtnOKClick() {
    QWidget* page = pages->currentWidget();
    if (page == pageNewShop)
        createShop();
    else if (page == pageOpen)
        openExisting();
    else if (page == pageRestore)
        restore();
}

// The shared last step of the three ways, reached only once nothing has been refused. The path is
// made absolute before it is remembered, because a relative one would mean another folder if the
// next start had a different working folder.
void TfrmWelcome::finish(const QString& folder) {
    shopFolder_ = QDir::cleanPath(QDir(folder).absolutePath());
    // The next start finds it again (the working folder and PHOTODESK_HOME name theirs anyway).
    if (!choice_.fixed()) shopfolder::remember(shopFolder_);
    accept();
}

void TfrmWelcome::createShop() {
    auto& ui = ui::Interaction::instance();
    // The shop's own fields are checked first, so nothing is created while they are refused and
    // what was typed stays in the window.
    const QString why = shopFields->refusal();
    if (!why.isEmpty()) {
        ui.information(why, this);
        return;
    }
    firststart::NewShop shop;
    shop.folder = folderOf(edtNewFolder);
    shop.details = shopFields->details();
    // The user name is trimmed but the password is taken exactly as typed, so blanks at its ends
    // count.
    shop.supervisor = {edtSupervisorUser->text().trimmed(), edtSupervisorPassword->text()};
    shop.passwordAgain = edtSupervisorPasswordAgain->text();
    shop.demo = chkDemo->isChecked();
    // A value coming back is a refusal, and no value means the shop was made; openExisting and
    // restore read their results the same way.
    if (const auto refusal = firststart::createShop(shop)) {
        // Passwords typed again from the start: one of the two was mistyped, nobody knows which.
        if (shop.passwordAgain != shop.supervisor.password) {
            edtSupervisorPassword->clear();
            edtSupervisorPasswordAgain->clear();
            edtSupervisorPassword->setFocus();
        }
        ui.message(ui::MsgKind::Error, refusal->reason, ui::Buttons::Ok, this, refusal->detail);
        return;
    }
    // Both texts go into one arg call, so a shop name that happens to contain "%2" is not itself
    // filled in.
    ui.information(QStringLiteral("店铺“%1”已经建立。请用店长的用户名“%2”和刚才设定的密码登录。")
                       .arg(shop.details.name, shop.supervisor.user),
                   this);
    finish(shop.folder);
}

// Either way sets both `folder` and `refusal`, so the message and the finish below serve the
// server and the folder alike.
void TfrmWelcome::openExisting() {
    auto& ui = ui::Interaction::instance();
    std::optional<Refusal> refusal;
    QString folder;
    if (rbServer->isChecked()) {
        // The desk's settings naming the server go into the shop's folder.
        folder = choice_.folder;
        refusal =
            firststart::connectServer(folder, edtServerUrl->text(), edtServerPassword->text());
    } else {
        folder = folderOf(edtExistingFolder);
        // With a fixed choice, finish remembers nothing and the next start looks in choice_.folder
        // again, so opening another folder would last for this run only. It is refused with advice
        // that fits the source: set PHOTODESK_HOME, or start the program in that folder. An empty
        // entry skips this test and goes to openFolder.
        if (choice_.fixed() && !folder.isEmpty() && !sameFolder(folder, choice_.folder))
            refusal =
                Refusal{QStringLiteral("本程序每次都在“%1”中找数据(%2)。要使用“%3”中的数据,请%4。")
                            .arg(QDir::toNativeSeparators(choice_.folder),
                                 choice_.source == shopfolder::Source::Environment
                                     ? QStringLiteral("由 PHOTODESK_HOME 指定")
                                     : QStringLiteral("程序在这个文件夹中启动"),
                                 QDir::toNativeSeparators(folder),
                                 choice_.source == shopfolder::Source::Environment
                                     ? QStringLiteral("把 PHOTODESK_HOME 设为该文件夹后再启动")
                                     : QStringLiteral("在该文件夹中启动本程序")),
                        QString()};
        else
            refusal = firststart::openFolder(folder);
    }
    if (refusal) {
        ui.message(ui::MsgKind::Error, refusal->reason, ui::Buttons::Ok, this, refusal->detail);
        return;
    }
    finish(folder);
}

void TfrmWelcome::restore() {
    auto& ui = ui::Interaction::instance();
    const QString folder = folderOf(edtRestoreFolder);
    const QString copy = QDir::fromNativeSeparators(edtCopyFile->text().trimmed());
    if (const auto refusal = firststart::restoreCopy(folder, copy, edtRestorePassword->text())) {
        ui.message(ui::MsgKind::Error, refusal->reason, ui::Buttons::Ok, this, refusal->detail);
        return;
    }
    // Said before finish, while the window is still open to be the message's parent.
    ui.information(QStringLiteral("数据已用备份“%1”恢复。请登录。").arg(QFileInfo(copy).fileName()),
                   this);
    finish(folder);
}

// The dialog opens at the folder already typed, or at the home folder when the field is blank.
// Cancelling returns an empty string and leaves the field as it was.
QString TfrmWelcome::browseFolder(QLineEdit* edit) {
    const QString start = folderOf(edit).isEmpty() ? QDir::homePath() : folderOf(edit);
    const QString chosen =
        ui::Interaction::instance().existingFolder(QStringLiteral("选择数据文件夹"), start, this);
    if (!chosen.isEmpty()) edit->setText(QDir::toNativeSeparators(chosen));
    return chosen;
}

void TfrmWelcome::btnNewFolderClick() { browseFolder(edtNewFolder); }

void TfrmWelcome::btnExistingFolderClick() {
    // Picking a folder also selects the folder way; otherwise openExisting would still go by the
    // server button if that was checked. A cancelled dialog changes neither.
    if (!browseFolder(edtExistingFolder).isEmpty()) rbFolder->setChecked(true);
}

void TfrmWelcome::btnRestoreFolderClick() { browseFolder(edtRestoreFolder); }

void TfrmWelcome::btnCopyFileClick() {
    const QString current = QDir::fromNativeSeparators(edtCopyFile->text().trimmed());
    // Starts beside the file already entered: for "D:/Bak/DSDB_1.mdb" the dialog opens in
    // "D:/Bak".
    const QString start = current.isEmpty() ? QDir::homePath() : QFileInfo(current).path();
    const QString chosen = ui::Interaction::instance().openFileName(
        QStringLiteral("选择备份文件"),
        QStringLiteral("备份文件|DSDB_*.mdb|数据库文件|*.mdb|所有文件|*"), start, this);
    if (!chosen.isEmpty()) edtCopyFile->setText(QDir::toNativeSeparators(chosen));
}

}  // namespace pd::app
