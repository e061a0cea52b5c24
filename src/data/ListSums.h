#pragma once
// Amounts summed over exactly the rows a list holds, none of them read into the program for it:
// the count of the rows and, for each amount, the exact sum (in ten-thousandths) of what
// "Select <amount> From (<the list's statement>)" gives for every row, with the list's
// parameters.
//
// On the file a long list's rows are stepped through a few milliseconds at a time while the
// event loop turns, beginning after the window showing the list has painted, and within the
// list's own reading of the file: the sums are those of the rows as the file held them when the
// list opened, whatever another desk writes meanwhile. A list whose reading was over when it
// opened (a short one) is summed at once by one aggregate, as is the rest when a write on the
// connection or finish() needs it. On a server the aggregate runs at once (the server adds up
// where the rows lie, and each of its statements reads the database as it is when it runs).
//
//     ListSums sums(list, {"bSumMoney", "bPay"});
//     connect(&sums, &ListSums::ready, ...);   // or sums.finish()
//     sums.rows(); sums.sum(0);
#include <QObject>
#include <QStringList>
#include <memory>

#include "data/Money.h"

namespace pd {

class Query;

class ListSums : public QObject {
    Q_OBJECT
public:
    // Starts summing; `amounts` are expressions over the list's columns, each an amount
    // ("bSumMoney", "IIf(bSumMoney-bPay>0, bSumMoney-bPay, 0)"). DbError when the statement
    // cannot be run; a failure later on is thrown by finish() and the sums read as not ready.
    ListSums(const Query& list, const QStringList& amounts, QObject* parent = nullptr);
    ~ListSums() override;

    bool isReady() const;
    // Sums the rest now (ready is emitted before it returns).
    void finish();

    qint64 rows() const;          // the list's rows, once ready
    Money sum(int amount) const;  // the sum of one amount, once ready

signals:
    void ready();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace pd
