#pragma once
// The inside of a Database, shared by Database.cpp and Query.cpp.
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <sqlite3.h>

#include "data/Database.h"
#include "data/DbError.h"
#include "data/engine/Connection.h"

namespace pd {

namespace engine {
class Dialect;
}

// The SQLite application_id that marks a file as one of the shop's databases ("PDSK").
inline constexpr int kApplicationId = 0x5044534B;

struct Database::Impl {
    sqlite3* db = nullptr;  // the embedded file's handle; null on a server
    // The connection every statement runs on (either backend).
    std::unique_ptr<engine::Connection> conn;
    QString path;
    QString failFragment;  // test seam
    // Why nothing may be written any more (the damage found); empty while writes are allowed.
    QString writeRefusal;
    QHash<QString, engine::Cursor*> statements;  // prepared statements by SQL text (owned)
    QHash<QString, QStringList> parameterNames;  // Jet text -> its parameters
    QSet<engine::Cursor*> inUse;               // cached statements a Statement holds now
    // The Jet dialect's translations on this connection (engine/Dialect.h), made on first use;
    // it notices by itself when the connection or the schema changes.
    std::shared_ptr<engine::Dialect> dialect;
    // Lists still reading their rowids (a statement left open between turns of the event
    // loop): every write on the connection, and its closing, lets them finish first.
    QHash<const void*, std::function<void()>> keyReaders;
    void finishReaders() {
        while (!keyReaders.isEmpty()) {
            const auto finish = keyReaders.begin().value();
            keyReaders.erase(keyReaders.begin());
            finish();
        }
    }

    ~Impl() { closeHandle(); }

    void closeHandle();
    void clearCaches();
    engine::Connection& connection() const {
        if (!conn) throw DbError(QStringLiteral("the database is not open"));
        return *conn;
    }
    // Throws the connection's last error, with the statement it came from.
    [[noreturn]] void fail(const QString& sql) const;
    // The test seam: throws once for the first statement containing the fragment.
    void checkInjected(const QString& sql);
    // The parameter names of a statement (see jet::parameterNames), remembered by text.
    const QStringList& parametersOf(const QString& sql);
    // How the names a program binds resolve in a text: the parameter's lower-case key, its
    // spelling in the text, and whether its name is a money column's; told once per name.
    struct ParamInfo {
        QString key;
        QString spelled;
        bool moneyByName = false;
    };
    using TextParams = QHash<QString, ParamInfo>;  // by the name as the program binds it
    QHash<QString, std::shared_ptr<TextParams>> textParams;
    std::shared_ptr<TextParams> paramsOfText(const QString& sql) {
        auto& p = textParams[sql];
        if (!p) {
            if (textParams.size() > 512) {
                textParams.clear();
                return textParams[sql] = std::make_shared<TextParams>();
            }
            p = std::make_shared<TextParams>();
        }
        return p;
    }
    // A text split into its statements (sql::splitStatements), remembered by text: the
    // windows run the same few texts over and over.
    QHash<QString, QStringList> split;
    const QStringList& statementsOf(const QString& sql);
};

// A prepared statement, taken from the connection's cache when it is free; reset on release.
class Statement {
public:
    Statement(Database::Impl& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    engine::Cursor* get() const { return stmt_; }
    // The SQL text that follows the first statement (for several statements in one text).
    const QString& tail() const { return tail_; }
    // Steps once: true for a row, false when done; throws on error.
    bool step();

private:
    Database::Impl& db_;
    engine::Cursor* stmt_ = nullptr;
    bool cached_ = false;
    QString sql_;
    QString tail_;
};

}  // namespace pd
