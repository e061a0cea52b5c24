#pragma once
// The supervisor check dialog (用户验证): asks for a supervisor's user name and password. It
// checks nothing itself; pd::operators::supervisorCheck (SupervisorCheck.h) shows it and checks.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pd::operators {

class TfrmAdminUserValidate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAdminUserValidate(QWidget* parent = nullptr);
    ~TfrmAdminUserValidate() override;

    // Both fields empty, the focus in the user name (done before every showing).
    void prepare();
    QString typedUserName() const;
    QString typedPassword() const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edtoUserName = nullptr;  // at most 6 characters
    QLineEdit* edtoPassword = nullptr;  // at most 10 characters, masked
    QPushButton* bbtnLogin = nullptr;   // the only default button: closes with OK
    QPushButton* bbtnCancel = nullptr;  // Esc: closes with Cancel

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace pd::operators
