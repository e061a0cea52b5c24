#pragma once
// One desk of the two-desk run: the front desk's and the accounts' operations, as the windows
// call them, in a random mix. A desk keeps what its pages showed (the serial number shown when
// a job was begun, the job shown on the pickup page, its lines), so that the other desk's work
// in between makes that view stale, as it does in the shop.
#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QVector>
#include <optional>

#include "Ledger.h"
#include "data/Money.h"

namespace pd {
class TDM;
}

namespace twodesks {

// The shop both desks work in: its items and their stock when the run begins.
struct ShopItem {
    const char* code;
    const char* name;
    const char* unit;
    const char* price;
    qint64 stock;
};
const QVector<ShopItem>& shopItems();
// Puts the customers and items into a new shop file (through `dm`).
void stockTheShop(pd::TDM& dm);

class DeskWork {
public:
    DeskWork(pd::TDM& dm, quint32 seed, const QString& operatorCode);

    // One operation of the mix (the data module's global DM is this desk's while it runs).
    void step();
    // Ends a job still being taken in (the desk closes with its lines given up).
    void finish();

    Ledger ledger;

private:
    struct ShownLine {
        qint64 key = 0;
        QString code, quantity;
        pd::Money money;
    };
    struct ShownJob {
        QString batchCode, customerCode;
        pd::Money total, beforePay;
        bool credit = false;
        QVector<ShownLine> lines;
    };
    struct JobInProgress {
        QString shownNumber;  // the serial number the page showed when the job was begun
        QString customerCode, customerName, priceType;
        bool credit = false;
        pd::Money total;
        bool stockLine = false;
        int lines = 0;
        QMap<QString, qint64> stock;  // pieces of each shelf item on its lines
    };

    void operation(int which);  // 0..99: the share of each operation in the mix
    void intakeStep();
    void addLine();
    void commit();
    void showAJob();
    bool reshow(const QString& batchCode);
    void settle();
    void append();
    void correct();
    void repay();
    void returnAJob();
    void settleMonth();
    void purge();
    void stockIn();

    int pick(int n) { return int(rng_.bounded(quint32(n))); }
    void done(const char* what) { ++ledger.done[QString::fromLatin1(what)]; }
    void refused(const char* what) {
        ++ledger.done[QString::fromLatin1(what)];
        ++ledger.refused[QString::fromLatin1(what)];
    }

    pd::TDM& dm_;
    QRandomGenerator rng_;
    QString operator_;
    std::optional<JobInProgress> job_;
    std::optional<ShownJob> shown_;
};

// Runs `operations` steps of one desk opened on the shop in `folder` and returns its ledger
// (the desk run in a process of its own).
Ledger runDeskProcess(const QString& folder, quint32 seed, int operations);

}  // namespace twodesks
