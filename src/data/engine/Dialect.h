#pragma once
// The translations of one connection, remembered: statements read once, translated once for each
// way their parameters are bound, and the tables' column kinds read from the database itself.
// Everything is forgotten when the database's schema changes (another desk upgrading the file,
// a table rebuilt) or the connection is opened on another file.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "data/engine/Columns.h"
#include "data/engine/Connection.h"
#include "data/engine/SqlTranslate.h"

namespace pd::engine {

class Dialect {
public:
    Dialect() = default;
    ~Dialect();
    Dialect(const Dialect&) = delete;
    Dialect& operator=(const Dialect&) = delete;

    // `db` is the open connection, `path` the file it is open on.

    // The SQLite form of one statement with its parameters bound as `kinds`; DbError when it
    // cannot be translated.
    std::shared_ptr<const sql::Translation> translate(Connection& db, const QString& path,
                                                      const QString& statement,
                                                      const sql::ParamKinds& kinds);
    // The same, asking `kindOf` for each parameter (by lower-case name) and building every
    // kind with `allKinds` only when the statement must be translated afresh.
    std::shared_ptr<const sql::Translation> translate(
        Connection& db, const QString& path, const QString& statement,
        const std::function<sql::BindKind(const QString&)>& kindOf,
        const std::function<sql::ParamKinds()>& allKinds);

    // The parameters of a text (one or more statements) that meet an amount; nullopt while the
    // text cannot be read (a statement still being put together line by line).
    std::optional<QSet<QString>> moneyParameters(Connection& db, const QString& path, const QString& sql);

    // The result columns of a translated statement as told before, or null; a description is
    // remembered for the translation it was told for until the schema changes.
    std::shared_ptr<const Description> description(
        const std::shared_ptr<const sql::Translation>& t) const;
    void remember(const std::shared_ptr<const sql::Translation>& t,
                  std::shared_ptr<const Description> description);

    // Whether no two rows of the table share a value of the column (its names in any case).
    bool uniqueColumn(Connection& db, const QString& path, const QString& table, const QString& column);

    // Whether what was translated is still for the schema the database has (asked after a
    // statement ran: the schema is checked before a translation only as far as the connection
    // has seen the file). When it is not, everything is forgotten and false is returned.
    bool stillCurrent(Connection& db, const QString& path);

    // Lets go of what is kept prepared on the connection (before it closes).
    void release();

private:
    void validate(Connection& db, const QString& path);
    const std::vector<sql::ColumnType>* columns(const QString& table);
    struct ParsedText {
        std::shared_ptr<const sql::Parsed> parsed;
        QStringList paramKeys;  // the lower-case name of each parameter token, in order
    };
    const ParsedText& parsed(const QString& statement);

    Connection* handle_ = nullptr;
    QString path_;
    int64_t schemaVersion_ = -1;
    QHash<QString, std::optional<std::vector<sql::ColumnType>>> tables_;  // by lower-case name
    QHash<QString, QStringList> unique_;  // by lower-case table name
    QHash<QString, ParsedText> parsed_;
    QHash<QString, std::shared_ptr<const sql::Translation>> translations_;
    QHash<QString, std::optional<QSet<QString>>> moneyParameters_;
    struct Described {
        std::weak_ptr<const sql::Translation> translation;  // an address may be reused
        std::shared_ptr<const Description> description;
    };
    QHash<const sql::Translation*, Described> descriptions_;
};

}  // namespace pd::engine
