#pragma once
// What the item picker and the customer picker share: a row of filter buttons, the 查询 box
// with a code and a name search box, a read-only list of one DataModule dataset, and 关闭窗口.
// Enter in the list or a double-click on a row chooses it: the picker closes first and then
// hands the row's code to the receiver the picker names; with no receiver the picker stays open.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <span>
#include <tuple>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace pd {
class Query;
namespace search {
struct Search;
}
}  // namespace pd

namespace pd::ui {
class DbGrid;
struct GridColumn;
}  // namespace pd::ui

namespace pd::intake {

// One filter button of a picker: its control name, caption, hint and the value it lists by.
struct PickerButton {
    const char* objectName;
    const char* caption;
    const char* hint;
    const char* value;
};

class PickerBase : public QDialog {
    Q_OBJECT
public:
    using Receiver = std::function<void(const QString& code)>;

    ~PickerBase() override;

    // The code handed back by the last choice (empty when the last showing closed without one).
    QString chosenCode() const { return chosenCode_; }

    // --- controls both pickers have ---
    QGroupBox* gbFind = nullptr;
    QPushButton* bbtnClose = nullptr;

    // --- handlers ---
    // Keys the form sees first: Enter while the list has the focus chooses. True: consumed.
    bool FormKeyPress(QKeyEvent& event);
    void bbtnCloseClick();

protected:
    PickerBase(const QString& objectName, const QString& title, QWidget* parent);

    // The parts of the window, added top to bottom by the picker's constructor in this order
    // (the order the tab key follows).
    // Checkable buttons, one pressed at a time; each keeps its value in the property `property`
    // and is stored into the matching target.
    QButtonGroup* addFilterButtons(std::span<const PickerButton> buttons, const char* property,
                                   std::initializer_list<QToolButton**> targets,
                                   std::function<void(QToolButton*)> onClick);
    // gbFind with 代号: and 名称: and their search boxes (editable, upper case, the given
    // suggestions); Enter in a box, or a change typed into it, runs onEnter for it. Returns the code label and box, then the
    // name label and box.
    std::tuple<QLabel*, QComboBox*, QLabel*, QComboBox*> addSearchBoxes(
        const char* codeName, const QStringList& codeItems, const char* nameName,
        const QStringList& nameItems, int nameStretch, std::function<void(QComboBox*)> onEnter);
    // The read-only list keyed by _index; `codeField` is what a choice hands back, `onChoose`
    // runs on Enter and on a double-click.
    ui::DbGrid* addList(const char* objectName, const std::vector<ui::GridColumn>& columns,
                        const QString& codeField, std::function<void()> onChoose);
    // bbtnClose at the bottom right. No default button: Enter belongs to the search boxes and
    // the list.
    void addCloseButton();

    // The DataModule dataset the list shows; asked only while DM exists.
    virtual Query& dataset() const = 0;
    // Who receives a choice made now; an empty function: nobody.
    virtual Receiver currentReceiver() const = 0;

    // Attaches the list to dataset() once DM exists (the end of the picker's constructor, and
    // every showing).
    void bindToDataModule();
    // Shows the picker modally through Interaction; returns the dialog's result.
    int execPicker();
    // Closes the dataset, sets its SQL with one bound text and opens it again.
    void reload(const QString& sql, const QString& parameter, const QString& value);
    // The same with a search of data/Search.h.
    void reload(const search::Search& search);
    // The choice: the row the operator sees selected (the list may be sorted or filtered).
    void handBackCurrentRow();

    void showEvent(QShowEvent* event) override;

private:
    void prepareToShow();

    QVBoxLayout* top_ = nullptr;
    ui::DbGrid* list_ = nullptr;
    QString codeField_;
    std::function<void()> onChoose_;
    QString chosenCode_;
};

}  // namespace pd::intake
