#include "masterdata/TfrmServiceInput.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/Stock.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Search.h"
#include "intake/TfrmSelectService.h"
#include "masterdata/StockIn.h"
#include "masterdata/WindowParts.h"
#include "ui/ButtonEdit.h"
#include "ui/DialogFrame.h"
#include "ui/Dialogs.h"
#include "ui/FlatEdit.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/SpinEdit.h"

namespace pd::masterdata {

namespace {

// Links a picker call to this window: the receiver is registered under this tag, and
// edtSCodeButtonClick puts the same tag in DM->pickerCallerTag.
const QString kPickerTag = QStringLiteral("INPUT");

QString noSuchItemMessage(const QString& code) {
    return QStringLiteral("没有存在代号为'%1'的商品!请重新输入!").arg(code);
}

QString notAStockItemMessage(const QString& code) {
    return QStringLiteral("'%1'不是库存商品(代号以C开头),不能入库!").arg(code);
}

}  // namespace

TfrmServiceInput::TfrmServiceInput(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmServiceInput"), QStringLiteral("商品入库登记"));
    setModal(true);

    edtSCode = new ui::ButtonEdit(this);
    edtSCode->setObjectName(QStringLiteral("edtSCode"));
    edtSCode->setUpperCase(true);
    edtSCode->setMaxLength(20);
    edtSCode->setToolTip(QStringLiteral("按空格键可快捷地选择商品"));
    edtNewNumber = new ui::SpinEdit(this);
    edtNewNumber->setObjectName(QStringLiteral("edtNewNumber"));
    edtNewNumber->setRange(-99999, 99999);
    installStockQuantityKeys(*edtNewNumber);
    auto flat = [this](const char* name) {
        auto* edit = new ui::FlatEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    edtSName = flat("edtSName");
    edtSNumber = flat("edtSNumber");
    edtSMinNumber = flat("edtSMinNumber");
    labSUnit = new QLabel(this);
    labSUnit->setObjectName(QStringLiteral("labSUnit"));
    labSUnit->setMinimumWidth(40);

    auto* grid = new QGridLayout;
    auto row = [&](int at, const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        grid->addWidget(label, at, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(field, at, 1);
    };
    row(0, QStringLiteral("代 号:"), edtSCode);
    row(1, QStringLiteral("商品名称:"), edtSName);
    row(2, QStringLiteral("库存数量:"), edtSNumber);
    grid->addWidget(labSUnit, 2, 2);
    row(3, QStringLiteral("最小库存量:"), edtSMinNumber);
    row(4, QStringLiteral("新进数量:"), edtNewNumber);
    grid->setColumnStretch(1, 1);

    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bbtnOK = new QPushButton(QStringLiteral("确定"), this);
    bbtnOK->setObjectName(QStringLiteral("bbtnOK"));
    bbtnClose = new QPushButton(QStringLiteral("退出"), this);
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
    buttons->addWidget(bbtnOK);
    buttons->addWidget(bbtnClose);
    top->addLayout(buttons);
    setTabOrder(edtSCode, edtNewNumber);
    setTabOrder(edtNewNumber, bbtnOK);
    setTabOrder(bbtnOK, bbtnClose);
    setMinimumWidth(340);
    // Enter belongs to the code and the quantity; Esc presses "退出" as the dialog's reject.
    ui::setupDialogButtons(*this, nullptr);

    connect(edtSCode, &ui::CodeEdit::enterPressed, this, ui::guarded([this] { edtSCodeEnter(); }));
    connect(edtSCode, &ui::CodeEdit::spacePressed, this,
            ui::guarded([this] { edtSCodeButtonClick(); }));
    connect(edtSCode, &ui::ButtonEdit::buttonClicked, this,
            ui::guarded([this] { edtSCodeButtonClick(); }));
    edtSCode->installEventFilter(this);
    ui::KeyHandler::install(edtNewNumber, [this](QKeyEvent& e) { return edtNewNumberKeyPress(e); });
    connect(bbtnOK, &QPushButton::clicked, this, ui::guarded([this] { bbtnOKClick(); }));
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);

    intake::TfrmSelectService::setReceiver(kPickerTag, [this](const QString& code) {
        edtSCode->setText(code);
        edtSCode->pressEnter();
    });
}

// The receiver captures this window, so an empty one replaces it before the window is gone.
TfrmServiceInput::~TfrmServiceInput() { intake::TfrmSelectService::setReceiver(kPickerTag, {}); }

void TfrmServiceInput::openWindow() {
    auto& window = ui::forms::get<TfrmServiceInput>();
    window.edtSCode->setFocus();
    showModal(window, [&window] { window.FormClose(); });
}

void TfrmServiceInput::FormClose() {
    edtSCode->clear();
    lookedUpCode_.clear();
    edtNewNumber->setTextValue(QString());
    showItem(QString(), QString(), QString(), QString());
    edtSCode->setFocus();
}

bool TfrmServiceInput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtSCode && event->type() == QEvent::MouseButtonDblClick) {
        ui::guard([this] { edtSCodeButtonClick(); });
        // Returning true ends the event here, so the edit does not also apply its own double-click
        // handling.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmServiceInput::showItem(const QString& name, const QString& stock, const QString& unit,
                                const QString& minStock) {
    edtSName->setText(name);
    edtSNumber->setText(stock);
    labSUnit->setText(unit);
    edtSMinNumber->setText(minStock);
}

void TfrmServiceInput::edtSCodeButtonClick() { openPicker(nullptr); }

void TfrmServiceInput::openPicker(const search::Search* only) {
    DM->pickerCallerTag = kPickerTag;
    intake::TfrmSelectService::loadList(only, QStringLiteral("C%"));
    intake::TfrmSelectService::showPicker();
}

bool TfrmServiceInput::edtSCodeEnter(bool otherwiseSearch) {
    const QString code = edtSCode->text().trimmed();
    if (code.isEmpty()) return false;
    Query& temp = DM->Temp;
    if (stock::isStockItem(code)) {
        temp.close();
        temp.setSql(QStringLiteral(
            "Select sCode, sName, sNumber, sUnit, sMinNumber From Service Where sCode=:_sCode"));
        temp.bindText(QStringLiteral("_sCode"), code);
        temp.open();
        if (!temp.isEmpty()) {
            showItem(temp.text(QStringLiteral("sName")), temp.text(QStringLiteral("sNumber")),
                     temp.text(QStringLiteral("sUnit")), temp.text(QStringLiteral("sMinNumber")));
            temp.close();
            lookedUpCode_ = code;
            edtNewNumber->setFocus();
            edtNewNumber->selectAll();
            return true;
        }
        temp.close();
    }
    // The initials of a stock item's name: one is taken, several are offered in the picker.
    if (otherwiseSearch) {
        if (const auto found = search::lookUp(DM->DSDB, search::itemLookups(code, true))) {
            if (found->codes.size() == 1) {
                edtSCode->setText(found->codes.first());
                return edtSCodeEnter(false);
            }
            openPicker(&found->search);
            return false;
        }
    }
    // The code of an item of another category: not taken in here.
    if (!stock::isStockItem(code) && DM->RecIfExist(QStringLiteral("Service"), QStringLiteral("sCode"), code))
        return false;
    ui::Interaction::instance().information(noSuchItemMessage(code), this);
    return false;
}

// Enter in the quantity field books at once, like a click on 确定, and counts as handled; other keys
// are passed over by returning false.
bool TfrmServiceInput::edtNewNumberKeyPress(QKeyEvent& event) {
    if (!ui::isEnter(event)) return false;
    bbtnOKClick();
    return true;
}

void TfrmServiceInput::bbtnOKClick() {
    auto& ui = ui::Interaction::instance();
    // The code in the field now decides, whatever was looked up before.
    const QString code = edtSCode->text().trimmed();
    if (code.isEmpty()) {
        ui.information(QStringLiteral("商品代号不能为空,请输入!"), this);
        edtSCode->setFocus();
        return;
    }
    if (!stock::isStockItem(code)) {
        // Initials typed but not yet looked up: the item they name is shown (or the picker offers
        // several) before anything is added.
        if (search::lookUp(DM->DSDB, search::itemLookups(code, true))) {
            edtSCodeEnter();
            return;
        }
        ui.information(notAStockItemMessage(code), this);
        edtSCode->setFocus();
        return;
    }
    const std::optional<Decimal> quantity = typedQuantity(*edtNewNumber, this);
    if (!quantity) return;
    if (quantity->isZero()) {
        // Nothing to add yet: a code not looked up is looked up, so the clerk sees its item.
        if (code.compare(lookedUpCode_, Qt::CaseInsensitive) != 0) edtSCodeEnter();
        else edtNewNumber->setFocus();
        return;
    }
    const StockInResult added =
        raiseStockByCode(*DM, code, {*quantity, DM->operatorCode, pd::clock::now()});
    const StockedItem& item = added.item;
    switch (added.outcome) {
    case StockInOutcome::NothingToAdd:
        return;
    case StockInOutcome::NoSuchItem:
        ui.information(noSuchItemMessage(code), this);
        edtSCode->setFocus();
        return;
    case StockInOutcome::WholePiecesOnly:
        showItem(item.name, item.stock.toString(), item.unit, QString::number(item.minStock));
        lookedUpCode_ = code;
        ui.information(wholePiecesOnlyMessage(item.name, *quantity), this);
        edtNewNumber->setFocus();
        edtNewNumber->selectAll();
        return;
    case StockInOutcome::Added:
        break;
    }
    showItem(item.name, item.stock.toString(), item.unit, QString::number(item.minStock));
    lookedUpCode_ = code;
    ui.information(stockAddedMessage(item.name, *quantity), this);
    edtNewNumber->setValue(0);
    // The code stays: the next quantity may go to the same item.
    edtSCode->setFocus();
}

}  // namespace pd::masterdata
