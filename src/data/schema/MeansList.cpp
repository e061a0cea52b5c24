/*
 * Seeds the default means as Config rows sharing one key, after checking that no row has that key
 * yet. Cash is not among the rows written.
 */
#include "data/schema/MeansList.h"

#include "data/Database.h"
#include "data/Query.h"

namespace pd::payment {

QString cash() { return QStringLiteral("现金"); }

QStringList defaultOtherMeans() {
    return {QStringLiteral("微信"), QStringLiteral("支付宝"), QStringLiteral("银行卡")};
}

void seedMeansList(Database& db) {
    Query q(db, QStringLiteral("Payment"));
    q.setSql(QStringLiteral("Select Count(*) As n From Config Where CfgName=:_CfgName"));
    q.bindText(QStringLiteral("_CfgName"), QString::fromLatin1(kMeansListKey));
    q.open();
    const bool have = q.integer(QStringLiteral("n")) > 0;
    q.close();
    // A single row counts as a list, so defaults a shop has removed do not come back while another
    // remains. For the same reason a half-written seed would not be completed by a later call.
    if (have) return;
    for (const QString& means : defaultOtherMeans()) {
        q.setSql(QStringLiteral("Insert Into Config(CfgName, CfgValue, CfgMemo) "
                                "Values(:_CfgName,:_CfgValue,:_CfgMemo)"));
        q.bindText(QStringLiteral("_CfgName"), QString::fromLatin1(kMeansListKey));
        q.bindText(QStringLiteral("_CfgValue"), means);
        q.bindText(QStringLiteral("_CfgMemo"), QString::fromUtf8(kMeansListCaption));
        q.execSql();
    }
}

}  // namespace pd::payment
