#include "data/Schema.h"

#include <QList>

#include "data/Database.h"
#include "data/DbError.h"
#include "data/Passwords.h"
#include "data/schema/MeansList.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {
namespace {

struct Column {
    const char* name;
    const char* type;  // declared type, read back by the engine to tell the column's kind
    const char* extra = "";
};

struct Table {
    const char* name;
    QList<Column> columns;
};

// Defaults: money, numbers and flags start at 0 (an archived copy gets bPay 0 and sums never meet
// an empty value); texts and memos start as '' so a job without a customer groups with the other
// walk-in jobs and a remark appended to an empty memo is not lost.
#define PD_AUTO {"_index", "INTEGER", "PRIMARY KEY AUTOINCREMENT"}

const QList<Column>& jobHeaderColumns() {
    static const QList<Column> columns{
        {"bBatchCode", "TEXT(12)"},   {"cCode", "TEXT(20)"},      {"cName", "TEXT(50)"},
        {"cPriceType", "TEXT(20)"},   {"cDiscount", "INTEGER"},   {"cIfChalkItUp", "FLAG"},
        {"bAcceptDate", "DATE"},      {"bAcceptTime", "TIMETEXT"}, {"bGetTime", "TEXT(20)"},
        {"bSumMoney", "MONEY"},       {"bBeforePay", "MONEY"},    {"oCode", "TEXT(2)"},
        {"bHint", "FLAG"},            {"bMemo", "MEMO"},          {"cjname", "TEXT(50)"},
        {"jfname", "TEXT(50)"},       {"dnname", "TEXT(50)"},     {"syname", "TEXT(50)"},
    };
    return columns;
}

// A money record of ZAcc; AuditMoney keeps the same columns for the records a return removed.
const QList<Column>& moneyRecordColumns() {
    static const QList<Column> columns{
        {"aBatchCode", "TEXT(12)"}, {"aDate", "DATE"}, {"aTime", "TIMETEXT"},
        {"aSumMoney", "MONEY"},     {"oCode", "TEXT(2)"}, {"cCode", "TEXT(20)"},
        {"aIfOpenNation", "FLAG"},  {"aIfOpenArea", "FLAG"},
        // Which desk operation took the money ('' for records older than the column), and
        // whether it was booked to a credit customer's monthly account instead of paid: the
        // day close counts cash by these.
        {"aKind", "TEXT(12)"},      {"aOnAccount", "FLAG"},
        // How the money came or went (books/Payment.h): 现金, 微信, ...; '' for a booking to a
        // monthly account, which no money came by. Last, where a step adds it to an older file.
        {"aMethod", "TEXT(20)"},
    };
    return columns;
}

const QList<Column>& lineColumns() {
    static const QList<Column> columns{
        PD_AUTO,
        {"bBatchCode", "TEXT(12)"}, {"sCode", "TEXT(20)"}, {"sName", "TEXT(50)"},
        {"bNumber", "DOUBLE"},      {"sUnit", "TEXT(20)"}, {"bPrice", "MONEY"},
        {"bMoney", "MONEY"},        {"bPress", "FLAG"},    {"bMemo", "MEMO"},
    };
    return columns;
}

QList<Column> withUniqueBatchCode(QList<Column> columns) {
    for (Column& c : columns)
        if (qstrcmp(c.name, "bBatchCode") == 0) c.extra = "UNIQUE";
    return columns;
}

const QList<Table>& tables() {
    static const QList<Table> all = [] {
        QList<Table> t;
        t.append({"BusinessMain", withUniqueBatchCode(jobHeaderColumns())});
        t.append({"BusinessSec", lineColumns()});
        // Pending lines belong to the desk (the running program) that saves them.
        QList<Column> pending = lineColumns();
        pending.append(Column{"bDeskKey", "TEXT(40)"});
        t.append({"BusinessSec_Temp", pending});
        QList<Column> archived = withUniqueBatchCode(jobHeaderColumns());
        archived.append({{"oCode_", "TEXT(2)"},
                         {"bGetTime_", "DATETIME"},
                         {"bPay", "MONEY"},
                         {"bIfOpenNation", "FLAG"},
                         {"bIfOpenArea", "FLAG"}});
        t.append({"BusinessMainBAK", archived});
        t.append({"BusinessSecBAK", lineColumns()});
        t.append({"ReturnMain",
                  {{"bBatchCode", "TEXT(12)"},  {"cCode", "TEXT(20)"},
                   {"cName", "TEXT(50)"},       {"cPriceType", "TEXT(20)"},
                   {"cDiscount", "INTEGER"},    {"bAcceptDate", "DATE"},
                   {"bAcceptTime", "TIMETEXT"}, {"bGetTime", "TEXT(20)"},
                   {"bSumMoney", "MONEY"},      {"bBeforePay", "MONEY"},
                   {"oCode", "TEXT(2)"},        {"bMemo", "MEMO"},
                   {"bHint", "FLAG"},           {"cjname", "TEXT(50)"},
                   {"jfname", "TEXT(50)"},      {"dnname", "TEXT(50)"},
                   {"syname", "TEXT(50)"},      {"oCode_", "TEXT(2)"},
                   {"bReturnTime_", "DATETIME"}, {"bReturnMoney_", "MONEY"}}});
        t.append({"ReturnSec", lineColumns()});
        t.append({"Customer",
                  {PD_AUTO,
                   {"cCode", "TEXT(20)", "UNIQUE"},
                   {"cName", "TEXT(50)"},
                   {"cCompany", "TEXT(100)"},
                   {"cPriceType", "TEXT(20)"},
                   {"cAddress", "TEXT(100)"},
                   {"cPostCode", "TEXT(10)"},
                   {"cTelephone", "TEXT(30)"},
                   {"cEMail", "TEXT(50)"},
                   {"cBirthday", "DATE"},
                   {"cAddUpMoney", "MONEY"},
                   {"cDiscount", "DOUBLE"},
                   {"cIfChalkItUp", "FLAG"},
                   {"cMemo", "MEMO"},
                   // The name, its pinyin initials and the telephone numbers as a search reads
                   // them (SearchKeys.h); last, where a step adds it to an older file.
                   {"cKeys", "KEYS"}}});
        t.append({"Service",
                  {PD_AUTO,
                   {"sCode", "TEXT(20)", "UNIQUE"},
                   {"sName", "TEXT(50)"},
                   {"sUnit", "TEXT(20)"},
                   {"sType", "TEXT(20)"},
                   // Whole pieces, or decimals for an item sold by decimal quantities.
                   {"sNumber", "DOUBLE"},
                   {"sMinNumber", "INTEGER"},
                   {"sCostPrice", "MONEY"},
                   {"sNormalPrice", "MONEY"},
                   {"sMemberPrice", "MONEY"},
                   {"sTradePrice", "MONEY"},
                   {"sNormalVIPPrice", "MONEY"},
                   {"sMemberVIPPrice", "MONEY"},
                   {"sTradeVIPPrice", "MONEY"},
                   {"sDecimal", "FLAG"},
                   {"sModifyPrice", "FLAG"},
                   {"sPress", "INTEGER"},
                   {"sMemo", "MEMO"},
                   {"sKeys", "KEYS"}}});
        t.append({"ServiceInput",
                  {{"siCode", "TEXT(20)"},
                   {"siName", "TEXT(50)"},
                   {"siNumber", "DOUBLE"},
                   {"siDate", "DATE"},
                   {"siTime", "TIMETEXT"},
                   {"oiCode", "TEXT(2)"},
                   {"siMemo", "TEXT(255)"}}});
        t.append({"Operation",
                  {PD_AUTO,
                   {"oUserName", "TEXT(12)", "UNIQUE"},
                   {"oPassword", "TEXT(128)"},  // an argon2id string is about 100 characters
                   {"oName", "TEXT(8)"},
                   {"oCode", "TEXT(2)"},
                   {"oGrade", "BYTE", "CHECK (oGrade BETWEEN 0 AND 255)"},
                   {"oMemo", "MEMO"}}});
        t.append({"UseLog",
                  {PD_AUTO,
                   {"oCode", "TEXT(2)"},
                   {"oName", "TEXT(8)"},
                   {"lDate", "DATE"},
                   {"lLoginTime", "TIMETEXT"},
                   {"lLogoutTime", "TIMETEXT"},
                   {"lMemo", "MEMO"}}});
        t.append({"Config",
                  {PD_AUTO,
                   {"CfgName", "TEXT(50)"},
                   {"CfgValue", "TEXT(255)"},
                   {"CfgMemo", "TEXT(50)"}}});
        t.append({"Hint",
                  {{"bBatchCode", "TEXT(12)"},
                   {"cCode", "TEXT(20)"},
                   {"cName", "TEXT(50)"},
                   {"bAcceptTime", "DATETIME"},
                   {"bGetTime", "DATETIME"},
                   {"bSumMoney", "MONEY"}}});
        t.append({"ZAcc", moneyRecordColumns()});
        // One row per running program: who it is, and when it last said it still runs.
        t.append({"Desk",
                  {{"dKey", "TEXT(40)", "UNIQUE"},
                   {"dHost", "TEXT(100)"},
                   {"dProcess", "INTEGER"},
                   {"dStarted", "DATETIME"},
                   {"dHeartbeat", "DATETIME"}}});
        t.append({"MonthPay",
                  {{"CCode", "TEXT(20)"},
                   {"CName", "TEXT(50)"},
                   {"pMoney", "MONEY"},
                   {"pDate", "DATE"},
                   {"pTime", "TIMETEXT"},
                   {"oCode", "TEXT(2)"}}});
        // The audit trail: one row per sensitive change, written with the change itself and
        // never deleted by the program.
        t.append({"Audit",
                  {PD_AUTO,
                   {"auTime", "DATETIME"},
                   {"oCode", "TEXT(2)"},
                   {"oName", "TEXT(8)"},
                   {"auKind", "TEXT(20)"},
                   {"auKey", "TEXT(20)"},
                   {"auWhat", "MEMO"},
                   {"auOld", "MEMO"},
                   {"auNew", "MEMO"},
                   {"auAllowedBy", "TEXT(30)"}}});
        // The money records a return removed from ZAcc, kept with the audit row of the return
        // (auIndex), so a day closed again still counts the money taken that day.
        t.append({"AuditMoney", QList<Column>{{"auIndex", "INTEGER"}} + moneyRecordColumns()});
        // Each close of a day's cash ("日结对账"); closing a day again adds a row.
        t.append({"DayClose",
                  {PD_AUTO,
                   {"dDay", "DATE"},
                   {"dOperator", "TEXT(2)"},  // whose figures; '' for every operator
                   {"dExpected", "MONEY"},
                   {"dCounted", "MONEY"},
                   {"dDifference", "MONEY"},
                   {"oCode", "TEXT(2)"},  // who closed
                   {"oName", "TEXT(8)"},
                   {"dClosedAt", "DATETIME"}}});
        // A job the lab has finished (完工登记): when, by whom, and the customer it was marked
        // for. One row per job; it goes with its job (finishedMarkTriggerScript).
        t.append({"Finished",
                  {PD_AUTO,
                   {"bBatchCode", "TEXT(12)", "UNIQUE"},
                   {"cCode", "TEXT(20)"},
                   {"cName", "TEXT(50)"},
                   {"fTime", "DATETIME"},
                   {"oCode", "TEXT(2)"},
                   {"oName", "TEXT(8)"}}});
        // The outbox of ready notices: written in the transaction of the mark, taken and
        // delivered by a desk's sender. nState: queued (waiting, or waiting for its next try at
        // nNextTry), sending (claimed by nDesk at nClaimed), sent, failed, cancelled.
        t.append({"Notice",
                  {PD_AUTO,
                   {"fIndex", "INTEGER"},  // the Finished row it was queued with
                   {"bBatchCode", "TEXT(12)"},
                   {"cCode", "TEXT(20)"},
                   {"cName", "TEXT(50)"},
                   {"nChannel", "TEXT(10)"},  // mail or sms
                   {"nAddress", "TEXT(254)"},  // a checked e-mail address or mobile number
                   {"nText", "MEMO"},
                   {"nState", "TEXT(10)"},
                   {"nTries", "INTEGER"},
                   {"nQueued", "DATETIME"},
                   {"nNextTry", "DATETIME"},
                   {"nDesk", "TEXT(40)"},
                   {"nClaimed", "DATETIME"},
                   {"nSent", "DATETIME"},
                   {"nLastError", "MEMO"},
                   {"nAnswer", "MEMO"}}});
        return t;
    }();
    return all;
}
#undef PD_AUTO

const Table* findTable(const QString& name) {
    for (const Table& t : tables())
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

QString columnDefinition(const Column& c) {
    const QString type = QLatin1String(c.type);
    QString def = QStringLiteral("%1 %2").arg(QLatin1String(c.name), type);
    const bool autoNumber = qstrcmp(c.name, "_index") == 0;
    if (type == QLatin1String("MONEY"))
        // An amount is a whole number of ten-thousandths and nothing else. "BLOB" takes away the
        // column's affinity, so a stray 12.0 or '12' is refused by the CHECK instead of being
        // quietly turned into 12 ten-thousandths; the first word still names its kind.
        def += QStringLiteral(" BLOB DEFAULT 0 CHECK (typeof(%1) IN ('integer', 'null'))")
                   .arg(QLatin1String(c.name));
    else if (type == QLatin1String("KEYS"))
        // A search key: text, and NULL until it is made (a row another program wrote).
        def += QStringLiteral(" TEXT");
    else if (type == QLatin1String("MEMO"))
        // "MEMO TEXT": SQLite gives a MEMO column numeric affinity, which would turn a remark
        // "007" into 7; the second word gives it text affinity, the first still names its kind.
        def += QStringLiteral(" TEXT COLLATE NOCASE DEFAULT ''");
    else if (type.startsWith(QLatin1String("TEXT")) || type == QLatin1String("TIMETEXT"))
        def += QStringLiteral(" COLLATE NOCASE DEFAULT ''");
    else if (!autoNumber && type != QLatin1String("DATE") && type != QLatin1String("DATETIME"))
        def += QStringLiteral(" DEFAULT 0");
    if (*c.extra) def += QLatin1Char(' ') + QLatin1String(c.extra);
    return def;
}

// A job's lines go with its header. Returned serial numbers may repeat in ReturnMain, so the
// lines stay while another header of the same number is still there.
QString lineTrigger(const char* header, const char* lines) {
    return QStringLiteral(
               "CREATE TRIGGER %1_lines_go_with_header AFTER DELETE ON %1 BEGIN "
               "DELETE FROM %2 WHERE bBatchCode = OLD.bBatchCode AND NOT EXISTS "
               "(SELECT 1 FROM %1 WHERE bBatchCode = OLD.bBatchCode); END;\n")
        .arg(QLatin1String(header), QLatin1String(lines));
}

}  // namespace

QStringList tableNames() {
    QStringList names;
    for (const Table& t : tables()) names << QLatin1String(t.name);
    return names;
}

QStringList columnNames(const QString& table) {
    QStringList names;
    if (const Table* t = findTable(table))
        for (const Column& c : t->columns) names << QLatin1String(c.name);
    return names;
}

bool isTable(const QString& name) { return findTable(name) != nullptr; }

bool isColumn(const QString& table, const QString& column) {
    return !columnName(table, column).isEmpty();
}

QString tableName(const QString& name) {
    const Table* t = findTable(name);
    return t ? QString::fromLatin1(t->name) : QString();
}

QString columnName(const QString& table, const QString& column) {
    // Asked at every lookup the data module makes: no list is built for it.
    if (const Table* t = findTable(table))
        for (const Column& c : t->columns)
            if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(c.name);
    return QString();
}

QString columnDefinition(const QString& table, const QString& column) {
    if (const Table* t = findTable(table))
        for (const Column& c : t->columns)
            if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return columnDefinition(c);
    return QString();
}

QString declaredType(const QString& table, const QString& column) {
    if (const Table* t = findTable(table))
        for (const Column& c : t->columns)
            if (column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return QString::fromLatin1(c.type);
    return QString();
}

QString tableDefinition(const QString& table, const QString& createAs) {
    const Table* t = findTable(table);
    if (!t) return QString();
    QStringList defs;
    for (const Column& c : t->columns) defs << columnDefinition(c);
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n);\n")
        .arg(createAs.isEmpty() ? QString::fromLatin1(t->name) : createAs,
             defs.join(QStringLiteral(",\n  ")));
}

QString indexAndLineTriggerScript() {
    QString sql;
    // Lines are read by their job's serial number everywhere.
    for (const char* lines : {"BusinessSec", "BusinessSecBAK", "ReturnSec", "BusinessSec_Temp"})
        sql += QStringLiteral("CREATE INDEX %1_by_batch ON %1 (bBatchCode);\n")
                   .arg(QLatin1String(lines));
    sql += QStringLiteral("CREATE INDEX ReturnMain_by_batch ON ReturnMain (bBatchCode);\n");
    sql += lineTrigger("BusinessMain", "BusinessSec");
    sql += lineTrigger("BusinessMainBAK", "BusinessSecBAK");
    sql += lineTrigger("ReturnMain", "ReturnSec");
    return sql;
}

QString searchIndexScript() {
    // Every filter and order of the windows over the years' rows: the business query's customer,
    // intake day, pickup time and operators, the goods sales, reminders, the login log, the
    // money journal, the monthly payments and the returns. Without them each of those lists
    // reads the whole archive. (The intake day, the pickup time and the money journal's day
    // have theirs among the day close's, auditIndexScript.)
    static const char* const indexes[][3] = {
        {"BusinessMainBAK_by_customer", "BusinessMainBAK", "cCode, bGetTime_"},
        {"BusinessMainBAK_by_operator", "BusinessMainBAK", "oCode"},
        {"BusinessMainBAK_by_pickup_operator", "BusinessMainBAK", "oCode_"},
        {"BusinessMain_by_accept_date", "BusinessMain", "bAcceptDate"},
        // Item codes are compared without regard to case ("sCode Like 'C%'").
        {"BusinessSecBAK_by_item", "BusinessSecBAK", "sCode COLLATE NOCASE"},
        {"BusinessSec_by_item", "BusinessSec", "sCode COLLATE NOCASE"},
        {"Hint_by_pickup_time", "Hint", "bGetTime"},
        {"UseLog_by_operator", "UseLog", "oCode"},
        {"UseLog_by_date", "UseLog", "lDate"},
        {"ZAcc_by_batch", "ZAcc", "aBatchCode"},
        {"MonthPay_by_date", "MonthPay", "pDate"},
        {"ReturnMain_by_return_time", "ReturnMain", "bReturnTime_"},
    };
    QString sql;
    for (const auto& ix : indexes)
        sql += QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3);\n")
                   .arg(QLatin1String(ix[0]), QLatin1String(ix[1]), QLatin1String(ix[2]));
    return sql;
}

QString serialNumberTriggerScript() {
    // A serial number belongs to one job, open or archived. The pickup moves a job by copying its
    // header into the archive before deleting the open one: that copy (same number, same intake
    // moment, same customer) is let through; any other archived row whose number an open job
    // holds is refused, and so is an open job whose number is archived.
    const QString refused = QStringLiteral(
        "SELECT RAISE(ABORT, '流水号已经用过: 同一个流水号不能同时属于未取件和已取件的业务'); END;\n");
    const QString inArchive = QStringLiteral(
        "WHEN EXISTS (SELECT 1 FROM BusinessMainBAK a WHERE a.bBatchCode = NEW.bBatchCode) BEGIN ");
    const QString otherOpenJob = QStringLiteral(
        "WHEN EXISTS (SELECT 1 FROM BusinessMain m WHERE m.bBatchCode = NEW.bBatchCode AND NOT "
        "(m.bAcceptDate IS NEW.bAcceptDate AND m.bAcceptTime IS NEW.bAcceptTime AND "
        "m.cCode IS NEW.cCode AND m.cName IS NEW.cName)) BEGIN ");
    const QString openJob = QStringLiteral(
        "WHEN EXISTS (SELECT 1 FROM BusinessMain m WHERE m.bBatchCode = NEW.bBatchCode) BEGIN ");
    QString sql;
    sql += QStringLiteral("CREATE TRIGGER IF NOT EXISTS BusinessMain_serial_insert BEFORE INSERT ON "
                          "BusinessMain ") + inArchive + refused;
    sql += QStringLiteral("CREATE TRIGGER IF NOT EXISTS BusinessMain_serial_update BEFORE UPDATE OF "
                          "bBatchCode ON BusinessMain ") + inArchive + refused;
    sql += QStringLiteral("CREATE TRIGGER IF NOT EXISTS BusinessMainBAK_serial_insert BEFORE INSERT "
                          "ON BusinessMainBAK ") + otherOpenJob + refused;
    sql += QStringLiteral("CREATE TRIGGER IF NOT EXISTS BusinessMainBAK_serial_update BEFORE UPDATE "
                          "OF bBatchCode ON BusinessMainBAK ") + openJob + refused;
    return sql;
}

QString finishedMarkTriggerScript() {
    // The mark belongs to its job, open or archived: a pickup moves the job (its archived copy is
    // written before the open one goes), a return or a purge ends it, and a serial number used
    // again later starts unmarked.
    QString sql;
    for (const char* table : {"BusinessMain", "BusinessMainBAK"})
        sql += QStringLiteral(
                   "CREATE TRIGGER IF NOT EXISTS %1_mark_goes_with_job AFTER DELETE ON %1 BEGIN "
                   "DELETE FROM Finished WHERE bBatchCode = OLD.bBatchCode AND NOT EXISTS "
                   "(SELECT 1 FROM BusinessMain WHERE bBatchCode = OLD.bBatchCode) AND NOT EXISTS "
                   "(SELECT 1 FROM BusinessMainBAK WHERE bBatchCode = OLD.bBatchCode); END;\n")
                   .arg(QLatin1String(table));
    return sql;
}

QString noticeIndexScript() {
    // The sender looks for notices due by state and time; the window lists a day's marks with
    // their notices; settling a job cancels its notices.
    return QStringLiteral(
        "CREATE INDEX IF NOT EXISTS Finished_by_time ON Finished (fTime);\n"
        "CREATE INDEX IF NOT EXISTS Notice_by_state ON Notice (nState, nNextTry);\n"
        "CREATE INDEX IF NOT EXISTS Notice_by_batch ON Notice (bBatchCode);\n"
        "CREATE INDEX IF NOT EXISTS Notice_by_mark ON Notice (fIndex);\n");
}

QString pendingLinesByDeskScript() {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS BusinessSec_Temp_by_desk ON BusinessSec_Temp (bDeskKey);\n");
}

QString auditIndexScript() {
    // The audit window lists a range of days, newest first; the day close reads one day of the
    // money journal, of the archive's intakes and pickups, and its earlier closes, which in a
    // five-year shop would each be a scan of every row.
    return QStringLiteral(
        "CREATE INDEX IF NOT EXISTS Audit_by_time ON Audit (auTime);\n"
        "CREATE INDEX IF NOT EXISTS AuditMoney_by_day ON AuditMoney (aDate);\n"
        "CREATE INDEX IF NOT EXISTS DayClose_by_day ON DayClose (dDay);\n"
        "CREATE INDEX IF NOT EXISTS ZAcc_by_day ON ZAcc (aDate);\n"
        "CREATE INDEX IF NOT EXISTS BusinessMainBAK_by_accept ON BusinessMainBAK (bAcceptDate);\n"
        "CREATE INDEX IF NOT EXISTS BusinessMainBAK_by_pickup ON BusinessMainBAK (bGetTime_);\n");
}

QString searchKeysScript() {
    // The lists' searches read the key beside the code, in the code's order, without the rows
    // (a covering index: at 100,000 customers a few megabytes instead of the whole table); the
    // rows without a key are found at once (an index of the key itself, holding only those rows:
    // SQLite passes over a partial index of another column for the covering one). A name or telephone changed without its key (by
    // another program: this one writes both) loses the key, to be made again before the next
    // search. Plain SQL only, so that every other program can still write these tables.
    return QStringLiteral(
        "CREATE INDEX IF NOT EXISTS Customer_by_code_and_keys ON Customer (cCode, cKeys);\n"
        "CREATE INDEX IF NOT EXISTS Service_by_code_and_keys ON Service (sCode, sKeys);\n"
        "CREATE INDEX IF NOT EXISTS Customer_without_keys ON Customer (cKeys) WHERE cKeys IS NULL;\n"
        "CREATE INDEX IF NOT EXISTS Service_without_keys ON Service (sKeys) WHERE sKeys IS NULL;\n"
        "CREATE TRIGGER IF NOT EXISTS Customer_keys_follow AFTER UPDATE OF cName, cTelephone ON "
        "Customer WHEN (NEW.cName IS NOT OLD.cName OR NEW.cTelephone IS NOT OLD.cTelephone) AND "
        "NEW.cKeys IS OLD.cKeys BEGIN UPDATE Customer SET cKeys = NULL WHERE rowid = NEW.rowid; END;\n"
        "CREATE TRIGGER IF NOT EXISTS Service_keys_follow AFTER UPDATE OF sName ON Service WHEN "
        "NEW.sName IS NOT OLD.sName AND NEW.sKeys IS OLD.sKeys BEGIN UPDATE Service SET sKeys = "
        "NULL WHERE rowid = NEW.rowid; END;\n");
}

QString operatorCodeIndexScript() {
    // A code names one clerk on every slip, log line and day close; compared as the database
    // compares text, without regard to case. Operators without a code share nothing.
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS Operation_by_code ON Operation (oCode) "
                          "WHERE oCode <> '';\n");
}

QString serialNumberOrderIndexScript() {
    // The lists of jobs run by serial number as a number: shorter numbers first, then as
    // written (the engine orders "Order By bBatchCode" so).
    QString sql;
    for (const char* jobs : {"BusinessMain", "BusinessMainBAK"})
        sql += QStringLiteral("CREATE INDEX IF NOT EXISTS %1_by_serial ON %1 (length(bBatchCode), "
                              "bBatchCode);\n")
                   .arg(QLatin1String(jobs));
    return sql;
}

QString takingsIndexScript() {
    // The money journal's records of a range of days, in the groups the takings part them into
    // (the day, booked to an account or not, the kind, the means, the operator) with their
    // amounts: a year of records summed from the index alone, its groups in the index's order.
    return QStringLiteral(
        "CREATE INDEX IF NOT EXISTS ZAcc_by_day_kind_means ON ZAcc (aDate, aOnAccount, aKind, "
        "aMethod, oCode, aSumMoney);\n");
}

QString everyIndexScript() {
    return indexAndLineTriggerScript() + auditIndexScript() + pendingLinesByDeskScript() +
           searchIndexScript() + noticeIndexScript() + operatorCodeIndexScript() +
           serialNumberOrderIndexScript() + takingsIndexScript();
}

QString createScript() {
    QString sql;
    for (const Table& t : tables()) sql += tableDefinition(QLatin1String(t.name));
    sql += indexAndLineTriggerScript();
    sql += serialNumberTriggerScript();
    sql += auditIndexScript();
    sql += pendingLinesByDeskScript();
    sql += searchIndexScript();
    sql += finishedMarkTriggerScript();
    sql += noticeIndexScript();
    sql += searchKeysScript();
    sql += operatorCodeIndexScript();
    sql += serialNumberOrderIndexScript();
    sql += takingsIndexScript();
    return sql;
}

bool isRoleName(const QString& name) {
    if (name.isEmpty() || name.size() > 63) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        const bool letter = (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9')) return false;
    }
    return true;
}

void create(Database& db, const QString& databasePassword, const QString& firstBatchCode,
            const QString& deskRole) {
    const QString passwordHash =
        databasePassword.isEmpty() ? QString() : passwords::hash(databasePassword);
    if (db.onServer() && !isRoleName(deskRole))
        throw DbError(QStringLiteral("收银台登录的名字“%1”不能用: 只能由小写字母、数字和下划线组成，"
                                     "以字母或下划线开头，最长63个字符。")
                          .arg(deskRole));
    Database::Transaction transaction(db);
    if (db.onServer()) {
        db.exec(serverCreateScript());
        db.exec(serverDeskRoleScript(deskRole));
    } else {
        db.exec(createScript());
        // A new file has every step already: it starts at the current version.
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(currentVersion()));
    }
    // Both values are ours (digits and an argon2id string), quoted as SQL literals.
    auto literal = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) +
               QLatin1Char('\'');
    };
    db.exec(QStringLiteral("INSERT INTO Config (CfgName, CfgValue) VALUES ('_batchcode', %1);\n"
                           "INSERT INTO Config (CfgName, CfgValue) VALUES ('_dbpassword', %2);")
                .arg(literal(firstBatchCode), literal(passwordHash)));
    payment::seedMeansList(db);
    transaction.commit();
}

}  // namespace pd::schema
