#include "intake/IntakeCommit.h"

#include <algorithm>

#include "books/MoneyRecord.h"
#include "books/Stock.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/DateText.h"
#include "intake/PendingLines.h"
#include "intake/PickupTime.h"

namespace pd::intake {

Takings takingsOf(const IntakeJob& job) {
    // A credit customer's job "paid" at intake goes to the monthly account, not into the till.
    Takings t;
    t.received = job.takenNow();
    t.receivedOtherwise = payment::otherThanCash(job.meansTaken());
    return t;
}

namespace sql {
const char* const kInsertOpenJob =
    "Insert Into BusinessMain(bBatchCode,  cCode,  cName,  cPriceType,  cDiscount,  "
    "cIfChalkItUp,  bAcceptDate,  bAcceptTime,  bGetTime,  bSumMoney,  bBeforePay,  oCode,  "
    "bHint,  cjname,  jfname,  dnname,  syname) "
    "Values(:_bBatchcode,:_cCode,:_cName,:_cPriceType,:_cDiscount,:_cIfChalkItUp,:_bAcceptDate,"
    ":_bAcceptTime,:_bGetTime,:_bSumMoney,:_bBeforePay,:_oCode,:_bHint,:_cjname,:_jfname,"
    ":_dnname,:_syname)";
const char* const kInsertArchivedJob =
    "Insert Into BusinessMainBAK(bBatchCode,  cCode,  cName,  cPriceType,  cDiscount,  "
    "cIfChalkItUp,  bAcceptDate,  bAcceptTime,  bGetTime,  bSumMoney,  bBeforePay,  oCode,  "
    "bHint,  oCode_,  bGetTime_,  bPay,  bIfOpenNation,  bIfOpenArea,  cjname,  jfname,  "
    "dnname,  syname)"
    "Values(:_bBatchcode,:_cCode,:_cName,:_cPriceType,:_cDiscount,:_cIfChalkItUp,:_bAcceptDate,"
    ":_bAcceptTime,:_bGetTime,:_bSumMoney,:_bBeforePay,:_oCode,:_bHint,:_oCode_,:_bGetTime_,"
    ":_bPay,:_bIfOpenNation,:_bIfOpenArea,:_cjname,:_jfname,:_dnname,:_syname)";
const char* const kInsertReminder =
    "Insert Into Hint(  bBatchCode,  cCode,  cName,  bAcceptTime,  bGetTime,  bSumMoney) "
    "Values(:_bBatchCode,:_cCode,:_cName,:_bAcceptTime,:_bGetTime,:_bSumMoney) ";
// Open and archived jobs in one statement: of one moment, so that a job settled meanwhile (moved
// from the one table to the other) is found in either.
const char* const kNumberInUse =
    "Select (Select Count(*) From BusinessMain Where bBatchCode=:_bBatchCode) + "
    "(Select Count(*) From BusinessMainBAK Where bBatchCode=:_bBatchCode) As InUse";
// The counter and whether its number is in use already, read together once its row is held.
// Without a parameter: a server plans it once per session instead of at every commit (planning
// its two lookups cost a tenth of a millisecond each time).
const char* const kCounterInUse =
    "Select CfgValue, (Select Count(*) From BusinessMain Where bBatchCode=Config.CfgValue) + "
    "(Select Count(*) From BusinessMainBAK Where bBatchCode=Config.CfgValue) As InUse "
    "From Config Where CfgName='_batchcode'";
// The desk's stored lines (their count, sum and stock against what the page shows) with what
// the shelf of each line's item holds (read after the job's stock was taken from it).
const char* const kPendingLines =
    "Select t.sCode, t.bNumber, t.bMoney, s.sNumber As Shelf From BusinessSec_Temp t Left Join "
    "Service s On s.sCode=t.sCode Where t.bDeskKey=:_bDeskKey Order By t._index";
const char* const kNumberPendingLines =
    "Update BusinessSec_Temp Set bBatchCode=:_bBatchCode Where bDeskKey=:_bDeskKey";
const char* const kLinesIntoOpenJob =
    "Insert Into BusinessSec Select bBatchCode,sCode,sName,bNumber,sUnit,bPrice,bMoney,bPress,"
    "bMemo From BusinessSec_Temp Where bBatchCode=:_bBatchCode And bDeskKey=:_bDeskKey";
const char* const kLinesIntoArchive =
    "Insert Into BusinessSecBAK Select bBatchCode,sCode,sName,bNumber,sUnit,bPrice,bMoney,bPress,"
    "bMemo From BusinessSec_Temp Where bBatchCode=:_bBatchCode And bDeskKey=:_bDeskKey";
const char* const kClearPendingLines = "Delete From BusinessSec_Temp Where bDeskKey=:_bDeskKey";
}  // namespace sql

// Every statement of the commit runs on a dataset kept for its text (TDM::kept): the commit
// runs all day, and none of them reads its parameters and translation again.
namespace {

void insertHeader(TDM& dm, const IntakeJob& job, const QDateTime& now)
{
    Query& q = dm.kept(job.collectNow ? sql::kInsertArchivedJob : sql::kInsertOpenJob);
    q.bindText("_bBatchcode", job.batchCode);
    q.bindText("_cCode", job.customerCode);
    q.bindText("_cName", job.customerName);
    q.bindText("_cPriceType", job.priceType);
    q.bindInt("_cDiscount", 10);
    q.bindFlag("_cIfChalkItUp", job.creditCustomer);
    q.bindDate("_bAcceptDate", now.date());
    q.bindText("_bAcceptTime", timeText(now.time()));
    q.bindText("_bGetTime", job.pickupTime);
    q.bindMoney("_bSumMoney", job.total);
    q.bindMoney("_bBeforePay", job.beforePay);
    q.bindText("_oCode", job.operatorCode);
    q.bindFlag("_bHint", job.reminder);
    q.bindText("_cjname", job.cjName);
    q.bindText("_jfname", job.jfName);
    q.bindText("_dnname", job.dnName);
    q.bindText("_syname", job.syName);
    if (job.collectNow) {
        // Paid at intake: the same operator takes the job in and hands it out, now.
        q.bindText("_oCode_", job.operatorCode);
        q.bindDateTime("_bGetTime_", now);
        // What is paid now is what the prepayment left; a credit customer's job is booked to
        // the monthly account, not paid.
        q.bindMoney("_bPay", job.creditCustomer ? Money::zero() : job.amountDue());
        q.bindFlag("_bIfOpenNation", job.invoice == QLatin1String("1"));
        q.bindFlag("_bIfOpenArea", job.invoice == QLatin1String("2"));
    }
    q.execSql();
}

// The stock a job's lines take, item by item: the lines of one item add up (two lines of 3 take
// 6), codes compare as the database compares them, without regard to case.
struct ItemTaken {
    QString code;
    Decimal quantity;
};

std::vector<ItemTaken> stockTakenBy(const Query& lines)
{
    const int codeColumn = lines.fieldIndex(QStringLiteral("sCode"));
    const int numberColumn = lines.fieldIndex(QStringLiteral("bNumber"));
    std::vector<ItemTaken> taken;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QString code = lines.textAt(row, codeColumn).trimmed();
        if (!stock::isStockItem(code)) continue;
        const QString number = lines.textAt(row, numberColumn);
        const auto quantity = Decimal::parse(number);
        if (!quantity)
            throw ConversionError(
                QStringLiteral("商品'%1'的数量'%2'不是有效的数字").arg(code, number));
        auto same = std::find_if(taken.begin(), taken.end(), [&](const ItemTaken& t) {
            return t.code.compare(code, Qt::CaseInsensitive) == 0;
        });
        if (same == taken.end()) taken.push_back({code, *quantity});
        else same->quantity = same->quantity + *quantity;
    }
    // In the order of their codes: two desks selling the same items lock their rows alike and
    // never wait on each other crosswise.
    std::sort(taken.begin(), taken.end(), [](const ItemTaken& a, const ItemTaken& b) {
        return a.code.compare(b.code, Qt::CaseInsensitive) < 0;
    });
    return taken;
}

bool sameStock(const std::vector<ItemTaken>& a, const std::vector<ItemTaken>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ItemTaken& x, const ItemTaken& y) {
        return x.code.compare(y.code, Qt::CaseInsensitive) == 0 && x.quantity == y.quantity;
    });
}

// The job's stock lines lower their items' stock, as the page shows them, and the lines the desk
// stored are read after, each with its item's shelf, in the same round trip: they must be the
// lines the page shows, with its total and the same stock (else nothing is written), and no
// shelf may be left below nothing (another desk may have sold the pieces since the lines were
// saved). The writes lock the items' rows until the commit ends, so what is read after them
// stays true; a refusal's rollback takes them back.
void takeStock(TDM& dm, const IntakeJob& job)
{
    const Query& shown = dm.BusinessSec_Temp;
    if (!shown.isOpen()) throw PendingLinesChanged();
    const std::vector<ItemTaken> taken = stockTakenBy(shown);
    for (const ItemTaken& item : taken) dm.UpdateServiceNumber(item.code, -item.quantity);
    Query& lines = dm.kept(sql::kPendingLines);
    lines.bindText("_bDeskKey", dm.deskKey());
    lines.open();
    const int stored = lines.recordCount();
    Money sum = Money::zero();
    QString short_;
    for (int row = 0; row < stored; ++row) {
        lines.setCurrentRow(row);
        sum += lines.money(QStringLiteral("bMoney"));
        // An item gone from the catalogue has no shelf to check (nor to lower).
        if (short_.isEmpty() && stock::isStockItem(lines.text(QStringLiteral("sCode")).trimmed()) &&
            !lines.isNull(QStringLiteral("Shelf")) &&
            stock::quantityOf(lines.text(QStringLiteral("Shelf"))) < Decimal())
            short_ = lines.text(QStringLiteral("sCode")).trimmed();
    }
    std::vector<ItemTaken> storedStock;
    try {
        storedStock = stockTakenBy(lines);
    } catch (...) {
        lines.close();
        throw;
    }
    lines.close();
    if (stored != shown.recordCount() || sum != job.total || !sameStock(taken, storedStock))
        throw PendingLinesChanged();
    if (!short_.isEmpty()) throw NotEnoughStock(short_);
}

// The counter, read with its row held until the commit ends (no other desk takes a number
// meanwhile), and whether the number the job takes is in use already.
struct CounterRead {
    QString counter;  // trimmed; empty when there is no counter row
    bool numberInUse = false;
};

CounterRead readCounter(TDM& dm, const QString& shownNumber)
{
    dm.DSDB.lockRows(QStringLiteral("Config"), QStringLiteral("CfgName"), QStringLiteral("_batchcode"));
    Query& q = dm.kept(sql::kCounterInUse);
    q.open();
    CounterRead read;
    const QString stored = q.isEmpty() ? QString() : q.text(QStringLiteral("CfgValue"));
    read.counter = stored.trimmed();
    read.numberInUse = !q.isEmpty() && q.integer(QStringLiteral("InUse")) > 0;
    q.close();
    // Without a counter the page's own number is taken; a counter stored with blanks around it
    // is asked about as the number the job takes.
    if (read.counter.isEmpty() || read.counter != stored)
        read.numberInUse = serialNumberInUse(dm, read.counter.isEmpty() ? shownNumber : read.counter);
    return read;
}

void insertReminder(TDM& dm, const IntakeJob& job, const QDateTime& now, const QDateTime& due)
{
    Query& q = dm.kept(sql::kInsertReminder);
    q.bindText("_bBatchCode", job.batchCode);
    q.bindText("_cCode", job.customerCode);
    q.bindText("_cName", job.customerName);
    q.bindDateTime("_bAcceptTime", now);
    q.bindDateTime("_bGetTime", due);
    q.bindMoney("_bSumMoney", job.total);
    q.execSql();
}

// Lines saved before a change of the serial number, or under a number another desk took
// meanwhile, belong to this job all the same: they take its number before the receipt.
void numberPendingLines(TDM& dm, const QString& batchCode)
{
    Query& q = dm.kept(sql::kNumberPendingLines);
    q.bindText("_bBatchCode", batchCode);
    q.bindText("_bDeskKey", dm.deskKey());
    q.execSql();
}

void moveLines(TDM& dm, const IntakeJob& job)
{
    dm.BusinessSec_Temp.close();
    Query& copy = dm.kept(job.collectNow ? sql::kLinesIntoArchive : sql::kLinesIntoOpenJob);
    copy.bindText("_bBatchCode", job.batchCode);
    copy.bindText("_bDeskKey", dm.deskKey());
    copy.execSql();
    Query& clear = dm.kept(sql::kClearPendingLines);
    clear.bindText("_bDeskKey", dm.deskKey());
    clear.execSql();
    // The pending dataset stays closed for the next job, set to this desk's lines.
    dm.preparePendingLines();
}

void reopenPending(TDM& dm)
{
    try {
        dm.openPendingLines();
    } catch (const DbError&) {
        // The original failure is the one the operator must see.
    }
}

}  // namespace

Money IntakeJob::amountDue() const
{
    const Money due = total - beforePay;
    return due < Money::zero() ? Money::zero() : due;
}

Money IntakeJob::takenNow() const
{
    return beforePay + (collectNow && !creditCustomer ? amountDue() : Money());
}

payment::Parts IntakeJob::meansTaken() const
{
    if (!means.empty()) return means;
    if (takenNow().isZero()) return {};
    return {{payment::cash(), takenNow()}};
}

bool prepaymentWithinTotal(Money beforePay, Money total)
{
    const Money shown = beforePay.roundedToFen();
    return shown >= Money::zero() && shown <= total.roundedToFen();
}

QString prepaymentOutOfRangeMessage(Money beforePay, Money total)
{
    if (beforePay.roundedToFen() < Money::zero())
        return QStringLiteral("预付金额不能小于0,请重新输入!");
    return QStringLiteral("预付金额'%1'不能大于本单的预计金额'%2',请重新输入!")
        .arg(beforePay.toMask(), total.toMask());
}

PrepaymentOutOfRange::PrepaymentOutOfRange(Money beforePay, Money total)
    : DbError(prepaymentOutOfRangeMessage(beforePay, total))
{
}

NotEnoughStock::NotEnoughStock(const QString& itemCode)
    : DbError(QStringLiteral("商品'%1'的库存数量不足(可能已在其它收银台售出),收件没有保存,请核对后再试!")
                  .arg(itemCode))
{
}

SerialNumberTaken::SerialNumberTaken(const QString& batchCode)
    : DbError(QStringLiteral("流水号'%1'已经用过,请重新输入!").arg(batchCode)), batchCode_(batchCode)
{
}

bool serialNumberInUse(TDM& dm, const QString& batchCode)
{
    dm.Temp.close();
    Query& q = dm.kept(sql::kNumberInUse);
    q.bindText("_bBatchCode", batchCode);
    q.open();
    const bool found = q.integer(QStringLiteral("InUse")) > 0;
    q.close();
    return found;
}

IntakeCommitResult commitIntake(TDM& dm, const IntakeJob& shown, const QDateTime& now,
                                const std::function<void(const QString& batchCode)>& atReceipt)
{
    IntakeCommitResult result;
    const bool pendingWasOpen = dm.BusinessSec_Temp.isOpen();
    try {
        // The commit holds the rows it depends on, not the shop: the counter's row (every
        // commit takes a number), the rows of the items it sells, and the rows it writes; other
        // desks' pickups and commits of other goods go on beside it. Its round trips: the stock
        // with the lines and their shelves (with the BEGIN and the lock), the counter, and the
        // writes with the COMMIT.
        Database::Transaction transaction(dm.DSDB, Database::Hold::Rows);
        if (!prepaymentWithinTotal(shown.beforePay, shown.total))
            throw PrepaymentOutOfRange(shown.beforePay, shown.total);
        takeStock(dm, shown);
        // The number is taken last, with the counter's advance, so that no other desk can take
        // it between the two and its row is held for as short as can be. A counter that moved
        // since the page showed its number means another desk committed meanwhile: this job
        // takes the number the counter holds now.
        IntakeJob job = shown;
        const CounterRead counter = readCounter(dm, shown.batchCode);
        if (!counter.counter.isEmpty() && counter.counter != shown.batchCode) {
            job.batchCode = counter.counter;
            result.counterMoved = true;
        }
        // A number set by hand to one that is taken is refused, nothing written.
        if (counter.numberInUse) throw SerialNumberTaken(job.batchCode);
        // A counter that cannot advance stops the commit before anything is written.
        const QString next = counter.counter.isEmpty() ? QString() : TDM::batchCodeAfter(counter.counter);
        payment::Parts parts = job.meansTaken();
        payment::checkAddsUp(parts, job.takenNow());
        payment::checkStillOffered(dm.DSDB, parts);
        result.batchCode = job.batchCode;

        insertHeader(dm, job, now);
        books::MoneyRecord record{job.batchCode, now, Money(), job.operatorCode, job.customerCode,
                                  job.invoice == QLatin1String("1"),
                                  job.invoice == QLatin1String("2"), books::MoneyKind::Prepayment};
        // The prepayment is paid by the first parts; bBeforePay keeps its whole amount, a record
        // the part of it that came by another means than cash.
        const payment::Parts prepaid = payment::takeFrom(parts, job.beforePay);
        books::writeMoneyRecords(dm, record, prepaid, /*otherMeansOnly*/ true);
        if (job.collectNow) {
            // What is taken now: the total less the prepayment (which the day close counts as
            // a prepayment of its own), also for a credit customer, whose job goes to the
            // monthly account (bPay 0), not into the till. A prepayment of the whole total
            // leaves no money to record. The customer has spent the whole total.
            const Money due = job.amountDue();
            record.kind = books::MoneyKind::Intake;
            if (!due.isZero() && job.creditCustomer) {
                record.amount = due;
                record.onAccount = true;
                books::writeMoneyRecord(dm, record);
            } else if (!due.isZero()) {
                books::writeMoneyRecords(dm, record, parts);
            }
            dm.UpdateCustomerAddUpMoney(job.customerCode, job.total);
        }
        if (job.reminder) {
            const QDateTime due = reminderTime(job.pickupTime, now);
            insertReminder(dm, job, now, due);
            result.reminderTime = due;
            result.reminderEntry = reminderListEntry(job.batchCode, job.customerName, due);
        }
        numberPendingLines(dm, job.batchCode);
        if (atReceipt) atReceipt(job.batchCode);
        moveLines(dm, job);
        if (!next.isEmpty()) dm.SetBatchCode(next);
        transaction.commit();
    } catch (...) {
        dm.Temp.close();
        dm.closeKept();
        if (pendingWasOpen) reopenPending(dm);
        throw;
    }
    return result;
}

}  // namespace pd::intake
