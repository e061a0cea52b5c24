/*
 * Builds the shared parts of a picker dialog and carries a choice from the list to whoever asked
 * for it. A derived constructor stacks the parts into one vertical layout and supplies the
 * callbacks for filtering, searching and choosing. The reload methods refill the dataset the list
 * is bound to. Enter or a double-click runs the stored onChoose_, and handBackCurrentRow turns the
 * selected row into a code, closes the dialog and calls the receiver. The dataset belongs to the
 * data module, so binding waits until DM exists.
 */
#include "intake/PickerBase.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "data/DataModule.h"
#include "data/Search.h"
#include "ui/DbGrid.h"
#include "ui/DialogFrame.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/SearchBox.h"

namespace pd::intake {

PickerBase::PickerBase(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent) {
    ui::initFixedDialog(*this, objectName, title);
    top_ = new QVBoxLayout(this);
}

PickerBase::~PickerBase() = default;

QButtonGroup* PickerBase::addFilterButtons(std::span<const PickerButton> buttons,
                                           const char* property,
                                           std::initializer_list<QToolButton**> targets,
                                           std::function<void(QToolButton*)> onClick) {
    // Buttons and targets are walked in step, one target per button, so both lists must have the
    // same length and order.
    Q_ASSERT(buttons.size() == targets.size());
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    auto* row = new QHBoxLayout;
    auto target = targets.begin();
    for (const PickerButton& p : buttons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(p.objectName));
        b->setText(QString::fromUtf8(p.caption));
        b->setToolTip(QString::fromUtf8(p.hint));
        b->setCheckable(true);
        b->setProperty(property, QString::fromUtf8(p.value));
        b->setFocusPolicy(Qt::NoFocus);
        group->addButton(b);
        row->addWidget(b);
        **target++ = b;
        // An exclusive group keeps a pressed button pressed, yet clicked still fires for it, so
        // clicking the current filter again runs onClick once more.
        connect(b, &QToolButton::clicked, this, ui::guarded([onClick, b] { onClick(b); }));
    }
    row->addStretch();
    top_->addLayout(row);
    return group;
}

std::tuple<QLabel*, QComboBox*, QLabel*, QComboBox*> PickerBase::addSearchBoxes(
    const char* codeName, const QStringList& codeItems, const char* nameName,
    const QStringList& nameItems, int nameStretch, std::function<void(QComboBox*)> onEnter) {
    gbFind = new QGroupBox(QStringLiteral("查询"), this);
    gbFind->setObjectName(QStringLiteral("gbFind"));
    auto* find = new QHBoxLayout(gbFind);
    auto* codeLabel = new QLabel(QStringLiteral("代号:"), gbFind);
    // Each box searches for itself: the boxes are made before the search knows them.
    auto boxes = std::make_shared<std::pair<QComboBox*, QComboBox*>>();
    // The lambdas share the pair through a pointer and read it only when they run; a copy taken
    // here would hold null boxes for good.
    QComboBox* codeBox = ui::makeSearchBox(gbFind, codeName, codeItems,
                                           [onEnter, boxes] { onEnter(boxes->first); });
    auto* nameLabel = new QLabel(QStringLiteral("名称:"), gbFind);
    QComboBox* nameBox = ui::makeSearchBox(gbFind, nameName, nameItems,
                                           [onEnter, boxes] { onEnter(boxes->second); });
    *boxes = {codeBox, nameBox};
    codeLabel->setBuddy(codeBox);
    nameLabel->setBuddy(nameBox);
    find->addWidget(codeLabel);
    find->addWidget(codeBox, 1);
    find->addWidget(nameLabel);
    find->addWidget(nameBox, nameStretch);
    top_->addWidget(gbFind);

    return {codeLabel, codeBox, nameLabel, nameBox};
}

ui::DbGrid* PickerBase::addList(const char* objectName, const std::vector<ui::GridColumn>& columns,
                                const QString& codeField, std::function<void()> onChoose) {
    codeField_ = codeField;
    onChoose_ = std::move(onChoose);
    list_ = new ui::DbGrid(this);
    list_->setObjectName(QString::fromLatin1(objectName));
    list_->setKeyField(QStringLiteral("_index"));
    list_->setReadOnly(true);
    list_->setFilterEnabled(true);
    list_->setColumns(columns);
    // The grid paints its rows in the shop's two alternating colours by itself.
    list_->setKeyHook([this](QKeyEvent& e) { return FormKeyPress(e); });
    connect(list_, &ui::DbGrid::doubleClicked, this, ui::guarded([this] { onChoose_(); }));
    top_->addWidget(list_, 1);
    return list_;
}

void PickerBase::addCloseButton() {
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bbtnClose = new QPushButton(QStringLiteral("关闭窗口"), this);
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
    bbtnClose->setToolTip(QStringLiteral("关闭本窗口"));
    connect(bbtnClose, &QPushButton::clicked, this, ui::guarded([this] { bbtnCloseClick(); }));
    bottom->addWidget(bbtnClose);
    top_->addLayout(bottom);
    ui::setupDialogButtons(*this, nullptr);
}

// Needs addList to have run, because list_ is used as soon as DM exists. A list already showing
// this dataset is left alone, so repeated calls cost nothing.
void PickerBase::bindToDataModule() {
    if (DM && list_->query() != &dataset()) list_->setQuery(&dataset());
}

// Runs before the modal call and again from showEvent, so it must stay repeatable. Clearing the
// code here keeps an earlier choice from passing for a new one when the picker is closed without
// choosing.
void PickerBase::prepareToShow() {
    chosenCode_.clear();
    bindToDataModule();
    list_->setFocus();
}

int PickerBase::execPicker() {
    prepareToShow();
    return ui::Interaction::instance().execModal(*this);
}

void PickerBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    prepareToShow();
}

void PickerBase::reload(const QString& sql, const QString& parameter, const QString& value) {
    Query& list = dataset();
    list.close();
    list.setSql(sql);
    list.bindText(parameter, value);
    list.open();
}

void PickerBase::reload(const search::Search& search) {
    Query& list = dataset();
    search.applyTo(list);
    list.open();
}

// Without a data module, an open dataset, a selected row or a receiver, it returns with the dialog
// still open and chosenCode_ untouched.
void PickerBase::handBackCurrentRow() {
    if (!DM) return;
    const int row = list_->currentRow();
    if (!dataset().isOpen() || row < 0) return;
    const Receiver receiver = currentReceiver();  // a copy: the receiver may register again
    if (!receiver) return;
    // Read while the row is still current. The receiver gets this local copy, which stays valid
    // even if it shows the picker again and so clears chosenCode_.
    const QString code = list_->value(row, codeField_).toString();
    chosenCode_ = code;
    // Closed first, so that the caller's lookup works in its own window (it may move the focus
    // and show message boxes).
    accept();
    receiver(code);
}

bool PickerBase::FormKeyPress(QKeyEvent& event) {
    // Other keys are reported as not consumed and remain the grid's; Enter counts as consumed even
    // when the choice hands nothing back.
    if (!ui::isEnter(event)) return false;
    ui::guard([this] { onChoose_(); });
    return true;
}

void PickerBase::bbtnCloseClick() { reject(); }

}  // namespace pd::intake
