#pragma once
// The words of a statement in the Jet dialect (and of the SQLite it becomes): names, quoted
// names, 'texts', numbers, :parameters, #date# literals and operators. Comments and blanks are
// skipped; every token keeps its place in the text so a statement can be rewritten piece by
// piece.
#include <QString>
#include <QStringList>
#include <vector>

namespace pd::sql {

enum class Tok : unsigned char { Name, QuotedName, String, Number, Param, DateLit, Op, End };

struct Token {
    Tok type = Tok::End;
    int start = 0;   // position in the text
    int length = 0;
    QString text;    // a name, an unquoted name or text, a parameter name without ':', an operator
};

// The tokens of `sql`, always ending with one Tok::End token at the text's end.
std::vector<Token> lex(const QString& sql);

// The statements of a text separated by top-level ';' (literals and comments respected),
// trimmed; empty statements are left out.
QStringList splitStatements(const QString& sql);

// Can a script of these statements change the tables (anything but SELECT, INSERT, UPDATE and
// DELETE: CREATE, ALTER, DROP, a PRAGMA, ...)? Prepared statements and what the engine knows of
// the tables are kept across a script that cannot.
bool changesSchema(const QStringList& statements);

// Parameter names (":_name" -> "_name") as first spelled, each once regardless of letter case.
QStringList parameterNames(const QString& sql);

// A statement's closing ORDER BY, the one at its outermost level: the text before it, and its
// terms as written ("bBatchCode", "bSumMoney Desc"). A statement without one, or whose order
// is followed by LIMIT (the order then decides which rows there are), gives itself and no terms.
struct ClosingOrder {
    QString body;
    QStringList terms;
};
ClosingOrder closingOrder(const QString& statement);
// The terms the other way round: "bSumMoney Desc" -> "bSumMoney ASC", "bBatchCode" -> "bBatchCode
// DESC". NULLs come first one way and last the other, as SQLite orders them.
QStringList reversedOrder(const QStringList& terms);

// A word of the language that can never name a result column without AS.
bool isReservedWord(const QString& word);

}  // namespace pd::sql
