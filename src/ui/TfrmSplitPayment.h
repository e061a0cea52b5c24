#pragma once
// 分开付款: a payment split between the means the shop takes, one amount each. It closes with
// "确定" only when the amounts pay what is due: the means other than cash exactly their part, the
// cash maybe more (the change, shown as the amounts are typed, comes from the cash). The same
// window splits a refund (分开退款) between the means: the parts add up to the refund, and no
// means pays back more than the job took by it. Enter presses "确定" once the amounts add up,
// and otherwise goes on to the next amount.
#include <QDialog>
#include <QStringList>
#include <vector>

#include "books/Payment.h"
#include "data/Money.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace pd::ui {

class CurrencyEdit;

class TfrmSplitPayment : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Payment, Refund };

    explicit TfrmSplitPayment(QWidget* parent = nullptr);

    // A row per means for `due`, the amounts from `preset` (the others empty). For a refund,
    // `taken` says what the job took by each means, shown beside its row.
    void prepare(Kind kind, Money due, const QStringList& means, const payment::Parts& preset,
                 const payment::Parts& taken = {});

    // The amounts typed, parts of nothing left out, in the rows' order.
    payment::Parts parts() const;
    Money due() const { return due_; }

    // The split for `due`, as the clerk confirmed it; nullopt when he cancelled.
    static std::optional<payment::Parts> ask(Kind kind, Money due, const QStringList& means,
                                             const payment::Parts& preset,
                                             const payment::Parts& taken = {});

    QLabel* labDue = nullptr;     // "应收:￥30.00" / "应退:￥30.00"
    QLabel* labTotal = nullptr;   // "合计:￥35.00"
    QLabel* labChange = nullptr;  // "找零:￥5.00" (a payment only)
    // One edit per means, named "edtAmount1", "edtAmount2", ...; its label's text is the means.
    std::vector<CurrencyEdit*> amounts;
    QStringList means;
    QPushButton* bbtnOK = nullptr;
    QPushButton* bbtnCancel = nullptr;

    // Closes with Accepted when the amounts pay the due (refund: give it back), else says why
    // and stays open.
    void bbtnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Do the amounts as typed pay the due (refund: give it back)?
    bool amountsFit();
    void showTotals();
    // The amounts as typed; nullopt (after its message, the focus there) when one is no amount.
    std::optional<payment::Parts> typedParts();

    Kind kind_ = Kind::Payment;
    Money due_;
    payment::Parts taken_;
    QWidget* rows_ = nullptr;
    QGridLayout* rowsLayout_ = nullptr;
};

}  // namespace pd::ui
