// Step 7: the stock of an item sold by decimal quantities (sDecimal: paper by the metre) keeps its
// decimals: Service.sNumber and ServiceInput.siNumber become DOUBLE, as the lines' quantities
// are. Before it a stock-in of 2.6 was stored as 26. Every stored figure is a whole number and
// stays the same number. (A server also gets pd_quantity, which keeps a figure to a millionth.)
#include "data/Database.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"
#include "data/schema/TableRebuild.h"

namespace pd::schema {

void step09StockWithDecimals(Database& db) {
    if (db.onServer()) {
        db.exec(serverQuantityFunctionsScript());
        db.exec(QStringLiteral(
            "ALTER TABLE Service ALTER COLUMN sNumber TYPE double precision;\n"
            "ALTER TABLE ServiceInput ALTER COLUMN siNumber TYPE double precision;"));
        return;
    }
    const QStringList saved = setAsideIndexesAndTriggers(db);
    for (const char* table : {"Service", "ServiceInput"})
        rebuildTable(db, QLatin1String(table),
                     [](const QString& quotedColumn, const QString&) { return quotedColumn; });
    restore(db, saved);
}

}  // namespace pd::schema
