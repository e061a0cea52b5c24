#include "pickup/Settlement.h"

#include <functional>

#include "books/MoneyRecord.h"
#include "data/DataModule.h"
#include "data/Outbox.h"
#include "data/TempStatement.h"

namespace pd::pickup {

namespace {

bool moneyTaken(const Settlement& s) { return !s.leftOwing && !s.onAccount; }

payment::Parts partsOf(const Settlement& s) {
    if (!moneyTaken(s)) return {};
    if (!s.means.empty()) return s.means;
    return {{payment::cash(), s.amountDue}};
}

}  // namespace

Takings takingsOf(const Settlement& s) {
    Takings t;
    if (!moneyTaken(s)) return t;
    t.received = s.pay;
    t.receivedOtherwise = payment::otherThanCash(partsOf(s));
    return t;
}

SettleOutcome settleJob(TDM& dm, const Settlement& s) {
    // The pickup holds the job's row, not the shop: every operation that changes an open job
    // (another pickup, a return, an appended or corrected line) holds that row first, so the
    // job stays as read here until the commit; pickups of other jobs and commits go on beside
    // it. Two round trips: the job read with its row held (with the BEGIN and the lock), the
    // writes with the COMMIT.
    Database::Transaction transaction(dm.DSDB, Database::Hold::Rows);
    dm.DSDB.lockRows(QStringLiteral("BusinessMain"), QStringLiteral("bBatchCode"), s.batchCode);

    // Checked inside the transaction, right before the writes: a job returned meanwhile must not
    // be archived, recorded or counted.
    Query& q = dm.Temp;
    q.close();
    q.setSql("Select bSumMoney, bBeforePay, cIfChalkItUp, (Select Count(*) From BusinessSec l "
             "Where l.bBatchCode=BusinessMain.bBatchCode) As Lines From BusinessMain "
             "Where bBatchCode=:_bBatchCode");
    q.bindText("_bBatchCode", s.batchCode);
    q.open();
    if (q.isEmpty()) {
        q.close();
        return SettleOutcome::NotOpen;
    }
    // Another desk may have appended a line or corrected one since the page showed the job: the
    // money asked and the slip would no longer be this job's.
    const bool asShown = q.money("bSumMoney") == s.jobTotal &&
                         q.money("bBeforePay") == s.beforePayShown &&
                         q.flag("cIfChalkItUp") == s.creditShown && q.integer("Lines") == s.linesShown;
    q.close();
    if (!asShown) return SettleOutcome::Changed;
    const payment::Parts parts = partsOf(s);
    if (moneyTaken(s)) payment::checkAddsUp(parts, s.amountDue);
    payment::checkStillOffered(dm.DSDB, parts);

    const auto byBatchCode = [&](Query& q) { q.bindText("_bBatchCode", s.batchCode); };

    execOnTemp(
        dm,
        "Insert Into BusinessMainBAK Select bBatchCode,cCode,cName,cPriceType,cDiscount,"
        "cIfChalkItUp,bAcceptDate,bAcceptTime,bGetTime,bSumMoney,bBeforePay,oCode,bMemo,bHint,"
        "cjname,jfname,dnname,syname From BusinessMain Where bBatchCode=:_bBatchCode",
        byBatchCode);
    execOnTemp(
        dm,
        "Update BusinessMainBAK Set oCode_=:_oCode_ , bGetTime_=:_bGetTime_ , bPay=:_bPay , "
        "bIfOpenNation=:_bIfOpenNation , bIfOpenArea=:_bIfOpenArea, cjname=:_cjname, "
        "jfname=:_jfname, dnname=:_dnname, syname=:_syname Where bBatchCode=:_bBatchCode",
        [&](Query& q) {
            q.bindText("_oCode_", s.operatorCode);
            q.bindDateTime("_bGetTime_", s.pickedUpAt);
            q.bindMoney("_bPay", s.pay);
            q.bindFlag("_bIfOpenNation", s.invoiceN);
            q.bindFlag("_bIfOpenArea", s.invoiceA);
            q.bindText("_cjname", s.cjname);
            q.bindText("_jfname", s.jfname);
            q.bindText("_dnname", s.dnname);
            q.bindText("_syname", s.syname);
            q.bindText("_bBatchCode", s.batchCode);
        });
    execOnTemp(
        dm,
        "Insert Into BusinessSecBAK Select bBatchCode,sCode,sName,bNumber,sUnit,bPrice,bMoney,"
        "bPress,bMemo From BusinessSec Where bBatchCode=:_bBatchCode",
        byBatchCode);
    execOnTemp(dm, "Delete From BusinessMain Where bBatchCode=:_bBatchCode", byBatchCode);
    execOnTemp(dm, "Delete From Hint Where bBatchCode=:_bBatchCode", byBatchCode);
    // The customer has the photos: a ready notice not sent yet would come after the fact.
    outbox::cancelQueuedOfJob(dm.DSDB, s.batchCode, QStringLiteral("已取件,不再通知"));

    const books::MoneyRecord record{s.batchCode,   s.pickedUpAt,   s.amountDue,
                                    s.operatorCode, s.customerCode, s.invoiceN,
                                    s.invoiceA,     books::MoneyKind::Pickup, s.onAccount};
    // A job prepaid in full still has its record of the pickup, of nothing.
    if (!s.leftOwing && (s.onAccount || s.amountDue.isZero()))
        books::writeMoneyRecord(dm, record);
    else if (!s.leftOwing)
        books::writeMoneyRecords(dm, record, parts);

    dm.UpdateCustomerAddUpMoney(s.customerCode, s.jobTotal);

    transaction.commit();
    return SettleOutcome::Settled;
}

}  // namespace pd::pickup
