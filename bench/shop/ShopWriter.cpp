/*
 * Writes a finished plan into a new shop database through SQLite's C interface. writePlan sets the
 * connection up for bulk writing and wraps everything in one transaction, in which Writer first
 * stores operators, staff lists, customers and items and then the history. For the history, jobs,
 * payments, settlements, stock-ins and logins become one list of small events sorted by time, and
 * each event is turned into rows from the plan. The master data must go first, because it also
 * loads the staff names the job rows use. A statement that fails raises an exception and leaves
 * the transaction uncommitted.
 */
#include "shop/ShopWriter.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>

#include "data/SearchKeys.h"
#include "intake/PickupTime.h"
#include "shop/ShopWords.h"

namespace pd::bench::plan {
namespace {

[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// One prepared statement, bound left to right.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr) != SQLITE_OK)
            fail(db, sql);
    }
    ~Stmt() { sqlite3_finalize(st_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Callers pass temporaries such as
    // serial() or timeText(), which can be gone by the time run() steps the statement.
    Stmt& text(std::string_view v) {
        sqlite3_bind_text(st_, ++i_, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& integer(int64_t v) {
        sqlite3_bind_int64(st_, ++i_, v);
        return *this;
    }
    Stmt& real(double v) {
        sqlite3_bind_double(st_, ++i_, v);
        return *this;
    }
    Stmt& null() {
        sqlite3_bind_null(st_, ++i_);
        return *this;
    }
    // Runs one insert or update and gets ready for the next row; a statement that returns rows
    // would fail here, as only SQLITE_DONE is accepted. sqlite3_reset keeps the old bindings, so
    // each row must bind all its parameters, or it would silently store a value of the row before.
    void run() {
        if (sqlite3_step(st_) != SQLITE_DONE) fail(db_, sqlite3_sql(st_));
        sqlite3_reset(st_);
        i_ = 0;
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    int i_ = 0;
};

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(db, sql);
}

// Dates and times as the program stores them: "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "HH:mm".
class Clock {
public:
    // Formats the dates of days 0 to days+1 once, so that date() is a mere look-up for each row.
    // Times past the last day, up to the end of day days+1, still find their text.
    explicit Clock(const Plan& p) {
        for (int d = 0; d <= p.days + 1; ++d)
            days_.push_back(
                p.firstDay.addDays(d).toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    }
    // t counts seconds from the first day's midnight and must fall within the table. 90061 is day
    // 1 with 3661 seconds left, which dateTime() shows as 01:01:01.
    const std::string& date(int64_t t) const { return days_[size_t(t / kDay)]; }
    std::string dateTime(int64_t t) const {
        const int s = int(t % kDay);
        char buf[16];
        std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        return date(t) + buf;
    }
    // Drops the seconds and does not round: 37799 (10:29:59) gives 10:29.
    static std::string timeText(int64_t t) {
        const int s = int(t % kDay);
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02d:%02d", s / 3600, s / 60 % 60);
        return buf;
    }

private:
    std::vector<std::string> days_;
};

std::string serial(int job) { return std::to_string(kFirstSerial + job); }

// The order of the values matters: it decides which of two events in the same second is written
// first, so a job's archive row comes before a money record of that second.
enum class Ev : uint8_t { Open, Archive, Return, Money, MonthPay, StockIn, Run };
struct Event {
    int64_t at;
    Ev kind;
    int index;
    // Time, then kind, then index leaves no two events equal. std::sort may reorder equal
    // elements, so without the last two steps the row order, and with it the file, could differ
    // between libraries.
    bool operator<(const Event& o) const {
        if (at != o.at) return at < o.at;
        if (kind != o.kind) return kind < o.kind;
        return index < o.index;
    }
};

class Writer {
public:
    Writer(const Plan& p, sqlite3* db) : p_(p), db_(db), clock_(p) {}

    void writeMasterData(const QString& passwordHash);
    void writeHistory();

private:
    // Staff index -1 means none and becomes an empty text, not NULL. Other indexes need
    // staffNames_ filled, so writeMasterData has to run first.
    const std::string& staff(int8_t index) const {
        static const std::string none;
        return index < 0 ? none : staffNames_[size_t(index)];
    }
    std::string customerCode(int c) const {
        return c < 0 ? std::string() : p_.customers[size_t(c)].code;
    }
    std::string customerName(int c) const {
        return c < 0 ? std::string() : p_.customers[size_t(c)].name;
    }
    std::string priceType(int c) const {
        return c < 0 ? std::string() : kPriceTypes[p_.customers[size_t(c)].priceType];
    }
    std::string jobMemo(const Job& j) const;
    void writeLines(Stmt& st, int job);

    const Plan& p_;
    sqlite3* db_;
    Clock clock_;
    std::vector<std::string> staffNames_;
    // Handed to linesOf for each job and kept as a member so its memory can be reused. writeLines
    // stores whatever is in it, so linesOf must replace the old lines.
    std::vector<Line> lines_;
};

void Writer::writeMasterData(const QString& passwordHash) {
    for (const char* name : words::staffNames()) staffNames_.emplace_back(name);

    Stmt op(db_,
            "INSERT INTO Operation (oUserName, oPassword, oName, oCode, oGrade, oMemo) "
            "VALUES (?,?,?,?,?,'')");
    const std::string hash = passwordHash.toStdString();
    for (const Operator& o : kOperators)
        op.text(o.user).text(hash).text(o.name).text(o.code).integer(o.grade).run();

    Stmt cfg(db_, "INSERT INTO Config (CfgName, CfgValue, CfgMemo) VALUES (?,?,?)");
    const char* lists[4][2] = {{"cj_name", "冲卷人员"},
                               {"jf_name", "机房人员"},
                               {"dn_name", "电脑人员"},
                               {"sy_name", "摄影人员"}};
    // One Config row for each person, all of a list under the same CfgName. The order of lists
    // must match p_.staff: cj, jf, dn, sy.
    for (size_t l = 0; l < 4; ++l)
        for (int s : p_.staff[l])
            cfg.text(lists[l][0]).text(staffNames_[size_t(s)]).text(lists[l][1]).run();
    // The counter is set to the first unused serial. Three jobs take 100000001 to 100000003, so
    // serial(3) gives 100000004, which is above them all as verifyShop demands. An UPDATE that
    // matches nothing raises no error, so the _batchcode row must already exist.
    Stmt counter(db_, "UPDATE Config SET CfgValue=? WHERE CfgName='_batchcode'");
    counter.text(serial(int(p_.jobs.size()))).run();

    Stmt cust(db_,
              "INSERT INTO Customer (cCode, cName, cCompany, cPriceType, cAddress, cPostCode, "
              "cTelephone, cEMail, cBirthday, cAddUpMoney, cDiscount, cIfChalkItUp, cMemo, cKeys) "
              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const Customer& c : p_.customers) {
        cust.text(c.code).text(c.name).text(c.company).text(kPriceTypes[c.priceType]);
        cust.text(c.address).text(c.postCode).text(c.phone).text(c.email);
        // NULL, not an empty text, marks a missing birthday: countShop counts the rows where
        // cBirthday IS NOT NULL.
        if (c.birthday.isValid())
            cust.text(c.birthday.toString(QStringLiteral("yyyy-MM-dd")).toStdString());
        else
            cust.null();
        cust.integer(c.addUpMoney).real(c.discount).integer(c.credit).text(c.memo);
        // The search key the program keeps with every customer it writes.
        cust.text(searchkeys::keyOf(QString::fromStdString(c.name), QString::fromStdString(c.phone))
                      .toStdString())
            .run();
    }

    Stmt item(db_,
              "INSERT INTO Service (sCode, sName, sUnit, sType, sNumber, sMinNumber, sCostPrice, "
              "sNormalPrice, sMemberPrice, sTradePrice, sNormalVIPPrice, sMemberVIPPrice, "
              "sTradeVIPPrice, sDecimal, sModifyPrice, sPress, sMemo, sKeys) "
              "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (const Item& it : p_.items) {
        item.text(it.code).text(it.name).text(it.unit).text(words::categoryText(it.letter));
        item.integer(it.stock).integer(it.minStock).integer(it.cost);
        for (int64_t price : it.prices) item.integer(price);
        item.integer(it.decimal).integer(it.modifyPrice).integer(it.press).text(it.memo);
        item.text(searchkeys::keyOf(QString::fromStdString(it.name)).toStdString()).run();
    }
}

// Joins the job's remark, if any, and for a repaid job the pickup time. bGetTime_ of such a job
// holds the repayment moment, so the memo is the one place where the pickup is stored. verifyShop
// searches for these words.
std::string Writer::jobMemo(const Job& j) const {
    std::string memo = j.remark < 0 ? std::string() : words::jobRemarks()[size_t(j.remark)];
    // A repayment keeps the day the job really went out.
    if (j.kind == Kind::Repaid) memo += "真正的取件日期:" + clock_.dateTime(j.pickedUpAt);
    return memo;
}

// Regenerates the lines from the job's seed and inserts them through st, which decides the table;
// all three line statements share one column list. The quantity is held in tenths, so 15 is stored
// as 1.5.
void Writer::writeLines(Stmt& st, int job) {
    p_.linesOf(p_.jobs[size_t(job)], lines_);
    const std::string code = serial(job);
    for (const Line& l : lines_) {
        const Item& it = p_.items[size_t(l.item)];
        st.text(code).text(it.code).text(it.name).real(l.quantityTenths / 10.0).text(it.unit);
        st.integer(l.price).integer(l.money).integer(l.urgent);
        st.text(l.remark < 0 ? "" : words::lineRemarks()[size_t(l.remark)]).run();
    }
}

void Writer::writeHistory() {
    std::vector<Event> events;
    events.reserve(p_.jobs.size() + p_.money.size() + p_.monthPays.size() + p_.stockIns.size() +
                   p_.runs.size());
    for (int i = 0; i < int(p_.jobs.size()); ++i) {
        const Job& j = p_.jobs[size_t(i)];
        const Ev kind = j.place == Place::Open       ? Ev::Open
                        : j.place == Place::Returned ? Ev::Return
                                                     : Ev::Archive;
        // Every job, an open one too, takes its place by archivedAt and not by its intake.
        events.push_back({j.archivedAt, kind, i});
    }
    for (int i = 0; i < int(p_.money.size()); ++i)
        events.push_back({p_.money[size_t(i)].at, Ev::Money, i});
    for (int i = 0; i < int(p_.monthPays.size()); ++i)
        events.push_back({p_.monthPays[size_t(i)].at, Ev::MonthPay, i});
    for (int i = 0; i < int(p_.stockIns.size()); ++i)
        events.push_back({p_.stockIns[size_t(i)].at, Ev::StockIn, i});
    for (int i = 0; i < int(p_.runs.size()); ++i) {
        const Run& r = p_.runs[size_t(i)];
        events.push_back({r.day * kDay + r.logout, Ev::Run, i});
    }
    std::sort(events.begin(), events.end());

    // These 18 columns are shared by open and archived jobs. bindHeader binds the first twelve,
    // the caller adds bHint and bMemo, and bindStaff the last four; a change in the order here has
    // to be made there too.
    const char* header =
        "bBatchCode, cCode, cName, cPriceType, cDiscount, cIfChalkItUp, bAcceptDate, "
        "bAcceptTime, bGetTime, bSumMoney, bBeforePay, oCode, bHint, bMemo, cjname, jfname, "
        "dnname, syname";
    Stmt open(db_, (std::string("INSERT INTO BusinessMain (") + header +
                    ") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                       .c_str());
    Stmt archive(db_, (std::string("INSERT INTO BusinessMainBAK (") + header +
                       ", oCode_, bGetTime_, bPay, bIfOpenNation, bIfOpenArea) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                          .c_str());
    Stmt giveBack(db_,
                  "INSERT INTO ReturnMain (bBatchCode, cCode, cName, cPriceType, cDiscount, "
                  "bAcceptDate, bAcceptTime, bGetTime, bSumMoney, bBeforePay, oCode, bMemo, bHint, "
                  "cjname, jfname, dnname, syname, oCode_, bReturnTime_, bReturnMoney_) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const char* lineColumns =
        " (bBatchCode, sCode, sName, bNumber, sUnit, bPrice, bMoney, bPress, bMemo) "
        "VALUES (?,?,?,?,?,?,?,?,?)";
    Stmt openLines(db_, (std::string("INSERT INTO BusinessSec") + lineColumns).c_str());
    Stmt archivedLines(db_, (std::string("INSERT INTO BusinessSecBAK") + lineColumns).c_str());
    Stmt returnedLines(db_, (std::string("INSERT INTO ReturnSec") + lineColumns).c_str());
    Stmt hint(db_,
              "INSERT INTO Hint (bBatchCode, cCode, cName, bAcceptTime, bGetTime, bSumMoney) "
              "VALUES (?,?,?,?,?,?)");
    Stmt money(db_,
               "INSERT INTO ZAcc (aBatchCode, aDate, aTime, aSumMoney, oCode, cCode, "
               "aIfOpenNation, aIfOpenArea) VALUES (?,?,?,?,?,?,?,?)");
    Stmt monthPay(db_,
                  "INSERT INTO MonthPay (CCode, CName, pMoney, pDate, pTime, oCode) "
                  "VALUES (?,?,?,?,?,?)");
    Stmt stockIn(db_,
                 "INSERT INTO ServiceInput (siCode, siName, siNumber, siDate, siTime, "
                 "oiCode, siMemo) VALUES (?,?,?,?,?,?,'')");
    Stmt useLog(db_,
                "INSERT INTO UseLog (oCode, oName, lDate, lLoginTime, lLogoutTime, lMemo) "
                "VALUES (?,?,?,?,?,'')");

    // withChalk is false for returns, whose statement has no credit column; binding it would shift
    // every later value by one. Returns also take bMemo before bHint, which is why those two are
    // left to the caller.
    auto bindHeader = [&](Stmt& st, int i, bool withChalk) {
        const Job& j = p_.jobs[size_t(i)];
        const bool credit = j.customer >= 0 && p_.customers[size_t(j.customer)].credit;
        st.text(serial(i)).text(customerCode(j.customer)).text(customerName(j.customer));
        st.text(priceType(j.customer)).integer(10);
        if (withChalk) st.integer(credit);
        st.text(clock_.date(j.intake)).text(Clock::timeText(j.intake));
        st.text(p_.pickupChoices[j.pickupChoice].toStdString());
        st.integer(j.total).integer(j.beforePay).text(kOperators[j.op].code);
    };
    auto bindStaff = [&](Stmt& st, const Job& j) {
        st.text(staff(j.cj)).text(staff(j.jf)).text(staff(j.dn)).text(staff(j.sy));
    };

    for (const Event& e : events) {
        switch (e.kind) {
            case Ev::Open: {
                const Job& j = p_.jobs[size_t(e.index)];
                bindHeader(open, e.index, true);
                open.integer(j.hint).text(jobMemo(j));
                bindStaff(open, j);
                open.run();
                writeLines(openLines, e.index);
                // Only open jobs get a Hint row; archived and returned ones keep just the bHint
                // flag. verifyShop reports a reminder whose job is not open. The due time is
                // worked out from the pickup text and the intake moment.
                if (j.hint) {
                    const QDateTime taken = p_.moment(j.intake);
                    const QDateTime due =
                        intake::reminderTime(p_.pickupChoices[j.pickupChoice], taken);
                    hint.text(serial(e.index))
                        .text(customerCode(j.customer))
                        .text(customerName(j.customer));
                    hint.text(clock_.dateTime(j.intake));
                    hint.text(due.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
                    hint.integer(j.total).run();
                }
                break;
            }
            case Ev::Archive: {
                const Job& j = p_.jobs[size_t(e.index)];
                bindHeader(archive, e.index, true);
                archive.integer(j.hint).text(jobMemo(j));
                bindStaff(archive, j);
                archive.text(kOperators[j.op_].code)
                    .text(clock_.dateTime(j.getTime_))
                    .integer(j.pay);
                archive.integer(j.invoiceN).integer(j.invoiceA).run();
                writeLines(archivedLines, e.index);
                break;
            }
            case Ev::Return: {
                const Job& j = p_.jobs[size_t(e.index)];
                bindHeader(giveBack, e.index, false);
                giveBack.text(jobMemo(j)).integer(j.hint);
                bindStaff(giveBack, j);
                giveBack.text(kOperators[j.op_].code).text(clock_.dateTime(j.archivedAt));
                giveBack.integer(j.returnMoney).run();
                writeLines(returnedLines, e.index);
                break;
            }
            case Ev::Money: {
                const MoneyRecord& m = p_.money[size_t(e.index)];
                // A money record has no operator, customer or invoice flags of its own; they are
                // read from its job, so both rows agree.
                const Job& j = p_.jobs[size_t(m.job)];
                money.text(serial(m.job)).text(clock_.date(m.at)).text(Clock::timeText(m.at));
                money.integer(m.amount).text(kOperators[j.op_].code).text(customerCode(j.customer));
                money.integer(j.invoiceN).integer(j.invoiceA).run();
                break;
            }
            case Ev::MonthPay: {
                const MonthPayment& m = p_.monthPays[size_t(e.index)];
                monthPay.text(customerCode(m.customer)).text(customerName(m.customer));
                monthPay.integer(m.amount).text(clock_.date(m.at)).text(Clock::timeText(m.at));
                monthPay.text(kOperators[m.op].code).run();
                break;
            }
            case Ev::StockIn: {
                const StockIn& s = p_.stockIns[size_t(e.index)];
                const Item& it = p_.items[size_t(s.item)];
                stockIn.text(it.code).text(it.name).integer(s.quantity);
                stockIn.text(clock_.date(s.at)).text(Clock::timeText(s.at));
                stockIn.text(kOperators[s.op].code).run();
                break;
            }
            case Ev::Run: {
                const Run& r = p_.runs[size_t(e.index)];
                const int64_t day = int64_t(r.day) * kDay;
                useLog.text(kOperators[r.op].code).text(kOperators[r.op].name);
                useLog.text(clock_.date(day)).text(Clock::timeText(day + r.login));
                useLog.text(Clock::timeText(day + r.logout)).run();
                break;
            }
        }
    }
}

}  // namespace

// Needs the tables in place and no open transaction. On an exception there is no rollback, and
// with the journal off SQLite could not do a dependable one, so the caller must throw the file
// away.
void writePlan(const Plan& plan, sqlite3* db, const QString& operatorPasswordHash) {
    // Written once and thrown away if anything fails: no journal, no waiting for the disk.
    exec(db, "PRAGMA journal_mode=OFF");
    exec(db, "PRAGMA synchronous=OFF");
    // A negative size is in KiB: 262144 KiB make 256 MiB of page cache.
    exec(db, "PRAGMA cache_size=-262144");
    exec(db, "BEGIN");
    Writer w(plan, db);
    w.writeMasterData(operatorPasswordHash);
    w.writeHistory();
    exec(db, "COMMIT");
    // Goes back to the rollback journal for whatever the connection does next, and has to wait for
    // COMMIT for the same reason.
    exec(db, "PRAGMA journal_mode=DELETE");
}

}  // namespace pd::bench::plan
