// Step 6: jobs marked finished by the lab (完工登记) and the outbox of the notices that tell their
// customers; both are tables of their own, so no row of the older tables changes.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"
#include "data/schema/TableRebuild.h"

namespace pd::schema {

void step06FinishedJobsAndNotices(Database& db) {
    const QStringList tables = {QStringLiteral("Finished"), QStringLiteral("Notice")};
    if (db.onServer()) {
        for (const QString& table : tables) {
            QString create = serverTableDefinition(table);
            create.replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
            db.exec(create);
        }
        db.exec(serverFinishedMarkTriggerScript() + serverIndexScript(noticeIndexScript()));
        return;
    }
    const QStringList have = tablesInFile(db);
    for (const QString& table : tables)
        if (!have.contains(table, Qt::CaseInsensitive)) db.exec(tableDefinition(table));
    db.exec(finishedMarkTriggerScript() + noticeIndexScript());
}

}  // namespace pd::schema
