// Step 3: the money journal says which desk operation took each payment and whether it was
// booked to a credit account; the audit trail and the day closes get tables of their own.
// Records older than the step keep an empty kind: nobody can tell any more what they were.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"
#include "data/schema/TableRebuild.h"

namespace pd::schema {

void step03AuditTrailAndDayClose(Database& db) {
    const QStringList have = columnsInFile(db, QStringLiteral("ZAcc"));
    for (const QString column : {QStringLiteral("aKind"), QStringLiteral("aOnAccount")})
        if (!have.contains(column, Qt::CaseInsensitive))
            db.exec(QStringLiteral("ALTER TABLE ZAcc ADD COLUMN %1;")
                        .arg(columnDefinition(QStringLiteral("ZAcc"), column)));
    const QStringList tables = tablesInFile(db);
    for (const QString table :
         {QStringLiteral("Audit"), QStringLiteral("AuditMoney"), QStringLiteral("DayClose")})
        if (!tables.contains(table, Qt::CaseInsensitive)) db.exec(tableDefinition(table));
    db.exec(auditIndexScript());
}

}  // namespace pd::schema
