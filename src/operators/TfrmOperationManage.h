#pragma once
// The operator window (用户管理): the Operation rows edited through data-aware fields and the
// navigator bar. The password field is not bound to the stored hash: it starts empty on every
// row, and posting stores the hash of what was typed (of the empty text for a new operator left
// empty); left empty on an existing row, the stored hash stays.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace pd {
class Query;
}

namespace pd::ui {
class DbEdit;
class DbMemo;
class DbNavigator;
}  // namespace pd::ui

namespace pd::operators {

class TfrmOperationManage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOperationManage(QWidget* parent = nullptr);
    ~TfrmOperationManage() override;

    // miUserManageClick: opens DM->Operation ("Select * From Operation"), shows the one window
    // (ui::forms) modally through Interaction and closes the query when the window closes (an
    // edit not yet posted is abandoned with it).
    static void openWindow();

    // The window's work around the modal showing, for a caller holding the window itself.
    void openQuery();
    void FormClose();  // closes the query, drops the password typed

    // Before a row is posted (DM->Operation's beforePost while the window is open): a user
    // name or a code another operator has is refused (DbError in the shop's words); a typed
    // password goes into oPassword as its hash; an empty field stores the hash of the empty
    // text for a new operator and keeps the stored hash of an existing one.
    void OperationBeforePost(pd::Query& operation);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    pd::ui::DbEdit* DBEdit1 = nullptr;  // oUserName, 12
    // The password, masked, at most 12 characters; not bound to oPassword. Typing into it puts
    // the row into edit state like the bound fields.
    QLineEdit* DBEdit2 = nullptr;
    pd::ui::DbEdit* DBEdit3 = nullptr;  // oName, 8
    pd::ui::DbEdit* DBEdit4 = nullptr;  // oCode, 2
    pd::ui::DbEdit* DBEdit5 = nullptr;  // oGrade
    pd::ui::DbMemo* DBMemo1 = nullptr;  // oMemo
    pd::ui::DbNavigator* DBNavigator1 = nullptr;

private:
    void bindToOperation();
    void unbind();
    void clearPassword();
    void passwordEdited();

    pd::Query* bound_ = nullptr;
    QString storedPassword_;  // oPassword of the row being edited, as stored
};

}  // namespace pd::operators
