/*
 * Lets the clerk divide an amount over several means of payment and closes only on a division the
 * payment rules accept. prepare() must run before the window is shown: it stores the kind, the due
 * and what was taken, and builds one edit per means. From then on each keystroke passes through
 * showTotals(), while Enter and the OK button lead to bbtnOKClick(), which checks the texts first
 * and the split second. The lists means and amounts run in parallel, and parts() joins them by
 * index.
 */
#include "ui/TfrmSplitPayment.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/CurrencyEdit.h"
#include "ui/DialogFrame.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"

namespace pd::ui {

namespace {

// Any means that counts as cash is added up under payment::cash(), the name the cash row goes by.
// Two cash parts of 10.00 and 5.00 show as 15.00 there; a means not found gives the empty sum.
Money takenBy(const payment::Parts& taken, const QString& means) {
    Money sum;
    for (const payment::Part& p : taken)
        if ((payment::isCash(p.means) ? payment::cash() : p.means) == means) sum += p.amount;
    return sum;
}

}  // namespace

TfrmSplitPayment::TfrmSplitPayment(QWidget* parent) : QDialog(parent) {
    initFixedDialog(*this, QStringLiteral("TfrmSplitPayment"), QStringLiteral("分开付款"));
    setModal(true);
    auto* top = new QVBoxLayout(this);
    labDue = new QLabel(this);
    labDue->setObjectName(QStringLiteral("labDue"));
    QFont bold = labDue->font();
    bold.setBold(true);
    labDue->setFont(bold);
    top->addWidget(labDue);
    // The rows have a container of their own so that prepare() can replace them without touching
    // the labels and buttons around them.
    rows_ = new QWidget(this);
    rowsLayout_ = new QGridLayout(rows_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    top->addWidget(rows_);
    auto* totals = new QHBoxLayout;
    labTotal = new QLabel(this);
    labTotal->setObjectName(QStringLiteral("labTotal"));
    labChange = new QLabel(this);
    labChange->setObjectName(QStringLiteral("labChange"));
    totals->addWidget(labTotal);
    totals->addStretch();
    totals->addWidget(labChange);
    top->addLayout(totals);
    const OkCancelButtons buttons = addOkCancelRow(*this, *top);
    bbtnOK = buttons.ok;
    bbtnCancel = buttons.cancel;
    // "确定" checks the amounts first: the row's own accept goes.
    disconnect(bbtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbtnOK, &QPushButton::clicked, this, guarded([this] { bbtnOKClick(); }));
    // Enter belongs to the amounts (it goes on to the next); only a focused button takes it.
    setupDialogButtons(*this, nullptr);
}

void TfrmSplitPayment::prepare(Kind kind, Money due, const QStringList& offered,
                               const payment::Parts& preset, const payment::Parts& taken) {
    // These members are set before any row exists because showTotals() and amountsFit() work from
    // them and not from the arguments.
    kind_ = kind;
    due_ = due;
    taken_ = taken;
    means = offered;
    setWindowTitle(kind == Kind::Payment ? QStringLiteral("分开付款") : QStringLiteral("分开退款"));
    labDue->setText((kind == Kind::Payment ? QStringLiteral("应收:") : QStringLiteral("应退:")) +
                    due.roundedToFen().toMask());
    labChange->setVisible(kind == Kind::Payment);
    // takeAt() hands over the layout item, and deleting the item does not delete its widget, so
    // both are deleted. The pointers in amounts dangle until the clear() that follows.
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    amounts.clear();
    for (int i = 0; i < means.size(); ++i) {
        auto* label = new QLabel(means[i] + QLatin1Char(':'), rows_);
        auto* edit = new CurrencyEdit(rows_);
        edit->setObjectName(QStringLiteral("edtAmount%1").arg(i + 1));
        label->setBuddy(edit);
        edit->clearValue();
        // Cash parts are matched under the one cash name, as in takenBy(). A preset part of zero
        // leaves its row empty, ready for typing.
        for (const payment::Part& p : preset)
            if ((payment::isCash(p.means) ? payment::cash() : p.means) == means[i] &&
                !p.amount.isZero())
                edit->setValue(p.amount);
        rowsLayout_->addWidget(label, i, 0);
        rowsLayout_->addWidget(edit, i, 1);
        if (kind == Kind::Refund)
            rowsLayout_->addWidget(
                new QLabel(QStringLiteral("已收%1").arg(takenBy(taken, means[i]).roundedToFen().toMask()),
                           rows_),
                i, 2);
        // Connected after the preset is filled in, so filling the rows does not recompute the
        // totals each time; the call at the end of prepare() does it once.
        connect(edit, &CurrencyEdit::textChanged, this, [this] { showTotals(); });
        amounts.push_back(edit);
    }
    // The handler captures the index, not the edit, because it needs the row after it as well.
    for (size_t i = 0; i < amounts.size(); ++i) {
        // Enter closes the window once the amounts pay what is due, else goes on to the next.
        KeyHandler::install(amounts[i], [this, i](QKeyEvent& e) {
            if (!isEnter(e)) return false;
            // With two rows and 30.00 due, 20.00 in the first row moves on to the second, while
            // 30.00 confirms at once. On the last row Enter confirms regardless, so that the clerk
            // gets the message saying what is wrong.
            if (i + 1 < amounts.size() && !amountsFit()) {
                amounts[i + 1]->setFocus();
                amounts[i + 1]->selectAll();
            } else {
                bbtnOKClick();
            }
            return true;
        });
        // Each amount is typed over, however the clerk came to it.
        amounts[i]->installEventFilter(this);
    }
    if (!amounts.empty()) amounts.front()->setFocus();
    showTotals();
    adjustSize();
}

payment::Parts TfrmSplitPayment::parts() const {
    payment::Parts out;
    for (size_t i = 0; i < amounts.size(); ++i) {
        const Money amount = amounts[i]->value();
        // Amounts of 20.00, 0 and 15.00 give two parts, for the first and the third means.
        if (!amount.isZero()) out.push_back({means[int(i)], amount});
    }
    return out;
}

std::optional<payment::Parts> TfrmSplitPayment::typedParts() {
    for (CurrencyEdit* edit : amounts) {
        // An empty row is allowed and means nothing is paid that way; only text that does not
        // parse is refused. The check stops at the first such row, so the clerk sees one message
        // at a time.
        if (edit->isBlank() || edit->parsedValue()) continue;
        Interaction::instance().information(
            QStringLiteral("'%1'不是有效的金额,请重新输入!").arg(edit->text()), this);
        edit->setFocus();
        edit->selectAll();
        return std::nullopt;
    }
    return parts();
}

void TfrmSplitPayment::showTotals() {
    const payment::Parts typed = parts();
    labTotal->setText(QStringLiteral("合计:") + payment::sum(typed).roundedToFen().toMask());
    payment::Payment p;
    p.due = due_;
    p.handed = typed;
    // Change is computed only for a split that is accepted: 35.00 in cash for 30.00 due shows
    // 5.00, but 20.00 shows zero and not a negative amount. For a refund the label is hidden, so
    // its text does not matter.
    labChange->setText(QStringLiteral("找零:") +
                       (payment::splitProblem(due_, typed).isEmpty() ? p.change() : Money()).toMask());
}

// Makes the same checks as bbtnOKClick() but without messages, because Enter asks this after each
// amount, when an incomplete split is normal. The two must stay in step.
bool TfrmSplitPayment::amountsFit() {
    for (CurrencyEdit* edit : amounts)
        if (!edit->isBlank() && !edit->parsedValue()) return false;
    const payment::Parts typed = parts();
    return (kind_ == Kind::Payment ? payment::splitProblem(due_, typed)
                                   : payment::refundProblem(due_, typed, taken_))
        .isEmpty();
}

bool TfrmSplitPayment::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* edit = qobject_cast<CurrencyEdit*>(watched))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

void TfrmSplitPayment::bbtnOKClick() {
    const std::optional<payment::Parts> typed = typedParts();
    // typedParts() has already shown its message and set the focus.
    if (!typed) return;
    const QString problem = kind_ == Kind::Payment ? payment::splitProblem(due_, *typed)
                                                   : payment::refundProblem(due_, *typed, taken_);
    if (!problem.isEmpty()) {
        Interaction::instance().information(problem, this);
        // The problem concerns the split as a whole, not one row, so the clerk starts again from
        // the first amount.
        if (!amounts.empty()) amounts.front()->setFocus();
        return;
    }
    accept();
}

std::optional<payment::Parts> TfrmSplitPayment::ask(Kind kind, Money due, const QStringList& means,
                                                    const payment::Parts& preset,
                                                    const payment::Parts& taken) {
    TfrmSplitPayment dialog(QApplication::activeWindow());
    dialog.prepare(kind, due, means, preset, taken);
    if (Interaction::instance().execModal(dialog) != QDialog::Accepted) return std::nullopt;
    // Read while the dialog still exists; the result is a copy that outlives it.
    return dialog.parts();
}

}  // namespace pd::ui
