/*
 * Shows the rows of DM->Operation in one reusable dialog and attaches to that query only between
 * openQuery() and FormClose(). Binding hands the query to the fields and the navigator, installs
 * the beforePost hook and listens for row and state changes; unbind() takes all of that back. The
 * password travels apart from the bound fields: typing puts the row into edit state,
 * storedPassword_ remembers the old hash from that moment, and the hook decides which hash is
 * posted. bound_ tells whether the window is attached, and the other methods rely on it.
 */
#include "operators/TfrmOperationManage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "operators/CredentialFields.h"
#include "operators/OperatorCodes.h"
#include "ui/DbEdits.h"
#include "ui/DbNavigator.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"

namespace pd::operators {

namespace {

QLabel* makeLabel(QWidget* parent, const char* objectName, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// A maxLength of 0 sets no limit and leaves the field's own default, as for DBEdit5.
ui::DbEdit* makeEdit(QWidget* parent, const char* objectName, int maxLength) {
    auto* edit = new ui::DbEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace

TfrmOperationManage::TfrmOperationManage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmOperationManage"));
    setWindowTitle(QStringLiteral("用户管理"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Label1 = makeLabel(this, "Label1", "用户名:");
    Label2 = makeLabel(this, "Label2", "密 码:");
    Label3 = makeLabel(this, "Label3", "用户姓名:");
    Label4 = makeLabel(this, "Label4", "代 号:");
    Label5 = makeLabel(this, "Label5", "等 级:");
    Label6 = makeLabel(this, "Label6", "备 注:");

    DBEdit1 = makeEdit(this, "DBEdit1", 12);
    // A plain line edit, not a DbEdit, so nothing can load the stored hash into it.
    DBEdit2 = new QLineEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setMaxLength(12);
    maskAsStars(*DBEdit2);
    DBEdit3 = makeEdit(this, "DBEdit3", 8);
    DBEdit4 = makeEdit(this, "DBEdit4", 2);
    DBEdit5 = makeEdit(this, "DBEdit5", 0);
    DBMemo1 = new ui::DbMemo(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFixedHeight(72);

    // The two arrays are paired by position, and the index is also the grid row. A new field needs
    // an entry in both and a larger loop bound.
    QLabel* labels[] = {Label1, Label2, Label3, Label4, Label5, Label6};
    QWidget* fields[] = {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBMemo1};
    for (int i = 0; i < 6; ++i) {
        labels[i]->setBuddy(fields[i]);
        grid->addWidget(labels[i], i, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(fields[i], i, 1);
    }
    top->addLayout(grid);

    DBNavigator1 = new ui::DbNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    top->addWidget(DBNavigator1);

    // textEdited is sent only for the user's own typing, not for clear() or setText(), so emptying
    // or restoring the field from code does not come back into passwordEdited().
    connect(DBEdit2, &QLineEdit::textEdited, this, ui::guarded([this] { passwordEdited(); }));

    setFixedWidth(360);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// The hook and the connections hold this window's pointer, so they are removed while the window
// and its fields still exist. After FormClose() this does nothing.
TfrmOperationManage::~TfrmOperationManage() { unbind(); }

void TfrmOperationManage::openWindow() {
    auto& window = ui::forms::get<TfrmOperationManage>();
    window.openQuery();
    // The destructor runs FormClose() however the modal call ends, by a normal return or by an
    // exception.
    struct CloseWhenDone {
        TfrmOperationManage& window;
        ~CloseWhenDone() { window.FormClose(); }
    } closeWhenDone{window};
    ui::Interaction::instance().execModal(window);
}

void TfrmOperationManage::openQuery() {
    Query& operation = DM->Operation;
    operation.close();
    operation.setSql(QStringLiteral("Select * From Operation"));
    operation.open();
    bindToOperation();
    // On a first binding the query was opened before the signals were connected, so no handler has
    // emptied the field yet.
    clearPassword();

    // A restricted operator may look but not change (the menu keeps him out in any case).
    const bool mayEdit = DM->operatorGrade != 2;
    // Set in both directions at every opening, because the same window can be shown again for an
    // operator of another grade.
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5,
                                                      DBMemo1, DBNavigator1})
        w->setEnabled(mayEdit);
}

void TfrmOperationManage::FormClose() {
    // unbind() sets bound_ to null, so the pointer is kept for the close. Detaching first means
    // that closing the query no longer reaches this window's handlers.
    pd::Query* operation = bound_;
    unbind();
    clearPassword();
    if (operation) operation->close();
}

void TfrmOperationManage::bindToOperation() {
    Query& operation = DM->Operation;
    // Binding twice would connect the handlers a second time and run each of them twice per
    // signal.
    if (bound_ == &operation) return;
    unbind();
    bound_ = &operation;
    DBEdit1->setField(&operation, QStringLiteral("oUserName"));
    DBEdit3->setField(&operation, QStringLiteral("oName"));
    DBEdit4->setField(&operation, QStringLiteral("oCode"));
    DBEdit5->setField(&operation, QStringLiteral("oGrade"));
    DBMemo1->setField(&operation, QStringLiteral("oMemo"));
    DBNavigator1->setQuery(&operation);
    operation.beforePost = [this](Query& q) { OperationBeforePost(q); };

    // The password field starts empty on every row, and again once a row is posted or
    // cancelled: it never shows what is stored.
    connect(&operation, &Query::currentRowChanged, this, [this] { clearPassword(); });
    connect(&operation, &Query::stateChanged, this, [this, &operation](Query::State state) {
        if (state == Query::State::Browse || state == Query::State::Inactive) clearPassword();
        // What the row holds before the change: a post that fails leaves the hash of the typed
        // password in the row, and an emptied field must still keep the old password.
        storedPassword_ =
            state == Query::State::Edit ? operation.text(QStringLiteral("oPassword")) : QString();
    });
    // Once the query is destroyed, a later unbind() must not touch it; with bound_ null it returns
    // at once.
    connect(&operation, &QObject::destroyed, this, [this] { bound_ = nullptr; });
}

void TfrmOperationManage::unbind() {
    if (!bound_) return;
    bound_->beforePost = nullptr;
    disconnect(bound_, nullptr, this, nullptr);
    DBEdit1->setField(nullptr, QString());
    DBEdit3->setField(nullptr, QString());
    DBEdit4->setField(nullptr, QString());
    DBEdit5->setField(nullptr, QString());
    DBMemo1->setField(nullptr, QString());
    DBNavigator1->setQuery(nullptr);
    bound_ = nullptr;
}

void TfrmOperationManage::clearPassword() { DBEdit2->clear(); }

void TfrmOperationManage::passwordEdited() {
    // Without a row there is nothing to put into edit state, so the typed text is dropped. A row
    // being inserted is the exception: the text stays for the post.
    if (!bound_ || !bound_->isOpen() || bound_->isEmpty()) {
        if (!bound_ || bound_->state() != Query::State::Insert) clearPassword();
        return;
    }
    // Typing a password changes the row, as typing into any bound field does.
    if (bound_->state() == Query::State::Browse) {
        // The text is kept across edit() and put back, in case a signal raised during that call
        // empties the field.
        const QString typed = DBEdit2->text();
        bound_->edit();
        DBEdit2->setText(typed);
    }
}

void TfrmOperationManage::OperationBeforePost(Query& operation) {
    // Refused before anything is written, the row left in edit state for correction.
    refuseTakenUserNameOrCode(operation);
    // Traced for an existing row with hash H: "ab" is typed and the post fails, leaving the hash
    // of "ab" in the row. If the field is then emptied and the row posted again, the last branch
    // writes H back.
    const QString typed = DBEdit2->text();
    if (!typed.isEmpty())
        operation.setText(QStringLiteral("oPassword"), TDM::hashPassword(typed));
    else if (operation.state() == Query::State::Insert)
        operation.setText(QStringLiteral("oPassword"), TDM::hashPassword(QString()));
    else
        operation.setText(QStringLiteral("oPassword"), storedPassword_);
}

}  // namespace pd::operators
