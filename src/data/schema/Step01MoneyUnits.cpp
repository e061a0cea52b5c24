// Step 1: every amount in whole ten-thousandths of a yuan, and the money columns refusing
// anything else. Files of the first version held a whole number as ten-thousandths but a
// floating-point amount as yuan, and added the two together (12.50 + 12.50 summed to ￥125012.50).
// The step converts each floating-point amount from yuan, takes a blank text for an empty
// amount, and rebuilds every table so its money columns carry the check. A value it cannot
// convert (a text that is no number, an amount beyond what 64 bits hold) stops it before
// anything is written.
#include <sqlite3.h>

#include "data/Database.h"
#include "data/DbError.h"
#include "data/Money.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"
#include "data/schema/TableRebuild.h"

namespace pd::schema {
namespace {

constexpr const char* kConvert = "pd_yuan_to_units";

// The amount an old value stood for, in ten-thousandths; nullopt for an empty one. Throws for a
// value that is no amount.
std::optional<int64_t> unitsOfOldValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return sqlite3_value_int64(v);
    case SQLITE_FLOAT: return Money::fromDoubleRounded(sqlite3_value_double(v)).units();
    case SQLITE_TEXT: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)));
        if (text.trimmed().isEmpty()) return std::nullopt;
        throw ConversionError(QStringLiteral("“%1”不是金额").arg(text));
    }
    default: throw ConversionError(QStringLiteral("二进制数据不是金额"));
    }
}

void convert(sqlite3_context* ctx, int, sqlite3_value** argv) {
    try {
        const auto units = unitsOfOldValue(argv[0]);
        if (units) sqlite3_result_int64(ctx, *units);
        else sqlite3_result_null(ctx);
    } catch (const DbError& e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    }
}

bool isMoney(const QString& table, const QString& column) {
    return declaredType(table, column) == QLatin1String("MONEY");
}

// Every amount of the file is read once before a single page is written, so a refusal names the
// table, the column and the value, and leaves the file as it was.
void checkEveryAmount(Database& db, const QStringList& tables) {
    sqlite3* h = db.handle();
    for (const QString& table : tables) {
        for (const QString& column : columnsInFile(db, table)) {
            if (!isMoney(table, column)) continue;
            const QByteArray sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE typeof(%1) NOT IN "
                                                  "('integer', 'null')")
                                       .arg(quoted(column), quoted(table))
                                       .toUtf8();
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                throw DbError::fromEngine(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)));
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                try {
                    unitsOfOldValue(sqlite3_column_value(st, 1));
                } catch (const DbError& e) {
                    const QString row = QString::number(sqlite3_column_int64(st, 0));
                    sqlite3_finalize(st);
                    throw DbError(QStringLiteral("表 %1 第 %2 行的 %3 无法换算成金额 (%4)")
                                      .arg(table, row, column, e.message()),
                                  QString(), DbError::Cause::Refused);
                }
            }
            const QString error = QString::fromUtf8(sqlite3_errmsg(h));
            const int code = sqlite3_extended_errcode(h);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) throw DbError::fromEngine(code, error);
        }
    }
}

}  // namespace

void step01MoneyInTenThousandths(Database& db) {
    // A server's amounts were whole ten-thousandths from its first version on (bigint columns):
    // nothing to convert there.
    if (db.onServer()) return;
    QStringList ours;
    for (const QString& table : tablesInFile(db))
        if (isTable(table)) ours << table;
    checkEveryAmount(db, ours);

    sqlite3* h = db.handle();
    if (sqlite3_create_function(h, kConvert, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, convert,
                                nullptr, nullptr) != SQLITE_OK)
        throw DbError::fromEngine(sqlite3_extended_errcode(h), QString::fromUtf8(sqlite3_errmsg(h)));
    struct Unregister {
        sqlite3* h;
        ~Unregister() { sqlite3_create_function(h, kConvert, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr); }
    } unregister{h};

    const QStringList saved = setAsideIndexesAndTriggers(db);
    for (const QString& table : ours) {
        rebuildTable(db, table, [&](const QString& quotedColumn, const QString& column) {
            return isMoney(table, column)
                       ? QStringLiteral("%1(%2)").arg(QLatin1String(kConvert), quotedColumn)
                       : quotedColumn;
        });
    }
    restore(db, saved);
}

}  // namespace pd::schema
