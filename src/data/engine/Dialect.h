#pragma once
// The translations of one connection, remembered: statements read once, translated once for each
// way their parameters are bound, and the tables' column kinds read from the database itself.
// Everything is forgotten when the database's schema changes (another desk upgrading the file,
// a table rebuilt) or the connection is opened on another file.
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include <sqlite3.h>
#include "data/engine/SqlTranslate.h"

namespace pd::engine {

class Dialect {
public:
    Dialect() = default;
    Dialect(const Dialect&) = delete;
    Dialect& operator=(const Dialect&) = delete;

    // `db` is the open connection, `path` the file it is open on.

    // The SQLite form of one statement with its parameters bound as `kinds`; DbError when it
    // cannot be translated.
    std::shared_ptr<const sql::Translation> translate(sqlite3* db, const QString& path,
                                                      const QString& statement,
                                                      const sql::ParamKinds& kinds);

    // The parameters of a text (one or more statements) that meet an amount; nullopt while the
    // text cannot be read (a statement still being put together line by line).
    std::optional<QSet<QString>> moneyParameters(sqlite3* db, const QString& path, const QString& sql);

private:
    void validate(sqlite3* db, const QString& path);
    const std::vector<sql::ColumnType>* columns(const QString& table);
    std::shared_ptr<const sql::Parsed> parsed(const QString& statement);

    sqlite3* handle_ = nullptr;
    QString path_;
    int schemaVersion_ = -1;
    QHash<QString, std::optional<std::vector<sql::ColumnType>>> tables_;  // by lower-case name
    QHash<QString, std::shared_ptr<const sql::Parsed>> parsed_;
    QHash<QString, std::shared_ptr<const sql::Translation>> translations_;
    QHash<QString, std::optional<QSet<QString>>> moneyParameters_;
};

}  // namespace pd::engine
