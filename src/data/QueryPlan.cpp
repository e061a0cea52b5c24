// The engine's plan for a query's statement, as SQLite's EXPLAIN QUERY PLAN tells it: which
// tables are scanned whole and which are searched through an index.
#include "data/Query.h"

#include "data/engine/QueryImpl.h"

namespace pd {

QStringList Query::queryPlan() {
    const QStringList& statements = d->statementTexts();
    if (statements.isEmpty()) d->fail(QStringLiteral("the statement is empty"));
    const auto t = d->translated(statements.first());
    QStringList plan;
    // On a server its own EXPLAIN, a line of the plan a row.
    const bool server = d->db.onServer();
    auto explain = [&](const QString& text) {
        Statement st(d->dbi(), (server ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + text);
        d->bindAll(st.get());
        while (st.step())
            plan << st.get()->text(server ? 0 : 3);
    };
    explain(t->sql);
    // A long list also reads its rowids by themselves.
    if (t->isSelect && !t->writableTable.isEmpty())
        explain(d->keyStatements(*t).keys);
    return plan;
}

}  // namespace pd
