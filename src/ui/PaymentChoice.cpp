/*
 * Keeps the clerk's choice of how an amount is paid or paid back, and turns it into a payment on
 * request. The choice lives in chosen_ and split_, and a standing split outranks chosen_. offered_
 * is the list behind the combo box, which fill() rebuilds from these three with filling_ raised,
 * so that its own index changes are not taken for the clerk's. A window answers splitAsked() by
 * calling openSplit(), shows the amounts with showIn() and finally asks paymentOf(), which may
 * decline.
 */
#include "ui/PaymentChoice.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "data/DataModule.h"
#include "ui/CurrencyEdit.h"
#include "ui/HandlerGuard.h"
#include "ui/Interaction.h"
#include "ui/KeyFilters.h"
#include "ui/TfrmSplitPayment.h"

namespace pd::ui {

namespace {

const QString kSplitEntry = QStringLiteral("分开付款");
const QString kSplitRefundEntry = QStringLiteral("分开退款");

}  // namespace

PaymentChoice::PaymentChoice(QWidget* parent, Kind kind) : QWidget(parent), kind_(kind) {
    setObjectName(kind == Kind::Payment ? QStringLiteral("pnlPayMeans")
                                        : QStringLiteral("pnlRefundMeans"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    cbMeans = new QComboBox(this);
    cbMeans->setObjectName(QStringLiteral("cbPayMeans"));
    cbMeans->setEditable(false);
    cbMeans->setFocusPolicy(Qt::StrongFocus);
    cbMeans->setMinimumContentsLength(6);
    cbMeans->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    label = new QLabel(kind == Kind::Payment ? QStringLiteral("付款方式:")
                                             : QStringLiteral("退款方式:"),
                       this);
    label->setBuddy(cbMeans);
    sbtnSplit = new QPushButton(kind == Kind::Payment ? QStringLiteral("&S分开付款...")
                                                      : QStringLiteral("分开退款..."),
                                this);
    sbtnSplit->setObjectName(QStringLiteral("sbtnSplitPayment"));
    sbtnSplit->setAutoDefault(false);
    // Reached by Alt+S (or the mouse): the Tab chain goes from the list on to the window's next
    // field.
    sbtnSplit->setFocusPolicy(Qt::ClickFocus);
    sbtnSplit->setToolTip(kind == Kind::Payment
                              ? QStringLiteral("一笔款分几种方式付(快捷键:Alt+S)")
                              : QStringLiteral("按原付款方式分开退款"));
    row->addWidget(label);
    row->addWidget(cbMeans);
    row->addWidget(sbtnSplit);
    setFocusProxy(cbMeans);

    // Cash alone fills the box before any list is read; a refund keeps just this until the window
    // calls setOffered(). The signal is connected further down, so none of this emits changed().
    offered_ = {payment::cash()};
    chosen_ = payment::cash();
    fill();
    if (kind == Kind::Payment) reloadOffered();
    connect(cbMeans, &QComboBox::currentIndexChanged, this, [this](int index) {
        // clear() in fill() reports index -1 and the refilling reports further ones; neither is a
        // choice.
        if (filling_ || index < 0) return;
        const QString text = cbMeans->itemText(index);
        // The split's entry comes after the means: with three means offered they have indexes 0 to
        // 2 and the split has 3.
        if (split_ && index >= offered_.size()) return;  // the split's own entry
        chosen_ = text;
        const bool dropped = split_.has_value();
        split_.reset();
        // Rebuilding takes the split's entry off the list; chosen_ is already set, so the new
        // choice stays selected.
        if (dropped) fill();
        emit changed();
    });
    KeyHandler::install(cbMeans, [this](QKeyEvent& e) {
        if (!isEnter(e)) return false;
        emit moveOn();
        return true;
    });
    connect(sbtnSplit, &QPushButton::clicked, this, guarded([this] { emit splitAsked(); }));
    cbMeans->installEventFilter(this);
}

bool PaymentChoice::eventFilter(QObject* watched, QEvent* event) {
    // The shop's list as it stands when the clerk comes to it (another desk may have changed
    // it). A refund's list is the window's own.
    if (watched == cbMeans && kind_ == Kind::Payment &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress))
        reloadOffered();
    // The reload is only a side effect: the event still goes on to the box, which then opens the
    // refreshed list.
    return QWidget::eventFilter(watched, event);
}

// Draws the box anew from offered_, chosen_ and split_. It emits nothing itself; callers that
// change the choice emit changed() afterwards.
void PaymentChoice::fill() {
    filling_ = true;
    cbMeans->clear();
    cbMeans->addItems(offered_);
    if (split_) {
        cbMeans->addItem(kind_ == Kind::Payment ? kSplitEntry : kSplitRefundEntry);
        cbMeans->setCurrentIndex(cbMeans->count() - 1);
    } else {
        const int at = int(offered_.indexOf(chosen_));
        cbMeans->setCurrentIndex(at < 0 ? 0 : at);
        // A means no longer offered gives way to the first entry, and chosen_ follows so that it
        // agrees with what the box shows.
        if (at < 0) chosen_ = offered_.value(0, payment::cash());
    }
    filling_ = false;
    showSplit();
}

void PaymentChoice::showSplit() {
    const QString parts = split_ ? payment::text(split_->handed) : QString();
    cbMeans->setToolTip(parts.isEmpty() ? QString() : QStringLiteral("分开付款:") + parts);
}

// Trims the names and drops blank and repeated ones, keeping their order, and puts cash in front
// if the list lacks it.
void PaymentChoice::setOffered(const QStringList& means) {
    QStringList list;
    for (const QString& m : means)
        if (!m.trimmed().isEmpty() && !list.contains(m.trimmed())) list << m.trimmed();
    if (!list.contains(payment::cash())) list.prepend(payment::cash());
    // Reached at each focus or click on a payment's list, so an unchanged list must not rebuild
    // the box under the clerk's hand.
    if (list == offered_) return;
    offered_ = list;
    fill();
}

void PaymentChoice::reloadOffered() {
    if (!DM) return;
    try {
        setOffered(payment::offeredMeans(DM->DSDB));
    } catch (const DbError&) {
        // The list the clerk sees stays; the operation checks the means again.
    }
}

QString PaymentChoice::chosenMeans() const { return split_ ? QString() : chosen_; }

void PaymentChoice::choose(const QString& means) {
    const QString m = payment::isCash(means) ? payment::cash() : means.trimmed();
    // fill() would replace a means it cannot find, so an unlisted one is appended first.
    if (!offered_.contains(m)) offered_ << m;
    chosen_ = m;
    split_.reset();
    fill();
    emit changed();
}

void PaymentChoice::reset() { choose(payment::cash()); }

void PaymentChoice::setSplit(Money due, const payment::Parts& handed) {
    for (const payment::Part& p : handed)
        if (!payment::isCash(p.means) && !offered_.contains(p.means)) offered_ << p.means;
    // chosen_ is left as it was: openSplit() falls back on it when the due no longer matches the
    // split.
    split_ = Split{due, handed};
    fill();
    emit changed();
}

const payment::Parts& PaymentChoice::splitParts() const {
    // Gives the returned reference something to refer to when no split stands.
    static const payment::Parts none;
    return split_ ? split_->handed : none;
}

Money PaymentChoice::splitDue() const { return split_ ? split_->due : Money(); }

bool PaymentChoice::openSplit(Money due, const payment::Parts& taken) {
    const bool refund = kind_ == Kind::Refund;
    // Compared after rounding, so a fraction that rounds to no fen counts as nothing due.
    if (due.roundedToFen() <= Money()) {
        Interaction::instance().information(refund ? QStringLiteral("没有需要退回的金额!")
                                                   : QStringLiteral("没有需要收取的金额!"),
                                            this);
        return false;
    }
    if (!refund) reloadOffered();
    payment::Parts preset;
    // A split made for 100 is offered again while 100 is due. At 120 a refund starts from what was
    // taken, if given, and otherwise the whole 120 goes on chosen_.
    if (split_ && split_->due.roundedToFen() == due.roundedToFen())
        preset = split_->handed;
    else if (refund && !taken.empty())
        preset = taken;
    else
        preset = {{chosen_, due}};
    const auto parts = TfrmSplitPayment::ask(
        refund ? TfrmSplitPayment::Kind::Refund : TfrmSplitPayment::Kind::Payment, due, offered_,
        preset, taken);
    // Cancelling leaves the earlier choice or split standing.
    if (!parts) return false;
    setSplit(due, *parts);
    return true;
}

std::optional<payment::Payment> PaymentChoice::paymentOf(Money due, Money cashHandedOver) {
    if (split_) {
        // A split of 100 cannot pay a total that has become 120. It is declined but not dropped,
        // so the caller must stop on nullopt.
        if (split_->due.roundedToFen() != due.roundedToFen()) {
            const QString split = kind_ == Kind::Payment ? kSplitEntry : kSplitRefundEntry;
            Interaction::instance().information(
                QStringLiteral("%1是按%2分的,现在的金额是%3,请重新%1!")
                    .arg(split, split_->due.roundedToFen().toMask(), due.roundedToFen().toMask()),
                this);
            return std::nullopt;
        }
        payment::Payment p;
        p.due = due;
        p.handed = split_->handed;
        return p;
    }
    if (payment::isCash(chosen_)) return payment::Payment::single(payment::cash(), due, cashHandedOver);
    return payment::Payment::single(chosen_, due);
}

void PaymentChoice::refused(const payment::PaymentRefused& refusal) {
    Interaction::instance().information(refusal.message(), this);
    reloadOffered();
    // Emits changed() through choose(), so the window refreshes its fields.
    reset();
    setFocus();
}

void PaymentChoice::showIn(CurrencyEdit& received, CurrencyEdit& change, Money due,
                           Money splitDue) const {
    const bool typed = cashChosen();
    // The read-only state records whether the amounts were filled in here; it must be read before
    // the next line overwrites it.
    const bool filledBefore = received.isReadOnly();
    received.setReadOnly(!typed);
    if (split_) {
        payment::Payment split;
        split.due = splitDue;
        split.handed = split_->handed;
        // With 150 handed over, a splitDue of 120 and a due of 100, the 20 of prepayment is taken
        // off and 130 is shown.
        received.setValue(payment::sum(split.handed) - (splitDue - due));
        change.setValue(split.change());
    } else if (!typed) {
        received.setValue(due);
        change.setValue(Money());
    } else if (filledBefore) {
        // Cleared only on the way back from another means; while cash stays chosen, the clerk's
        // typed amount is left alone.
        received.clearValue();
        change.clearValue();
    }
}

}  // namespace pd::ui
