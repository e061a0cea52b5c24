#include "data/Audit.h"

#include <utility>
#include <vector>

#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Log.h"
#include "data/Money.h"
#include "data/Query.h"

namespace pd::audit {

QStringList kinds() {
    using namespace kind;
    return {kPriceOverride, kSerialNumber,      kQuantity,      kAppendedLine,    kReturn,
            kRepayment,     kMonthlySettlement, kPurge,         kInitialisation,  kBackup,
            kRestore,       kDeleteCustomer,    kDeleteItem,    kDeleteOperator,  kDeleteReminder,
            kStockIn,       kNewOperator,       kOperatorGrade, kOperatorPassword, kOpenDrawer,
            kDayClose, kOperatorCode,
            kReleaseDesk};
}

void record(TDM& dm, const Entry& e) { record(dm, e, dm.operatorCode, dm.operatorName); }

qint64 recordKeyed(TDM& dm, const Entry& e) {
    record(dm, e);
    return dm.DSDB.lastInsertId();
}

void record(TDM& dm, const Entry& e, const QString& operatorCode, const QString& operatorName) {
    Query q(dm.DSDB, QStringLiteral("Audit"));
    q.setSql(QStringLiteral(
        "Insert Into Audit(auTime, oCode, oName, auKind, auKey, auWhat, auOld, auNew, auAllowedBy) "
        "Values(:_auTime,:_oCode,:_oName,:_auKind,:_auKey,:_auWhat,:_auOld,:_auNew,:_"
        "auAllowedBy)"));
    q.bindDateTime(QStringLiteral("_auTime"), clock::now());
    q.bindText(QStringLiteral("_oCode"), operatorCode);
    q.bindText(QStringLiteral("_oName"), operatorName);
    q.bindText(QStringLiteral("_auKind"), e.kind);
    q.bindText(QStringLiteral("_auKey"), e.key);
    q.bindText(QStringLiteral("_auWhat"), e.what);
    q.bindText(QStringLiteral("_auOld"), e.oldValue);
    q.bindText(QStringLiteral("_auNew"), e.newValue);
    q.bindText(QStringLiteral("_auAllowedBy"), e.allowedBy);
    q.execSql();
}

void recordAndLog(TDM& dm, const Entry& e) { recordAndLog(dm, e, dm.operatorCode, dm.operatorName); }

void recordAndLog(TDM& dm, const Entry& e, const QString& operatorCode,
                  const QString& operatorName) {
    // The log first: it keeps the line even when the database cannot take the row.
    QString line = e.key;
    if (!e.what.isEmpty()) line += QStringLiteral(": ") + e.what;
    if (!e.newValue.isEmpty()) line += QStringLiteral(" -> ") + e.newValue;
    log::write(e.kind,
               line + QStringLiteral(" (") + operatorName + QLatin1Char(' ') + operatorCode +
                   QLatin1Char(')'),
               operatorCode);
    record(dm, e, operatorCode, operatorName);
}

namespace {

// A deleted row as its audit row keeps it: "label:value" for each column that says what it was.
void watchDeletes(TDM& dm, Query& rows, const QString& what, const char* keyColumn,
                  std::initializer_list<std::pair<const char*, const char*>> fields) {
    const QString key = QString::fromLatin1(keyColumn);
    // The hook runs long after this call returns, so it owns copies of what, key and the field
    // list; the array behind an initializer_list would be gone by then. Only dm is held by
    // reference and must outlive the hook.
    rows.whileDeleting = [&dm, what, key, fields = std::vector(fields)](Query& row) {
        QStringList parts;
        for (const auto& [column, label] : fields) {
            const QString name = QString::fromLatin1(column);
            // A dataset opened with fewer columns still gets its audit row, just without the
            // missing parts.
            if (!row.hasField(name)) continue;
            // Money goes through its mask so that the trail shows it as an amount; other kinds are
            // kept as their text.
            const QString value = row.fieldKind(row.fieldIndex(name)) == FieldKind::Money
                                      ? row.money(name).toMask()
                                      : row.text(name);
            parts << QString::fromUtf8(label) + value;
        }
        // The collected parts go in as the old value and the new value stays empty, since nothing
        // follows a deletion. For an operator the old value reads like "姓名:… 代号:… 等级:…".
        record(dm, {what, row.hasField(key) ? row.text(key) : QString(), QString(),
                    parts.join(QLatin1Char(' ')), QString()});
    };
}

// A new operator, or a changed grade or password: the old values are read from the stored row
// inside the post's transaction (Query::whilePosting), the new from the row being posted. A
// password is never written, only that it changed.
void watchOperators(TDM& dm) {
    dm.Operation.whilePosting = [&dm](Query& row) {
        const QString user = row.text(QStringLiteral("oUserName"));
        const QString grade = row.text(QStringLiteral("oGrade"));
        if (row.state() == Query::State::Insert) {
            record(dm,
                   {kind::kNewOperator, user,
                    QStringLiteral("姓名:%1 代号:%2")
                        .arg(row.text(QStringLiteral("oName")), row.text(QStringLiteral("oCode"))),
                    QString(), QStringLiteral("等级:") + grade, QString()});
            return;
        }
        // Read under the write: from here on no other desk changes the row until the post's
        // transaction ends, so the old values are the ones the post overwrites.
        const qint64 index = row.integer(QStringLiteral("_index"));
        dm.DSDB.lockRows(QStringLiteral("Operation"), QStringLiteral("_index"), QString::number(index));
        Query stored(dm.DSDB, QStringLiteral("Audit"));
        stored.setSql(QStringLiteral(
            "Select oUserName, oGrade, oPassword, oCode From Operation Where _index=:__index"));
        stored.bindInt(QStringLiteral("__index"), index);
        stored.open();
        if (stored.isEmpty()) return;  // gone meanwhile: the update changes nothing
        const QString oldGrade = stored.text(QStringLiteral("oGrade"));
        if (oldGrade != grade)
            record(dm, {kind::kOperatorGrade, user, QString(), QStringLiteral("等级:") + oldGrade,
                        QStringLiteral("等级:") + grade, QString()});
        // The code names the clerk on slips and in the log: a change of it is kept.
        const QString oldCode = stored.text(QStringLiteral("oCode"));
        if (oldCode != row.text(QStringLiteral("oCode")))
            record(dm, {kind::kOperatorCode, user, QString(), QStringLiteral("代号:") + oldCode,
                        QStringLiteral("代号:") + row.text(QStringLiteral("oCode")), QString()});
        if (stored.text(QStringLiteral("oPassword")) != row.text(QStringLiteral("oPassword")))
            record(dm, {kind::kOperatorPassword, user, QStringLiteral("密码已修改"), QString(),
                        QString(), QString()});
    };
}

}  // namespace

// Each call assigns the hooks afresh, replacing what the datasets held, so calling it again does
// not double the audit rows. Operation gets both a delete hook and a posting hook. The key column
// named here becomes auKey.
void watchSensitiveRows(TDM& dm) {
    watchDeletes(dm, dm.Customer, kind::kDeleteCustomer, "cCode",
                 {{"cName", "姓名:"}, {"cPriceType", "价格类型:"}, {"cAddUpMoney", "累计金额:"}});
    watchDeletes(dm, dm.Service, kind::kDeleteItem, "sCode",
                 {{"sName", "名称:"}, {"sNumber", "库存:"}, {"sNormalPrice", "门市价:"}});
    watchDeletes(dm, dm.Operation, kind::kDeleteOperator, "oUserName",
                 {{"oName", "姓名:"}, {"oCode", "代号:"}, {"oGrade", "等级:"}});
    watchDeletes(dm, dm.Hint, kind::kDeleteReminder, "bBatchCode",
                 {{"cName", "姓名:"}, {"bGetTime", "取件时间:"}});
    watchOperators(dm);
}

}  // namespace pd::audit
