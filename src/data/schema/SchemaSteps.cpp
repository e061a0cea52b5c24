#include "data/schema/SchemaSteps.h"

#include <QFileInfo>
#include <sqlite3.h>

#include "data/Database.h"
#include "data/DbError.h"
#include "data/Query.h"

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
        {12, "the means of each payment: cash, WeChat, Alipay, a bank card ...", step12PaymentMeans},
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
    int version = -1;
    if (sqlite3_prepare_v2(db.handle(), "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    const QString error = QString::fromUtf8(sqlite3_errmsg(db.handle()));
    const int code = sqlite3_extended_errcode(db.handle());
    sqlite3_finalize(st);
    if (version < 0) throw DbError::fromEngine(code, error);
    return version;
}

void upgrade(Database& db) {
    const int current = currentVersion();
    auto refuseNewer = [&](int version) {
        throw DbError(QStringLiteral("数据库“%1”是较新版本的程序建立的 (版本 %2)，本程序只能打开到版本 %3"
                                     "的数据库。请使用新版本的程序。")
                          .arg(QFileInfo(db.path()).fileName())
                          .arg(version)
                          .arg(current));
    };
    int version = fileVersion(db);
    if (version > current) refuseNewer(version);
    if (version == current) return;

    Database::Transaction transaction(db);
    // Another desk may have brought the file up to date while this one waited for it.
    version = fileVersion(db);
    if (version > current) refuseNewer(version);
    if (version == current) return;
    // A server's database is made at the version of the program that made it; the steps so
    // far bring files of earlier programs up to date, and have no server form.
    if (db.onServer())
        throw DbError(QStringLiteral("服务器上的数据库是旧版本 (版本 %1)，本程序无法在服务器上更新它。")
                          .arg(version));
    for (const Step& step : steps()) {
        if (step.version <= version) continue;
        try {
            step.run(db);
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("数据库“%1”需要更新到新的格式，但无法完成，数据库没有改动: %2")
                              .arg(QFileInfo(db.path()).fileName(), e.message()),
                          e.detail(), e.cause());
        }
    }
    db.exec(QStringLiteral("PRAGMA user_version = %1").arg(current));
    transaction.commit();
}

}  // namespace pd::schema
