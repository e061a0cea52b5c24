#pragma once
// 付款方式: how the customer pays (or the shop pays back), beside the money fields of a window: a
// list of the shop's means, 现金 first and chosen until the clerk chooses another (Down and Up go
// through it, Enter moves on), and "&S分开付款..." (Alt+S) beside it, which splits the payment
// between several means (TfrmSplitPayment). While a split stands the list shows "分开付款" and
// the parts in its hint; choosing a means in the list again drops the split.
//
// The list is the shop's (books/Payment.h), read again whenever the clerk comes to it, so a
// means another desk's supervisor added shows up; one taken off meanwhile is refused by the
// operation itself.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "books/Payment.h"
#include "data/Money.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace pd::ui {

class CurrencyEdit;

class PaymentChoice : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Payment, Refund };  // "付款方式" / "退款方式"

    explicit PaymentChoice(QWidget* parent = nullptr, Kind kind = Kind::Payment);

    QLabel* label = nullptr;
    QComboBox* cbMeans = nullptr;      // "cbPayMeans"
    QPushButton* sbtnSplit = nullptr;  // "sbtnSplitPayment"

    // The means offered: the shop's list (reloadOffered), or a list given (a refund adds the
    // means the job was paid by). The choice stays where it is still offered, else goes to cash.
    void setOffered(const QStringList& means);
    // The shop's list as it stands now (through DM); the old one stays when it cannot be read.
    void reloadOffered();
    QStringList offered() const { return offered_; }

    // The means chosen; empty while a split stands.
    QString chosenMeans() const;
    bool isSplit() const { return split_.has_value(); }
    // Cash alone: the only choice that takes cash handed over and gives change.
    bool cashChosen() const { return !isSplit() && payment::isCash(chosenMeans()); }
    // Chooses one means (added to the list when it is not there); drops a split.
    void choose(const QString& means);
    // Back to cash, without a split (the page made ready for the next customer).
    void reset();

    // A split of `due` as handed over (each means' amount).
    void setSplit(Money due, const payment::Parts& handed);
    // The split standing, and the amount it was made for.
    const payment::Parts& splitParts() const;
    Money splitDue() const;

    // The split window for `due`, starting from the split standing (or from the means chosen
    // paying it all); for a refund `taken` is what the job took by each means. True when the
    // clerk confirmed a split. A due of nothing is said so and opens nothing.
    bool openSplit(Money due, const payment::Parts& taken = {});

    // The payment of `due` as chosen: one means (cash handed over as `cashHandedOver`, any other
    // means paying exactly `due`), or the split standing. Nullopt, after a message, when the
    // split was made for another amount (the total changed since).
    std::optional<payment::Payment> paymentOf(Money due, Money cashHandedOver);

    // The operation refused the payment as chosen (a means taken off the list meanwhile, parts
    // that no longer add up): says why, offers the list as it is now, back to cash, the focus
    // here for the clerk to choose again.
    void refused(const payment::PaymentRefused& refusal);

    // A window's 收银 and 找零 for the means chosen: cash is typed by the clerk (the fields are
    // his; coming back from another means they are emptied for him), another means pays the
    // field's `due` with no change, a split shows what it handed over beyond what the window
    // took before (its `splitDue` less `due`: a prepayment) and the change from its cash.
    void showIn(CurrencyEdit& received, CurrencyEdit& change, Money due, Money splitDue) const;
    void showIn(CurrencyEdit& received, CurrencyEdit& change, Money due) const {
        showIn(received, change, due, due);
    }

signals:
    // The choice changed (a means chosen, a split set or dropped).
    void changed();
    // Enter in the list: the clerk goes on to the next field.
    void moveOn();
    // "分开付款..." clicked: the window opens the split for the amount it has due (openSplit).
    void splitAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void showSplit();

    Kind kind_;
    QStringList offered_;
    QString chosen_;
    struct Split {
        Money due;
        payment::Parts handed;
    };
    std::optional<Split> split_;
    bool filling_ = false;
};

}  // namespace pd::ui
