/*
 * Plays one desk of a shop: a seeded random draw picks each operation, the program's own intake,
 * pickup and accounts functions carry it out, and what they report is booked in a ledger. An
 * intake job lives in job_ across several steps. The pickup operations work from shown_, which
 * reshow() fills and the other desk may since have outdated. The accounts operations read their
 * list within the same step, so it can go stale only when the other desk runs in another process.
 * The shop must be stocked by stockTheShop() first, and finish() comes after the last step().
 */
#include "DeskWork.h"

#include <QDir>
#include <cstdio>

#include "accounts/JobReturn.h"
#include "accounts/ListTotals.h"
#include "accounts/MonthlySettlement.h"
#include "accounts/Purge.h"
#include "accounts/Repayment.h"
#include "books/Pricing.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "masterdata/StockIn.h"
#include "pickup/AppendLine.h"
#include "pickup/JobLines.h"
#include "pickup/LineCorrection.h"
#include "pickup/Settlement.h"

using pd::DM;
using pd::Money;
using pd::Query;

namespace twodesks {

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid amount, like the prices
// in shopItems().
Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

struct Customer {
    const char* code;
    const char* name;
    const char* priceType;
    bool credit;
};
// The first entry, with no code, stands for a job without a customer; stockTheShop() writes no row
// for it. intakeStep() draws with pick(4), so that number must follow the length of this array.
// K01, the one credit customer, is also named in settleMonth().
const Customer kCustomers[] = {{"", "", "", false},
                               {"M01", "张三", "会员价", false},
                               {"M02", "王五", "门市价", false},
                               {"K01", "公司甲", "行业价", true}};

// The prefix decides whether a line counts against the shelf. brokenRules() applies the same test
// to the item codes, so the two must change together.
bool isStock(const QString& code) { return code.startsWith(QLatin1Char('C')); }

}  // namespace

const QVector<ShopItem>& shopItems() {
    // The order matters: append() draws from the first three alone when shelf goods are not
    // allowed, so the C items must stay behind the others.
    static const QVector<ShopItem> items{{"T001", "胶卷冲洗", "卷", "10", 0},
                                         {"D001", "数码冲印", "张", "0.8", 0},
                                         {"S001", "证件照", "套", "10", 0},
                                         {"C001", "电池", "节", "12.5", 400},
                                         {"C002", "相框", "个", "8", 40}};
    return items;
}

void stockTheShop(pd::TDM& dm) {
    Query q(dm.DSDB, QStringLiteral("Shop"));
    for (const Customer& c : kCustomers) {
        if (!*c.code) continue;
        q.setSql(
            QStringLiteral("Insert Into Customer (cCode, cName, cPriceType, cIfChalkItUp) "
                           "Values (:_cCode, :_cName, :_cPriceType, :_cIfChalkItUp)"));
        q.bindText("_cCode", QString::fromUtf8(c.code));
        q.bindText("_cName", QString::fromUtf8(c.name));
        q.bindText("_cPriceType", QString::fromUtf8(c.priceType));
        q.bindFlag("_cIfChalkItUp", c.credit);
        q.execSql();
    }
    for (const ShopItem& i : shopItems()) {
        q.setSql(QStringLiteral(
            "Insert Into Service (sCode, sName, sUnit, sNumber, sNormalPrice, sMemberPrice, "
            "sTradePrice, sDecimal, sPress) Values (:_sCode, :_sName, :_sUnit, :_sNumber, "
            ":_sNormalPrice, :_sMemberPrice, :_sTradePrice, :_sDecimal, :_sPress)"));
        q.bindText("_sCode", QString::fromLatin1(i.code));
        q.bindText("_sName", QString::fromUtf8(i.name));
        q.bindText("_sUnit", QString::fromUtf8(i.unit));
        // brokenRules() starts its stock count from this same figure.
        q.bindInt("_sNumber", i.stock);
        // One price goes under all three price types, so addLine() and append() can use item.price
        // whatever the customer's type.
        for (const char* column : {"_sNormalPrice", "_sMemberPrice", "_sTradePrice"})
            q.bindMoney(QString::fromLatin1(column), yuan(i.price));
        // D001 is the one item flagged here, and the one for which addLine() enters a fraction,
        // 2.5.
        q.bindFlag("_sDecimal", qstrcmp(i.code, "D001") == 0);
        // Must equal the 20 that addLine() hands to lineAmount(), as the shop's figure for the
        // item.
        q.bindInt("_sPress", 20);
        q.execSql();
    }
}

// The same seed repeats the same draws, but what they lead to also depends on what the other desk
// has done to the shop.
DeskWork::DeskWork(pd::TDM& dm, quint32 seed, const QString& operatorCode)
    : dm_(dm), rng_(seed), operator_(operatorCode) {}

void DeskWork::step() {
    // Two desks in one process share this global, so it is set again at each step; settle(),
    // append() and correct() work through it.
    DM = &dm_;
    dm_.operatorCode = operator_;
    try {
        operation(pick(100));
    } catch (const pd::DbError& e) {
        // A wait for the other desk that ran out: refused with the shop's "busy" message, and
        // rolled back. Anything else is a fault the run must show.
        if (e.cause() != pd::DbError::Cause::Busy) throw;
        // Counted as "busy" whichever operation was under way. A DbError out of commitIntake()
        // does not get here, because commit() catches it and counts it as its own refusal.
        refused("busy");
    }
}

// The limits are cumulative, so each share is the gap to the limit before: 54 to 60 is append(), 7
// in 100, and 91 to 99 is stockIn(), 9 in 100.
void DeskWork::operation(int r) {
    if (r < 34)
        intakeStep();
    else if (r < 42)
        showAJob();
    else if (r < 54)
        settle();
    else if (r < 61)
        append();
    else if (r < 68)
        correct();
    else if (r < 76)
        repay();
    else if (r < 82)
        returnAJob();
    else if (r < 87)
        settleMonth();
    else if (r < 91)
        purge();
    else
        stockIn();
}

void DeskWork::finish() {
    DM = &dm_;
    // The job given up here leaves no trace in the ledger, since its money and stock are booked
    // only in commit().
    dm_.BusinessSec_Temp.close();
    job_.reset();
}

// --- the intake page ---------------------------------------------------------------------

void DeskWork::intakeStep() {
    if (!job_) {
        // A job begins: the page shows the next serial number and the customer looked up.
        const Customer& c = kCustomers[pick(4)];
        JobInProgress job;
        // The number is only shown, not reserved. If the other desk commits under it first,
        // commitIntake() gives this job another one and reports counterMoved.
        job.shownNumber = dm_.GetBatchCode();
        job.customerCode = QString::fromUtf8(c.code);
        job.customerName = QString::fromUtf8(c.name);
        job.priceType = QString::fromUtf8(c.priceType);
        job.credit = c.credit;
        job_ = job;
        dm_.BusinessSec_Temp.close();  // the first line of a job clears what was left
        addLine();
        return;
    }
    // A job gets one to three lines, each in a step of its own, which leaves room for the other
    // desk to work in between.
    if (job_->lines < 3 && pick(2) == 0)
        addLine();
    else
        commit();
}

void DeskWork::addLine() {
    const ShopItem& item = shopItems()[pick(shopItems().size())];
    const QString code = QString::fromLatin1(item.code);
    const QString quantity =
        code == QLatin1String("D001") ? QStringLiteral("2.5") : QString::number(1 + pick(3));
    pd::intake::PendingLine line;
    line.batchCode = job_->shownNumber;
    line.itemCode = code;
    line.itemName = QString::fromUtf8(item.name);
    line.quantityText = quantity;
    line.unit = QString::fromUtf8(item.unit);
    line.price = yuan(item.price);
    line.express = pick(5) == 0;
    line.amount =
        pd::books::lineAmount(line.price, *pd::Decimal::parse(quantity), line.express, 20);
    // Saved before the tallies below, so a line that fails to save is not counted in the job's
    // total or stock.
    pd::intake::savePendingLine(dm_, line);
    job_->total += line.amount;
    job_->stockLine = job_->stockLine || isStock(code);
    // Added up by code, as one item can be on several lines: 2 and then 3 of C001 make 5.
    if (isStock(code)) job_->stock[code] += pd::Decimal::parse(quantity)->roundedToWhole();
    ++job_->lines;
}

void DeskWork::commit() {
    pd::intake::IntakeJob job;
    job.batchCode = job_->shownNumber;
    job.customerCode = job_->customerCode;
    job.customerName = job_->customerName;
    job.priceType = job_->priceType;
    job.creditCustomer = job_->credit;
    job.pickupTime = QStringLiteral("一小时");
    job.total = job_->total;
    // A job with goods off the shelf leaves a deposit: such a job is never cleared out of the
    // archive, so its lines stay to count the stock against.
    job.beforePay = job_->stockLine ? Money::fromYuan(1) : Money();
    // A credit customer does not pay at intake; of the other jobs about one in three is paid at
    // once.
    job.collectNow = !job_->credit && pick(3) == 0;
    job.reminder = pick(2) == 0;
    job.operatorCode = operator_;
    try {
        const auto result = pd::intake::commitIntake(dm_, job, pd::clock::now());
        done("commit");
        if (result.counterMoved) ++ledger.done[QStringLiteral("commit-number-moved")];
        // Stock is booked only once the commit has gone through; a refused job takes nothing.
        for (auto it = job_->stock.cbegin(); it != job_->stock.cend(); ++it)
            ledger.stockTaken[it.key()] += it.value();
        if (job.collectNow) {
            // What is paid now: the total less the deposit already taken.
            ledger.moneyByJob[result.batchCode] += job.amountDue();
            // Spending takes the whole total, deposit included, and only for a job with a
            // customer, as brokenRules() compares it with the sum over the Customer rows.
            if (!job.customerCode.isEmpty()) ledger.spending += job.total;
        }
    } catch (const pd::DbError&) {
        refused("commit");
    }
    // Committed or refused, the job is over, and the next intakeStep() begins a new one.
    job_.reset();
    dm_.BusinessSec_Temp.close();
}

// --- the pickup page ---------------------------------------------------------------------

void DeskWork::showAJob() {
    // The page's lists, as read at login or learnt since, and one job chosen in them.
    Query list(dm_.DSDB, QStringLiteral("OpenJobs"));
    list.setSql(QStringLiteral("Select bBatchCode From BusinessMain Order By bBatchCode"));
    list.open();
    if (list.isEmpty()) {
        shown_.reset();
        return;
    }
    // The row is drawn only after the empty list has been dealt with, since pick() needs at least
    // one to choose from.
    list.setCurrentRow(pick(list.recordCount()));
    const QString batchCode = list.text("bBatchCode");
    list.close();
    reshow(batchCode);
    done("show");
}

// Reads the job afresh into shown_, or empties shown_ and returns false if it is no longer open.
// append() and correct() pass a reference into shown_ itself, so batchCode must not be read after
// shown_ is reset or replaced.
bool DeskWork::reshow(const QString& batchCode) {
    Query q(dm_.DSDB, QStringLiteral("Shown"));
    q.setSql(QStringLiteral("Select * From BusinessMain Where bBatchCode=:_bBatchCode"));
    q.bindText("_bBatchCode", batchCode);
    q.open();
    if (q.isEmpty()) {
        shown_.reset();
        return false;
    }
    ShownJob job;
    job.batchCode = batchCode;
    job.customerCode = q.text("cCode");
    job.total = q.money("bSumMoney");
    job.beforePay = q.money("bBeforePay");
    job.credit = q.flag("cIfChalkItUp");
    // The same query now reads the lines, so the header's fields have to be copied out before
    // this.
    q.setSql(QStringLiteral("Select * From BusinessSec Where bBatchCode=:_bBatchCode"));
    q.bindText("_bBatchCode", batchCode);
    q.open();
    for (int row = 0; row < q.recordCount(); ++row) {
        q.setCurrentRow(row);
        job.lines.append(
            {q.integer("_index"), q.text("sCode"), q.text("bNumber"), q.money("bMoney")});
    }
    // Replaced only when header and lines are complete; an error on the way leaves the earlier
    // view standing.
    shown_ = job;
    return true;
}

void DeskWork::settle() {
    // With no job shown, the step is spent on showing one instead.
    if (!shown_) return showAJob();
    const ShownJob job = *shown_;
    const Money due = job.total - job.beforePay;
    pd::pickup::Settlement s;
    s.batchCode = job.batchCode;
    s.customerCode = job.customerCode;
    s.operatorCode = operator_;
    s.pickedUpAt = pd::clock::now();
    // A credit customer's job goes on account; another customer pays, or now and then leaves
    // it owing.
    s.leftOwing = !job.credit && pick(5) == 0;
    s.pay = job.credit || s.leftOwing ? Money() : due;
    s.amountDue = due;
    s.jobTotal = job.total;
    // The figures go along as the page showed them, stale or not; they are what a Changed outcome
    // is about.
    s.beforePayShown = job.beforePay;
    s.creditShown = job.credit;
    s.linesShown = job.lines.size();
    s.onAccount = job.credit;
    switch (pd::pickup::settleJob(*pd::DM, s)) {
        case pd::pickup::SettleOutcome::Settled:
            done("settle");
            // A job on account is booked here too, although s.pay is zero. Only a job left owing
            // waits, until repay() books what is owed.
            if (!s.leftOwing) ledger.moneyByJob[job.batchCode] += due;
            if (!job.customerCode.isEmpty()) ledger.spending += job.total;
            shown_.reset();
            break;
        case pd::pickup::SettleOutcome::NotOpen:
            refused("settle");
            shown_.reset();
            break;
        case pd::pickup::SettleOutcome::Changed:
            refused("settle");
            // The job is still there with other figures, so it is read again and a later settle()
            // can succeed.
            reshow(job.batchCode);
            break;
    }
}

void DeskWork::append() {
    if (!shown_) return showAJob();
    // Goods off the shelf only on a job with a deposit (see commit).
    const bool deposit = shown_->beforePay > Money();
    // Without a deposit pick(3) reaches T001, D001 and S001 only; with one, all five items.
    const ShopItem& item = shopItems()[pick(deposit ? shopItems().size() : 3)];
    pd::pickup::NewLine line;
    line.batchCode = shown_->batchCode;
    line.itemCode = QString::fromLatin1(item.code);
    line.itemName = QString::fromUtf8(item.name);
    line.unit = QString::fromUtf8(item.unit);
    line.quantityText = QString::number(1 + pick(2));
    line.quantity = *pd::Decimal::parse(line.quantityText);
    line.price = yuan(item.price);
    line.express = false;
    const auto result = pd::pickup::appendJobLine(*pd::DM, line);
    if (result.outcome == pd::pickup::AppendOutcome::Appended) {
        done("append");
        if (isStock(line.itemCode))
            ledger.stockTaken[line.itemCode] += line.quantity.roundedToWhole();
    } else {
        refused("append");
    }
    // Read again after a refusal too, so the next operation starts from the job as it now stands.
    reshow(shown_->batchCode);
}

void DeskWork::correct() {
    if (!shown_ || shown_->lines.isEmpty()) return showAJob();
    const ShownLine line = shown_->lines[pick(shown_->lines.size())];
    pd::pickup::LineCorrection c;
    c.batchCode = shown_->batchCode;
    c.lineKey = line.key;
    c.itemCode = line.code;
    c.quantityShown = line.quantity;
    c.moneyShown = line.money;
    // One to four pieces, which may happen to equal the quantity already there.
    c.newQuantity = *pd::Decimal::parse(QString::number(1 + pick(4)));
    const auto result = pd::pickup::correctLineQuantity(*pd::DM, c);
    if (result.outcome == pd::pickup::CorrectionOutcome::Corrected) {
        done("correct");
        // Only the difference is booked: a line corrected from 3 to 1 adds -2 to the stock taken.
        if (isStock(line.code))
            ledger.stockTaken[line.code] += c.newQuantity.roundedToWhole() -
                                            pd::Decimal::parse(line.quantity)->roundedToWhole();
    } else {
        refused("correct");
    }
    reshow(shown_->batchCode);
}

// --- the accounts windows ----------------------------------------------------------------

void DeskWork::repay() {
    Query list(dm_.DSDB, QStringLiteral("Arrears"));
    list.setSql(QString::fromLatin1(pd::accounts::kArrearsListSql));
    list.open();
    if (list.isEmpty()) return;
    list.setCurrentRow(pick(list.recordCount()));
    pd::accounts::Repayment r;
    r.batchCode = list.text("bBatchCode");
    r.customerCode = list.text("cCode").trimmed();
    // Worked out from the list's current row, so it must come before the list is closed.
    r.owed = pd::accounts::owedBy(list);
    r.operatorCode = operator_;
    r.repaidAt = pd::clock::now();
    list.close();
    if (pd::accounts::repay(dm_, r) == pd::accounts::RepaymentOutcome::Repaid) {
        done("repay");
        ledger.moneyByJob[r.batchCode] += r.owed;
    } else {
        refused("repay");
    }
}

void DeskWork::returnAJob() {
    const bool archived = pick(2) == 0;
    Query list(dm_.DSDB, QStringLiteral("Returns"));
    list.setSql(archived ? QStringLiteral("Select * From BusinessMainBAK Order By bBatchCode")
                         : QStringLiteral("Select * From BusinessMain Order By bBatchCode"));
    list.open();
    if (list.isEmpty()) return;
    list.setCurrentRow(pick(list.recordCount()));
    pd::accounts::JobReturn r;
    r.batchCode = list.text("bBatchCode");
    r.archived = archived;
    r.refund = archived ? pd::accounts::archivedJobRefund(list) : pd::accounts::openJobRefund(list);
    r.operatorCode = operator_;
    r.returnedAt = pd::clock::now();
    list.close();
    if (pd::accounts::returnJob(dm_, r) == pd::accounts::ReturnOutcome::Returned) {
        done("return");
        // Only archived returns are noted, for moneyKept() to leave their money out. The stock
        // taken stays as it is, because a return puts no goods back.
        if (archived) ledger.archivedReturns.insert(r.batchCode);
    } else {
        refused("return");
    }
}

void DeskWork::settleMonth() {
    const pd::accounts::SettlementRange range{QStringLiteral("K01"),
                                              pd::clock::today().addDays(-60), pd::clock::today()};
    Query list(dm_.DSDB, QStringLiteral("Month"));
    pd::accounts::openSettlementList(list, range);
    const Money owed = pd::accounts::account(list).stillOwed;
    list.close();
    // Nothing owed means nothing to settle, and the step ends uncounted.
    if (owed.isZero()) return;
    pd::accounts::MonthlySettlement s;
    s.range = range;
    s.amountAsked = owed;
    s.operatorCode = operator_;
    s.settledAt = pd::clock::now();
    // No money is booked on success: settle() already did so when each job went on account.
    if (pd::accounts::settleMonth(dm_, s).outcome == pd::accounts::MonthlyOutcome::Settled)
        done("month");
    else
        refused("month");
}

void DeskWork::purge() {
    // Tomorrow is the limit, so today's date lies before it. The ledger does not change, so the
    // books must still agree with it after a purge.
    pd::accounts::purgeSettledJobs(dm_, pd::clock::today().addDays(1));
    done("purge");
}

void DeskWork::stockIn() {
    const QString code = pick(2) ? QStringLiteral("C001") : QStringLiteral("C002");
    const qint64 quantity = 1 + pick(10);
    if (pd::masterdata::raiseStockByCode(dm_, code,
                                         {pd::Decimal::whole(quantity), operator_, pd::clock::now()})
            .outcome == pd::masterdata::StockInOutcome::Added) {
        done("stock-in");
        ledger.stockIn[code] += quantity;
    }
}

Ledger runDeskProcess(const QString& folder, quint32 seed, int operations) {
    // Must come before the data module is made, which opens the shop in the current folder.
    QDir::setCurrent(folder);
    pd::TDM dm(QStringLiteral("."));
    // Gives a two-digit code from 10 to 99; seeds 11 and 12 become operators 21 and 22.
    DeskWork desk(dm, seed, QStringLiteral("%1").arg(seed % 90 + 10));
    // Both desks begin together: each says it is open and waits for the word.
    std::fputs("ready\n", stdout);
    // Without the flush "ready" could sit in the pipe's buffer while both sides wait for each
    // other.
    std::fflush(stdout);
    char go[16];
    // If the input closes before the word comes, the desk does no work and returns an empty
    // ledger.
    if (!std::fgets(go, sizeof go, stdin)) return desk.ledger;
    for (int i = 0; i < operations; ++i) desk.step();
    desk.finish();
    return desk.ledger;
}

}  // namespace twodesks
