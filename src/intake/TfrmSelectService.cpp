/*
 * Lets the operator narrow the Service rows in DM->SelectService and hands the chosen code to the
 * window that asked. Receivers are kept in a map by caller tag, outside the dialog, and
 * DM->pickerCallerTag selects one when currentReceiver() is called. The list can be filled from
 * outside by the static loadList(), and from inside by the category buttons and search boxes
 * through reload(). All of them work on the same query, so each new list replaces the previous
 * one.
 */
#include "intake/TfrmSelectService.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <map>

#include "data/DataModule.h"
#include "data/Search.h"
#include "ui/DbGrid.h"
#include "ui/Forms.h"

namespace pd::intake {

namespace {

// Created on first use, so a window can register its receiver before the picker has been built.
std::map<QString, TfrmSelectService::Receiver>& receiverRegistry() {
    static std::map<QString, TfrmSelectService::Receiver> byTag;
    return byTag;
}

// The category buttons and the first letter of the codes each one lists.
constexpr PickerButton kCategories[] = {
    {"sbtnT", "&T普通胶卷", "仅列出所有的普通胶卷项", "T"},
    {"sbtnD", "&D数码冲印", "仅列出所有的数码冲印项", "D"},
    {"sbtnC", "&C商品零售", "仅列出所有的商品零售项", "C"},
    {"sbtnR", "&R反 转 片", "仅列出所有的反转片项", "R"},
    {"sbtnS", "&S制作服务", "仅列出所有的制作服务项", "S"},
};

}  // namespace

TfrmSelectService::TfrmSelectService(QWidget* parent)
    : PickerBase(QStringLiteral("TfrmSelectService"), QStringLiteral("选择服务项目..."), parent) {
    categoryGroup =
        addFilterButtons(kCategories, "categoryLetter", {&sbtnT, &sbtnD, &sbtnC, &sbtnR, &sbtnS},
                         [this](QToolButton* b) { sbtnTClick(b); });
    // Assigned by position: code label and box, then name label and box. edtSCodeKeyPress() relies
    // on cbSName being the name box.
    std::tie(labSCode, cbSCode, labSName, cbSName) = addSearchBoxes(
        "cbSCode",
        {QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("R"), QStringLiteral("C"),
         QStringLiteral("S"), QStringLiteral("SM"), QStringLiteral("SS")},
        "cbSName",
        {QStringLiteral("柯达"), QStringLiteral("富士"), QStringLiteral("相册"),
         QStringLiteral("摄影包"), QStringLiteral("电池"), QStringLiteral("数码"),
         QStringLiteral("证照"), QStringLiteral("120"), QStringLiteral("135"),
         QStringLiteral("反转"), QStringLiteral("放大"), QStringLiteral("全景")},
        2, [this](QComboBox* box) { edtSCodeKeyPress(box); });
    dxdbgService =
        addList("dxdbgService",
                {
                    ui::GridColumn::make(QStringLiteral("代号"), QStringLiteral("sCode"))
                        .named(QStringLiteral("dxdbgServicesCode")),
                    ui::GridColumn::make(QStringLiteral("名称"), QStringLiteral("sName"))
                        .named(QStringLiteral("dxdbgServicesName"))
                        .withWidth(260),
                    ui::GridColumn::make(QStringLiteral("_index"), QStringLiteral("_index"))
                        .named(QStringLiteral("dxdbgService_index"))
                        .hidden(),
                },
                QStringLiteral("sCode"), [this] { dxdbgServiceDblClick(); });
    addCloseButton();

    // The grid comes first in the tab order.
    setTabOrder(dxdbgService, cbSCode);
    // Each call places its second widget right after its first, so the chain has to be set from
    // front to back. It also needs bbtnClose, hence its place after addCloseButton().
    setTabOrder(cbSCode, cbSName);
    setTabOrder(cbSName, bbtnClose);

    setFixedSize(520, 460);
    bindToDataModule();
}

TfrmSelectService::~TfrmSelectService() = default;

void TfrmSelectService::setReceiver(const QString& tag, Receiver receiver) {
    // An empty function is erased rather than stored, because hasReceiver() counts keys and would
    // report a stored empty one as registered.
    if (receiver)
        receiverRegistry()[tag] = std::move(receiver);
    else
        receiverRegistry().erase(tag);
}

bool TfrmSelectService::hasReceiver(const QString& tag) {
    return receiverRegistry().count(tag) > 0;
}

int TfrmSelectService::showPicker() { return ui::forms::get<TfrmSelectService>().execPicker(); }

void TfrmSelectService::loadList(const search::Search* only, const QString& codePattern) {
    Query& items = DM->SelectService;
    items.disableControls();
    // The destructor turns the controls back on when the function is left, also when open()
    // throws; otherwise the grid would stay frozen.
    struct EnableWhenDone {
        Query& query;
        ~EnableWhenDone() { query.enableControls(); }
    } enableWhenDone{items};
    // A search takes precedence: codePattern is ignored when `only` is given. Both branches just
    // prepare the query, and the open() below runs it.
    if (only) {
        only->applyTo(items);
    } else {
        items.close();
        items.setSql(QStringLiteral("Select * From Service Where sCode Like :_sCode Order By sCode"));
        items.bindText(QStringLiteral("_sCode"), codePattern);
    }
    items.open();
}

Query& TfrmSelectService::dataset() const { return DM->SelectService; }

// Looks the tag up with find(), since operator[] would add an empty entry for an unknown tag and
// hasReceiver() would then say true. An unknown tag gives an empty receiver.
PickerBase::Receiver TfrmSelectService::currentReceiver() const {
    const auto found = receiverRegistry().find(DM->pickerCallerTag);
    return found == receiverRegistry().end() ? Receiver() : found->second;
}

// The letter becomes a prefix pattern: sbtnD binds "D%", which finds the codes that begin with D.
void TfrmSelectService::sbtnTClick(QToolButton* button) {
    const QString letter = button->property("categoryLetter").toString();
    reload(QStringLiteral("Select * From Service Where sCode Like :_sCode Order By sCode"),
           QStringLiteral("_sCode"), letter + QLatin1Char('%'));
}

// A box other than cbSName is searched as a code.
void TfrmSelectService::edtSCodeKeyPress(QComboBox* field) {
    reload(field == cbSName ? search::itemsByName(field->currentText())
                            : search::itemsByCode(field->currentText()));
}

// With a tag nobody registered under, the picker stays open.
void TfrmSelectService::dxdbgServiceDblClick() { handBackCurrentRow(); }

}  // namespace pd::intake
