/*
 * Cuts SQL text into tokens that remember where they stood, and answers simple questions about
 * statements from those tokens instead of a full parse. lex() does the scanning. The helpers that
 * split a script, look for schema changes, collect parameters and take apart or reverse an ORDER
 * BY run on its result, so a semicolon, comma or keyword inside a string or comment never misleads
 * them. They cut pieces out of the source by token position, which keeps the spelling as written.
 * No state is kept between calls.
 */
#include "data/engine/SqlLexer.h"

#include <QSet>

namespace pd::sql {
namespace {

// Everything from U+0080 up counts as part of a word, so an unquoted Chinese name stays one token.
bool isWordStart(QChar c) { return c.isLetter() || c == u'_' || c.unicode() >= 0x80; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// Never fails: a character no branch knows becomes a one-character Op, so the scan always moves
// on. Comments and blanks leave no token. Start and length cover the source including quotes,
// colon or # marks, while the text is what stands inside them; for 'it''s' the length is 7 and the
// text is it's.
std::vector<Token> lex(const QString& s) {
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    auto push = [&](Tok type, int start, int end, QString text) {
        out.push_back({type, start, end - start, std::move(text)});
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n') ++i;
        } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            const int e = int(s.indexOf(QStringLiteral("*/"), i + 2));
            i = e < 0 ? n : e + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            int j = i + 1;
            QString text;
            while (j < n) {
                if (s[j] == close) {
                    // A doubled quote stands for one quote character and does not end the token.
                    // Brackets have no such doubling: the first ] closes.
                    if (close != u']' && j + 1 < n && s[j + 1] == close) {
                        text.append(close);
                        j += 2;
                        continue;
                    }
                    break;
                }
                text.append(s[j++]);
            }
            // Without a closing quote the token takes the rest of the text, and end must not pass
            // n.
            const int end = j < n ? j + 1 : n;
            push(c == u'\'' ? Tok::String : Tok::QuotedName, i, end, text);
            i = end;
        } else if (c == u':' && i + 1 < n && isWordChar(s[i + 1])) {
            int j = i + 1;
            while (j < n && isWordChar(s[j])) ++j;
            push(Tok::Param, i, j, s.mid(i + 1, j - i - 1));
            i = j;
        } else if (c == u'#') {
            // Jet writes dates as #2026-03-17# or #3/17/2026 10:30#.
            const int e = int(s.indexOf(u'#', i + 1));
            const int eol = int(s.indexOf(u'\n', i + 1));
            // The closing # must be on the same line with something before it; otherwise the # is
            // a plain Op and scanning resumes right behind it.
            if (e > i + 1 && (eol < 0 || e < eol)) {
                push(Tok::DateLit, i, e + 1, s.mid(i + 1, e - i - 1).trimmed());
                i = e + 1;
            } else {
                push(Tok::Op, i, i + 1, QStringLiteral("#"));
                ++i;
            }
        } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(s[i + 1]))) {
            int j = i;
            if (c == u'0' && j + 1 < n && (s[j + 1] == u'x' || s[j + 1] == u'X')) {
                j += 2;
                while (j < n && (isDigit(s[j]) || (s[j].toLower() >= u'a' && s[j].toLower() <= u'f'))) ++j;
            } else {
                while (j < n && isDigit(s[j])) ++j;
                if (j < n && s[j] == u'.') {
                    ++j;
                    while (j < n && isDigit(s[j])) ++j;
                }
                if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                    int k = j + 1;
                    if (k < n && (s[k] == u'+' || s[k] == u'-')) ++k;
                    // The exponent's sign is taken only when a digit follows: 1e+5 is one number,
                    // while 1e+x gives 1e, + and x.
                    if (k < n && isDigit(s[k])) {
                        j = k;
                        while (j < n && isDigit(s[j])) ++j;
                    }
                }
            }
            // "12abc" is one word to SQLite as well: let it say so.
            while (j < n && isWordChar(s[j])) ++j;
            push(Tok::Number, i, j, s.mid(i, j - i));
            i = j;
        } else if (isWordStart(c)) {
            int j = i;
            while (j < n && isWordChar(s[j])) ++j;
            push(Tok::Name, i, j, s.mid(i, j - i));
            i = j;
        } else {
            static const char* const twoChar[] = {"||", "<=", ">=", "<>", "!=", "==", "<<", ">>", "->"};
            int len = 1;
            if (i + 1 < n)
                for (const char* op : twoChar)
                    if (s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) len = 2;
            if (len == 2 && s[i] == u'-' && i + 2 < n && s[i + 2] == u'>') len = 3;  // ->>
            push(Tok::Op, i, i + len, s.mid(i, len));
            i += len;
        }
    }
    // The End token is always there, even for empty text, so callers may use front() and look one
    // token ahead.
    out.push_back({Tok::End, n, 0, QString()});
    return out;
}

QStringList splitStatements(const QString& sql) {
    QStringList out;
    int begin = 0;
    for (const Token& t : lex(sql)) {
        // End closes the last piece, so a final semicolon is optional; empty pieces between two
        // semicolons are dropped.
        if (t.type == Tok::End || (t.type == Tok::Op && t.text == u";")) {
            const QString piece = sql.mid(begin, t.start - begin).trimmed();
            if (!piece.isEmpty()) {
                // A piece of only comments is no statement.
                const auto inner = lex(piece);
                if (inner.size() > 1) out << piece;
            }
            begin = t.start + t.length;
        }
    }
    return out;
}

bool changesSchema(const QStringList& statements) {
    for (const QString& statement : statements) {
        const std::vector<Token> toks = lex(statement);
        const Token& first = toks.front();
        if (first.type != Tok::Name) return true;
        const QString word = first.text.toLower();
        if (word != u"select" && word != u"insert" && word != u"update" && word != u"delete")
            return true;
    }
    return false;
}

// Names come in order of first appearance, without the colon. Case is ignored when comparing, but
// the first spelling is kept: :Id and :id give just Id.
QStringList parameterNames(const QString& sql) {
    QStringList names;
    QSet<QString> seen;
    for (const Token& t : lex(sql)) {
        if (t.type != Tok::Param) continue;
        const QString key = t.text.toLower();
        if (seen.contains(key)) continue;
        seen.insert(key);
        names << t.text;
    }
    return names;
}

// Splits "SELECT a FROM t ORDER BY a, b DESC" into the body "SELECT a FROM t" and the terms "a"
// and "b DESC". When there is no outer ORDER BY, or it cannot be split off, the whole statement
// comes back as body with no terms.
ClosingOrder closingOrder(const QString& statement) {
    const std::vector<Token> toks = lex(statement);
    auto isWord = [&](size_t i, const char16_t* w) {
        return toks[i].type == Tok::Name && toks[i].text.compare(QStringView(w), Qt::CaseInsensitive) == 0;
    };
    int depth = 0;
    size_t orderAt = 0;
    bool found = false;
    // Only depth 0 counts, which passes over an ORDER BY in a subquery or an OVER clause; the last
    // match wins. Stopping before End keeps i + 1 valid.
    for (size_t i = 0; i + 1 < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.type == Tok::Op && t.text == u"(") ++depth;
        if (t.type == Tok::Op && t.text == u")") --depth;
        if (depth == 0 && isWord(i, u"order") && isWord(i + 1, u"by")) {
            orderAt = i;
            found = true;
        }
    }
    ClosingOrder out{statement, {}};
    if (!found) return out;
    QStringList terms;
    depth = 0;
    int termStart = toks[orderAt + 1].start + toks[orderAt + 1].length;
    for (size_t i = orderAt + 2; i < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.type == Tok::Op && t.text == u"(") ++depth;
        if (t.type == Tok::Op && t.text == u")") --depth;
        // With LIMIT or OFFSET the order decides which rows are chosen, so it has to stay in the
        // statement.
        if (depth == 0 && (isWord(i, u"limit") || isWord(i, u"offset"))) return out;
        // Commas inside parentheses belong to the term, as in coalesce(a, b). End closes the last
        // term.
        if (t.type == Tok::End || (depth == 0 && t.type == Tok::Op && t.text == u",")) {
            const QString term = statement.mid(termStart, t.start - termStart).trimmed();
            if (term.isEmpty()) return out;
            terms << term;
            termStart = t.start + t.length;
        }
    }
    out.body = statement.left(toks[orderAt].start).trimmed();
    out.terms = terms;
    return out;
}

// Flips each term's direction: "b DESC" becomes "b ASC", and a bare "a", ascending by default,
// becomes "a DESC". A quoted "desc" is a column name, not a Tok::Name, and is left alone.
QStringList reversedOrder(const QStringList& terms) {
    QStringList out;
    for (const QString& term : terms) {
        const std::vector<Token> toks = lex(term);
        const size_t n = toks.size();  // the last is End
        const Token* last = n >= 2 ? &toks[n - 2] : nullptr;
        if (last && last->type == Tok::Name && last->text.compare(u"desc", Qt::CaseInsensitive) == 0)
            out << term.left(last->start).trimmed() + QStringLiteral(" ASC");
        else if (last && last->type == Tok::Name && last->text.compare(u"asc", Qt::CaseInsensitive) == 0)
            out << term.left(last->start).trimmed() + QStringLiteral(" DESC");
        else
            out << term + QStringLiteral(" DESC");
    }
    return out;
}

// Case does not matter, since the set holds lower-case words and the argument is lowered first.
bool isReservedWord(const QString& word) {
    static const QSet<QString> words = {
        "from",   "where",   "group",   "order",  "having", "limit",  "offset", "union",
        "all",    "intersect", "except", "on",    "using",  "join",   "inner",  "left",
        "right",  "full",    "outer",   "cross",  "natural", "as",    "and",    "or",
        "not",    "is",      "in",      "like",   "glob",   "between", "case",  "when",
        "then",   "else",    "end",     "set",    "values", "select", "into",   "escape",
        "collate", "asc",    "desc",    "window", "returning", "by",  "xor",    "mod",
        "distinct", "exists", "null",   "isnull", "notnull", "regexp", "match", "cast",
    };
    return words.contains(word.toLower());
}

}  // namespace pd::sql
