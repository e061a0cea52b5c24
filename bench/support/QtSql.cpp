/*
 * Opens the shop's file through Qt's SQLite driver, after learning from a short-lived engine
 * connection how large its page cache is and whether the opening filled it.
 */
#include "support/QtSql.h"

#include <QDir>
#include <QSqlQuery>
#include <stdexcept>

#include "data/DataModule.h"
#include "support/Raw.h"

namespace pd::bench {

QtConnection::QtConnection(const QString& folder) {
    static int made = 0;
    // The counter keeps names apart, since addDatabase replaces a connection of the same name.
    name_ = QStringLiteral("qt%1").arg(++made);
    int64_t cacheSize = 0;
    bool warm = false;
    {
        TDM like(folder);
        cacheSize = raw::number(like.DSDB.handle(), "PRAGMA cache_size");
        warm = raw::cacheFilledAtOpening(like.DSDB.handle());
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    if (!db.open()) throw std::runtime_error("QSQLITE cannot open the shop");
    QSqlQuery(QStringLiteral("PRAGMA cache_size=%1").arg(cacheSize), db);
    // As the engine's opening left its own connection: every page walked once.
    if (warm) QSqlQuery(QStringLiteral("PRAGMA quick_check"), db);
}

QtConnection::~QtConnection() {
    // The handle is a temporary, gone before removeDatabase, which expects no copy still in use.
    QSqlDatabase::database(name_).close();
    QSqlDatabase::removeDatabase(name_);
}

}  // namespace pd::bench
