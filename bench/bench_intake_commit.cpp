// The intake commit of a job of five lines (two stock goods, a film, prints, a service): the
// real commit function pd::intake::commitIntake against the same statements through the C API,
// prepared once and bound by position. Two jobs: an open job with a prepayment and a reminder,
// and a member's job paid at intake (archive, money record, spending). Each with
// synchronous=OFF, so the layer's own work shows, and with the default synchronous mode.
// Every commit is checked afterwards: both sides must leave the same rows behind.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/MoneyRecord.h"
#include "data/DataModule.h"
#include "intake/IntakeCommit.h"
#include "intake/PickupTime.h"
#include "support/Harness.h"
#include "support/Raw.h"

using namespace pd;
using namespace pd::bench;

namespace {

// Carries one five-line job through either commit and checks what it leaves in the database.
// jobOnThePage reads a member and the items from the shop, and ours and reference each turn that
// page into a body that stores the lines as pending rows, notes the stock, times one commit and
// hands the serial number to Check. The page is shared by the runs of a body, but the serial
// number is read anew each time, so finished jobs pile up in the writable copy. Restocking has to
// come before Check::before, and both before the commit, or the stock comparison fails.
struct PendingLine {
    std::string code, name, unit;
    int quantity;
    int64_t price, money;
};

// What the intake page holds when the clerk commits, read from the shop's own catalogue.
struct JobOnThePage {
    // The same job in two forms: commitIntake takes this one with its QStrings, while the
    // reference binds the UTF-8 strings below. Both are filled from one read, so the two sides
    // commit equal values.
    intake::IntakeJob job;
    std::vector<PendingLine> lines;
    std::string customerCode, customerName, priceType;
};

// Builds the job from the first suitable member and five fixed items, and throws if the shop lacks
// any of them. The total is summed from the very lines that are saved later, because the commit
// compares the pending lines with it. paidAtIntake changes the payment fields, not the lines.
JobOnThePage jobOnThePage(raw::Connection& db, bool paidAtIntake) {
    JobOnThePage p;
    // The member must not be a credit customer, since the reference binds 0 for the credit flag,
    // and must have the price type that goes with the sMemberPrice column read below.
    raw::Statement customer(db,
                            "SELECT cCode, cName, cPriceType FROM Customer WHERE "
                            "cIfChalkItUp=0 AND cPriceType='会员价' ORDER BY cCode LIMIT 1");
    if (!customer.step()) throw std::runtime_error("the shop has no member customer");
    // Copies the text at once: the pointer SQLite returns is valid only until the statement is
    // stepped, reset or finalized.
    auto column = [](raw::Statement& st, int c) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), c)));
    };
    p.customerCode = column(customer, 0);
    p.customerName = column(customer, 1);
    p.priceType = column(customer, 2);
    raw::Statement item(db, "SELECT sCode, sName, sUnit, sMemberPrice FROM Service WHERE sCode=?");
    // The two codes starting with C are the stock goods, 2 + 1 = 3 pieces, which is the drop in
    // stock that Check::after expects. Changing the picks means changing that 3, and the 5 lines
    // tested there and in the reference.
    const std::pair<const char*, int> picks[5] = {
        {"C0001", 2}, {"C0002", 1}, {"T0001", 1}, {"D0001", 36}, {"S0001", 1}};
    int64_t total = 0;
    for (const auto& [code, quantity] : picks) {
        const std::string c = code;
        item.bindText(1, c);
        if (!item.step()) throw std::runtime_error("the shop has no item " + c);
        const int64_t price = sqlite3_column_int64(item.get(), 3);
        // Money stays in whole units: a price of 100 units at quantity 36 gives a line of 3600,
        // with no rounding between the lines and the total.
        p.lines.push_back({c, column(item, 1), column(item, 2), quantity, price, price * quantity});
        total += price * quantity;
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the next
        // code could not be bound without this.
        item.reset();
    }
    intake::IntakeJob& j = p.job;
    j.customerCode = QString::fromStdString(p.customerCode);
    j.customerName = QString::fromStdString(p.customerName);
    j.priceType = QString::fromStdString(p.priceType);
    j.pickupTime = QStringLiteral("明天上午");
    j.total = Money::fromUnits(total);
    // The flag moves these fields together: a paid job has no prepayment, is collected now, has no
    // reminder and carries an invoice mark; an open one has 50 yuan prepaid and a reminder. Check
    // reads collectNow and reminder to decide which rows to look for.
    j.beforePay = paidAtIntake ? Money::zero() : Money::fromYuan(50);
    j.collectNow = paidAtIntake;
    j.reminder = !paidAtIntake;
    j.invoice = paidAtIntake ? QStringLiteral("1") : QString();
    j.cjName = QStringLiteral("王冲");
    j.jfName = QStringLiteral("李机");
    j.operatorCode = QStringLiteral("02");
    return p;
}

// One writable copy of each shop, shared by the commit cases of that size, beside the cache so
// that its disk is the one being synchronised.
QString writableShop(const QString& folder) {
    // Static, so a folder is copied on the first call and later calls get the same path. The
    // directories stay until the process ends, when QTemporaryDir removes them.
    static std::map<QString, std::unique_ptr<QTemporaryDir>> copies;
    // A reference into the map, so that the directory made below is kept there for the next call.
    auto& copy = copies[folder];
    if (!copy) {
        copy = std::make_unique<QTemporaryDir>(
            QDir(cacheFolder()).filePath(QStringLiteral("commit-XXXXXX")));
        if (!copy->isValid() || !QFile::copy(QDir(folder).filePath(QStringLiteral("DSDB.mdb")),
                                             copy->filePath(QStringLiteral("DSDB.mdb"))))
            throw std::runtime_error("cannot copy the shop for the commit benchmark");
        // Every run commits some thousand jobs of three pieces from the shelf, and the commit
        // refuses a job the shelf cannot serve: the copy's shelf holds enough for all of them.
        raw::Connection db(copy->filePath(QStringLiteral("DSDB.mdb")));
        db.exec("UPDATE Service SET sNumber=1000000 WHERE sCode IN ('C0001','C0002')");
    }
    return copy->path();
}

// Puts the job's pending lines into BusinessSec_Temp, as saving them on the page did.
// Saved under the desk's key, as every desk's pending lines are.
void savePendingLines(sqlite3* db, const JobOnThePage& p, const std::string& batchCode,
                      const std::string& deskKey) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, sName, bNumber, sUnit, "
                       "bPrice, bMoney, bPress, bMemo, bDeskKey) VALUES (?,?,?,?,?,?,?,0,'',?)",
                       -1, &st, nullptr);
    for (const PendingLine& l : p.lines) {
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding does not
        // depend on how long the string lives.
        sqlite3_bind_text(st, 1, batchCode.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, l.code.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, l.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, l.quantity);
        sqlite3_bind_text(st, 5, l.unit.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 6, l.price);
        sqlite3_bind_int64(st, 7, l.money);
        sqlite3_bind_text(st, 8, deskKey.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
        // Readies the statement for the next line; the bindings are kept by a reset, but each of
        // the eight is replaced on the next pass.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// The shelf of the two stock goods filled again before each commit, untimed, on the side's own
// connection (so that neither side's page cache is thrown away by another connection's write):
// each commit sells three pieces, and the commit refuses to sell what the shelf does not hold.
void restock(sqlite3* db) {
    char* err = nullptr;
    // Sets a fixed figure instead of adding to the old one, so each commit starts from 1000 of
    // each item, 2000 together, however many jobs went before.
    if (sqlite3_exec(db, "UPDATE Service SET sNumber=1000 WHERE sCode IN ('C0001','C0002')", nullptr,
                     nullptr, &err) != SQLITE_OK) {
        // The message is copied before it is freed, because sqlite3_exec allocates it and leaves
        // the freeing to the caller.
        const std::string why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw std::runtime_error("cannot restock: " + why);
    }
}

// What one commit must leave behind, checked on a connection of its own.
class Check {
public:
    // Keeps a reference to the page, not a copy, so the page must outlive the check; the bodies
    // capture both. Having its own connection means the check sees only what has really been
    // committed.
    Check(const QString& path, const JobOnThePage& p) : db_(path), p_(p) {}

    // Call it after restocking and before the commit: with both shelves at 1000 it notes 2000, and
    // after() then wants 1997.
    void before() { stock_ = stock(); }
    void after(const std::string& code, const char* side) {
        // A job collected at intake goes straight to the archive tables, any other to the open
        // ones, so this one flag picks both table names and whether a money record must exist.
        const bool archived = p_.job.collectNow;
        const std::string header = archived ? "BusinessMainBAK" : "BusinessMain";
        const std::string lines = archived ? "BusinessSecBAK" : "BusinessSec";
        auto count = [&](const std::string& sql) { return db_.number(sql.c_str()); };
        const std::string key = "'" + code + "'";
        // The pending table must be empty as a whole, not just for this desk, so lines left by an
        // earlier run fail here too. The counter must be one past the job's number: after job 1005
        // it must read 1006.
        bool ok =
            count("SELECT bSumMoney FROM " + header + " WHERE bBatchCode=" + key) ==
                p_.job.total.units() &&
            count("SELECT count(*) FROM " + lines + " WHERE bBatchCode=" + key) == 5 &&
            count("SELECT count(*) FROM BusinessSec_Temp") == 0 &&
            count("SELECT CfgValue FROM Config WHERE CfgName='_batchcode'") ==
                std::stoll(code) + 1 &&
            count("SELECT count(*) FROM Hint WHERE bBatchCode=" + key) ==
                (p_.job.reminder ? 1 : 0) &&
            count("SELECT count(*) FROM ZAcc WHERE aBatchCode=" + key) == (archived ? 1 : 0) &&
            stock() == stock_ - 3;
        if (!ok)
            fatal(QStringLiteral("%1: the commit of job %2 did not leave the rows it must")
                      .arg(QLatin1String(side), QString::fromStdString(code)));
    }

private:
    int64_t stock() {
        return db_.number("SELECT sum(sNumber) FROM Service WHERE sCode IN ('C0001','C0002')");
    }
    raw::Connection db_;
    const JobOnThePage& p_;
    int64_t stock_ = 0;
};

// Sets up the data module and the page once, untimed, and returns the body that is run for each
// iteration. The shared pointers captured in it keep the module, page and check alive between
// runs.
Body ours(const QString& folder, bool paid, bool syncOff, const QDateTime& now) {
    auto dm = std::make_shared<TDM>(folder);
    // This setting belongs to the connection and is not stored in the file, so it has to be made
    // on the very connection that commits.
    if (syncOff) dm->DSDB.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // Reads the page through a short-lived connection that is closed before the first run.
    auto page = [&] {
        raw::Connection db(dm->DSDB.path());
        return std::make_shared<JobOnThePage>(jobOnThePage(db, paid));
    }();
    auto check = std::make_shared<Check>(dm->DSDB.path(), *page);
    return [dm, page, check, now](Probe& p) {
        // The serial number comes first, since the pending lines are saved under it and the job
        // must carry the same one.
        const QString code = dm->GetBatchCode();
        restock(dm->DSDB.handle());
        savePendingLines(dm->DSDB.handle(), *page, code.toStdString(),
                         dm->deskKey().toStdString());
        // The lines were written straight through the SQLite handle, so the module's pending lines
        // are opened after that, still outside the timing.
        dm->openPendingLines();
        page->job.batchCode = code;
        check->before();
        p.start();
        intake::commitIntake(*dm, page->job, now);
        p.stop();
        check->after(code.toStdString(), "ours");
    };
}

// The commit's statements, prepared once, each parameter's position looked up once: the
// counter, the serial number checked free in both tables, the desk's pending lines checked as
// shown and read for the stock, each stock line's shelf read, the header, stock, money record,
// spending, reminder, and the desk's lines numbered, copied and cleared.
struct RawCommit {
    raw::Statement readCounter, begin, inOpen, inArchive, pending, stockLines, shelf, header,
        stock, money, spending, reminder, renumber, copy, clear, writeCounter, commit;
    // paid picks the archive or the open form of the header and of the line copy. The other
    // statements are prepared for both kinds, and the body skips those that do not apply.
    RawCommit(raw::Connection& db, bool paid)
        : readCounter(db, "SELECT CfgValue FROM Config WHERE CfgName='_batchcode'"),
          begin(db, "BEGIN IMMEDIATE"),
          inOpen(db, "SELECT bBatchCode FROM BusinessMain WHERE bBatchCode=?"),
          inArchive(db, "SELECT bBatchCode FROM BusinessMainBAK WHERE bBatchCode=?"),
          pending(db, "SELECT count(*), sum(bMoney) FROM BusinessSec_Temp WHERE bDeskKey=?"),
          stockLines(db, "SELECT sCode, bNumber FROM BusinessSec_Temp WHERE bDeskKey=? "
                         "ORDER BY _index"),
          shelf(db, "SELECT sNumber FROM Service WHERE sCode=?"),
          header(db, paid ? intake::sql::kInsertArchivedJob : intake::sql::kInsertOpenJob),
          stock(db, "UPDATE Service SET sNumber=Coalesce(sNumber,0)+? WHERE sCode=?"),
          money(db, books::sql::kInsertMoneyRecord),
          spending(db, "UPDATE Customer SET cAddUpMoney=Coalesce(cAddUpMoney,0)+? WHERE cCode=?"),
          reminder(db, intake::sql::kInsertReminder),
          renumber(db, "UPDATE BusinessSec_Temp SET bBatchCode=? WHERE bDeskKey=?"),
          copy(db, paid ? "INSERT INTO BusinessSecBAK (bBatchCode, sCode, sName, bNumber, sUnit, "
                          "bPrice, bMoney, bPress, bMemo) SELECT bBatchCode, sCode, sName, "
                          "bNumber, sUnit, bPrice, bMoney, bPress, bMemo FROM BusinessSec_Temp "
                          "WHERE bBatchCode=? AND bDeskKey=?"
                        : "INSERT INTO BusinessSec (bBatchCode, sCode, sName, bNumber, sUnit, "
                          "bPrice, bMoney, bPress, bMemo) SELECT bBatchCode, sCode, sName, "
                          "bNumber, sUnit, bPrice, bMoney, bPress, bMemo FROM BusinessSec_Temp "
                          "WHERE bBatchCode=? AND bDeskKey=?"),
          clear(db, "DELETE FROM BusinessSec_Temp WHERE bDeskKey=?"),
          writeCounter(db, "UPDATE Config SET CfgValue=? WHERE CfgName='_batchcode'"),
          commit(db, "COMMIT") {}
};

// Does the preparation once: connection, page, statements, strings and parameter positions. The
// returned body is left with binding and stepping, so the timing holds little beyond SQLite's own
// work.
Body reference(const QString& folder, bool paid, bool syncOff, const QDateTime& now) {
    auto db = [&] {
        TDM like(folder);
        if (syncOff) like.DSDB.exec(QStringLiteral("PRAGMA synchronous=OFF"));
        return std::make_shared<raw::Connection>(like.DSDB.path(), like.DSDB.handle());
    }();
    const QString path = QDir(folder).filePath(QStringLiteral("DSDB.mdb"));
    auto page = std::make_shared<JobOnThePage>(jobOnThePage(*db, paid));
    auto check = std::make_shared<Check>(path, *page);
    auto st = std::make_shared<RawCommit>(*db, paid);

    // Everything the statements bind that does not change from job to job, as UTF-8 once.
    struct Values {
        std::string date, time, stamp, due, pickupTime, cj, jf, empty, op;
        std::string intakeKind = "intake";  // the money record's kind
    };
    auto v = std::make_shared<Values>();
    v->date = now.date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    v->time = now.time().toString(QStringLiteral("HH:mm")).toStdString();
    v->stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    // Worked out from the same pickup words and the same moment as the job itself, through the
    // intake code's own function, so the rule for the due time is not repeated here.
    v->due = intake::reminderTime(page->job.pickupTime, now)
                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                 .toStdString();
    v->pickupTime = page->job.pickupTime.toStdString();
    v->cj = page->job.cjName.toStdString();
    v->jf = page->job.jfName.toStdString();
    v->op = page->job.operatorCode.toStdString();
    raw::Statement& h = st->header;
    // SQLite numbers parameters from 1, so 0 stands for one the statement does not have. The last
    // five exist only in the archive header and are used only when paid.
    struct Positions {
        int code, cCode, cName, priceType, discount, chalk, date, time, getTime, sum, before, op,
            hint, cj, jf, dn, sy, op_ = 0, getTime_ = 0, pay = 0, n = 0, a = 0;
    };
    // Filled by position, so the order here must follow the members of Positions exactly; a swap
    // would compile and bind values to the wrong columns.
    const Positions at{h.parameter(":_bBatchcode"),
                       h.parameter(":_cCode"),
                       h.parameter(":_cName"),
                       h.parameter(":_cPriceType"),
                       h.parameter(":_cDiscount"),
                       h.parameter(":_cIfChalkItUp"),
                       h.parameter(":_bAcceptDate"),
                       h.parameter(":_bAcceptTime"),
                       h.parameter(":_bGetTime"),
                       h.parameter(":_bSumMoney"),
                       h.parameter(":_bBeforePay"),
                       h.parameter(":_oCode"),
                       h.parameter(":_bHint"),
                       h.parameter(":_cjname"),
                       h.parameter(":_jfname"),
                       h.parameter(":_dnname"),
                       h.parameter(":_syname"),
                       paid ? h.parameter(":_oCode_") : 0,
                       paid ? h.parameter(":_bGetTime_") : 0,
                       paid ? h.parameter(":_bPay") : 0,
                       paid ? h.parameter(":_bIfOpenNation") : 0,
                       paid ? h.parameter(":_bIfOpenArea") : 0};

    return [db, page, check, st, v, at, paid](Probe& p) {
        // An untimed first read of the counter, needed to save the pending lines under the job's
        // number. The timed part reads it again, because that read belongs to the commit's work.
        st->readCounter.step();
        const std::string code(
            reinterpret_cast<const char*>(sqlite3_column_text(st->readCounter.get(), 0)));
        st->readCounter.reset();
        // A fixed key of its own: the pending lines are saved, checked, copied and cleared by it.
        const std::string desk = "bench-reference-desk";
        restock(db->get());
        savePendingLines(db->get(), *page, code, desk);
        check->before();
        const intake::IntakeJob& j = page->job;

        p.start();
        st->readCounter.step();
        // The next number is made while the row is still current, since the reset below ends the
        // life of the text. A counter of "1005" gives "1006".
        const std::string next =
            std::to_string(std::stoll(reinterpret_cast<const char*>(
                               sqlite3_column_text(st->readCounter.get(), 0))) +
                           1);
        st->readCounter.reset();
        // IMMEDIATE takes the write lock now, not at the first write, so no other connection can
        // change the serial numbers, lines or shelf between the checks and the writes.
        st->begin.run();
        // A returned row means the number is in use. Both tables are asked, because a job has its
        // number in one or the other depending on whether it is archived.
        for (raw::Statement* taken : {&st->inOpen, &st->inArchive}) {
            taken->bindText(1, code);
            if (taken->step()) throw std::runtime_error("the serial number is taken");
            taken->reset();
        }
        st->pending.bindText(1, desk);
        // An aggregate without GROUP BY yields one row even for an empty table; with no lines the
        // count is 0 and the NULL sum reads as 0, so the test below still rejects it.
        st->pending.step();
        if (sqlite3_column_int64(st->pending.get(), 0) != 5 ||
            sqlite3_column_int64(st->pending.get(), 1) != j.total.units())
            throw std::runtime_error("the pending lines are not as shown");
        st->pending.reset();
        raw::Statement& h = st->header;
        h.bindText(at.code, code);
        h.bindText(at.cCode, page->customerCode);
        h.bindText(at.cName, page->customerName);
        h.bindText(at.priceType, page->priceType);
        h.bindInt(at.discount, 10);
        // Matches the member picked in jobOnThePage, who has no credit account.
        h.bindInt(at.chalk, 0);
        h.bindText(at.date, v->date);
        h.bindText(at.time, v->time);
        h.bindText(at.getTime, v->pickupTime);
        h.bindInt(at.sum, j.total.units());
        h.bindInt(at.before, j.beforePay.units());
        h.bindText(at.op, v->op);
        h.bindInt(at.hint, j.reminder);
        h.bindText(at.cj, v->cj);
        h.bindText(at.jf, v->jf);
        h.bindText(at.dn, v->empty);
        h.bindText(at.sy, v->empty);
        // These parameters exist only in the archive header. The pay is the full total, as nothing
        // was prepaid on a paid job.
        if (paid) {
            h.bindText(at.op_, v->op);
            h.bindText(at.getTime_, v->stamp);
            h.bindInt(at.pay, j.total.units());
            h.bindInt(at.n, 1);
            h.bindInt(at.a, 0);
        }
        h.run();
        // The stock lines read first; each checked against the shelf under the lock, as the
        // commit does, then lowered.
        std::vector<std::pair<std::string, int64_t>> sold;
        // Collected into a list first, so that this read is finished and reset before the shelf is
        // read and changed.
        st->stockLines.bindText(1, desk);
        while (st->stockLines.step()) {
            const std::string c(
                reinterpret_cast<const char*>(sqlite3_column_text(st->stockLines.get(), 0)));
            // Only codes starting with C, in either case, are kept in stock. Of the five lines
            // this leaves C0001 with 2 and C0002 with 1; the film, prints and service pass by.
            if (c[0] != 'C' && c[0] != 'c') continue;
            sold.emplace_back(c, sqlite3_column_int64(st->stockLines.get(), 1));
        }
        st->stockLines.reset();
        // A separate pass before the lowering, so that a shortage is found before any shelf has
        // been changed.
        for (const auto& [c, quantity] : sold) {
            st->shelf.bindText(1, c);
            // The test is strict: a shelf of 2 still serves a line of 2. The answer is kept in a
            // variable so that the statement can be reset before a possible throw.
            const bool short_ = st->shelf.step() &&
                                sqlite3_column_int64(st->shelf.get(), 0) < quantity;
            st->shelf.reset();
            if (short_) throw std::runtime_error("not enough " + c + " on the shelf");
        }
        for (const auto& [c, quantity] : sold) {
            // The statement adds its parameter, so a sale is bound as a negative: 1000 + (-2)
            // leaves 998.
            st->stock.bindInt(1, -quantity);
            st->stock.bindText(2, c);
            st->stock.run();
        }
        if (paid) {
            // Bound by bare number, so these calls depend on the order of the placeholders in
            // books::sql::kInsertMoneyRecord and must change with it.
            raw::Statement& m = st->money;
            m.bindText(1, code);
            m.bindText(2, v->date);
            m.bindText(3, v->time);
            m.bindInt(4, j.total.units());
            m.bindText(5, v->op);
            m.bindText(6, page->customerCode);
            m.bindInt(7, 1);
            m.bindInt(8, 0);
            m.bindText(9, v->intakeKind);
            m.bindInt(10, 0);  // paid, not booked to a credit account
            m.run();
            // Adds the job's total to the member's running spending; Coalesce in the statement
            // makes a NULL start from 0 instead of staying NULL.
            st->spending.bindInt(1, j.total.units());
            st->spending.bindText(2, page->customerCode);
            st->spending.run();
        }
        if (j.reminder) {
            raw::Statement& r = st->reminder;
            r.bindText(1, code);
            r.bindText(2, page->customerCode);
            r.bindText(3, page->customerName);
            r.bindText(4, v->stamp);
            r.bindText(5, v->due);
            r.bindInt(6, j.total.units());
            r.run();
        }
        // Must come before the copy, which picks lines by both number and desk. The clearing goes
        // by desk alone, so a line still under another number would be deleted without having been
        // copied.
        st->renumber.bindText(1, code);
        st->renumber.bindText(2, desk);
        st->renumber.run();
        st->copy.bindText(1, code);
        st->copy.bindText(2, desk);
        st->copy.run();
        st->clear.bindText(1, desk);
        st->clear.run();
        // Written inside the transaction, so the job and the advanced counter are committed
        // together or not at all.
        st->writeCounter.bindText(1, next);
        st->writeCounter.run();
        // Kept inside the timing, because with the default synchronous mode the wait for the disk
        // falls here.
        st->commit.run();
        p.stop();
        check->after(code, "reference");
    };
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Harness h(argc, argv, "intake commit of five lines");
    // One moment from the harness's recipe for all cases, so dates, stamps and due times are equal
    // on both sides and do not drift during the runs.
    const QDateTime now = h.recipe(0).now();
    // The id names the variant both in its description and in its two cases, so these must stay
    // the same.
    struct Variant {
        const char* id;
        bool paid, syncOff;
        const char* title;
    };
    const Variant variants[] = {
        {"open_sync_off", false, true,
         "intake commit of 5 lines, open job with prepayment and reminder, synchronous=OFF"},
        {"paid_sync_off", true, true,
         "intake commit of 5 lines, paid at intake (archive, money record, spending), "
         "synchronous=OFF"},
        {"open_sync_default", false, false,
         "intake commit of 5 lines, open job with prepayment and reminder, default synchronous"},
        {"paid_sync_default", true, false,
         "intake commit of 5 lines, paid at intake, default synchronous"},
    };
    for (const Variant& v : variants) {
        h.describe(std::string("commit/") + v.id, v.title,
                   "the same statements through the C API, prepared once");
        for (int jobs : h.sizes()) {
            // With the default synchronous mode each commit waits for the disk, so those variants
            // get far fewer iterations.
            const int iterations = v.syncOff ? 300 : 40;
            // Captures the variant by value and the harness by reference, which holds because h
            // outlives h.run(). The shop is copied when the case is set up, not when it is added.
            h.add({"commit", v.id, jobs, Side::Ours, iterations, false, [&h, jobs, v, now] {
                       return ours(writableShop(h.shopFolder(jobs)), v.paid, v.syncOff, now);
                   }});
            h.add({"commit", v.id, jobs, Side::Reference, iterations, false, [&h, jobs, v, now] {
                       return reference(writableShop(h.shopFolder(jobs)), v.paid, v.syncOff, now);
                   }});
        }
    }
    return h.run();
}
