#pragma once
// The user-name and password pair of the windows that ask for an operator's account (the login
// window, the supervisor check): Label1 "用 户 名:" with edtoUserName (at most 6 characters),
// Label2 "用户密码:" with edtoPassword (at most 10 characters, masked), the labels as buddies of
// their fields, laid out in two rows of `grid`.
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace pd::operators {

struct CredentialFields {
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtoUserName = nullptr;
    QLineEdit* edtoPassword = nullptr;
    QGridLayout* grid = nullptr;  // not yet placed: the window puts it into its own layout

    // The widgets are children of `parent`, made in the order the tab key visits them.
    static CredentialFields create(QWidget* parent);
};

// A masked password field showing "*" for each typed character, whatever the desktop's style,
// and kept away from input-method prediction.
void maskAsStars(QLineEdit& field);

}  // namespace pd::operators
