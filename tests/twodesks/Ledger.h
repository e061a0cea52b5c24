#pragma once
// What one desk of the two-desk run says it did, to be held against what the shop file holds at
// the end: the money records it wrote (by job), the archived jobs it returned (their money
// records go with them), the stock its lines took and the stock that came in, and the spending
// it added to customers.
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include "data/Money.h"

namespace twodesks {

struct Ledger {
    QMap<QString, pd::Money> moneyByJob;
    QSet<QString> archivedReturns;
    QMap<QString, qint64> stockTaken;  // pieces, by item code
    QMap<QString, qint64> stockIn;
    pd::Money spending;
    QMap<QString, int> done;     // operations that went through, by kind
    QMap<QString, int> refused;  // operations refused because the other desk came first

    void add(const Ledger& other);
    // Money records still in the file by this account: every job's money, but for jobs
    // returned from the archive (a job's money is taken before its return, never after).
    pd::Money moneyKept() const;

    // One line per entry, for a desk run in a process of its own.
    QString serialize() const;
    static Ledger parse(const QString& text);
    QString summary() const;
};

}  // namespace twodesks
