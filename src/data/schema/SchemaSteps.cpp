#include "data/schema/SchemaSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <sqlite3.h>

#include "data/Clock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Log.h"
#include "data/Query.h"
#include "data/engine/PgConnection.h"

namespace pd::schema {

const std::vector<Step>& steps() {
    static const std::vector<Step> all{
        {1, "amounts in ten-thousandths only", step01MoneyInTenThousandths},
        {2, "serial numbers unique across open and archived jobs", step02SerialNumbersAcrossTables},
        {3, "the kind of each money record, the audit trail and the day close",
         step03AuditTrailAndDayClose},
        {4, "pending lines belong to the desk that saves them", step04PendingLinesPerDesk},
        {5, "indexes for the lists' filters and orders", step05SearchIndexes},
        {6, "jobs marked finished and the outbox of ready notices", step06FinishedJobsAndNotices},
        {7, "customers and items found by pinyin initials and telephone", step07SearchKeys},
        {8, "an operator's code is his alone", step08UniqueOperatorCodes},
        {9, "the stock of an item sold by decimals keeps its decimals", step09StockWithDecimals},
        {10, "jobs listed by serial number as numbers", step10SerialNumberOrder},
        {11, "the index the takings of a range of days are summed by", step11TakingsIndex},
        {12, "a server's amounts refuse what is no whole ten-thousandth", step12ServerMoneyColumns},
        {13, "the means of each payment: cash, WeChat, Alipay, a bank card ...", step13PaymentMeans},
        {14, "a server's indexes carry the row key, as the file's carry the rowid", step14ServerIndexesWithRowKey},
    };
    return all;
}

int currentVersion() { return steps().back().version; }

int fileVersion(Database& db) {
    if (db.onServer()) {
        Query q(db, QStringLiteral("SchemaVersion"));
        q.setSql(QStringLiteral("Select version From pd_schema"));
        q.open();
        return int(q.integer(QStringLiteral("version")));
    }
    sqlite3_stmt* st = nullptr;
    // -1 marks a failed read. 0 is a valid answer, the value SQLite gives a file whose
    // user_version was never set, and it makes every step run.
    int version = -1;
    if (sqlite3_prepare_v2(db.handle(), "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    // Read before sqlite3_finalize, which can change the connection's error state.
    const QString error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    const int code = sqlite3_extended_errcode(db.handle());
    sqlite3_finalize(st);
    if (version < 0) throw DbError::fromEngine(code, error);
    return version;
}

namespace {

// The database as the messages name it: the file's name, or the server's URL as written.
QString shownName(Database& db) {
    return db.onServer() ? engine::PgConnection::shown(db.path()) : QFileInfo(db.path()).fileName();
}

void setVersion(Database& db, int version) {
    db.exec(db.onServer() ? QStringLiteral("UPDATE pd_schema SET version = %1").arg(version)
                          : QStringLiteral("PRAGMA user_version = %1").arg(version));
}

// A copy of the server's database as it was before its steps, in `folder` (made, the owner's
// alone, when missing): pg_dump's archive, restored with pg_restore should a step go wrong.
void copyBeforeUpgrade(Database& db, const QString& folder, int version) {
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("无法建立备份文件夹“%1”。").arg(QDir::toNativeSeparators(folder)));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString name = QStringLiteral("DSDB_%1_v%2.dump")
                             .arg(QLocale::c().toString(clock::now(), QStringLiteral("yyMMddHHmmss")))
                             .arg(version);
    const QString path = QDir(folder).filePath(name);
    db.backupTo(path);
    log::write(QStringLiteral("更新数据库格式"),
               QStringLiteral("版本 %1 的数据库更新前已备份到 %2").arg(version).arg(path));
}

// May this login change the server's tables (their owner, or a role it is a member of)? The
// desks' role may not: the first desk of a new version to open would find it out half-way.
bool mayChangeTables(Database& db) {
    Query q(db, QStringLiteral("Owner"));
    q.setSql(QStringLiteral("Select Count(*) As n From pg_tables Where schemaname = current_schema() "
                            "And tablename = 'pd_schema' And pg_has_role(current_user, tableowner, "
                            "'USAGE')"));
    q.open();
    return q.integer(QStringLiteral("n")) > 0;
}

}  // namespace

void upgrade(Database& db, const QString& copyFolder) {
    const int current = currentVersion();
    auto refuseNewer = [&](int version) {
        throw DbError(QStringLiteral("数据库“%1”是较新版本的程序建立的 (版本 %2)，本程序只能打开到版本 %3"
                                     "的数据库。请使用新版本的程序。")
                          .arg(shownName(db))
                          .arg(version)
                          .arg(current));
    };
    auto refuseStep = [&](const DbError& e) {
        throw DbError(QStringLiteral("数据库“%1”需要更新到新的格式，但无法完成，数据库没有改动: %2")
                          .arg(shownName(db), e.message()),
                      e.detail(), e.cause());
    };
    int version = fileVersion(db);
    if (version > current) refuseNewer(version);
    if (version == current) return;
    if (db.onServer() && !mayChangeTables(db))
        throw DbError(QStringLiteral("数据库“%1”需要更新到新的格式 (版本 %2 到 %3)，但收银台的登录不能改动表，"
                                     "数据库没有改动。请管理员用数据库所有者的登录 (photodesk.ini 中的地址写 "
                                     "user=所有者) 在一台收银台上启动一次本程序，由它完成更新，各收银台再照常启动。")
                          .arg(shownName(db))
                          .arg(version)
                          .arg(current));
    // A step that converts what it finds may be wrong about a server's rows in a way only the
    // shop notices later: the server's database as it was is kept first.
    if (db.onServer() && !copyFolder.isEmpty()) {
        try {
            copyBeforeUpgrade(db, copyFolder, version);
        } catch (const DbError& e) {
            refuseStep(e);
        }
    }

    Database::Transaction transaction(db);
    // Another desk may have brought the database up to date while this one waited for it.
    version = fileVersion(db);
    if (version > current) refuseNewer(version);
    if (version == current) return;
    // The same steps on the file and on a server: each writes its change in the engine's terms
    // (SchemaChange.h).
    for (const Step& step : steps()) {
        if (step.version <= version) continue;
        try {
            step.run(db);
            // A step's writes that wait to go to the server fail here, as the step's.
            db.sendWaiting();
        } catch (const DbError& e) {
            refuseStep(e);
        }
    }
    setVersion(db, current);
    transaction.commit();
}

}  // namespace pd::schema
