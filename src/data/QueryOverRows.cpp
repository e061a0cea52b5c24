// A statement of the caller's over exactly the rows a list holds, with the list's own statement
// and parameters (the business report's money by means: the money records of the jobs listed).
#include "data/Query.h"

#include "data/engine/QueryImpl.h"
#include "data/engine/SqlLexer.h"

namespace pd {

void Query::openOverRowsOf(const Query& list, const QString& sql) {
    const QStringList& statements = list.d->statementTexts();
    if (statements.isEmpty()) d->fail(QStringLiteral("the list has no statement"));
    // Without the list's closing Order By: the order of rows changes nothing over them, and a
    // sort would cost the engine a pass of its own.
    setSql(QString(sql).replace(
        QStringLiteral("%1"),
        QStringLiteral("(%1) As ListRows").arg(sql::closingOrder(statements.first()).body)));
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
