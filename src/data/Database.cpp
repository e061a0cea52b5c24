#include "data/Database.h"

#include "data/JetDialect.h"
#include "data/Passwords.h"
#include "data/engine/DatabaseImpl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace pd {
namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr qsizetype kMaxCachedStatements = 64;

QString utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// Runs a statement without parameters on a raw handle, throwing the engine's message.
void execRaw(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : utf8(sqlite3_errmsg(db));
        sqlite3_free(err);
        throw DbError(msg);
    }
}

// Settings of every connection: a wait for a lock held briefly by another program, and a page
// cache large enough for the archive to be read in key order without rereading pages (it grows
// only as pages are read).
void configure(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
}

}  // namespace

// --- Impl ---

void Database::Impl::closeHandle() {
    clearCaches();
    if (db) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
}

void Database::Impl::clearCaches() {
    // A statement in use is finalized by its holder when it lets go of it.
    for (sqlite3_stmt* st : std::as_const(statements))
        if (!inUse.contains(st)) sqlite3_finalize(st);
    statements.clear();
    rewritten.clear();
}

void Database::Impl::fail(const QString& sql) const {
    QString msg = db ? utf8(sqlite3_errmsg(db)) : QStringLiteral("the database is not open");
    if (!sql.isEmpty()) msg += QStringLiteral("\n") + sql.simplified();
    throw DbError(msg);
}

void Database::Impl::checkInjected(const QString& sql) {
    if (!failFragment.isEmpty() && sql.contains(failFragment, Qt::CaseInsensitive)) {
        failFragment.clear();
        throw DbError(QStringLiteral("injected failure"));
    }
}

QString Database::Impl::rewrite(const QString& sql) {
    const auto it = rewritten.constFind(sql);
    if (it != rewritten.constEnd()) return *it;
    const QString out = jet::rewriteInsertSelect(handle(), sql);
    if (rewritten.size() > 256) rewritten.clear();
    rewritten.insert(sql, out);
    return out;
}

const QStringList& Database::Impl::parametersOf(const QString& sql) {
    auto it = parameterNames.find(sql);
    if (it == parameterNames.end()) {
        if (parameterNames.size() > 512) parameterNames.clear();
        it = parameterNames.insert(sql, jet::parameterNames(sql));
    }
    return *it;
}

// --- Statement ---

Statement::Statement(Database::Impl& db, const QString& sql) : db_(db), sql_(sql) {
    sqlite3* h = db.handle();
    db.checkInjected(sql);
    const auto it = db.statements.constFind(sql);
    if (it != db.statements.constEnd() && !db.inUse.contains(*it)) {
        stmt_ = *it;
        cached_ = true;
        db.inUse.insert(stmt_);
        return;
    }
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(h, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &stmt_, &tail) != SQLITE_OK) {
        stmt_ = nullptr;
        db.fail(sql);
    }
    if (tail && *tail) tail_ = QString::fromUtf8(tail).trimmed();
    if (!stmt_) return;  // only blanks or a comment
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
    if (cached_ && it != db_.statements.constEnd() && *it == stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

bool Statement::step() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const QString msg = utf8(sqlite3_errmsg(db_.db));
    const int code = sqlite3_extended_errcode(db_.db);
    sqlite3_reset(stmt_);
    // A refused value is the clerk's to correct: say which in words, not in SQL.
    if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
        const QString column = msg.section(QLatin1Char(':'), 1).trimmed();
        throw DbError(QStringLiteral("保存失败: %1 的值已经存在,不能重复。\n(%2)").arg(column, msg));
    }
    if (code == SQLITE_CONSTRAINT_CHECK)
        throw DbError(QStringLiteral("保存失败: 输入的值超出允许的范围。\n(%1)").arg(msg));
    throw DbError(msg + QStringLiteral("\n") + sql_.simplified());
}

// --- Database ---

Database::Database() : d(std::make_unique<Impl>()) {}
Database::~Database() = default;

void Database::open(const QString& path, const QString& password) {
    close();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("找不到数据库文件“%1”。").arg(path));

    sqlite3* db = nullptr;
    const QByteArray native = QFile::encodeName(path);
    // Never create: an existing file only.
    if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const QString msg = db ? utf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("无法打开数据库“%1”: %2").arg(path, msg));
    }
    auto refuse = [&](const QString& why) {
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("无法打开数据库“%1”: %2").arg(path, why));
    };
    sqlite3_busy_timeout(db, 0);
    sqlite3_extended_result_codes(db, 1);

    // Read the header and the password row under a shared lock; a file another program holds
    // locked, or that is no SQLite file at all, fails here.
    int appId = 0;
    QString storedPassword;
    try {
        execRaw(db, "BEGIN");
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr) != SQLITE_OK)
            throw DbError(utf8(sqlite3_errmsg(db)));
        int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) appId = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw DbError(utf8(sqlite3_errmsg(db)));
        if (appId == kApplicationId) {
            if (sqlite3_prepare_v2(db,
                                   "SELECT CfgValue FROM Config WHERE CfgName='_dbpassword'",
                                   -1, &st, nullptr) == SQLITE_OK) {
                rc = sqlite3_step(st);
                if (rc == SQLITE_ROW) {
                    storedPassword = utf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                }
                sqlite3_finalize(st);
                if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw DbError(utf8(sqlite3_errmsg(db)));
            } else if (!QString::fromUtf8(sqlite3_errmsg(db)).startsWith(QLatin1String("no such table"))) {
                throw DbError(utf8(sqlite3_errmsg(db)));
            }
        }
        execRaw(db, "COMMIT");
    } catch (const DbError& e) {
        const int code = sqlite3_errcode(db) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            refuse(QStringLiteral("文件正被其它程序锁定 (%1)").arg(e.message()));
        if (code == SQLITE_NOTADB)
            refuse(QStringLiteral("该文件不是本系统的数据库 (%1)").arg(e.message()));
        refuse(e.message());
    }
    if (appId != kApplicationId) refuse(QStringLiteral("该文件不是本系统的数据库"));
    bool matches = false;
    try {
        matches = storedPassword.isEmpty() ? password.isEmpty()
                                           : passwords::verify(password, storedPassword);
    } catch (const DbError& e) {
        refuse(e.message());
    }
    if (!matches) refuse(QStringLiteral("数据库密码不正确"));

    try {
        jet::registerFunctions(db);
    } catch (const DbError& e) {
        refuse(e.message());
    }
    configure(db);
    d->db = db;
    d->path = path;
}

void Database::create(const QString& path) {
    close();
    if (QFileInfo::exists(path))
        throw DbError(QStringLiteral("文件“%1”已经存在,不会被新数据库覆盖。").arg(path));
    sqlite3* db = nullptr;
    const QByteArray native = QFile::encodeName(path);
    if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const QString msg = db ? utf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw DbError(QStringLiteral("无法建立数据库“%1”: %2").arg(path, msg));
    }
    try {
        execRaw(db, QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId).toUtf8().constData());
        execRaw(db, "PRAGMA journal_mode=DELETE");
        jet::registerFunctions(db);
    } catch (const DbError& e) {
        sqlite3_close_v2(db);
        QFile::remove(path);
        throw DbError(QStringLiteral("无法建立数据库“%1”: %2").arg(path, e.message()));
    }
    configure(db);
    d->db = db;
    d->path = path;
}

void Database::close() {
    d->closeHandle();
    d->path.clear();
}

bool Database::isOpen() const { return d->db != nullptr; }
QString Database::path() const { return d->path; }
sqlite3* Database::handle() const { return d->db; }

void Database::exec(const QString& sql) {
    sqlite3* db = d->handle();
    d->checkInjected(sql);
    // A script may change the tables: statements and rewrites are made afresh afterwards.
    d->clearCaches();
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        QString msg = err ? QString::fromUtf8(err) : utf8(sqlite3_errmsg(db));
        sqlite3_free(err);
        // The script itself is not quoted: it may carry literal values (a password hash).
        throw DbError(msg);
    }
}

void Database::backupTo(const QString& targetPath) {
    sqlite3* db = d->handle();
    d->checkInjected(QStringLiteral("backup ") + targetPath);
    // Written beside the target first, so a failed copy never leaves half a file in its place.
    const QString temp = targetPath + QStringLiteral(".part");
    QFile::remove(temp);
    sqlite3* dest = nullptr;
    const QByteArray native = QFile::encodeName(temp);
    auto failWith = [&](const QString& msg) {
        sqlite3_close_v2(dest);
        QFile::remove(temp);
        throw DbError(QStringLiteral("无法写入备份文件“%1”: %2").arg(targetPath, msg));
    };
    if (sqlite3_open_v2(native.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK)
        failWith(dest ? utf8(sqlite3_errmsg(dest)) : QStringLiteral("out of memory"));
    sqlite3_backup* b = sqlite3_backup_init(dest, "main", db, "main");
    if (!b) failWith(utf8(sqlite3_errmsg(dest)));
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) failWith(utf8(sqlite3_errstr(rc)));
    if (sqlite3_close(dest) != SQLITE_OK) {
        dest = nullptr;
        failWith(QStringLiteral("closing the copy failed"));
    }
    dest = nullptr;
    if (QFileInfo::exists(targetPath) && !QFile::remove(targetPath))
        failWith(QStringLiteral("the old file cannot be replaced"));
    if (!QFile::rename(temp, targetPath)) failWith(QStringLiteral("the copy cannot be renamed"));
}

void Database::failNextStatementContaining(const QString& sqlFragment) {
    d->failFragment = sqlFragment;
}

// --- Transaction ---

Database::Transaction::Transaction(Database& db) : db_(db) {
    Statement st(*db_.d, QStringLiteral("BEGIN IMMEDIATE"));
    st.step();
}

Database::Transaction::~Transaction() {
    if (done_ || !db_.d->db) return;
    // A destructor cannot throw; the rollback of an unfinished transaction does not fail unless
    // the connection itself is gone.
    if (sqlite3_get_autocommit(db_.d->db) == 0) sqlite3_exec(db_.d->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::commit() {
    if (done_) return;
    Statement st(*db_.d, QStringLiteral("COMMIT"));
    st.step();
    done_ = true;
}

}  // namespace pd
