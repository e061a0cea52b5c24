#pragma once
// The login window (用户登陆) and the check of a user name and password against `Operation`.
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pd::operators {

// The operator row that logged in.
struct OperatorLogin {
    QString name;   // oName
    QString code;   // oCode
    int grade = 0;  // oGrade
};

enum class LoginCheck { EmptyName, UnknownUser, WrongPassword, Accepted };

struct LoginResult {
    LoginCheck check = LoginCheck::EmptyName;
    OperatorLogin who;  // filled when accepted
};

// The user name is trimmed and matched as the database compares text (letter case aside); the
// first operator found is the one whose password counts, and the password is verified exactly
// against its stored hash. Engine errors come out as DbError. Uses DM->Temp and leaves it closed.
LoginResult checkLogin(const QString& typedUserName, const QString& typedPassword);

class TfrmLogin : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* imgLogin = nullptr;
    QLineEdit* edtoUserName = nullptr;
    QLineEdit* edtoPassword = nullptr;
    QPushButton* bbtnLogin = nullptr;
    QPushButton* bbtnCancel = nullptr;

    // The main window finishes an accepted login (keeps the operator, fills its lists, enables
    // itself). Whatever it throws stops the login; this window then stays open.
    std::function<void(const OperatorLogin&)> completeLogin;
    // Cancel, Esc and the close box: the main window is asked to close.
    std::function<void()> cancelLogin;

    void bbtnLoginClick();
    void bbtnCancelClick();

    // Shows the window in front, centred, the user name focused.
    void showForLogin();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool loggedIn_ = false;
};

}  // namespace pd::operators
