/*
 * Implements the SQL functions that translated statements call and registers them on a connection.
 * Amounts arrive as whole ten-thousandths or as floats computed from them; unitsOf brings both to
 * a 64-bit count before Money or the aggregates work on it. pd_money_sum and pd_money_avg share
 * sumStep and differ only in the final function. Refusals go through resultError, whose code lets
 * DbError::fromEngine pass the Chinese text on unchanged.
 */
#include "data/JetDialect.h"

#include "data/Clock.h"
#include "data/DateText.h"
#include "data/DbError.h"
#include "data/FieldKind.h"
#include "data/Money.h"
#include "data/engine/SqlLexer.h"

#include <QHash>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace pd::jet {
namespace {

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because the array is
    // destroyed on return.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// A refusal in the shop's words, marked as coming from one of our functions.
void resultError(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
    // Must follow sqlite3_result_error, which sets the code to SQLITE_ERROR. With that code
    // fromEngine would report an internal fault in place of the text.
    sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_FUNCTION);
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, pd::dateText(pd::clock::today()));
}

void fnTime(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, pd::clock::now().toString(QStringLiteral("HH:mm:ss")));
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, pd::dateTimeText(pd::clock::now()));
}

// Year/Month/Day of a "YYYY-MM-DD[ HH:MM:SS]" text; NULL for an empty or malformed value.
template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // Asked for after the text, so that it is the length of the UTF-8 form just fetched.
    const int n = sqlite3_value_bytes(argv[0]);
    auto digits = [&](int from, int count, int& out) {
        if (from + count > n) return false;
        out = 0;
        for (int i = from; i < from + count; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    int y, m, d;
    // The length is tested before the separators are read. "2026-03-07 09:05:00" gives 2026, 3 and
    // 7; what follows the tenth byte is ignored. All three parts must have the right form
    // whichever is wanted, so the year of "2026-xx-07" is NULL.
    if (!t || !digits(0, 4, y) || n < 10 || t[4] != '-' || !digits(5, 2, m) || t[7] != '-' ||
        !digits(8, 2, d)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, Part == 0 ? y : Part == 1 ? m : d);
}

// Ten-thousandths computed by SQLite come back as an integer, or as a float when divided or
// multiplied by a fraction: to a whole unit, halves to even, or an error beyond 64 bits.
bool unitsOf(sqlite3_value* v, int64_t& units) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: units = sqlite3_value_int64(v); return true;
    case SQLITE_FLOAT: {
        // In the default rounding mode 12.5 becomes 12 and 13.5 becomes 14.
        const double r = std::nearbyint(sqlite3_value_double(v));
        // As a double the upper literal is 2^63, the first value that no longer fits, hence >=;
        // -2^63 itself fits, hence <. The test must precede the cast, which is undefined for
        // values out of range.
        if (!std::isfinite(r) || r >= 9223372036854775807.0 || r < -9223372036854775808.0) return false;
        units = int64_t(r);
        return true;
    }
    default: return false;
    }
}

void fnMoneyText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    int64_t units = 0;
    if (!unitsOf(v, units)) {
        // A text is handed back as it is; a blob or a number out of range is refused.
        if (sqlite3_value_type(v) == SQLITE_TEXT) {
            sqlite3_result_value(ctx, v);
            return;
        }
        resultError(ctx, QStringLiteral("金额超出允许的范围"));
        return;
    }
    resultText(ctx, Money::fromUnits(units).toPlainText());
}

void fnMoneyRound(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    // Only a float needs rounding: 62500.5 becomes 62500. NULL and text pass through unchanged.
    if (sqlite3_value_type(v) != SQLITE_FLOAT) {
        sqlite3_result_value(ctx, v);  // a whole number already, or what the column will refuse
        return;
    }
    int64_t units = 0;
    if (!unitsOf(v, units)) {
        resultError(ctx, QStringLiteral("金额超出允许的范围"));
        return;
    }
    sqlite3_result_int64(ctx, units);
}

// An amount as the desk shows and counts it: to the fen, halves away from zero.
void fnFen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    int64_t units = 0;
    if (!unitsOf(v, units)) {
        resultError(ctx, QStringLiteral("金额超出允许的范围"));
        return;
    }
    // The result is still in ten-thousandths: 12350 (1.235) becomes 12400 (1.24). DbError is
    // caught here because a C++ exception must not pass through SQLite's C code.
    try {
        sqlite3_result_int64(ctx, Money::fromUnits(units).roundedToFen().units());
    } catch (const DbError& e) {
        resultError(ctx, e.message());
    }
}

// A quantity on the shelf after a decimal sale or stock-in: to a millionth, so that 10 less 2.5
// less 7.4 is 0.1 and not 0.0999999999999996 (the floating-point sum of a DOUBLE column).
void fnQuantity(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) != SQLITE_FLOAT) {
        sqlite3_result_value(ctx, v);
        return;
    }
    // Writing six decimals and reading them back gives the double nearest to the short decimal:
    // 0.0999999999999996 is written as "0.100000" and read as 0.1.
    sqlite3_result_double(ctx, QString::number(sqlite3_value_double(v), 'f', 6).toDouble());
}

void fnText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        const double r = sqlite3_value_double(v);
        // The test for zero also catches negative zero, which would otherwise be written "-0".
        // Fifteen digits hide binary noise: 0.1 + 0.2 gives "0.3".
        resultText(ctx, r == 0 ? QStringLiteral("0") : QString::number(r, 'g', 15));
        return;
    }
    sqlite3_result_value(ctx, v);
}

// SQLite's aggregate memory is aligned to 8 bytes only: the 128-bit sum is kept as bytes.
struct SumOfUnits {
    unsigned char sum[sizeof(__int128)];
    int64_t count;
    bool failed;

    __int128 total() const {
        __int128 v;
        std::memcpy(&v, sum, sizeof v);
        return v;
    }
    // The running total may pass 64 bits and come back, as when large amounts cancel out; only the
    // final result has to fit.
    void add(int64_t units) {
        const __int128 v = total() + units;
        std::memcpy(sum, &v, sizeof v);
    }
};

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // SQLite zeroes this memory on the first call for a group, so sum, count and failed start
    // right without a constructor. The pointer is null when memory runs out.
    auto* acc = static_cast<SumOfUnits*>(sqlite3_aggregate_context(ctx, sizeof(SumOfUnits)));
    if (!acc || sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    int64_t units = 0;
    if (!unitsOf(argv[0], units)) {
        // Only noted here; the final functions test it before anything else, so one bad value
        // refuses the whole group.
        acc->failed = true;
        return;
    }
    acc->add(units);
    ++acc->count;
}

// The sum of amounts, exact, and an error beyond 64 bits (SQLite's sum() says only "integer
// overflow", and turns a float amount into a float sum).
void sumFinal(sqlite3_context* ctx) {
    // Size 0 allocates nothing, so the pointer is null when no row reached sumStep. A group that
    // is empty or holds only NULLs gives NULL, not 0.
    auto* acc = static_cast<SumOfUnits*>(sqlite3_aggregate_context(ctx, 0));
    if (acc && acc->failed) {
        resultError(ctx, QStringLiteral("金额无法相加: 有一个值不是金额"));
        return;
    }
    if (!acc || acc->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        // Dividing by 1 leaves the total as it is; the call serves to bring 128 bits down to 64,
        // with a DbError when they do not fit.
        sqlite3_result_int64(ctx, roundHalfEven(acc->total(), 1));
    } catch (const DbError& e) {
        resultError(ctx, e.message());
    }
}

void avgFinal(sqlite3_context* ctx) {
    auto* acc = static_cast<SumOfUnits*>(sqlite3_aggregate_context(ctx, 0));
    if (acc && acc->failed) {
        resultError(ctx, QStringLiteral("金额的平均值无法计算: 有一个值不是金额"));
        return;
    }
    if (!acc || acc->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    try {
        // Only rows that are not NULL are in the count. 10000 and 10001 average 10000.5, which
        // goes to the even 10000; 10001 and 10002 give 10002.
        sqlite3_result_int64(ctx, roundHalfEven(acc->total(), acc->count));
    } catch (const DbError& e) {
        resultError(ctx, e.message());
    }
}

}  // namespace

void registerFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8;
    // Only functions whose result depends on the argument alone may carry this flag. The three
    // that read the clock go without it, since SQLite may reuse a deterministic result.
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "date", 0, flags, nullptr, fnDate, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "time", 0, flags, nullptr, fnTime, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "now", 0, flags, nullptr, fnNow, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "year", 1, det, nullptr, fnDatePart<0>, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "month", 1, det, nullptr, fnDatePart<1>, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "day", 1, det, nullptr, fnDatePart<2>, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "pd_money_text", 1, det, nullptr, fnMoneyText, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "pd_money_round", 1, det, nullptr, fnMoneyRound, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "fen", 1, det, nullptr, fnFen, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "pd_text", 1, det, nullptr, fnText, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "pd_quantity", 1, det, nullptr, fnQuantity, nullptr, nullptr);
    // An aggregate passes no scalar function but a step and a final one.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "pd_money_sum", 1, det, nullptr, nullptr, sumStep, sumFinal);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "pd_money_avg", 1, det, nullptr, nullptr, sumStep, avgFinal);
    // The first failure skips the remaining registrations, so the connection's error code and
    // message still belong to it.
    if (rc != SQLITE_OK)
        throw DbError::fromEngine(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

// The parameter does not hide the namespace of the same name: before :: only namespaces and types
// are looked up.
QStringList parameterNames(const QString& sql) { return sql::parameterNames(sql); }

}  // namespace pd::jet
