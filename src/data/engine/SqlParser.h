#pragma once
// A statement of the Jet dialect read into a tree: the SELECT, INSERT, UPDATE and DELETE the
// program writes, with expressions parsed in Jet's order of operators (arithmetic, then the text
// join &, then comparisons, then NOT, AND, OR). Every node keeps the tokens it came from, so the
// translation can leave the text as written wherever nothing needs to change.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "data/engine/SqlLexer.h"

namespace pd::sql {

enum class NodeKind : unsigned char {
    Number, String, DateLit, Null, Bool, Param, Column,
    Unary,     // op: "-", "+", "~", "not"; kids: operand
    Binary,    // op: lower-case operator ("+", "&", "||", "=", "and", "is", "is not", ...)
    Like,      // op: "like", "glob", ...; kids: value, pattern[, escape]
    Between,   // kids: value, low, high
    In,        // kids: value, list...; or `select` for IN (SELECT ...)
    IsNull,    // kids: value; negated for IS NOT NULL / NOTNULL
    Function,  // op: lower-case name; kids: arguments; `star` for Count(*)
    Case,      // kids: [base], when, then, ..., [else]
    Cast,      // op: the type name; kids: value
    Exists,    // select
    Subquery,  // select
    Paren,     // kids: the expression in brackets
    Collate,   // op: collation; kids: value
    Tuple,     // (a, b, ...)
};

struct Node {
    NodeKind kind = NodeKind::Null;
    int first = 0;  // first and last token
    int last = 0;
    QString op;
    QString name;       // Column: the column; Param: the parameter name
    QString qualifier;  // Column: the table or alias before the dot
    std::vector<int> kids;
    int select = -1;    // Subquery, Exists, In
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool hasBase = false;  // Case
    bool hasElse = false;  // Case
};

struct SelectItem {
    int expr = -1;          // -1 for * and t.*
    bool star = false;
    QString starTable;      // t of t.*
    QString alias;          // after AS (or a bare name)
    int first = 0, last = 0;
};

struct Source {
    QString table;          // a table (or table function) name
    QString alias;
    int select = -1;        // a derived table
    bool tableFunction = false;
    int on = -1;            // the join condition that follows this source
    std::vector<int> args;  // arguments of a table function
};

struct Core {
    int selectToken = 0;    // the SELECT keyword
    int afterSelect = 0;    // the first token after SELECT [DISTINCT|ALL]
    bool distinct = false;
    bool joined = false;    // more than one source, or a JOIN
    std::vector<SelectItem> items;
    std::vector<Source> sources;
    int where = -1, having = -1;
    std::vector<int> groupBy;
};

struct Select {
    std::vector<int> cores;  // UNION / INTERSECT / EXCEPT arms
    std::vector<int> orderBy;
    std::vector<int> limit;  // LIMIT and OFFSET expressions
    int first = 0, last = 0;
};

struct Statement {
    enum Kind { SelectStmt, Insert, Update, Delete, Other };
    Kind kind = Other;
    int select = -1;              // SELECT, INSERT ... SELECT
    QString table;                // INSERT, UPDATE, DELETE
    QStringList columns;          // INSERT's column list
    bool hasColumnList = false;
    std::vector<std::vector<int>> values;  // INSERT ... VALUES rows
    std::vector<std::pair<QString, int>> sets;  // UPDATE's column = expression
    int where = -1;
    int deleteStar = -1;          // the tokens of Jet's DELETE * FROM (dropped in SQLite)
    int deleteStarLast = -1;
};

struct Parsed {
    QString sql;
    std::vector<Token> toks;
    std::vector<Node> nodes;
    std::vector<Core> cores;
    std::vector<Select> selects;
    Statement stmt;

    // Character range of a node, a select, and the text of a node as written.
    int startOf(int firstToken) const { return toks[size_t(firstToken)].start; }
    int endOf(int lastToken) const {
        return toks[size_t(lastToken)].start + toks[size_t(lastToken)].length;
    }
    QString textOf(const Node& n) const { return sql.mid(startOf(n.first), endOf(n.last) - startOf(n.first)); }
};

// Reads one statement. A SELECT, INSERT, UPDATE or DELETE that cannot be read is a DbError
// naming the place; any other statement (PRAGMA, CREATE, ...) is kept as Other, unread.
std::shared_ptr<const Parsed> parse(const QString& statement);

}  // namespace pd::sql
