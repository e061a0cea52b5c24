/*
 * Works out how a payment split over several means is checked, reduced to what the shop keeps, and
 * divided again for refunds. Cash is the balancing part throughout: only cash gives change, and
 * its share is found by subtracting the other means from the whole. What the customer hands over
 * passes splitProblem and then keptOf, whose parts add up to the amount due; checkAddsUp and
 * checkStillOffered throw when parts must not be saved. For money going back, takenByMeans tells
 * what came in by each means and refundProblem holds the refund against it.
 */
#include "books/Payment.h"

#include <algorithm>

#include "data/Database.h"
#include "data/Query.h"

namespace pd::payment {

// A blank means counts as cash, so a part or journal row that names none falls in with the cash.
bool isCash(const QString& means) {
    const QString m = means.trimmed();
    return m.isEmpty() || m == cash();
}

Money sum(const Parts& parts) {
    Money total;
    for (const Part& p : parts) total += p.amount;
    return total;
}

Money otherThanCash(const Parts& parts) {
    Money total;
    for (const Part& p : parts)
        if (!isCash(p.means)) total += p.amount;
    return total;
}

Money cashOf(const Parts& parts) { return sum(parts) - otherThanCash(parts); }

Payment Payment::single(const QString& means, Money due, Money handedOver) {
    Payment p;
    p.due = due;
    p.handed = {{means.trimmed().isEmpty() ? cash() : means.trimmed(), handedOver}};
    return p;
}

Money Payment::change() const {
    // Both sides are rounded to the fen before subtracting, so the change is a whole number of
    // fen. For 35 due, 50 handed over gives 15, while 30 gives nothing and not a negative amount.
    const Money change = sum(handed).roundedToFen() - due.roundedToFen();
    return change > Money() ? change : Money();
}

// For an amount of 35 with 微信 20 and cash 20 handed over, the others make 20, the rest is 15, and
// cash is kept as 15. As long as one part is not zero, the parts returned add up exactly to
// `amount`, which checkAddsUp asks for.
Parts keptOf(Money amount, const Parts& parts) {
    // In the order handed over, the cash parts as one: it pays the rest, what it brought less
    // the change, to the ten-thousandth.
    Parts kept;
    int cashAt = -1;
    for (const Part& p : parts) {
        if (p.amount.isZero()) continue;
        if (!isCash(p.means)) {
            kept.push_back(p);
        } else if (cashAt < 0) {
            // An index and not a reference, because a later push_back may move the elements.
            cashAt = int(kept.size());
            kept.push_back({cash(), Money()});
        }
    }
    const Money rest = amount - otherThanCash(kept);
    if (cashAt >= 0)
        kept[size_t(cashAt)].amount = rest;
    else if (!kept.empty())
        // Typed to the fen of an amount that carries ten-thousandths: the last part pays it.
        kept.back().amount += rest;
    // Drops a part that ends up paying nothing, such as cash added when the other means already
    // cover the whole amount.
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [](const Part& p) { return p.amount.isZero(); }),
               kept.end());
    return kept;
}

Parts Payment::kept() const { return keptOf(due, handed); }

QString text(const Parts& parts) {
    Parts shown;
    for (const Part& p : parts)
        if (!p.amount.isZero()) shown.push_back(p);
    // A single part is named without its amount; several are each followed by theirs. When all
    // parts are zero the text is empty.
    if (shown.size() == 1) return shown.front().means;
    QStringList words;
    for (const Part& p : shown) words << p.means + p.amount.roundedToFen().toMask();
    return words.join(QLatin1Char(' '));
}

QString Payment::text() const { return payment::text(handed); }

QString splitProblem(Money due, const Parts& handed) {
    // Negative parts are refused first, since one could offset another part and make a wrong total
    // look right.
    for (const Part& p : handed)
        if (p.amount < Money())
            return QStringLiteral("%1的金额不能小于0,请重新输入!").arg(p.means);
    Money total, others, inCash;
    for (const Part& p : handed) {
        // Each part is rounded before it is added, so the totals compared are sums of whole fen,
        // like the amounts in the messages.
        const Money shown = p.amount.roundedToFen();
        total += shown;
        if (isCash(p.means)) inCash += shown;
        else others += shown;
    }
    // For 35 due, 微信 20 with cash 20 passes and leaves 5 in change. 微信 35 with cash 10 is refused,
    // because all the cash would come straight back.
    const Money asked = due.roundedToFen();
    if (total < asked)
        return QStringLiteral("分开付款的金额合计%1少于应收金额%2,请重新输入!")
            .arg(total.toMask(), asked.toMask());
    // Only cash comes back as change: the other means pay what they are asked to, and a cash
    // part that would all come back again pays nothing.
    if (total > asked && (inCash.isZero() || others >= asked))
        return QStringLiteral("分开付款的金额合计%1多于应收金额%2,只有现金可以找零,请重新输入!")
            .arg(total.toMask(), asked.toMask());
    return QString();
}

// The total must match first, then each means is held to what it brought in. If cash 20 and 微信 15
// were taken, refunding cash 25 and 微信 10 has the right total of 35 but is refused for the cash.
QString refundProblem(Money amount, const Parts& refund, const Parts& taken) {
    for (const Part& p : refund)
        if (p.amount < Money())
            return QStringLiteral("%1的退款金额不能小于0,请重新输入!").arg(p.means);
    const Money total = sum(refund).roundedToFen();
    if (total != amount.roundedToFen())
        return QStringLiteral("各退款方式的金额合计%1与应退金额%2不符,请重新输入!")
            .arg(total.toMask(), amount.roundedToFen().toMask());
    // What went out by each means, against what came in by it.
    QStringList seen;
    // Parts of the same means are added together before comparing; otherwise two refunds of 10
    // could each pass against 15 taken.
    for (const Part& p : refund) {
        const QString means = isCash(p.means) ? cash() : p.means;
        if (seen.contains(means)) continue;
        seen << means;
        Money out, in;
        for (const Part& r : refund)
            if ((isCash(r.means) ? cash() : r.means) == means) out += r.amount;
        for (const Part& t : taken)
            if ((isCash(t.means) ? cash() : t.means) == means) in += t.amount;
        if (out.roundedToFen() > in.roundedToFen())
            return QStringLiteral("以%1退款%2,超过了这笔业务以%1收取的%3,请选择原付款方式退款!")
                .arg(means, out.roundedToFen().toMask(), in.roundedToFen().toMask());
    }
    return QString();
}

QStringList offeredMeans(Database& db) {
    // Cash is offered first even when the shop's list is empty or omits it. Blank entries and
    // repeats differing only in letter case are skipped.
    QStringList means{cash()};
    Query q(db, QStringLiteral("Payment"));
    q.setSql(QStringLiteral("Select CfgValue From Config Where CfgName=:_CfgName Order By _index"));
    q.bindText(QStringLiteral("_CfgName"), QString::fromLatin1(kMeansListKey));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString m = q.text(QStringLiteral("CfgValue")).trimmed();
        if (!m.isEmpty() && !means.contains(m, Qt::CaseInsensitive)) means << m;
    }
    return means;
}

MeansWithdrawn::MeansWithdrawn(const QString& means)
    : PaymentRefused(QStringLiteral("付款方式'%1'已从付款方式列表中取消(可能在其它收银台),没有保存,"
                             "请重新选择付款方式!")
                  .arg(means)),
      means_(means) {}

void checkStillOffered(Database& db, const Parts& parts) {
    QStringList used;
    for (const Part& p : parts)
        if (!isCash(p.means) && !p.amount.isZero()) used << p.means.trimmed();
    // A payment wholly in cash needs no look at the list, so the database is not read for it.
    if (used.isEmpty()) return;
    const QStringList offered = offeredMeans(db);
    for (const QString& m : used)
        if (!offered.contains(m, Qt::CaseInsensitive)) throw MeansWithdrawn(m);
}

PartsDoNotAddUp::PartsDoNotAddUp(Money parts, Money due)
    : PaymentRefused(QStringLiteral("付款金额合计%1与应收金额%2不符,没有保存,请重新收银!")
                  .arg(parts.toMask(), due.toMask())) {}

// The comparison is exact, down to the ten-thousandth, so it suits the parts kept and not those
// handed over: 50 in cash for 35 due would throw.
void checkAddsUp(const Parts& parts, Money due) {
    if (sum(parts) != due) throw PartsDoNotAddUp(sum(parts), due);
}

// Cash is not read from the journal but is what remains of `taken` after the other means: with 50
// taken and 微信 20 recorded, cash is 30. If the others reach `taken` or more, there is no cash
// part. On-account bookings are left out because no money came in for them.
Parts takenByMeans(Database& db, const QString& batchCode, Money taken) {
    Query q(db, QStringLiteral("Payment"));
    q.setSql(QStringLiteral(
        "Select aMethod, Sum(aSumMoney) As Taken From ZAcc Where aBatchCode=:_aBatchCode And "
        "aKind<>'refund' And aOnAccount=False Group By aMethod"));
    q.bindText(QStringLiteral("_aBatchCode"), batchCode);
    q.open();
    Parts others;
    for (q.first(); !q.eof(); q.next()) {
        const QString means = q.text(QStringLiteral("aMethod")).trimmed();
        const Money amount = q.money(QStringLiteral("Taken"));
        if (!isCash(means) && amount > Money()) others.push_back({means, amount});
    }
    q.close();
    // In the order the desk lists the means; one taken off the list since goes last. The list
    // is read only when there is an order to put (on a server each read is a round trip).
    if (others.size() > 1) {
        const QStringList order = offeredMeans(db);
        std::stable_sort(others.begin(), others.end(), [&](const Part& a, const Part& b) {
            const auto rank = [&](const QString& m) {
                const int i = int(order.indexOf(m));
                // A means no longer listed ranks after every listed one, and the stable sort keeps
                // several such in the order they were read.
                return i < 0 ? int(order.size()) : i;
            };
            return rank(a.means) < rank(b.means);
        });
    }
    Parts parts;
    const Money inCash = taken - sum(others);
    if (inCash > Money()) parts.push_back({cash(), inCash});
    parts.insert(parts.end(), others.begin(), others.end());
    return parts;
}

// Takes `amount` out of `parts` from the front and returns what was taken, leaving the remainder
// for a later call. From cash 30 and 微信 20, an amount of 40 takes cash 30 and 微信 10 and leaves 微信
// 10. If `parts` hold less than `amount`, the result adds up to less, and the caller is not told
// otherwise.
Parts takeFrom(Parts& parts, Money amount) {
    Parts taken;
    Money left = amount;
    for (Part& p : parts) {
        if (left <= Money()) break;
        const Money part = std::min(p.amount, left);
        if (part.isZero()) continue;
        taken.push_back({p.means, part});
        p.amount -= part;
        left -= part;
    }
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](const Part& p) { return p.amount.isZero(); }),
                parts.end());
    return taken;
}

}  // namespace pd::payment
