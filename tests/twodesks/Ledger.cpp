/*
 * Keeps the account of what the desks say they did, which brokenRules() compares with the shop
 * file. serialize() and parse() carry a ledger as lines of text, add() joins the ledgers of two
 * desks, and moneyKept() works out what the money journal should hold. Join the ledgers before
 * asking for moneyKept(), since one desk may return a job the other was paid for.
 */
#include "Ledger.h"

namespace twodesks {

// Counts under the same key are summed and a missing key starts from zero, while a returned job
// stays a single entry. If one desk took 20 for a job and the other returned it, the joined ledger
// keeps 0; asked separately, the two would give 20.
void Ledger::add(const Ledger& o) {
    for (auto it = o.moneyByJob.cbegin(); it != o.moneyByJob.cend(); ++it)
        moneyByJob[it.key()] += it.value();
    archivedReturns.unite(o.archivedReturns);
    for (auto it = o.stockTaken.cbegin(); it != o.stockTaken.cend(); ++it)
        stockTaken[it.key()] += it.value();
    for (auto it = o.stockIn.cbegin(); it != o.stockIn.cend(); ++it)
        stockIn[it.key()] += it.value();
    spending += o.spending;
    for (auto it = o.done.cbegin(); it != o.done.cend(); ++it) done[it.key()] += it.value();
    for (auto it = o.refused.cbegin(); it != o.refused.cend(); ++it)
        refused[it.key()] += it.value();
}

pd::Money Ledger::moneyKept() const {
    pd::Money kept;
    for (auto it = moneyByJob.cbegin(); it != moneyByJob.cend(); ++it)
        if (!archivedReturns.contains(it.key())) kept += it.value();
    return kept;
}

// Words are parted by single spaces, so a key must not contain one. Money goes out as whole units,
// which avoids rounding on the way.
QString Ledger::serialize() const {
    QStringList out;
    for (auto it = moneyByJob.cbegin(); it != moneyByJob.cend(); ++it)
        out << QStringLiteral("money %1 %2").arg(it.key()).arg(it.value().units());
    for (const QString& job : archivedReturns) out << QStringLiteral("returned %1").arg(job);
    for (auto it = stockTaken.cbegin(); it != stockTaken.cend(); ++it)
        out << QStringLiteral("taken %1 %2").arg(it.key()).arg(it.value());
    for (auto it = stockIn.cbegin(); it != stockIn.cend(); ++it)
        out << QStringLiteral("in %1 %2").arg(it.key()).arg(it.value());
    out << QStringLiteral("spending %1").arg(spending.units());
    for (auto it = done.cbegin(); it != done.cend(); ++it)
        out << QStringLiteral("done %1 %2").arg(it.key()).arg(it.value());
    for (auto it = refused.cbegin(); it != refused.cend(); ++it)
        out << QStringLiteral("refused %1 %2").arg(it.key()).arg(it.value());
    return out.join(QLatin1Char('\n'));
}

// Lines with an unknown first word or the wrong number of words are skipped. Repeated lines add
// up: "taken C001 3" twice gives 6.
Ledger Ledger::parse(const QString& text) {
    Ledger l;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList w = line.trimmed().split(QLatin1Char(' '));
        if (w.size() == 3 && w[0] == QLatin1String("money"))
            l.moneyByJob[w[1]] += pd::Money::fromUnits(w[2].toLongLong());
        else if (w.size() == 2 && w[0] == QLatin1String("returned"))
            l.archivedReturns.insert(w[1]);
        else if (w.size() == 3 && w[0] == QLatin1String("taken"))
            l.stockTaken[w[1]] += w[2].toLongLong();
        else if (w.size() == 3 && w[0] == QLatin1String("in"))
            l.stockIn[w[1]] += w[2].toLongLong();
        else if (w.size() == 2 && w[0] == QLatin1String("spending"))
            l.spending += pd::Money::fromUnits(w[1].toLongLong());
        else if (w.size() == 3 && w[0] == QLatin1String("done"))
            l.done[w[1]] += w[2].toInt();
        else if (w.size() == 3 && w[0] == QLatin1String("refused"))
            l.refused[w[1]] += w[2].toInt();
    }
    return l;
}

// The second figure is the refusals within the first, since a refusal is counted in done as well:
// 12 settlements of which 3 were refused read "settle 12/3".
QString Ledger::summary() const {
    QStringList parts;
    for (auto it = done.cbegin(); it != done.cend(); ++it)
        parts << QStringLiteral("%1 %2/%3")
                     .arg(it.key())
                     .arg(it.value())
                     .arg(refused.value(it.key()));
    return parts.join(QStringLiteral(", "));
}

}  // namespace twodesks
