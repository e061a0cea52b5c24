#include "data/engine/SqliteConnection.h"

#include "data/DbError.h"
#include "data/FieldKind.h"

namespace pd::engine {

// --- SqliteCursor ---

const QStringList& SqliteCursor::parameterKeys() {
    // Told once per prepared statement, already in lower case.
    if (!keysRead_) {
        // SQLite counts parameters from 1 and the list from 0, so parameter i has its key at i -
        // 1. For "a = :Id AND b = ?" the list holds "id" and an empty string: the nameless one
        // keeps its place.
        const int n = sqlite3_bind_parameter_count(st_);
        for (int i = 1; i <= n; ++i) {
            const char* raw = sqlite3_bind_parameter_name(st_, i);
            keys_ << (raw ? QString::fromUtf8(raw + 1).toLower() : QString());
        }
        keysRead_ = true;
    }
    return keys_;
}

QString SqliteCursor::parameterSpelling(int i) {
    const char* raw = sqlite3_bind_parameter_name(st_, i);
    return raw ? QString::fromUtf8(raw + 1) : QString();
}

void SqliteCursor::bind(int i, const Val& v) {
    int rc = SQLITE_OK;
    switch (v.type) {
    case Val::Null: rc = sqlite3_bind_null(st_, i); break;
    case Val::Int: rc = sqlite3_bind_int64(st_, i, v.i); break;
    case Val::Real: rc = sqlite3_bind_double(st_, i, v.r); break;
    case Val::Text: {
        const QByteArray u = v.s.toUtf8();
        // u dies at the end of this case, so SQLITE_TRANSIENT makes SQLite take its own copy.
        rc = sqlite3_bind_text(st_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK) throw DbError::fromEngine(rc, QString::fromUtf8(sqlite3_errstr(rc)));
}

bool SqliteCursor::step() {
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
    const int code = sqlite3_extended_errcode(db_);
    // Code and message are already copied out; this ends the failed run but keeps the bindings,
    // unlike reset().
    sqlite3_reset(st_);
    // A refused value is the clerk's to correct: the error says which in words, not in SQL.
    throw DbError::fromEngine(code, msg);
}

ColumnOrigin SqliteCursor::origin(int i) {
    ColumnOrigin o;
    if (const char* decl = sqlite3_column_decltype(st_, i)) o.declType = QString::fromUtf8(decl);
    const char* tab = sqlite3_column_table_name(st_, i);
    const char* col = sqlite3_column_origin_name(st_, i);
    // An expression such as COUNT(*) has no source column, so both names are null and table and
    // column stay empty.
    if (tab && col) {
        o.table = QString::fromUtf8(tab);
        o.column = QString::fromUtf8(col);
        if (fieldKindFromDeclType(o.declType) == FieldKind::Integer) {
            int notNull = 0, pk = 0, autoinc = 0;
            if (sqlite3_table_column_metadata(db_, sqlite3_column_database_name(st_, i), tab, col,
                                              nullptr, nullptr, &notNull, &pk, &autoinc) == SQLITE_OK)
                o.autoNumber = pk && autoinc;
        }
    }
    return o;
}

// --- SqliteConnection ---

SqliteConnection::~SqliteConnection() {
    // This reset() is the smart pointer's: it destroys the cursor and so finalizes its statement,
    // which must happen before the handle can close.
    begin_.reset();
    commit_.reset();
    sqlite3_finalize(schemaVersion_);
}

void SqliteConnection::fail() const {
    throw DbError::fromEngine(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
}

std::unique_ptr<Cursor> SqliteConnection::prepare(const QString& sql, QString* tail) {
    const QByteArray text = sql.toUtf8();
    const char* rest = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &st,
                           &rest) != SQLITE_OK)
        fail();
    // rest points into text, so the tail is copied out here: "SELECT 1; SELECT 2" prepares the
    // first statement and leaves "SELECT 2".
    if (tail) *tail = rest && *rest ? QString::fromUtf8(rest).trimmed() : QString();
    if (!st) return nullptr;  // only blanks or a comment
    return std::make_unique<SqliteCursor>(db_, st);
}

void SqliteConnection::execScript(const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_free(err);
        // Neither the script nor its values appear: a script may carry a password hash.
        throw DbError::fromEngine(sqlite3_extended_errcode(db_), msg);
    }
}

void SqliteConnection::begin(Database::Hold) {
    // The file has one lock to write with: the whole file, whatever the operation holds.
    if (!begin_) begin_ = prepare(QStringLiteral("BEGIN IMMEDIATE"), nullptr);
    begin_->step();
    begin_->reset();
}

void SqliteConnection::commit() {
    if (!commit_) commit_ = prepare(QStringLiteral("COMMIT"), nullptr);
    // The schema as this transaction leaves it, read while its write lock keeps every other desk
    // out (no lock of its own, nothing read from the disk). The transaction's own writes move the
    // pager's data version: learnt again after the COMMIT, it spares the next statement a lock
    // taken only to find that the schema stands. Another desk's change after ours moves it again.
    const int64_t version = sqlite3_get_autocommit(db_) == 0 ? schemaVersion() : -1;
    try {
        commit_->step();
    } catch (...) {
        commit_->reset();
        throw;
    }
    commit_->reset();
    unsigned dataVersion = 0;
    if (version >= 0 &&
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion) == SQLITE_OK) {
        dataVersion_ = dataVersion;
        knownSchemaVersion_ = version;
    }
}

void SqliteConnection::rollback() noexcept {
    // Does nothing outside a transaction, which also covers errors after which SQLite has already
    // rolled back by itself.
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

int64_t SqliteConnection::schemaVersion() {
    // Reading the schema's version from the file takes a lock of its own when no statement
    // holds one (a lookup would pay for two). The pager's data version, kept in memory, moves
    // whenever the file changed (through this connection or another desk's) since it last
    // looked: while it stands, so does the schema.
    unsigned dataVersion = 0;
    const bool haveDataVersion =
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion) == SQLITE_OK;
    if (haveDataVersion && knownSchemaVersion_ >= 0 && dataVersion == dataVersion_)
        return knownSchemaVersion_;
    int rc = SQLITE_OK;
    if (!schemaVersion_)
        rc = sqlite3_prepare_v3(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT,
                                &schemaVersion_, nullptr);
    int64_t version = -1;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(schemaVersion_);
        if (rc == SQLITE_ROW) version = sqlite3_column_int64(schemaVersion_, 0);
        sqlite3_reset(schemaVersion_);
    }
    if (rc != SQLITE_ROW) fail();
    // The version read took the data version along (a lock taken for it reads the file's
    // change counter): what it reads now belongs to this schema version.
    if (haveDataVersion &&
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &dataVersion) == SQLITE_OK) {
        dataVersion_ = dataVersion;
        knownSchemaVersion_ = version;
    }
    return version;
}

std::optional<std::vector<sql::ColumnType>> SqliteConnection::tableColumns(const QString& table) {
    std::optional<std::vector<sql::ColumnType>> cols;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?1)", -1, &st, nullptr) ==
        SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        std::vector<sql::ColumnType> found;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            found.push_back({QString::fromUtf8(n ? n : ""),
                             sql::typeOfKind(fieldKindFromDeclType(QString::fromUtf8(t ? t : "")))});
        }
        // An unknown table gives no rows rather than an error, so an empty list becomes nullopt.
        if (!found.empty()) cols = std::move(found);
    }
    sqlite3_finalize(st);
    return cols;
}

QStringList SqliteConnection::uniqueColumns(const QString& table) {
    QStringList unique;
    const QByteArray name = table.toUtf8();
    auto text = [](sqlite3_stmt* st, int c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return QString::fromUtf8(t ? t : "");
    };
    // The row key's own name (INTEGER PRIMARY KEY, as _index is).
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT name, type FROM pragma_table_info(?1) WHERE pk = 1 AND "
                                "(SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW && text(st, 1).compare(u"INTEGER", Qt::CaseInsensitive) == 0)
            unique << text(st, 0).toLower();
    }
    sqlite3_finalize(st);
    // Unique indexes of one column each (without a condition, which would leave rows out).
    st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT ii.name FROM pragma_index_list(?1) AS il, "
                                "pragma_index_info(il.name) AS ii WHERE il.\"unique\" = 1 AND "
                                "il.partial = 0 AND (SELECT count(*) FROM pragma_index_info(il.name)) = 1",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) unique << text(st, 0).toLower();
    }
    sqlite3_finalize(st);
    return unique;
}

}  // namespace pd::engine
