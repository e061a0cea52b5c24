#include "data/Database.h"

#include "data/JetDialect.h"
#include "data/PrivateFiles.h"
#include "data/Passwords.h"
#include "data/Schema.h"
#include "data/engine/DatabaseImpl.h"
#include "data/engine/Dialect.h"
#include "data/engine/PgConnection.h"
#include "data/engine/SqliteConnection.h"
#include "data/engine/SteppedCopy.h"
#include "data/engine/SqlLexer.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <QtGlobal>
#include <cerrno>
#include <cstring>

namespace pd {
namespace {

constexpr qsizetype kMaxCachedStatements = 256;

QString utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

Database::BusyWaitHook& busyWaitHook() {
    static Database::BusyWaitHook hook;
    return hook;
}

// One pause before a lock is tried again: the test seam's answer, or a pause that grows like
// SQLite's own (a lock held by a desk committing a job lasts milliseconds). False once
// `limitMs` would be passed.
constexpr int kLockPauses[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
constexpr int kLockPauseSteps = int(sizeof kLockPauses / sizeof kLockPauses[0]);

qint64 lockPause(int attempt) {
    return attempt < kLockPauseSteps ? kLockPauses[attempt] : kLockPauses[kLockPauseSteps - 1];
}

}  // namespace

bool Database::pauseForLock(int attempt, qint64 waitedMs, int limitMs) {
    if (const auto& hook = busyWaitHook()) return hook(attempt);
    qint64 delay = lockPause(attempt);
    if (waitedMs + delay > limitMs) delay = limitMs - waitedMs;
    if (delay <= 0) return false;
    sqlite3_sleep(int(delay));
    return true;
}

namespace {

// What a desk says once it writes nothing into a damaged file any more.
DbError refusedWriteError(const QString& detail) {
    return DbError(QStringLiteral("数据库文件已损坏。为免损坏扩大,本收银台不再向数据库写入任何数据,"
                                  "这项操作没有完成。请通知超级用户用“Bak”文件夹中的备份恢复数据库"
                                  "(系统设置 → 恢复数据库...)。"),
                   detail, DbError::Cause::Damaged);
}

// The busy handler of every connection: the opening and each statement wait alike.
int busyHandler(void*, int attempt) {
    qint64 waited = 0;
    for (int i = 0; i < attempt; ++i) waited += lockPause(i);
    return Database::pauseForLock(attempt, waited, Database::kBusyWaitMs) ? 1 : 0;
}

// Runs a statement without parameters on a raw handle, throwing the engine's error.
void execRaw(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : utf8(sqlite3_errmsg(db));
        sqlite3_free(err);
        throw DbError::fromEngine(sqlite3_extended_errcode(db), msg);
    }
}

// The first column of each row of a statement without parameters, on a raw handle.
QStringList rowsOf(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw DbError::fromEngine(sqlite3_extended_errcode(db), utf8(sqlite3_errmsg(db)));
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        rows << utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE) {
        const DbError e = DbError::fromEngine(sqlite3_extended_errcode(db), utf8(sqlite3_errmsg(db)));
        sqlite3_finalize(st);
        throw e;
    }
    sqlite3_finalize(st);
    return rows;
}

// Settings of every connection: the wait for a lock another desk holds briefly, and a page
// cache large enough for the archive to be read in key order without rereading pages (it grows
// only as pages are read).
void configure(sqlite3* db) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, busyHandler, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
}

// Opens an existing file read and write (never creating one). One thread uses a connection, so
// SQLite's own serialising mutex (taken at every column read) is left out. DbError "无法打开数据库"
// with why, the handle closed, when it cannot.
sqlite3* openExistingFile(const QString& path, const QString& shown) {
    sqlite3* db = nullptr;
    const QByteArray native = QFile::encodeName(path);
    if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const DbError e = db ? DbError::fromEngine(sqlite3_extended_errcode(db),
                                                   utf8(sqlite3_errmsg(db)))
                             : DbError(QStringLiteral("内存不足"));
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("无法打开数据库“%1”: %2").arg(shown, e.message()), e.detail(),
                      e.cause());
    }
    return db;
}

}  // namespace

// --- Impl ---

void Database::Impl::closeHandle() {
    finishReaders();
    clearCaches();
    if (dialect) dialect->release();
    conn.reset();
    if (db) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

void Database::Impl::clearCaches() {
    // A statement in use is finalized by its holder when it lets go of it.
    for (engine::Cursor* st : std::as_const(statements))
        if (!inUse.contains(st)) delete st;
    statements.clear();
}

void Database::Impl::fail(const QString& sql) const {
    // The statement stays out of the error: it is the program's, not the clerk's, and the log
    // that keeps the error must not hold the values some scripts carry.
    Q_UNUSED(sql);
    if (!db)
        throw DbError(DbError::causeText(DbError::Cause::Internal),
                      QStringLiteral("the database is not open"), DbError::Cause::Internal);
    throw DbError::fromEngine(sqlite3_extended_errcode(db), utf8(sqlite3_errmsg(db)));
}

void Database::Impl::checkInjected(const QString& sql) {
    if (!failFragment.isEmpty() && sql.contains(failFragment, Qt::CaseInsensitive)) {
        failFragment.clear();
        throw DbError::fromEngine(SQLITE_IOERR, QStringLiteral("injected failure"));
    }
}

const QStringList& Database::Impl::parametersOf(const QString& sql) {
    auto it = parameterNames.find(sql);
    if (it == parameterNames.end()) {
        if (parameterNames.size() > 512) parameterNames.clear();
        it = parameterNames.insert(sql, jet::parameterNames(sql));
    }
    return *it;
}

const QStringList& Database::Impl::statementsOf(const QString& sql) {
    auto it = split.find(sql);
    if (it == split.end()) {
        if (split.size() > 512) split.clear();
        it = split.insert(sql, sql::splitStatements(sql));
    }
    return *it;
}

// --- Statement ---

Statement::Statement(Database::Impl& db, const QString& sql) : db_(db), sql_(sql) {
    engine::Connection& c = db.connection();
    db.checkInjected(sql);
    const auto it = db.statements.constFind(sql);
    if (it != db.statements.constEnd() && !db.inUse.contains(*it)) {
        stmt_ = *it;
        cached_ = true;
        db.inUse.insert(stmt_);
        return;
    }
    std::unique_ptr<engine::Cursor> made = c.prepare(sql, &tail_);
    if (!made) return;  // only blanks or a comment
    stmt_ = made.release();
    if (tail_.isEmpty() && it == db.statements.constEnd()) {
        if (db.statements.size() >= kMaxCachedStatements) db.clearCaches();
        db.statements.insert(sql, stmt_);
        db.inUse.insert(stmt_);
        cached_ = true;
    }
}

Statement::~Statement() {
    if (!stmt_) return;
    if (cached_) db_.inUse.remove(stmt_);
    const auto it = db_.statements.constFind(sql_);
    if (cached_ && it != db_.statements.constEnd() && *it == stmt_)
        stmt_->reset();
    else
        delete stmt_;
}

bool Statement::step() {
    if (!stmt_) return false;
    try {
        return stmt_->step();
    } catch (const DbError& e) {
        // The connection is query-only once the file was found damaged: the write is refused
        // for that, not for the file's permissions.
        if (!db_.writeRefusal.isEmpty() && e.cause() == DbError::Cause::ReadOnly)
            throw refusedWriteError(db_.writeRefusal);
        throw;
    }
}

// --- Database ---

Database::Database() : d(std::make_unique<Impl>()) {}
Database::~Database() = default;

bool Database::isServer(const QString& location) {
    return location.startsWith(QLatin1String("postgresql:"), Qt::CaseInsensitive) ||
           location.startsWith(QLatin1String("postgres:"), Qt::CaseInsensitive);
}

bool Database::onServer() const {
    return d->conn && d->conn->backend() == engine::Backend::Postgres;
}

void Database::openServer(const QString& url, const QString& password, bool creating) {
    auto conn = std::make_unique<engine::PgConnection>(url);
    const QString shown = engine::PgConnection::shown(url);
    auto refuse = [&](const QString& why) {
        throw DbError(QStringLiteral("无法打开数据库“%1”: %2").arg(shown, why));
    };
    std::unique_ptr<engine::Cursor> mark = conn->prepare(
        QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'pd_schema' AND "
                       "relnamespace = current_schema()::regnamespace"), nullptr);
    mark->step();
    const bool ours = mark->int64(0) == 1;
    mark.reset();
    if (creating) {
        if (ours)
            throw DbError(QStringLiteral("服务器上的数据库“%1”已经有本系统的数据,不会被新数据库覆盖。")
                              .arg(shown));
    } else {
        if (!ours) refuse(QStringLiteral("服务器上的这个数据库不是本系统的数据库。"));
        std::unique_ptr<engine::Cursor> st = conn->prepare(
            QStringLiteral("SELECT CfgValue FROM Config WHERE CfgName='_dbpassword'"), nullptr);
        const QString stored = st->step() ? st->text(0) : QString();
        st.reset();
        const bool matches = stored.isEmpty() ? password.isEmpty() : passwords::verify(password, stored);
        if (!matches) refuse(QStringLiteral("数据库密码不正确。"));
    }
    d->conn = std::move(conn);
    d->path = url;
}

void Database::open(const QString& path, const QString& password) {
    close();
    if (isServer(path)) return openServer(path, password, false);
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (info.isDir())
        throw DbError(QStringLiteral("“%1”是一个文件夹,不是数据库文件。请把数据库文件 %2 放在这里,"
                                     "或把这个文件夹改名。")
                          .arg(shown, info.fileName()));
    if (!info.exists()) throw DbError(QStringLiteral("找不到数据库文件“%1”。").arg(shown));

    sqlite3* db = openExistingFile(path, shown);
    auto refuse = [&](const QString& why, const QString& detail = QString(),
                      DbError::Cause cause = DbError::Cause::Other) {
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("无法打开数据库“%1”: %2").arg(shown, why), detail, cause);
    };
    auto refuseWith = [&](const DbError& e) { refuse(e.message(), e.detail(), e.cause()); };
    // A lock another desk holds while it commits is waited for, as by every statement.
    configure(db);

    // Read the header and the password row under a shared lock; a file that is no SQLite file
    // at all fails here.
    int appId = 0;
    QString storedPassword;
    try {
        execRaw(db, "BEGIN");
        const QStringList id = rowsOf(db, "PRAGMA application_id");
        appId = id.isEmpty() ? 0 : id.first().toInt();
        if (appId == kApplicationId) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT CfgValue FROM Config WHERE CfgName='_dbpassword'",
                                   -1, &st, nullptr) == SQLITE_OK) {
                const int rc = sqlite3_step(st);
                if (rc == SQLITE_ROW)
                    storedPassword = utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                sqlite3_finalize(st);
                if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                    throw DbError::fromEngine(sqlite3_extended_errcode(db), utf8(sqlite3_errmsg(db)));
            } else if (!utf8(sqlite3_errmsg(db)).startsWith(QLatin1String("no such table"))) {
                throw DbError::fromEngine(sqlite3_extended_errcode(db), utf8(sqlite3_errmsg(db)));
            }
        }
        execRaw(db, "COMMIT");
    } catch (const DbError& e) {
        if (sqlite3_errcode(db) == SQLITE_NOTADB)
            refuse(QStringLiteral("该文件不是本系统的数据库(或已损坏)。"), e.detail(), DbError::Cause::Other);
        refuseWith(e);
    }
    if (appId != kApplicationId) refuse(QStringLiteral("该文件不是本系统的数据库。"));
    bool matches = false;
    try {
        matches = storedPassword.isEmpty() ? password.isEmpty()
                                           : passwords::verify(password, storedPassword);
    } catch (const DbError& e) {
        refuseWith(e);
    }
    if (!matches) refuse(QStringLiteral("数据库密码不正确。"));

    // A file the program may read but not write would fail at the first job taken in, with the
    // clerk's work lost: it is refused now.
    if (sqlite3_db_readonly(db, "main") == 1)
        refuse(QStringLiteral("数据库文件是只读的,本系统无法在其中保存数据。请检查文件的权限。"),
               QStringLiteral("attempt to write a readonly database"), DbError::Cause::ReadOnly);

    // The journal of every write is made in the database's folder: a file made (and removed at
    // once) there shows whether the folder lets it. A write of the database itself would have
    // to wait for every other desk's transaction to end.
    {
        QTemporaryFile probe(QDir(info.absolutePath()).filePath(QStringLiteral(".photodesk-XXXXXX")));
        if (!probe.open())
            refuse(QStringLiteral("数据库所在的文件夹“%1”不允许写入,本系统无法在其中保存数据。"
                                  "请检查文件夹的权限。")
                       .arg(QDir::toNativeSeparators(info.absolutePath())),
                   probe.errorString(), DbError::Cause::ReadOnly);
    }

    // The rollback journal, never WAL: WAL's index lives in shared memory, which desks on other
    // computers of a shared folder do not share, and a copy of the file alone would miss what
    // its -wal file holds. A file another tool switched to WAL goes back to the rollback journal
    // (folding the -wal file in), which needs the file to itself for a moment.
    try {
        if (rowsOf(db, "PRAGMA journal_mode").value(0).compare(QLatin1String("wal"),
                                                               Qt::CaseInsensitive) == 0 &&
            rowsOf(db, "PRAGMA journal_mode=DELETE").value(0).compare(
                QLatin1String("delete"), Qt::CaseInsensitive) != 0)
            throw DbError(QString(), QStringLiteral("journal_mode stays wal"), DbError::Cause::Busy);
    } catch (const DbError& e) {
        refuse(QStringLiteral("数据库文件被其它程序改成了 WAL 日志方式,本系统要把它改回原来的方式,"
                              "但另一个程序正在使用它。请关闭使用数据库的其它程序后再打开本系统。"),
               e.detail(), e.cause());
    }

    try {
        jet::registerFunctions(db);
    } catch (const DbError& e) {
        refuseWith(e);
    }
    d->db = db;
    d->conn = std::make_unique<engine::SqliteConnection>(db);
    d->path = path;
}

void Database::openAlongside(const QString& location) {
    close();
    if (isServer(location)) {
        d->conn = std::make_unique<engine::PgConnection>(location);
        d->path = location;
        return;
    }
    // Read and write as the desk's own connection, although only SELECTs run on it: a read-only
    // one could not take part in the journal's recovery after another desk's crash.
    sqlite3* db = openExistingFile(
        location, QDir::toNativeSeparators(QFileInfo(location).absoluteFilePath()));
    configure(db);
    try {
        jet::registerFunctions(db);
    } catch (const DbError&) {
        sqlite3_close_v2(db);
        throw;
    }
    d->db = db;
    d->conn = std::make_unique<engine::SqliteConnection>(db);
    d->path = location;
}

void Database::create(const QString& path) {
    close();
    if (isServer(path)) return openServer(path, QString(), true);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件“%1”已经存在,不会被新数据库覆盖。").arg(shown));
    // The shop's owner's alone from its first byte (its journals take the file's mode).
    if (!files::createPrivateFile(path))
        throw DbError(QStringLiteral("无法建立数据库“%1”: 文件无法写入。").arg(shown),
                      QString::fromLocal8Bit(std::strerror(errno)), DbError::Cause::ReadOnly);
    sqlite3* db = nullptr;
    const QByteArray native = QFile::encodeName(path);
    if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        const DbError e = db ? DbError::fromEngine(sqlite3_extended_errcode(db),
                                                   utf8(sqlite3_errmsg(db)))
                             : DbError(QStringLiteral("内存不足"));
        sqlite3_close_v2(db);
        QFile::remove(path);
        throw DbError(QStringLiteral("无法建立数据库“%1”: %2").arg(shown, e.message()), e.detail(),
                      e.cause());
    }
    configure(db);
    try {
        execRaw(db, QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId).toUtf8().constData());
        execRaw(db, "PRAGMA journal_mode=DELETE");
        jet::registerFunctions(db);
    } catch (const DbError& e) {
        sqlite3_close_v2(db);
        QFile::remove(path);
        throw DbError(QStringLiteral("无法建立数据库“%1”: %2").arg(shown, e.message()), e.detail(),
                      e.cause());
    }
    d->db = db;
    d->conn = std::make_unique<engine::SqliteConnection>(db);
    d->path = path;
}

void Database::close() {
    d->closeHandle();
    d->path.clear();
}

bool Database::isOpen() const { return d->conn != nullptr; }
QString Database::path() const { return d->path; }
sqlite3* Database::handle() const { return d->db; }
void Database::lockRows(const QString& table, const QString& column, const QString& value) {
    if (!onServer() || !inTransaction()) return;
    const QString t = schema::tableName(table);
    const QString c = schema::columnName(t, column);
    if (t.isEmpty() || c.isEmpty())
        throw DbError(DbError::causeText(DbError::Cause::Internal),
                      QStringLiteral("no such column to lock: %1.%2").arg(table, column),
                      DbError::Cause::Internal);
    // Nobody reads its row: it goes with the operation's next statement, which then sees the
    // row as the desk that held it before left it.
    Statement st(*d, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :value FOR UPDATE").arg(t, c));
    st.get()->bind(1, engine::Val::ofText(value));
    st.get()->runUnread();
}

void Database::sendWaiting() {
    if (d->conn) d->conn->sendWaiting();
}

qint64 Database::roundTrips() const { return d->conn ? d->conn->roundTrips() : 0; }

qint64 Database::lastInsertId() const { return d->connection().lastInsertId(); }
bool Database::inTransaction() const { return d->conn && d->conn->inTransaction(); }

void Database::exec(const QString& sql) {
    engine::Connection& c = d->connection();
    if (!d->writeRefusal.isEmpty()) throw refusedWrite();
    d->checkInjected(sql);
    d->finishReaders();
    // A script may change the tables: statements are prepared afresh afterwards. One that only
    // reads and writes rows leaves the prepared statements as they are.
    if (sql::changesSchema(d->statementsOf(sql))) d->clearCaches();
    c.execScript(sql);
}

void Database::backupTo(const QString& targetPath) {
    d->connection();
    d->checkInjected(QStringLiteral("backup ") + targetPath);
    // A copy of a file known to be damaged would pass for a backup to restore from.
    if (!d->writeRefusal.isEmpty()) throw refusedWrite();
    if (onServer()) return dumpServer(targetPath);
    sqlite3* db = d->db;
    // Written beside the target first, so a failed copy never leaves half a file in its place;
    // its owner's only from the first byte, as the database is.
    const QString temp = targetPath + QStringLiteral(".part");
    QFile::remove(temp);
    sqlite3* dest = nullptr;
    const QByteArray native = QFile::encodeName(temp);
    auto failWith = [&](const DbError& e) {
        sqlite3_close_v2(dest);
        QFile::remove(temp);
        throw DbError(QStringLiteral("无法写入备份文件“%1”: %2")
                          .arg(QDir::toNativeSeparators(targetPath), e.message()),
                      e.detail(), e.cause());
    };
    auto engineError = [](sqlite3* h, int rc) {
        return DbError::fromEngine(rc, h ? utf8(sqlite3_errmsg(h)) : utf8(sqlite3_errstr(rc)));
    };
    if (!files::createPrivateFile(temp))
        failWith(DbError::fromEngine(SQLITE_CANTOPEN, QString::fromLocal8Bit(std::strerror(errno))));
    if (sqlite3_open_v2(native.constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        failWith(dest ? engineError(dest, sqlite3_extended_errcode(dest))
                      : DbError(QStringLiteral("内存不足")));
    // The copy needs no journal of its own (a failed one is thrown away) and no flush at every
    // spill of its cache: a flush inside a step would hold the other desks for it. The whole
    // file goes to the disk once, at the end, before the rename.
    sqlite3_exec(dest, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // A few hundred pages at a time: a desk committing meanwhile waits for one step, not for
    // the copy. A desk holding the file for longer is waited for, up to the backup's limit.
    engine::SteppedCopy copy;
    copy.pauseWhileBusy = [](int attempt, long long waitedMs) {
        return pauseForLock(attempt, waitedMs, kBackupWaitMs);
    };
    const int rc = copy.run(dest, db);
    if (rc != SQLITE_OK) failWith(DbError::fromEngine(rc, utf8(sqlite3_errstr(rc))));
    if (sqlite3_close(dest) != SQLITE_OK) {
        const DbError e = engineError(dest, sqlite3_extended_errcode(dest));
        sqlite3_close_v2(dest);
        dest = nullptr;
        failWith(e);
    }
    dest = nullptr;
    if (!files::flushToDisk(temp))
        failWith(DbError(QStringLiteral("备份文件无法写入磁盘。"), QStringLiteral("fsync failed"),
                         DbError::Cause::DiskError));
    if (QFileInfo::exists(targetPath) && !QFile::remove(targetPath))
        failWith(DbError(QStringLiteral("原有的同名备份文件无法替换。"),
                         QStringLiteral("the old file cannot be replaced"), DbError::Cause::ReadOnly));
    if (!QFile::rename(temp, targetPath))
        failWith(DbError(QStringLiteral("备份文件无法改名。"),
                         QStringLiteral("the copy cannot be renamed"), DbError::Cause::DiskError));
}

void Database::dumpServer(const QString& targetPath) {
    // pg_dump's custom format, of one moment (its own snapshot while other desks write): the
    // server's own tool restores it (pg_restore), tables, triggers and counters alike.
    const QString temp = targetPath + QStringLiteral(".part");
    QFile::remove(temp);
    // pg_dump writes into the file made here, keeping its mode: the owner's only.
    files::createPrivateFile(temp);
    QProcess dump;
    dump.setProcessChannelMode(QProcess::MergedChannels);
    dump.start(QStringLiteral("pg_dump"), {QStringLiteral("--format=custom"), QStringLiteral("--no-owner"),
                                           QStringLiteral("--file=") + temp, QStringLiteral("--dbname=") + d->path});
    const bool ran = dump.waitForStarted(10000) && dump.waitForFinished(10 * 60 * 1000);
    const QString output = QString::fromLocal8Bit(dump.readAll()).trimmed();
    auto failWith = [&](const QString& why) {
        QFile::remove(temp);
        throw DbError(QStringLiteral("无法写入备份文件“%1”: %2")
                          .arg(QDir::toNativeSeparators(targetPath), why),
                      output, DbError::Cause::DiskError);
    };
    if (!ran)
        failWith(QStringLiteral("找不到或无法运行 pg_dump(PostgreSQL 的客户端程序)。"));
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        failWith(QStringLiteral("pg_dump 没有完成备份。"));
    if (!files::restrictToOwner(temp)) failWith(QStringLiteral("备份文件的权限无法设为只有本帐户可读。"));
    if (QFileInfo::exists(targetPath) && !QFile::remove(targetPath))
        failWith(QStringLiteral("原有的同名备份文件无法替换。"));
    if (!QFile::rename(temp, targetPath)) failWith(QStringLiteral("备份文件无法改名。"));
}

void Database::refuseWrites(const QString& detail) {
    d->writeRefusal = detail.isEmpty() ? QStringLiteral("damaged") : detail;
    // Belt and braces: the connection itself refuses every change from now on.
    if (d->db) sqlite3_exec(d->db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
}

bool Database::refusesWrites() const { return !d->writeRefusal.isEmpty(); }

DbError Database::refusedWrite() const {
    return refusedWriteError(d->writeRefusal);
}

void Database::failNextStatementContaining(const QString& sqlFragment) {
    d->failFragment = sqlFragment;
}

void Database::setAfterRollback(std::function<void()> listener) {
    afterRollback_ = std::move(listener);
}

void Database::setBusyWaitHook(BusyWaitHook hook) { busyWaitHook() = std::move(hook); }

// --- Transaction ---

Database::Transaction::Transaction(Database& db, Hold hold) : db_(db) {
    if (db.d->conn && db.d->conn->inTransaction())
        throw DbError(DbError::causeText(DbError::Cause::Internal),
                      QStringLiteral("a transaction was begun inside another"),
                      DbError::Cause::Internal);
    db.d->finishReaders();
    engine::Connection& c = db.d->connection();
    if (!db.d->writeRefusal.isEmpty()) throw db.refusedWrite();
    db.d->checkInjected(QStringLiteral("BEGIN IMMEDIATE"));
    c.begin(hold);
}

Database::Transaction::~Transaction() {
    if (done_ || !db_.d->conn) return;
    // A destructor cannot throw; the rollback of an unfinished transaction does not fail unless
    // the connection itself is gone.
    db_.d->conn->rollback();
    if (db_.afterRollback_) {
        try {
            db_.afterRollback_();
        } catch (...) {
        }
    }
}

void Database::Transaction::commit() {
    if (done_) return;
    engine::Connection& c = db_.d->connection();
    db_.d->checkInjected(QStringLiteral("COMMIT"));
    c.commit();
    done_ = true;
}

}  // namespace pd
