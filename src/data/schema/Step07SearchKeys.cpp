// Step 6: customers and items are found by their pinyin initials and telephone numbers. Each row
// gets its search key (SearchKeys.h), kept by the indexes and triggers of new databases; the keys
// of the rows already there are made here, on the file and on a server alike.
#include "data/Database.h"
#include "data/Schema.h"
#include "data/SearchKeys.h"
#include "data/schema/SchemaSteps.h"
#include "data/schema/TableRebuild.h"

namespace pd::schema {

void step07SearchKeys(Database& db) {
    for (const searchkeys::Rule* rule : {&searchkeys::customers(), &searchkeys::items()}) {
        const QString table = QLatin1String(rule->table);
        const QString key = QLatin1String(rule->keyColumn);
        if (db.onServer())
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2 text;").arg(table, key));
        else if (!columnsInFile(db, table).contains(key, Qt::CaseInsensitive))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;")
                        .arg(table, columnDefinition(table, key)));
    }
    db.exec(db.onServer() ? serverSearchKeysScript() : searchKeysScript());
    searchkeys::refresh(db);
}

}  // namespace pd::schema
