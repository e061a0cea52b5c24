/*
 * Checks a typed user name and password against Operation and runs the window that asks for them.
 * Buttons and keys lead to bbtnLoginClick or bbtnCancelClick, which pass the outcome on through
 * the completeLogin and cancelLogin callbacks; an unset callback is skipped. The flag loggedIn_
 * joins the two paths: it is set only after completeLogin has returned, and from then on closing
 * the window no longer counts as cancelling.
 */
#include "operators/TfrmLogin.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "operators/CredentialFields.h"
#include "ui/Dialogs.h"
#include "ui/Interaction.h"

namespace pd::operators {

// Reports the outcome as a value and shows no message, so the caller chooses the wording and the
// focus. Only the name is trimmed: " anna " is looked up as "anna", while spaces in a password
// count. A name of spaces alone gives EmptyName before the database is touched.
LoginResult checkLogin(const QString& typedUserName, const QString& typedPassword) {
    LoginResult result;
    const QString userName = typedUserName.trimmed();
    if (userName.isEmpty()) {
        result.check = LoginCheck::EmptyName;
        return result;
    }
    Query& temp = DM->Temp;
    // DM->Temp is a shared query, so whatever it last held is closed before the new SQL is set.
    temp.close();
    temp.setSql(QStringLiteral("Select * From Operation Where oUserName=:_oUserName"));
    temp.bindText(QStringLiteral("_oUserName"), userName);
    temp.open();
    if (temp.isEmpty()) {
        temp.close();
        result.check = LoginCheck::UnknownUser;
        return result;
    }
    temp.first();
    // The hash and the operator's fields are copied out while the row is still open; after the
    // close below they could no longer be read from the query.
    const QString storedHash = temp.text(QStringLiteral("oPassword"));
    OperatorLogin who{temp.text(QStringLiteral("oName")), temp.text(QStringLiteral("oCode")),
                      int(temp.integer(QStringLiteral("oGrade")))};
    temp.close();
    // The query is closed by now, so the refused and the accepted path both leave DM->Temp closed.
    // The operator's data goes into the result only after the password has passed.
    if (!TDM::verifyPassword(typedPassword, storedHash)) {
        result.check = LoginCheck::WrongPassword;
        return result;
    }
    result.check = LoginCheck::Accepted;
    result.who = who;
    return result;
}

namespace {

// A key and a film frame, drawn once: the login window's picture.
QPixmap loginPicture() {
    QPixmap pixmap(96, 96);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 96);
    sky.setColorAt(0, QColor(70, 130, 200));
    sky.setColorAt(1, QColor(30, 70, 140));
    p.setBrush(sky);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 92, 92), 12, 12);
    // the key
    p.setBrush(QColor(250, 210, 80));
    p.setPen(QPen(QColor(160, 120, 20), 2));
    p.drawEllipse(QPointF(34, 40), 16, 16);
    p.setBrush(QColor(30, 70, 140));
    p.drawEllipse(QPointF(34, 40), 5, 5);
    p.setBrush(QColor(250, 210, 80));
    QPainterPath shaft;
    shaft.addRect(48, 36, 34, 8);
    shaft.addRect(70, 44, 6, 10);
    shaft.addRect(60, 44, 5, 7);
    // Merging the bar and its two teeth into one outline keeps the pen from drawing a line where
    // they meet, at y = 44.
    p.drawPath(shaft.simplified());
    // film perforations along the bottom
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    p.drawRect(QRectF(8, 68, 80, 18));
    p.setBrush(QColor(235, 235, 235));
    // Eight holes to a row: x runs 12, 22, up to 82, and the last one ends at 87, just inside the
    // strip's right edge at 88.
    for (int x = 12; x < 86; x += 10) p.drawRect(QRectF(x, 70, 5, 4));
    for (int x = 12; x < 86; x += 10) p.drawRect(QRectF(x, 80, 5, 4));
    return pixmap;
}

}  // namespace

TfrmLogin::TfrmLogin(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("用户登陆"));

    imgLogin = new QLabel(this);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    imgLogin->setPixmap(loginPicture());

    // The same account fields as the supervisor check, the password shown as "*".
    const CredentialFields credentials = CredentialFields::create(this);
    Label1 = credentials.Label1;
    Label2 = credentials.Label2;
    edtoUserName = credentials.edtoUserName;
    edtoPassword = credentials.edtoPassword;
    Label3 = new QLabel(QStringLiteral("请输入你的帐号,登入系统."), this);
    Label3->setObjectName(QStringLiteral("Label3"));

    bbtnLogin = new QPushButton(QStringLiteral("登录"), this);
    bbtnLogin->setObjectName(QStringLiteral("bbtnLogin"));
    bbtnLogin->setToolTip(QStringLiteral("登录管理系统"));
    bbtnLogin->setStatusTip(QStringLiteral("登录管理系统"));
    bbtnCancel = new QPushButton(QStringLiteral("取消"), this);
    bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
    bbtnCancel->setToolTip(QStringLiteral("退出管理系统"));
    bbtnCancel->setStatusTip(QStringLiteral("退出管理系统"));
    // Enter belongs to the two fields (next field, then 登录), never to a default button.
    bbtnLogin->setAutoDefault(false);
    bbtnCancel->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(imgLogin, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->addWidget(Label3);
    right->addLayout(credentials.grid);
    top->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnLogin);
    buttons->addWidget(bbtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    setTabOrder(edtoUserName, edtoPassword);
    setTabOrder(edtoPassword, bbtnLogin);
    setTabOrder(bbtnLogin, bbtnCancel);

    // A focused button is pressed by Enter too (Qt's own buttons take only Space here).
    ui::installEnterClicksFocusedButton(*this);
    // Both fields report their key presses to eventFilter, which gives Enter its meaning there.
    // The buttons are covered by the call above.
    edtoUserName->installEventFilter(this);
    edtoPassword->installEventFilter(this);
    // Both clicks run through ui::guard because the handlers can throw: checkLogin on a database
    // error, completeLogin whenever the main window cannot finish the login.
    connect(bbtnLogin, &QPushButton::clicked, this,
            [this] { ui::guard([this] { bbtnLoginClick(); }); });
    connect(bbtnCancel, &QPushButton::clicked, this,
            [this] { ui::guard([this] { bbtnCancelClick(); }); });

    // The size is fixed at what the layout asks for, but never narrower than 340; the 0 leaves the
    // height to the layout.
    setFixedSize(sizeHint().expandedTo(QSize(340, 0)));
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::showForLogin() {
    // Centres on the part of the screen that is free of task bars. With a free area of 1920 by
    // 1040 at the origin and a window of 340 by 200, the centres are (959, 519) and (169, 99), so
    // the window moves to (790, 420). Without a screen the position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    edtoUserName->setFocus();
}

// Each refusal shows its message first and then puts the focus in the field to correct. The typed
// text stays in both fields, so a single mistake can be mended without retyping the rest.
void TfrmLogin::bbtnLoginClick() {
    auto& ui = ui::Interaction::instance();
    const LoginResult result = checkLogin(edtoUserName->text(), edtoPassword->text());
    switch (result.check) {
        case LoginCheck::EmptyName:
            ui.information(QStringLiteral("用户名不能为空,请输入用户名！"), this);
            edtoUserName->setFocus();
            return;
        case LoginCheck::UnknownUser:
            ui.error(QStringLiteral("用户名错误,请重新输入!"), this);
            edtoUserName->setFocus();
            return;
        case LoginCheck::WrongPassword:
            ui.error(QStringLiteral("密码错误,请重新输入!"), this);
            edtoPassword->setFocus();
            return;
        case LoginCheck::Accepted:
            break;
    }
    // This must come before the lines below. If completeLogin throws, they are skipped: the window
    // stays visible, the password stays typed and loggedIn_ stays false, so the user can try again
    // or still cancel.
    if (completeLogin) completeLogin(result.who);
    // The password is not kept on screen once it has done its work.
    edtoPassword->clear();
    loggedIn_ = true;
    hide();
}

// Does not hide the window itself: whoever set cancelLogin decides whether the program ends, and
// if it goes on the login window is still there.
void TfrmLogin::bbtnCancelClick() {
    if (cancelLogin) cancelLogin();
}

// Handles both the main Enter key and the one on the number pad. Returning true ends the key press
// here; otherwise it would travel on to the field and its parents. Clicking the button, rather
// than calling the handler, keeps the login on the guarded path.
bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == edtoUserName) {
                edtoPassword->setFocus();
                return true;
            }
            if (watched == edtoPassword) {
                bbtnLogin->click();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A plain QWidget has no Esc handling of its own as a QDialog has, so it is added here. Esc
// reaches the window because a line edit passes on keys it does not use. Esc with a modifier is
// left to the base class.
void TfrmLogin::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        bbtnCancel->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmLogin::closeEvent(QCloseEvent* event) {
    // Until somebody has logged in, closing this window means leaving the program, which the
    // main window asks about; the window stays while the program goes on.
    if (!loggedIn_ && cancelLogin && isVisible()) {
        // The close is refused before the callback runs, so the window remains if the user decides
        // to stay. A hidden window, one after login or one without a callback skips this branch
        // and closes normally.
        event->ignore();
        ui::guard([this] { bbtnCancelClick(); });
        return;
    }
    QWidget::closeEvent(event);
}

}  // namespace pd::operators
