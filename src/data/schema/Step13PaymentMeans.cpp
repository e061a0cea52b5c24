// Step 13: each money record says how the money came or went (aMethod: 现金, 微信, 支付宝, 银行卡
// or another means of the shop's list), in the journal and among the records a return removed.
// Every record older than the column was cash, as the shop took it then; a booking to a monthly
// account has no means (''). The shop's list of means starts with 微信, 支付宝 and 银行卡 beside
// cash, and the index the takings are summed by parts them by the means too.
#include "data/Database.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/schema/MeansList.h"
#include "data/schema/SchemaSteps.h"
#include "data/schema/TableRebuild.h"

namespace pd::schema {

void step13PaymentMeans(Database& db) {
    const QString column = QStringLiteral("aMethod");
    for (const QString table : {QStringLiteral("ZAcc"), QStringLiteral("AuditMoney")}) {
        if (db.onServer())
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2;")
                        .arg(table, serverColumnDefinition(table, column)));
        else if (!columnsInFile(db, table).contains(column, Qt::CaseInsensitive))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2;")
                        .arg(table, columnDefinition(table, column)));
        Query q(db, QStringLiteral("Step13"));
        q.setSql(QStringLiteral("Update %1 Set aMethod=:_aMethod Where (aMethod Is Null Or "
                                "aMethod='') And aOnAccount=False")
                     .arg(table));
        q.bindText(QStringLiteral("_aMethod"), payment::cash());
        q.execSql();
    }
    db.exec(QStringLiteral("DROP INDEX IF EXISTS ZAcc_by_day_kind;\n"));
    db.exec(db.onServer() ? serverIndexScript(takingsIndexScript()) : takingsIndexScript());
    payment::seedMeansList(db);
}

}  // namespace pd::schema
