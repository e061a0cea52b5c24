#include "intake/TfrmSelectService.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>

#include "data/DataModule.h"
#include "ui/Colors.h"
#include "ui/DbGrid.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::intake {

namespace {

std::map<QString, TfrmSelectService::Receiver>& receiverRegistry() {
    static std::map<QString, TfrmSelectService::Receiver> byTag;
    return byTag;
}

// The category buttons and the first letter of the codes each one lists.
struct Category {
    const char* objectName;
    const char* caption;
    const char* hint;
    char letter;
};
constexpr Category kCategories[] = {
    {"sbtnT", "&T普通胶卷", "仅列出所有的普通胶卷项", 'T'},
    {"sbtnD", "&D数码冲印", "仅列出所有的数码冲印项", 'D'},
    {"sbtnC", "&C商品零售", "仅列出所有的商品零售项", 'C'},
    {"sbtnR", "&R反 转 片", "仅列出所有的反转片项", 'R'},
    {"sbtnS", "&S制作服务", "仅列出所有的制作服务项", 'S'},
};

QComboBox* makeSearchBox(QWidget* parent, const char* objectName, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    box->setToolTip(QStringLiteral("选择或输入后按回车键刷新"));
    ui::UpperCaseFilter::install(box);
    ui::UpperCaseFilter::install(box->lineEdit());
    return box;
}

}  // namespace

TfrmSelectService::TfrmSelectService(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmSelectService"));
    setWindowTitle(QStringLiteral("选择服务项目..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* top = new QVBoxLayout(this);

    // The category buttons: one group, one pressed at a time.
    categoryGroup = new QButtonGroup(this);
    categoryGroup->setExclusive(true);
    auto* buttons = new QHBoxLayout;
    QToolButton** targets[] = {&sbtnT, &sbtnD, &sbtnC, &sbtnR, &sbtnS};
    for (int i = 0; i < 5; ++i) {
        const Category& c = kCategories[i];
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(c.objectName));
        b->setText(QString::fromUtf8(c.caption));
        b->setToolTip(QString::fromUtf8(c.hint));
        b->setCheckable(true);
        b->setProperty("categoryLetter", QString(QChar::fromLatin1(c.letter)));
        b->setFocusPolicy(Qt::NoFocus);
        categoryGroup->addButton(b);
        buttons->addWidget(b);
        *targets[i] = b;
        connect(b, &QToolButton::clicked, this, ui::guarded([this, b] { sbtnTClick(b); }));
    }
    buttons->addStretch();
    top->addLayout(buttons);

    gbFind = new QGroupBox(QStringLiteral("查询"), this);
    gbFind->setObjectName(QStringLiteral("gbFind"));
    auto* find = new QHBoxLayout(gbFind);
    labSCode = new QLabel(QStringLiteral("代号:"), gbFind);
    cbSCode = makeSearchBox(
        gbFind, "cbSCode",
        {QStringLiteral("T"), QStringLiteral("D"), QStringLiteral("R"), QStringLiteral("C"),
         QStringLiteral("S"), QStringLiteral("SM"), QStringLiteral("SS")});
    labSName = new QLabel(QStringLiteral("名称:"), gbFind);
    cbSName =
        makeSearchBox(gbFind, "cbSName",
                      {QStringLiteral("柯达"), QStringLiteral("富士"), QStringLiteral("相册"),
                       QStringLiteral("摄影包"), QStringLiteral("电池"), QStringLiteral("数码"),
                       QStringLiteral("证照"), QStringLiteral("120"), QStringLiteral("135"),
                       QStringLiteral("反转"), QStringLiteral("放大"), QStringLiteral("全景")});
    labSCode->setBuddy(cbSCode);
    labSName->setBuddy(cbSName);
    find->addWidget(labSCode);
    find->addWidget(cbSCode, 1);
    find->addWidget(labSName);
    find->addWidget(cbSName, 2);
    top->addWidget(gbFind);

    for (QComboBox* box : {cbSCode, cbSName}) {
        auto onKey = [this, box](QKeyEvent& e) {
            if (!ui::isEnter(e)) return false;
            edtSCodeKeyPress(box);
            return true;
        };
        ui::KeyHandler::install(box, onKey);
        ui::KeyHandler::install(box->lineEdit(), onKey);
    }

    dxdbgService = new ui::DbGrid(this);
    dxdbgService->setObjectName(QStringLiteral("dxdbgService"));
    dxdbgService->setKeyField(QStringLiteral("_index"));
    dxdbgService->setReadOnly(true);
    dxdbgService->setFilterEnabled(true);
    dxdbgService->setColumns({
        ui::GridColumn::make(QStringLiteral("代号"), QStringLiteral("sCode"))
            .named(QStringLiteral("dxdbgServicesCode")),
        ui::GridColumn::make(QStringLiteral("名称"), QStringLiteral("sName"))
            .named(QStringLiteral("dxdbgServicesName"))
            .withWidth(260),
        ui::GridColumn::make(QStringLiteral("_index"), QStringLiteral("_index"))
            .named(QStringLiteral("dxdbgService_index"))
            .hidden(),
    });
    // dxdbgServiceCustomDrawCell: the shop's two alternating row colours.
    dxdbgService->setRowColorHook(
        [](const ui::DbGrid&, int row) { return ui::alternatingRowColor(row); });
    dxdbgService->setKeyHook([this](QKeyEvent& e) { return FormKeyPress(e); });
    connect(dxdbgService, &ui::DbGrid::doubleClicked, this,
            ui::guarded([this] { dxdbgServiceDblClick(); }));
    top->addWidget(dxdbgService, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bbtnClose = new QPushButton(QStringLiteral("关闭窗口"), this);
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));
    bbtnClose->setToolTip(QStringLiteral("关闭本窗口"));
    connect(bbtnClose, &QPushButton::clicked, this, ui::guarded([this] { bbtnCloseClick(); }));
    bottom->addWidget(bbtnClose);
    top->addLayout(bottom);

    // No default button: Enter belongs to the search boxes and the grid.
    ui::setupDialogButtons(*this, nullptr);

    // The grid comes first in the tab order.
    setTabOrder(dxdbgService, cbSCode);
    setTabOrder(cbSCode, cbSName);
    setTabOrder(cbSName, bbtnClose);

    setFixedSize(520, 460);
    bindToDataModule();
}

TfrmSelectService::~TfrmSelectService() = default;

void TfrmSelectService::setReceiver(const QString& tag, Receiver receiver) {
    if (receiver)
        receiverRegistry()[tag] = std::move(receiver);
    else
        receiverRegistry().erase(tag);
}

bool TfrmSelectService::hasReceiver(const QString& tag) {
    return receiverRegistry().count(tag) > 0;
}

int TfrmSelectService::showPicker() {
    auto& picker = ui::forms::get<TfrmSelectService>();
    picker.chosenCode_.clear();
    picker.bindToDataModule();
    picker.dxdbgService->setFocus();
    return ui::Interaction::instance().execModal(picker);
}

void TfrmSelectService::bindToDataModule() {
    if (DM && dxdbgService->query() != &DM->SelectService)
        dxdbgService->setQuery(&DM->SelectService);
}

void TfrmSelectService::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    chosenCode_.clear();
    bindToDataModule();
    dxdbgService->setFocus();
}

void TfrmSelectService::reload(const QString& sql, const QString& parameter,
                               const QString& pattern) {
    Query& list = DM->SelectService;
    list.close();
    list.setSql(sql);
    list.bindText(parameter, pattern);
    list.open();
}

void TfrmSelectService::sbtnTClick(QToolButton* button) {
    const QString letter = button->property("categoryLetter").toString();
    reload(QStringLiteral("Select * From Service Where sCode Like :_sCode Order By sCode"),
           QStringLiteral("_sCode"), letter + QLatin1Char('%'));
}

void TfrmSelectService::edtSCodeKeyPress(QComboBox* field) {
    const QString pattern = QLatin1Char('%') + field->currentText() + QLatin1Char('%');
    if (field == cbSName)
        reload(QStringLiteral("Select * From Service Where sName Like :_sName Order By sCode"),
               QStringLiteral("_sName"), pattern);
    else
        reload(QStringLiteral("Select * From Service Where sCode Like :_sCode Order By sCode"),
               QStringLiteral("_sCode"), pattern);
}

void TfrmSelectService::dxdbgServiceDblClick() {
    if (!DM) return;
    // The row the operator sees selected (the grid may be sorted or filtered).
    const int row = dxdbgService->currentRow();
    if (!DM->SelectService.isOpen() || row < 0) return;
    const auto found = receiverRegistry().find(DM->pickerCallerTag);
    if (found == receiverRegistry().end()) return;  // nobody asked under this tag: stay open
    const QString code = dxdbgService->value(row, QStringLiteral("sCode")).toString();
    const Receiver receiver = found->second;  // a copy: the receiver may re-register
    chosenCode_ = code;
    // Closed first, so that the caller's lookup works in its own window.
    accept();
    receiver(code);
}

bool TfrmSelectService::FormKeyPress(QKeyEvent& event) {
    if (!ui::isEnter(event)) return false;
    ui::guard([this] { dxdbgServiceDblClick(); });
    return true;
}

void TfrmSelectService::bbtnCloseClick() { reject(); }

}  // namespace pd::intake
