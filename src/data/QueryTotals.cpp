// Totals over the rows of a list, computed by the engine: one aggregate statement over the
// list's own statement and parameters, so the sums are exact in ten-thousandths and no row has
// to be read into the program for them.
#include "data/Query.h"

#include "data/engine/QueryImpl.h"
#include "data/engine/SqlLexer.h"

namespace pd {

namespace {

// The statement without its closing ORDER BY: the order of rows changes no total, and a sort
// would cost the engine a pass of its own.
QString withoutClosingOrder(const QString& statement) {
    const std::vector<sql::Token> toks = sql::lex(statement);
    int depth = 0;
    int orderAt = -1;
    for (size_t i = 0; i + 1 < toks.size(); ++i) {
        const sql::Token& t = toks[i];
        if (t.type == sql::Tok::Op && t.text == u"(") ++depth;
        if (t.type == sql::Tok::Op && t.text == u")") --depth;
        if (depth == 0 && t.type == sql::Tok::Name && t.text.compare(u"order", Qt::CaseInsensitive) == 0 &&
            toks[i + 1].type == sql::Tok::Name &&
            toks[i + 1].text.compare(u"by", Qt::CaseInsensitive) == 0)
            orderAt = t.start;
    }
    return orderAt < 0 ? statement : statement.left(orderAt).trimmed();
}

}  // namespace

void Query::openTotalsOf(const Query& list, const QString& columns) {
    openOverRowsOf(list, QStringLiteral("Select %1 From %2").arg(columns, QStringLiteral("%1")));
}

void Query::openOverRowsOf(const Query& list, const QString& sql) {
    const QStringList& statements = list.d->statementTexts();
    if (statements.isEmpty()) d->fail(QStringLiteral("the list has no statement"));
    setSql(QString(sql).replace(
        QStringLiteral("%1"),
        QStringLiteral("(%1) As ListRows").arg(withoutClosingOrder(statements.first()))));
    const QStringList& mine = d->parameterNames();
    for (auto it = list.d->params.constBegin(); it != list.d->params.constEnd(); ++it) {
        const bool named = std::any_of(mine.begin(), mine.end(), [&](const QString& n) {
            return n.compare(it.key(), Qt::CaseInsensitive) == 0;
        });
        if (named) d->params.insert(it.key(), *it);
    }
    open();
}

}  // namespace pd
