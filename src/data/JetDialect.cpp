#include "data/JetDialect.h"

#include "data/Clock.h"
#include "data/DbError.h"
#include "data/FieldKind.h"

#include <QHash>
#include <sqlite3.h>
#include <vector>

namespace pd::jet {
namespace {

// --- SQL functions ---

void resultText(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, pd::clock::today().toString(QStringLiteral("yyyy-MM-dd")));
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, pd::clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Year/Month/Day of a "YYYY-MM-DD[ HH:MM:SS]" text; NULL for an empty or malformed value.
template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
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
    if (!t || !digits(0, 4, y) || n < 10 || t[4] != '-' || !digits(5, 2, m) || t[7] != '-' ||
        !digits(8, 2, d)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, Part == 0 ? y : Part == 1 ? m : d);
}

// --- a small tokenizer that knows literals, quoted names and comments ---

enum class Tok { Word, String, QuotedName, Param, Punct };
struct Token {
    Tok type;
    qsizetype start;
    qsizetype length;
    QString text;  // the word (for Word/QuotedName without quotes), or the punctuation
    int depth;     // parenthesis depth at the token
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

std::vector<Token> tokenize(const QString& s) {
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    int depth = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const qsizetype e = s.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            QString text;
            while (j < n) {
                if (s[j] == close) {
                    if (close != u']' && j + 1 < n && s[j + 1] == close) {
                        text.append(close);
                        j += 2;
                        continue;
                    }
                    break;
                }
                text.append(s[j++]);
            }
            const qsizetype end = j < n ? j + 1 : n;
            out.push_back({c == u'\'' ? Tok::String : Tok::QuotedName, i, end - i, text, depth});
            i = end;
        } else if (c == u':' && i + 1 < n && isWordChar(s[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(s[j])) ++j;
            out.push_back({Tok::Param, i, j - i, s.mid(i + 1, j - i - 1), depth});
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && (isWordChar(s[j]) || (s[j] == u'.' && c.isDigit()))) ++j;
            out.push_back({Tok::Word, i, j - i, s.mid(i, j - i), depth});
            i = j;
        } else {
            if (c == u')') --depth;
            out.push_back({Tok::Punct, i, 1, QString(c), depth});
            if (c == u'(') ++depth;
            ++i;
        }
    }
    return out;
}

bool isWord(const Token& t, const char* word) {
    return t.type == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isPunct(const Token& t, char c) { return t.type == Tok::Punct && t.text == QChar(c); }
bool isName(const Token& t) { return t.type == Tok::Word || t.type == Tok::QuotedName; }

// Index of the first top-level token `word` at or after `from`, or -1.
qsizetype findTop(const std::vector<Token>& toks, qsizetype from, const char* word, int depth = 0) {
    for (qsizetype i = from; i < qsizetype(toks.size()); ++i)
        if (toks[i].depth == depth && isWord(toks[i], word)) return i;
    return -1;
}

// The select-list items between `from` and `to` (exclusive), split at top-level commas.
std::vector<std::pair<qsizetype, qsizetype>> splitItems(const std::vector<Token>& toks,
                                                         qsizetype from, qsizetype to, int depth) {
    std::vector<std::pair<qsizetype, qsizetype>> items;
    qsizetype b = from;
    for (qsizetype i = from; i < to; ++i) {
        if (toks[i].depth == depth && isPunct(toks[i], ',')) {
            items.emplace_back(b, i);
            b = i + 1;
        }
    }
    if (b < to) items.emplace_back(b, to);
    return items;
}

QStringList tableColumns(sqlite3* db, const QString& table) {
    QStringList cols;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "SELECT name FROM pragma_table_info(?1)";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return cols;
}

QString quoteName(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

}  // namespace

void registerFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8;
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function(db, "date", 0, flags, nullptr, fnDate, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "now", 0, flags, nullptr, fnNow, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "year", 1, det, nullptr, fnDatePart<0>, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "month", 1, det, nullptr, fnDatePart<1>, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(db, "day", 1, det, nullptr, fnDatePart<2>, nullptr, nullptr);
    if (rc != SQLITE_OK) throw DbError(QString::fromUtf8(sqlite3_errmsg(db)));
}

QStringList parameterNames(const QString& sql) {
    QStringList names;
    QSet<QString> seen;
    for (const Token& t : tokenize(sql)) {
        if (t.type != Tok::Param) continue;
        const QString key = t.text.toLower();
        if (seen.contains(key)) continue;
        seen.insert(key);
        names << t.text;
    }
    return names;
}

QString rewriteInsertSelect(sqlite3* db, const QString& sql) {
    const auto toks = tokenize(sql);
    // INSERT INTO <name> SELECT
    if (toks.size() < 5 || !isWord(toks[0], "insert") || !isWord(toks[1], "into") ||
        !isName(toks[2]))
        return sql;
    qsizetype sel = 3;
    if (isPunct(toks[3], '.') && toks.size() > 5 && isName(toks[4])) sel = 5;  // schema.table
    if (!isWord(toks[sel], "select")) return sql;
    qsizetype listBegin = sel + 1;
    if (listBegin < qsizetype(toks.size()) &&
        (isWord(toks[listBegin], "distinct") || isWord(toks[listBegin], "all")))
        ++listBegin;
    const qsizetype from = findTop(toks, listBegin, "from");
    if (from < 0) return sql;
    const auto items = splitItems(toks, listBegin, from, 0);

    QStringList targets;
    QString newList;  // set when the select list itself is replaced (SELECT *)
    if (items.size() == 1 && items[0].second - items[0].first == 1 &&
        isPunct(toks[items[0].first], '*')) {
        if (from + 1 >= qsizetype(toks.size()) || !isName(toks[from + 1])) return sql;
        const QString source = toks[from + 1].text;
        for (const QString& c : tableColumns(db, source))
            if (c.compare(QLatin1String("_index"), Qt::CaseInsensitive) != 0) targets << c;
        if (targets.isEmpty()) return sql;  // let SQLite report the unknown table
        QStringList quoted;
        for (const QString& c : targets) quoted << quoteName(c);
        newList = quoted.join(u", ");
    } else {
        for (const auto& [b, e] : items) {
            const qsizetype len = e - b;
            if (len >= 3 && isWord(toks[e - 2], "as") && isName(toks[e - 1])) {
                targets << toks[e - 1].text;  // expr AS name
            } else if (len == 1 && isName(toks[b])) {
                targets << toks[b].text;  // column
            } else if (len == 3 && isName(toks[b]) && isPunct(toks[b + 1], '.') &&
                       isName(toks[b + 2])) {
                targets << toks[b + 2].text;  // table.column
            } else {
                return sql;  // an expression without a name: SQLite fills by position
            }
        }
    }
    QStringList quoted;
    for (const QString& c : targets) quoted << quoteName(c);
    QString out = sql.left(toks[sel].start).trimmed() + u'(' + quoted.join(u", ") + QStringLiteral(") ");
    if (newList.isEmpty()) {
        out += sql.mid(toks[sel].start);
    } else {
        out += sql.mid(toks[sel].start, toks[listBegin].start - toks[sel].start) + newList + u' ' +
               sql.mid(toks[from].start);
    }
    return out;
}

SelectInfo analyseSelect(const QString& sql) {
    SelectInfo info;
    const auto toks = tokenize(sql);
    if (toks.empty() || !isWord(toks[0], "select")) return info;
    info.isSelect = true;
    const qsizetype from = findTop(toks, 1, "from");
    const qsizetype listEnd = from < 0 ? qsizetype(toks.size()) : from;

    // Result columns that are amounts: Sum() of a money column, or sums and differences of
    // money columns (bSumMoney-bBeforePay AS Owed), named by their alias or by their text.
    for (const auto& [b, e] : splitItems(toks, 1, listEnd, 0)) {
        qsizetype exprEnd = e;
        QString alias;
        if (e - b >= 3 && isWord(toks[e - 2], "as") && isName(toks[e - 1])) {
            exprEnd = e - 2;
            alias = toks[e - 1].text;
        }
        if (exprEnd - b < 2) continue;  // a plain column keeps its declared type
        bool sawMoney = false, ok = true;
        for (qsizetype i = b; i < exprEnd && ok; ++i) {
            const Token& t = toks[i];
            if (t.type == Tok::Word || t.type == Tok::QuotedName) {
                if (i + 1 < exprEnd && isPunct(toks[i + 1], '.')) continue;  // table prefix
                if (isMoneyColumnName(t.text)) sawMoney = true;
                else if (!(isWord(t, "sum") || isWord(t, "total") || isWord(t, "abs") ||
                           isWord(t, "max") || isWord(t, "min") || isWord(t, "ifnull") ||
                           isWord(t, "coalesce") || t.text == QLatin1String("0")))
                    ok = false;
            } else if (t.type == Tok::Punct) {
                const QChar c = t.text[0];
                if (!(c == u'+' || c == u'-' || c == u'(' || c == u')' || c == u',' || c == u'.'))
                    ok = false;
            } else {
                ok = false;
            }
        }
        if (!ok || !sawMoney) continue;
        if (!alias.isEmpty()) {
            info.moneySums.insert(alias.toLower());
        } else {
            const qsizetype endPos = toks[exprEnd - 1].start + toks[exprEnd - 1].length;
            info.moneySums.insert(sql.mid(toks[b].start, endPos - toks[b].start).toLower());
        }
    }

    // Writable: SELECT <list> FROM <one table> [WHERE ...] [ORDER BY ...] [LIMIT ...]
    if (from < 0 || from + 1 >= qsizetype(toks.size()) || !isName(toks[from + 1])) return info;
    for (const Token& t : toks) {
        if (t.depth != 0) continue;
        if (isWord(t, "join") || isWord(t, "group") || isWord(t, "union") ||
            isWord(t, "distinct") || isWord(t, "having") || isWord(t, "intersect") ||
            isWord(t, "except") || isWord(t, "with"))
            return info;
    }
    const qsizetype after = from + 2;
    if (after < qsizetype(toks.size())) {
        const Token& t = toks[after];
        if (!(isWord(t, "where") || isWord(t, "order") || isWord(t, "limit") || isPunct(t, ';')))
            return info;
    }
    for (qsizetype i = 1; i < from; ++i)
        if (toks[i].depth == 0 &&
            (isWord(toks[i], "sum") || isWord(toks[i], "count") || isWord(toks[i], "max") ||
             isWord(toks[i], "min") || isWord(toks[i], "avg")))
            return info;  // an aggregate over the table
    info.singleTable = toks[from + 1].text;
    info.withRowid = sql.left(toks[0].start + toks[0].length) +
                     QStringLiteral(" rowid AS %1,").arg(QLatin1String(kRowidColumn)) +
                     sql.mid(toks[0].start + toks[0].length);
    return info;
}

}  // namespace pd::jet
