// Totals over the rows of a list, computed by the engine: one aggregate statement over the
// list's own statement and parameters, so the sums are exact in ten-thousandths and no row has
// to be read into the program for them.
#include "data/Query.h"

#include "data/engine/QueryImpl.h"
#include "data/engine/SqlLexer.h"

namespace pd {

void Query::openTotalsOf(const Query& list, const QString& columns) {
    const QStringList& statements = list.d->statementTexts();
    if (statements.isEmpty()) d->fail(QStringLiteral("the list has no statement"));
    // The statement without its closing ORDER BY: the order of rows changes no total, and a sort
    // would cost the engine a pass of its own.
    setSql(QStringLiteral("Select %1 From (%2) As ListRows")
               .arg(columns, sql::closingOrder(statements.first()).body));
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
