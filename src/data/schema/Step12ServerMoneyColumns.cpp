// Step 6: a server's amounts refuse what is no whole number of ten-thousandths, as the file's
// money columns have since step 1. They were bigint on the server, which takes 12.5 or 12.0 from
// a raw script by rounding it; they become pd_money (numeric of scale 0 within 64 bits, see
// ServerSchema.cpp), their values unchanged. Nothing to do on the file.
#include <QHash>
#include <QStringList>

#include "data/Database.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {

void step12ServerMoneyColumns(Database& db) {
    if (!db.onServer()) return;
    // The columns still bigint (a table an earlier step added has the domain already).
    Query q(db, QStringLiteral("SchemaChange"));
    q.setSql(QStringLiteral(
        "Select c.relname, a.attname From pg_attribute a, pg_class c, pg_namespace n, pg_type t "
        "Where c.oid = a.attrelid And c.relnamespace = n.oid And n.nspname = current_schema() "
        "And t.oid = a.atttypid And t.typname = 'int8' And a.attnum > 0 And Not a.attisdropped"));
    q.open();
    QHash<QString, QStringList> bigint;
    for (int row = 0; row < q.recordCount(); ++row) bigint[q.textAt(row, 0)] << q.textAt(row, 1);
    q.close();
    QString sql = serverMoneyDomainScript();
    for (const QString& table : tableNames()) {
        QStringList changes;
        for (const QString& column : columnNames(table))
            if (declaredType(table, column) == QLatin1String("MONEY") &&
                bigint.value(table.toLower()).contains(column, Qt::CaseInsensitive))
                changes << QStringLiteral("ALTER COLUMN %1 TYPE pd_money USING %1::numeric").arg(column);
        // One rewrite of the table for all its amounts.
        if (!changes.isEmpty())
            sql += QStringLiteral("ALTER TABLE %1 %2;\n").arg(table, changes.join(QStringLiteral(", ")));
    }
    db.exec(sql);
}

}  // namespace pd::schema
