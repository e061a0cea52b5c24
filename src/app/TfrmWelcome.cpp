// The first-start window's pages and buttons (its handlers: TfrmWelcomeActions.cpp).
#include "app/TfrmWelcome.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "data/CreateDatabase.h"
#include "masterdata/ShopDetailsFields.h"
#include "ui/DialogFrame.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"

namespace pd::app {

namespace {

// The new shop, open and restore pages all ask for a folder under this label.
const QString kFolderLabel = QStringLiteral("数据文件夹:");

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A maxLength of 0 sets no limit of its own and leaves Qt's default in force. The minimum width
// leaves room for a folder path.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    e->setMinimumWidth(320);
    return e;
}

QLineEdit* passwordEdit(QWidget* parent, const char* name, int maxLength = 0) {
    QLineEdit* e = lineEdit(parent, name, maxLength);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// Wraps its text, because the explanations are longer than the window is wide; unwrapped, they
// would stretch it.
QLabel* note(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// One of the three ways on the first page: a large button and a line saying what it is for.
void addWay(QVBoxLayout* layout, QWidget* page, QPushButton* way, const QString& what) {
    way->setMinimumHeight(40);
    QFont bold = way->font();
    bold.setBold(true);
    way->setFont(bold);
    layout->addWidget(way);
    QLabel* label = note(page, what);
    label->setContentsMargins(12, 0, 0, 8);
    layout->addWidget(label);
}

}  // namespace

// Builds the window from top to bottom: title, the line on the data folder, the stacked pages and
// the row of buttons. The pages must be built before the connections, because the build methods
// create the buttons that connectClick is given.
TfrmWelcome::TfrmWelcome(const shopfolder::Choice& choice, QWidget* parent)
    : QDialog(parent), choice_(choice) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmWelcome"), QStringLiteral("欢迎使用"));
    setModal(true);
    auto* top = new QVBoxLayout(this);

    lblWelcome = new QLabel(QStringLiteral("欢迎使用彩扩冲印店管理系统"), this);
    lblWelcome->setObjectName(QStringLiteral("lblWelcome"));
    QFont big = lblWelcome->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    lblWelcome->setFont(big);
    top->addWidget(lblWelcome);

    // The sentence always names the folder. An addition follows only when the environment or the
    // working folder decided it, and a second line when the folder used last time was not found.
    QString where = QStringLiteral("本机还没有店铺的数据。数据文件夹: %1")
                        .arg(QDir::toNativeSeparators(choice.folder));
    if (choice.source == shopfolder::Source::Environment)
        where += QStringLiteral("(由 PHOTODESK_HOME 指定)");
    else if (choice.source == shopfolder::Source::WorkingFolder)
        where += QStringLiteral("(当前文件夹,其中有 photodesk.ini)");
    if (!choice.missingChosen.isEmpty())
        where += QStringLiteral(
                     "\n上次使用的数据文件夹“%1”找不到了(移动硬盘或共享文件夹没有接上?)。"
                     "接上后请重新启动本程序。")
                     .arg(QDir::toNativeSeparators(choice.missingChosen));
    lblWhere = note(this, where);
    lblWhere->setObjectName(QStringLiteral("lblWhere"));
    top->addWidget(lblWhere);

    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    pageChoose = buildChoosePage();
    pageNewShop = buildNewShopPage();
    pageOpen = buildOpenPage();
    pageRestore = buildRestorePage();
    // The stack holds all four pages from the start, so what was typed on one is still there after
    // going back and forth.
    for (QWidget* page : {pageChoose, pageNewShop, pageOpen, pageRestore}) pages->addWidget(page);
    top->addWidget(pages, 1);

    auto* row = new QHBoxLayout;
    bbtnBack = button(this, "bbtnBack", QStringLiteral("上一步(&B)"));
    row->addWidget(bbtnBack);
    row->addStretch();
    bbtnOK = button(this, "bbtnOK", QStringLiteral("确定"));
    bbtnCancel = button(this, "bbtnCancel", QStringLiteral("退出"));
    row->addWidget(bbtnOK);
    row->addWidget(bbtnCancel);
    top->addLayout(row);

    // Takes the handler as a pointer to a member function, so that each button needs one line and
    // all of them go through ui::guarded. bbtnCancel is connected straight to QDialog::reject, as
    // it has no handler of its own.
    auto connectClick = [this](QPushButton* b, void (TfrmWelcome::*handler)()) {
        connect(b, &QPushButton::clicked, this,
                ui::guarded([this, handler] { (this->*handler)(); }));
    };
    connectClick(btnNewShop, &TfrmWelcome::btnNewShopClick);
    connectClick(btnOpenExisting, &TfrmWelcome::btnOpenExistingClick);
    connectClick(btnRestore, &TfrmWelcome::btnRestoreClick);
    connectClick(bbtnBack, &TfrmWelcome::bbtnBackClick);
    connectClick(bbtnOK, &TfrmWelcome::bbtnOKClick);
    connectClick(btnNewFolder, &TfrmWelcome::btnNewFolderClick);
    connectClick(btnExistingFolder, &TfrmWelcome::btnExistingFolderClick);
    connectClick(btnCopyFile, &TfrmWelcome::btnCopyFileClick);
    connectClick(btnRestoreFolder, &TfrmWelcome::btnRestoreFolderClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The folder the working folder or PHOTODESK_HOME names is the one the program will look
    // in next time too: the shop is made there and nowhere else.
    for (QLineEdit* folder : {edtNewFolder, edtRestoreFolder}) {
        // edtExistingFolder is left out of this loop: it starts empty and stays editable even when
        // the folder is fixed, since the data to open may lie elsewhere.
        folder->setText(QDir::toNativeSeparators(choice.folder));
        folder->setReadOnly(choice.fixed());
    }
    // A read-only field can still be changed by setText, so the browse buttons are switched off
    // along with the typing.
    btnNewFolder->setEnabled(!choice.fixed());
    btnRestoreFolder->setEnabled(!choice.fixed());

    // showPage comes after this call, because it decides whether bbtnOK is the default button and
    // must have the last word: on the first page it is not.
    ui::setupDialogButtons(*this, bbtnOK);
    showPage(pageChoose, btnNewShop);
    setMinimumWidth(560);
}

TfrmWelcome::~TfrmWelcome() = default;

// The first page only offers the ways and holds no input. It has no OK button either: a click on a
// way is the decision.
QWidget* TfrmWelcome::buildChoosePage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageChoose"));
    auto* layout = new QVBoxLayout(page);
    btnNewShop = button(page, "btnNewShop", QStringLiteral("新建店铺(&N)"));
    addWay(layout, page, btnNewShop,
           QStringLiteral("第一次使用本系统:输入店名、地址、电话和店长的用户名、密码。"
                          "可以加入示范数据先试一试。"));
    btnOpenExisting = button(page, "btnOpenExisting", QStringLiteral("打开已有数据(&O)"));
    addWay(layout, page, btnOpenExisting,
           QStringLiteral("换了新电脑:选择从旧电脑复制来的数据文件夹(其中有 DSDB.mdb);"
                          "或者本店的数据在数据库服务器上:输入服务器的地址。"));
    btnRestore = button(page, "btnRestore", QStringLiteral("从备份恢复(&R)"));
    addWay(layout, page, btnRestore,
           QStringLiteral("只有备份:选择 Bak 文件夹中的一个备份文件(DSDB_….mdb)。"));
    layout->addStretch();
    return page;
}

// Adds one row made of label, field and browse button to the form. The field is returned and the
// button handed back through the reference, so one call sets two members of the window. The caller
// connects the button; until then it does nothing.
QLineEdit* TfrmWelcome::browseRow(QWidget* page, QFormLayout* form, const QString& label,
                                  const char* name, const char* buttonName, QPushButton*& browse) {
    QLineEdit* edit = lineEdit(page, name);
    browse = button(page, buttonName, QStringLiteral("浏览..."));
    // A click on the button does not take the focus from the field, while Tab still reaches it.
    browse->setFocusPolicy(Qt::TabFocus);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    form->addRow(label, row);
    return edit;
}

// Lays out the shop's details, the manager's account, the data folder and the choice of demo data.
// The page only collects input; the folder field gets its text in the constructor, after all pages
// are built.
QWidget* TfrmWelcome::buildNewShopPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageNewShop"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        note(page, QStringLiteral("新建店铺:店名、地址和电话印在每张单据上,"
                                  "以后超级用户可以在“系统设置 → 本店信息...”中修改。")));
    auto* form = new QFormLayout;
    shopFields = new masterdata::ShopDetailsFields(page, form, /*withWebAddress*/ false);
    // The same constant limits the field and fills the placeholder, so the number the user reads
    // cannot drift from the one that applies. The field takes no more characters once the limit is
    // reached.
    edtSupervisorUser = lineEdit(page, "edtSupervisorUser", kMaxSupervisorUserName);
    edtSupervisorUser->setPlaceholderText(
        QStringLiteral("最多 %1 个字").arg(kMaxSupervisorUserName));
    form->addRow(QStringLiteral("店长的用户名(&U):"), edtSupervisorUser);
    edtSupervisorPassword = passwordEdit(page, "edtSupervisorPassword", kMaxSupervisorPassword);
    edtSupervisorPassword->setPlaceholderText(
        QStringLiteral("最多 %1 个字").arg(kMaxSupervisorPassword));
    form->addRow(QStringLiteral("店长的密码(&P):"), edtSupervisorPassword);
    // Has the same limit as the first field, so a password that is too long is cut at the same
    // place in both.
    edtSupervisorPasswordAgain =
        passwordEdit(page, "edtSupervisorPasswordAgain", kMaxSupervisorPassword);
    form->addRow(QStringLiteral("再输入一次密码(&A):"), edtSupervisorPasswordAgain);
    edtNewFolder =
        browseRow(page, form, kFolderLabel, "edtNewFolder", "btnNewFolder", btnNewFolder);
    layout->addLayout(form);
    chkDemo =
        new QCheckBox(QStringLiteral("加入示范数据(几位客户、一些商品和员工,试用时用)(&E)"), page);
    chkDemo->setObjectName(QStringLiteral("chkDemo"));
    layout->addWidget(chkDemo);
    layout->addStretch();
    return page;
}

// Offers two sources for existing data, a folder or a database server, each with its fields below
// a radio button. Both sets of fields stay enabled, and the radio buttons tell which one counts.
QWidget* TfrmWelcome::buildOpenPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageOpen"));
    auto* layout = new QVBoxLayout(page);
    rbFolder = new QRadioButton(
        QStringLiteral("数据文件夹(&F):旧电脑上复制来的,或各台电脑共用的文件夹"), page);
    rbFolder->setObjectName(QStringLiteral("rbFolder"));
    rbFolder->setChecked(true);
    layout->addWidget(rbFolder);
    auto* folderForm = new QFormLayout;
    edtExistingFolder = browseRow(page, folderForm, kFolderLabel, "edtExistingFolder",
                                  "btnExistingFolder", btnExistingFolder);
    layout->addLayout(folderForm);
    // Radio buttons with the same parent exclude each other, so no button group is needed as long
    // as both stand directly on this page. Checking this one clears rbFolder, which is on at the
    // start.
    rbServer =
        new QRadioButton(QStringLiteral("数据库服务器(&S):本店的数据在 PostgreSQL 服务器上"), page);
    rbServer->setObjectName(QStringLiteral("rbServer"));
    layout->addWidget(rbServer);
    auto* serverForm = new QFormLayout;
    edtServerUrl = lineEdit(page, "edtServerUrl");
    edtServerUrl->setPlaceholderText(
        QStringLiteral("postgresql://shop-server/photodesk?user=photodesk"));
    serverForm->addRow(QStringLiteral("服务器地址:"), edtServerUrl);
    edtServerPassword = passwordEdit(page, "edtServerPassword");
    edtServerPassword->setPlaceholderText(QStringLiteral("本店设有数据库密码时填写"));
    serverForm->addRow(QStringLiteral("数据库密码:"), edtServerPassword);
    layout->addLayout(serverForm);
    layout->addWidget(note(page, QStringLiteral("服务器的登录密码不写在地址里,而写在本机帐户的 "
                                                "~/.pgpass 文件中(见说明书)。")));
    layout->addStretch();
    // Typing in one of the two ways chooses it.
    connect(edtExistingFolder, &QLineEdit::textEdited, rbFolder,
            [this] { rbFolder->setChecked(true); });
    // textEdited is sent for the user's own edits but not for setText, so text that code puts into
    // a field does not move the choice. Typing only a password does not move it either, as
    // edtServerPassword is not connected.
    connect(edtServerUrl, &QLineEdit::textEdited, rbServer, [this] { rbServer->setChecked(true); });
    return page;
}

// Asks for the backup file, its password and the folder to restore into. Like the folder of the
// new shop page, this one is filled in, and where necessary locked, by the constructor.
QWidget* TfrmWelcome::buildRestorePage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pageRestore"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        note(page, QStringLiteral("从备份恢复:备份先经过检查(是本系统的数据库、"
                                  "完好、版本合适、数据库密码相符),然后放进数据文件夹。")));
    auto* form = new QFormLayout;
    edtCopyFile = browseRow(page, form, QStringLiteral("备份文件(&K):"), "edtCopyFile",
                            "btnCopyFile", btnCopyFile);
    edtRestorePassword = passwordEdit(page, "edtRestorePassword");
    edtRestorePassword->setPlaceholderText(QStringLiteral("备份设有数据库密码时填写"));
    form->addRow(QStringLiteral("数据库密码:"), edtRestorePassword);
    edtRestoreFolder = browseRow(page, form, kFolderLabel, "edtRestoreFolder", "btnRestoreFolder",
                                 btnRestoreFolder);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

// The one place that changes pages, so that the buttons always match the page. Going to pageChoose
// hides Back and OK; going to one of the others shows both and makes OK the default button.
void TfrmWelcome::showPage(QWidget* page, QWidget* focus) {
    pages->setCurrentWidget(page);
    const bool choosing = page == pageChoose;
    bbtnBack->setVisible(!choosing);
    bbtnOK->setVisible(!choosing);
    // Enter on the choice presses the way that has the focus, on a page "确定".
    bbtnOK->setDefault(!choosing);
    // Comes after the switch, when the widget's page is the visible one. With a null focus the
    // focus is left to Qt.
    if (focus) focus->setFocus();
}

// Esc goes back one step at a time: on an inner page it does what Back does, and on the first page
// QDialog gets the key and rejects the window, the same as bbtnCancel. Without this, Esc on a
// half-filled page would close the whole window.
void TfrmWelcome::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && pages->currentWidget() != pageChoose) {
        bbtnBackClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace pd::app
