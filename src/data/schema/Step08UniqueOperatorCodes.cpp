// Step 6: an operator's code is his alone, as his user name is: the slips, the log, the day
// close and the reprints name the clerk by it, and two clerks sharing "01" made a reprint name
// the wrong one. An older file may hold such pairs already. The first operator of a code (the
// earliest row) keeps it; each later one gets the lowest two-character code no one has ("02",
// "03", ..., then "A0" ...), written to the audit trail (old and new code) so the supervisor can
// tell him. The jobs and log lines already stored keep the code they were stored with: which of
// the two clerks took them cannot be told any more. Then the unique index keeps it so (operators
// without a code, as before, share nothing).
#include <QSet>
#include <QStringList>
#include <vector>

#include "data/Audit.h"
#include "data/Clock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"

namespace pd::schema {
namespace {

struct OperatorRow {
    qint64 index = 0;
    QString user, name, code;
    bool noCode = false;  // NULL or blank: shares nothing with anyone
};

// "01" ... "99", then "A0" ... "Z9": the codes a clerk types at the login's neighbours.
QString freeCode(QSet<QString>& taken) {
    const QString letters = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (QChar first : letters)
        for (int second = 0; second < 10; ++second) {
            const QString code = first + QString::number(second);
            if (code == QLatin1String("00") || taken.contains(code.toCaseFolded())) continue;
            taken.insert(code.toCaseFolded());
            return code;
        }
    throw DbError(QStringLiteral("操作员太多,无法为重复的代号找到新的代号"));
}

}  // namespace

void step08UniqueOperatorCodes(Database& db) {
    std::vector<OperatorRow> rows;
    {
        Query q(db, QStringLiteral("Step06"));
        q.setSql(QStringLiteral("Select _index, oUserName, oName, oCode From Operation Order By _index"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            rows.push_back({q.integer(QStringLiteral("_index")), q.text(QStringLiteral("oUserName")),
                            q.text(QStringLiteral("oName")), q.text(QStringLiteral("oCode")),
                            q.isNull(QStringLiteral("oCode")) ||
                                q.text(QStringLiteral("oCode")).isEmpty()});
    }
    QSet<QString> taken;
    for (const OperatorRow& r : rows)
        if (!r.noCode) taken.insert(r.code.toCaseFolded());
    QSet<QString> kept;
    for (const OperatorRow& r : rows) {
        if (r.noCode) continue;
        if (!kept.contains(r.code.toCaseFolded())) {
            kept.insert(r.code.toCaseFolded());
            continue;
        }
        const QString code = freeCode(taken);
        Query update(db, QStringLiteral("Step06"));
        update.setSql(QStringLiteral("Update Operation Set oCode=:_oCode Where _index=:__index"));
        update.bindText(QStringLiteral("_oCode"), code);
        update.bindInt(QStringLiteral("__index"), r.index);
        update.execSql();
        Query trail(db, QStringLiteral("Step06"));
        trail.setSql(QStringLiteral(
            "Insert Into Audit(auTime, oCode, oName, auKind, auKey, auWhat, auOld, auNew, "
            "auAllowedBy) Values(:_auTime,:_oCode,:_oName,:_auKind,:_auKey,:_auWhat,:_auOld,"
            ":_auNew,:_auAllowedBy)"));
        trail.bindDateTime(QStringLiteral("_auTime"), clock::now());
        trail.bindText(QStringLiteral("_oCode"), QString());
        trail.bindText(QStringLiteral("_oName"), QStringLiteral("数据库更新"));
        trail.bindText(QStringLiteral("_auKind"), audit::kind::kOperatorCode);
        trail.bindText(QStringLiteral("_auKey"), r.user);
        trail.bindText(QStringLiteral("_auWhat"),
                       QStringLiteral("%1的代号与其他操作员重复,已改为新的代号").arg(r.name));
        trail.bindText(QStringLiteral("_auOld"), QStringLiteral("代号:") + r.code);
        trail.bindText(QStringLiteral("_auNew"), QStringLiteral("代号:") + code);
        trail.bindText(QStringLiteral("_auAllowedBy"), QString());
        trail.execSql();
    }
    db.exec(operatorCodeIndexScript());
}

}  // namespace pd::schema
