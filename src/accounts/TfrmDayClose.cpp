/*
 * Works out a day's takings for one operator or for everyone, sets the cash counted in the drawer
 * against the cash expected, stores the close and delivers its slip. sbtnRefreshClick fills
 * figures_, from which the labels, the difference and the stored close are all taken. When
 * storeDayClose finds the day changed, the window recalculates and the operator has to confirm
 * again. The list of closes shows DM's shared DayClose query, bound by prepare and released by
 * FormClose, so prepare comes before showing the window and FormClose after it.
 */
#include "accounts/TfrmDayClose.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/DayCloseSlip.h"
#include "accounts/WindowParts.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/DateText.h"
#include "ui/CurrencyEdit.h"
#include "ui/DateEdit.h"
#include "ui/DbGrid.h"
#include "ui/DialogFrame.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/SlipPrinting.h"

namespace pd::accounts {

using ui::ColumnKind;
using ui::GridColumn;
using ui::Interaction;

namespace {

// Its item carries an empty code as data, and that empty code is what stands for all operators in
// chosenOperator.
const QString kEveryone = QStringLiteral("全部营业员");

QString shown(const DayFigure& f) {
    return QStringLiteral("%1  (%2笔)").arg(f.amount.toMask()).arg(f.records);
}

QFrame* rule(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

// Lays out the window and connects it without reading any data; prepare fills it.
TfrmDayClose::TfrmDayClose(QWidget* parent) : QDialog(parent) {
    ui::initFixedDialog(*this, QStringLiteral("TfrmDayClose"), QStringLiteral("日结对账"));
    auto* top = new QVBoxLayout(this);

    auto* choice = new QHBoxLayout;
    dedtDay = new ui::DateEdit(this);
    dedtDay->setObjectName(QStringLiteral("dedtDay"));
    dedtDay->setRequired(true);  // a close is of a day
    cbOperator = new QComboBox(this);
    cbOperator->setObjectName(QStringLiteral("cbOperator"));
    cbOperator->setMinimumWidth(140);
    sbtnRefresh = makeButton(this, "sbtnRefresh", QStringLiteral("重新计算"));
    auto* labDay = makeLabel(this, "labDay", QStringLiteral("日期:"));
    auto* labOperator = makeLabel(this, "labOperator", QStringLiteral("营业员:"));
    labDay->setBuddy(dedtDay);
    labOperator->setBuddy(cbOperator);
    choice->addWidget(labDay);
    choice->addWidget(dedtDay);
    choice->addSpacing(12);
    choice->addWidget(labOperator);
    choice->addWidget(cbOperator);
    choice->addSpacing(12);
    choice->addWidget(sbtnRefresh);
    choice->addStretch();
    top->addLayout(choice);

    auto* grid = new QGridLayout;
    int row = 0;
    // figureLine returns only the value label and leaves its caption here, for the captions that
    // are later hidden or rewritten. It has to be picked up straight after the call, as the next
    // line overwrites it.
    QLabel* lastCaption = nullptr;
    auto figureLine = [&](const char* name, const QString& caption, bool bold = false) {
        auto* value = makeLabel(this, name, QString());
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(180);
        auto* label = new QLabel(caption, this);
        lastCaption = label;
        if (bold) {
            QFont font = value->font();
            font.setBold(true);
            value->setFont(font);
            label->setFont(font);
        }
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
        return value;
    };
    labPrepayments = figureLine("labPrepayments", QStringLiteral("收件预付:"));
    labPaidAtIntake = figureLine("labPaidAtIntake", QStringLiteral("收件付款:"));
    labPickupsPaid = figureLine("labPickupsPaid", QStringLiteral("取件付款:"));
    labRepayments = figureLine("labRepayments", QStringLiteral("还款:"));
    labMonthly = figureLine("labMonthly", QStringLiteral("月结收款:"));
    labUnclassified = figureLine("labUnclassified", QStringLiteral("其它收款(旧记录):"));
    labUnclassifiedCaption_ = lastCaption;
    grid->addWidget(rule(this), row++, 0, 1, 2);
    labCashTaken = figureLine("labCashTaken", QStringLiteral("收入合计:"));
    labRefunds = figureLine("labRefunds", QStringLiteral("退件退款:"));
    // Caption and value both start empty. showFigures fills them with one line of text for each
    // means, joined in the same order, so that amounts stand beside their names.
    labOtherMeans = figureLine("labOtherMeans", QString());
    labOtherMeansCaption_ = lastCaption;
    labOtherMeansCaption_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labOtherMeansTotal = figureLine("labOtherMeansTotal", QStringLiteral("非现金合计:"));
    labOtherMeansTotalCaption_ = lastCaption;
    labExpected = figureLine("labExpected", QStringLiteral("应有现金:"), true);

    auto* labCounted = makeLabel(this, "labCounted", QStringLiteral("实点现金:"));
    edtCounted = makeMoneyEdit(this, "edtCounted", false);
    // Blank and not zero: an empty drawer has to be entered as 0, and both edtCountedChange and
    // bbtnOKClick treat a blank field as not yet counted.
    edtCounted->clearValue();
    edtCounted->setToolTip(QStringLiteral("请输入钱箱中实点的现金"));
    labCounted->setBuddy(edtCounted);
    QFont bold = labCounted->font();
    bold.setBold(true);
    labCounted->setFont(bold);
    grid->addWidget(labCounted, row, 0);
    grid->addWidget(edtCounted, row++, 1);
    labDifference = figureLine("labDifference", QStringLiteral("差额:"), true);
    grid->addWidget(rule(this), row++, 0, 1, 2);
    grid->addWidget(makeLabel(this, "labNotCash", QStringLiteral("以下不计入现金:")), row++, 0, 1,
                    2);
    labCreditBooked = figureLine("labCreditBooked", QStringLiteral("月结客户记账:"));
    labLeftOwing = figureLine("labLeftOwing", QStringLiteral("欠款未收:"));

    auto* body = new QHBoxLayout;
    body->addLayout(grid);
    body->addSpacing(16);
    auto* closes = new QVBoxLayout;
    closes->addWidget(makeLabel(this, "labCloses", QStringLiteral("本日已结帐记录:")));
    dxdbgDayClose = new ui::DbGrid(this);
    dxdbgDayClose->setObjectName(QStringLiteral("dxdbgDayClose"));
    dxdbgDayClose->setKeyField(QStringLiteral("_index"));
    dxdbgDayClose->setReadOnly(true);
    dxdbgDayClose->setTabStop(false);
    dxdbgDayClose->setColumns({
        GridColumn::make(QStringLiteral("结帐时间"), QStringLiteral("dClosedAt"),
                         ColumnKind::DateTime)
            .withWidth(140),
        // Empty for a close of every operator's figures.
        GridColumn::make(QStringLiteral("营业员"), QStringLiteral("dOperator"))
            .centred()
            .withWidth(50),
        GridColumn::make(QStringLiteral("应有现金"), QStringLiteral("dExpected"), ColumnKind::Mask)
            .right()
            .withWidth(80),
        GridColumn::make(QStringLiteral("实点现金"), QStringLiteral("dCounted"), ColumnKind::Mask)
            .right()
            .withWidth(80),
        GridColumn::make(QStringLiteral("差额"), QStringLiteral("dDifference"), ColumnKind::Mask)
            .right()
            .withWidth(80),
        GridColumn::make(QStringLiteral("结帐人"), QStringLiteral("oName")).withWidth(64),
    });
    dxdbgDayClose->setMinimumSize(520, 260);
    closes->addWidget(dxdbgDayClose, 1);
    body->addLayout(closes, 1);
    top->addLayout(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    bbtnOK = makeButton(this, "bbtnOK", QStringLiteral("确定"));
    bbtnOK->setToolTip(QStringLiteral("保存本次结帐,并打印日结单"));
    bbtnClose = makeButton(this, "bbtnClose", QStringLiteral("退出"));
    buttons->addWidget(bbtnOK);
    buttons->addWidget(bbtnClose);
    top->addLayout(buttons);

    setTabOrder(dedtDay, cbOperator);
    setTabOrder(cbOperator, edtCounted);
    setTabOrder(edtCounted, bbtnOK);
    setTabOrder(bbtnOK, bbtnClose);
    // Enter in the cash counted goes on to "确定", which Enter then presses.
    ui::setupDialogButtons(*this, nullptr);

    // Here and for the operator below, filling_ holds back the signals that prepare causes, which
    // would otherwise calculate the day several times over.
    connect(dedtDay, &ui::DateEdit::dateValueChanged, this, ui::guarded([this] {
                if (!filling_) sbtnRefreshClick();
            }));
    connect(cbOperator, &QComboBox::currentIndexChanged, this, ui::guarded([this] {
                if (!filling_) sbtnRefreshClick();
            }));
    connect(sbtnRefresh, &QPushButton::clicked, this, ui::guarded([this] { sbtnRefreshClick(); }));
    connect(edtCounted, &ui::CurrencyEdit::valueChanged, this,
            ui::guarded([this] { edtCountedChange(); }));
    connect(edtCounted, &QLineEdit::returnPressed, this, [this] { bbtnOK->setFocus(); });
    connect(bbtnOK, &QPushButton::clicked, this, ui::guarded([this] { bbtnOKClick(); }));
    connect(bbtnClose, &QPushButton::clicked, this, [this] { reject(); });
}

// The query belongs to DM and not to the window, so the grid lets go of it before it is destroyed.
TfrmDayClose::~TfrmDayClose() { dxdbgDayClose->setQuery(nullptr); }

void TfrmDayClose::openWindow() {
    auto& window = ui::forms::get<TfrmDayClose>();
    window.prepare();
    // Its destructor calls FormClose on every way out of this function, an exception included.
    struct CloseWhenDone {
        TfrmDayClose& window;
        ~CloseWhenDone() { window.FormClose(); }
    } closeWhenDone{window};
    window.edtCounted->setFocus();
    Interaction::instance().execModal(window);
}

// Called on each refresh as well as from prepare; the test avoids binding the same query again.
void TfrmDayClose::bindCloses() {
    if (dxdbgDayClose->query() != &DM->DayClose) dxdbgDayClose->setQuery(&DM->DayClose);
}

// Callers set filling_ first, because clearing and adding items moves the current index and each
// move would start a calculation.
void TfrmDayClose::fillOperators() {
    cbOperator->clear();
    // A restricted operator counts his own drawer only.
    if (DM->operatorGrade == 2) {
        cbOperator->addItem(DM->operatorCode + QLatin1Char(' ') + DM->operatorName,
                            DM->operatorCode);
        // With a single item and the combo disabled there is nothing else to choose.
        cbOperator->setEnabled(false);
        return;
    }
    cbOperator->setEnabled(true);
    cbOperator->addItem(kEveryone, QString());
    Query& q = DM->Temp;
    q.close();
    q.setSql(QStringLiteral("Select oCode, oName From Operation Order By oCode"));
    q.open();
    QStringList codes;
    for (q.first(); !q.eof(); q.next()) {
        const QString code = q.text(QStringLiteral("oCode"));
        // A blank code is left out because an empty one stands for everyone. Codes that differ
        // only in case count as one: of "a1" and "A1", whichever the query returns first is
        // listed.
        if (code.trimmed().isEmpty() || codes.contains(code, Qt::CaseInsensitive)) continue;
        codes << code;
        cbOperator->addItem(code + QLatin1Char(' ') + q.text(QStringLiteral("oName")), code);
    }
    q.close();
}

void TfrmDayClose::prepare() {
    bindCloses();
    filling_ = true;
    dedtDay->setDateValue(clock::today());
    fillOperators();
    // Index 0 is everyone, or the operator's own entry for grade 2.
    cbOperator->setCurrentIndex(0);
    filling_ = false;
    // Emptied before the refresh, so that the difference starts out empty instead of using the
    // count of an earlier showing.
    edtCounted->clearValue();
    sbtnRefreshClick();
}

void TfrmDayClose::FormClose() {
    // The grid is released before the query is closed, so it does not have to follow the closing.
    dxdbgDayClose->setQuery(nullptr);
    if (DM) DM->DayClose.close();
    edtCounted->clearValue();
}

// For grade 2 the code comes from DM directly, so the restriction does not rest on what the combo
// holds. Otherwise an empty result means all operators.
QString TfrmDayClose::chosenOperator() const {
    if (DM && DM->operatorGrade == 2) return DM->operatorCode;
    return cbOperator->currentData().toString();
}

// Recalculates the day and reopens its list of closes with the same date and operator, so that
// both halves of the window speak of the same drawer. The cash already counted stays in its field.
void TfrmDayClose::sbtnRefreshClick() {
    figures_ = dayFigures(*DM, dedtDay->dateValue(), chosenOperator());
    showFigures();
    bindCloses();
    openDayCloses(DM->DayClose, dedtDay->dateValue(), chosenOperator());
}

void TfrmDayClose::showFigures() {
    labPrepayments->setText(shown(figures_.prepayments));
    labPaidAtIntake->setText(shown(figures_.paidAtIntake));
    labPickupsPaid->setText(shown(figures_.pickupsPaid));
    labRepayments->setText(shown(figures_.repayments));
    labMonthly->setText(shown(figures_.monthly));
    labUnclassified->setText(shown(figures_.unclassified));
    // Records without a kind are older than the kind column: a line only where there are some.
    labUnclassified->setVisible(figures_.unclassified.records > 0);
    labUnclassifiedCaption_->setVisible(figures_.unclassified.records > 0);
    labCashTaken->setText(figures_.cashTaken().toMask());
    // The sign is turned for display only; figures_ keeps the amount as calculated.
    labRefunds->setText(QStringLiteral("%1  (%2笔)")
                            .arg((-figures_.refunds.amount).toMask())
                            .arg(figures_.refunds.records));
    // The means other than cash, for the owner to hold against the providers' statements.
    const std::vector<OtherMeansLine> lines = otherMeansLines(figures_);
    QStringList captions, values;
    for (const OtherMeansLine& line : lines) {
        captions << line.caption;
        values << QStringLiteral("%1  (%2笔)").arg(line.amount.toMask()).arg(line.records);
    }
    labOtherMeansCaption_->setText(captions.join(QLatin1Char('\n')));
    labOtherMeans->setText(values.join(QLatin1Char('\n')));
    labOtherMeansTotal->setText((-figures_.otherMeansNet()).toMask());
    // Captions and values are hidden together, so that no heading is left without a figure.
    for (QLabel* l : {labOtherMeans, labOtherMeansTotal, labOtherMeansCaption_,
                      labOtherMeansTotalCaption_})
        l->setVisible(!lines.empty());
    labExpected->setText(figures_.expectedCash().toMask());
    labCreditBooked->setText(shown(figures_.creditBooked));
    labLeftOwing->setText(shown(figures_.leftOwing));
    // The expected cash may have changed, so a count already typed gets its difference worked out
    // again.
    edtCountedChange();
}

// The difference is counted less expected: 480.00 in the drawer against 500.00 expected gives
// -20.00. The word from differenceWord goes in front when there is one.
void TfrmDayClose::edtCountedChange() {
    // An empty or unreadable entry clears the difference; taking it as zero would show the whole
    // expected cash as missing.
    if (edtCounted->isBlank() || !edtCounted->parsedValue()) {
        labDifference->clear();
        return;
    }
    const Money difference = edtCounted->shownValue() - figures_.expectedCash();
    const QString word = differenceWord(difference);
    labDifference->setText(word.isEmpty() ? difference.toMask()
                                          : word + QStringLiteral("  ") + difference.toMask());
}

// Goes from checking the count to asking, storing and delivering the slip. Each step that fails or
// is declined returns at once, so no slip is made for a close that was not stored.
void TfrmDayClose::bbtnOKClick() {
    auto& ui = Interaction::instance();
    const auto counted = edtCounted->parsedValue();
    if (edtCounted->isBlank() || !counted) {
        ui.information(QStringLiteral("请输入实点现金!"), this);
        edtCounted->setFocus();
        return;
    }
    // Tested after rounding, because the rounded amount is the one stored below.
    if (!countedCashIsPossible(ui::roundedToFen(*counted))) {
        ui.information(negativeCountMessage(), this);
        edtCounted->setFocus();
        edtCounted->selectAll();
        return;
    }
    if (!ui.ask(ui::MsgKind::Confirmation, QStringLiteral("确定结帐并打印日结单吗?"), this)) return;

    DayCloseEntry close;
    close.day = dedtDay->dateValue();
    close.operatorCode = chosenOperator();
    // The figures the operator counted against go along with the count, so a day that has changed
    // since can be answered with Changed.
    close.shown = figures_;
    close.counted = ui::roundedToFen(*counted);  // cash in the hand, as the edit shows it
    close.closedByCode = DM->operatorCode;
    close.closedByName = DM->operatorName;
    close.closedAt = clock::now();

    DayCloseOutcome outcome;
    // After a database error the window stays as it was, count included, and the operator can
    // confirm again.
    try {
        outcome = storeDayClose(*DM, close);
    } catch (const DbError& e) {
        ui::showFailure(
            QStringLiteral("日结未能保存,数据库没有任何改动。"), e, this,
            QStringLiteral("日结对账 %1").arg(pd::dateText(close.day)));
        return;
    }
    if (outcome == DayCloseOutcome::Changed) {
        // Another desk took or gave money meanwhile: the drawer must be counted against the new
        // figures.
        sbtnRefreshClick();
        // Comes after the refresh, so that the new figures and the new difference already stand
        // behind the message.
        ui.information(QStringLiteral("当日营业数据已有变动,已重新计算,请核对实点现金后再确定!"),
                       this);
        return;
    }
    // Reopened so that the close just stored appears in the list.
    openDayCloses(DM->DayClose, close.day, close.operatorCode);

    // The slip takes its figures, count and closing moment from the stored entry, so that paper
    // and record agree. Only the operator's text comes from the combo, which names everyone where
    // the entry has an empty code.
    DayCloseSlipValues slip;
    slip.paperWidth = DM->settings.receiptWidth;
    slip.shopName = DM->shop.name;
    slip.day = close.day;
    slip.operatorText = cbOperator->currentText();
    slip.figures = close.shown;
    slip.counted = close.counted;
    slip.closedBy = close.closedByName;
    slip.closedAt = close.closedAt;
    try {
        // To the desk's printer when one is set, as the other slips go; else the preview. No
        // cash changes hands in a close: the drawer stays shut.
        ui::deliverSlips({dayCloseSlip(slip)}, Takings(), DM->settings, ui::SlipRecovery::Preview,
                         this);
    } catch (const std::exception& e) {
        // The close is stored; only its slip is missing.
        ui::showFailure(QStringLiteral("日结已保存,但日结单未能显示。"), e, this,
                        QStringLiteral("显示日结单"));
        return;
    }
    // Reached only when the close is stored and delivering the slip raised no exception.
    ui.information(QStringLiteral("日结对账完毕!"), this);
}

}  // namespace pd::accounts
