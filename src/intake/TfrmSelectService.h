#pragma once
// The item picker (选择服务项目...): a list of Service rows narrowed by category buttons or a
// search text; choosing a row hands its code to whichever window opened the picker.
//
// A caller registers once which function receives a chosen code under its caller tag:
//     TfrmSelectService::setReceiver("MAIN", [this](const QString& code) {
//         edtSCode->setText(code); edtSCodeEnter(); });
// and, each time, loads DM->SelectService, sets DM->pickerCallerTag and shows the picker:
//     DM->pickerCallerTag = "MAIN";  (reload DM->SelectService)
//     TfrmSelectService::showPicker();   // or Interaction::instance().execModal(the picker)
// On a choice the picker closes first and then calls the receiver of the current tag, so the
// receiver may move the focus in its own window and show message boxes. With a tag nobody
// registered, a choice does nothing and the picker stays open.
#include <QString>

#include "intake/PickerBase.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QToolButton;

namespace pd::intake {

class TfrmSelectService : public PickerBase {
    Q_OBJECT
public:
    explicit TfrmSelectService(QWidget* parent = nullptr);
    ~TfrmSelectService() override;

    // The window that receives a chosen code under a caller tag ("MAIN", "INPUT", "ADDNEW").
    // Registering again replaces it; an empty function removes it.
    static void setReceiver(const QString& tag, Receiver receiver);
    static bool hasReceiver(const QString& tag);

    // Shows the one item picker (ui::forms) modally through Interaction; returns the dialog's
    // result (QDialog::Accepted after a choice).
    static int showPicker();

    // Loads the picker's list (DM->SelectService), the controls on it still meanwhile: what
    // `only` finds, or (none) the items whose code is LIKE `codePattern` ("C%"), by code.
    static void loadList(const search::Search* only, const QString& codePattern);

    // chosenCode(): the code handed back by the last choice (PickerBase).

    // --- controls ---
    QToolButton* sbtnT = nullptr;
    QToolButton* sbtnD = nullptr;
    QToolButton* sbtnC = nullptr;
    QToolButton* sbtnR = nullptr;
    QToolButton* sbtnS = nullptr;
    QButtonGroup* categoryGroup = nullptr;
    // gbFind, bbtnClose: PickerBase
    QLabel* labSCode = nullptr;
    QLabel* labSName = nullptr;
    QComboBox* cbSCode = nullptr;
    QComboBox* cbSName = nullptr;
    pd::ui::DbGrid* dxdbgService = nullptr;

    // --- handlers ---
    // Lists the items whose code begins with the button's letter.
    void sbtnTClick(QToolButton* button);
    // Enter in cbSCode or cbSName, or a change typed there: lists the items whose code
    // contains the text, or (cbSName) whose name or initials do.
    void edtSCodeKeyPress(QComboBox* field);
    // Hands the current row's code back (double-click, or Enter in the grid).
    void dxdbgServiceDblClick();
    // FormKeyPress (Enter in the grid chooses) and bbtnCloseClick: PickerBase.

protected:
    Query& dataset() const override;
    Receiver currentReceiver() const override;
};

}  // namespace pd::intake
