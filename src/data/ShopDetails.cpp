/*
 * Keeps the shop's details as rows of the Config table and moves them there once from an INI file.
 * One table of rows links Config names, INI keys and members, and reading, writing and importing
 * all loop over it. Writes run inside a transaction, so the four details change together. The
 * presence of the first row, even with an empty value, marks the details as stored and stops a
 * further import.
 */
#include "data/ShopDetails.h"

#include <QFileInfo>
#include <QSettings>
#include <array>
#include <optional>

#include "data/Database.h"
#include "data/Log.h"
#include "data/Query.h"
#include "data/Settings.h"

namespace pd {

namespace {

// One row per detail: its Config name, the caption kept in CfgMemo, the key an earlier desk's
// INI held it under, and the member it fills.
struct Row {
    const char* cfgName;
    const char* memo;
    const char* iniKey;
    QString ShopDetails::*member;
};
// The first row is the one stored() looks for. read() has exactly four placeholders, so adding a
// row here means adding one to its statement too.
const std::array<Row, 4> kRows{{
    {"_shopname", "本店名称", "ShopName", &ShopDetails::name},
    {"_shopaddress", "本店地址", "ShopAddress", &ShopDetails::address},
    {"_shoptelephone", "本店电话", "ShopTelephone", &ShopDetails::telephone},
    {"_webaddress", "本店网址", "WebAddress", &ShopDetails::webAddress},
}};

// Tells a missing row (no value) from a row whose value is empty, which stored() depends on. The
// query is closed before and after, so it can be reused.
std::optional<QString> valueOf(Query& q, const char* cfgName) {
    q.close();
    q.setSql(QStringLiteral("Select CfgValue From Config Where CfgName=:_CfgName"));
    q.bindText(QStringLiteral("_CfgName"), QString::fromLatin1(cfgName));
    q.open();
    std::optional<QString> value;
    if (!q.isEmpty()) value = q.text(QStringLiteral("CfgValue"));
    q.close();
    return value;
}

// Updates first and inserts when no row was affected, so both a new and a filled Config end up
// with the four rows. It opens no transaction itself; its callers have one open, or a failure
// halfway would leave old and new details mixed.
void writeRows(Database& db, const ShopDetails& details) {
    Query q(db, QStringLiteral("ShopDetails"));
    for (const Row& row : kRows) {
        const QString name = QString::fromLatin1(row.cfgName);
        q.close();
        q.setSql(QStringLiteral("Update Config Set CfgValue=:_CfgValue Where CfgName=:_CfgName"));
        q.bindText(QStringLiteral("_CfgValue"), details.*row.member);
        q.bindText(QStringLiteral("_CfgName"), name);
        q.execSql();
        // An existing row keeps its CfgMemo; the caption is written only on insert.
        if (q.rowsAffected() > 0) continue;
        q.close();
        q.setSql(
            QStringLiteral("Insert Into Config (CfgName, CfgValue, CfgMemo) "
                           "Values (:_CfgName, :_CfgValue, :_CfgMemo)"));
        q.bindText(QStringLiteral("_CfgName"), name);
        q.bindText(QStringLiteral("_CfgValue"), details.*row.member);
        q.bindText(QStringLiteral("_CfgMemo"), QString::fromUtf8(row.memo));
        q.execSql();
    }
    q.close();
}

}  // namespace

ShopDetails ShopDetails::read(Database& db) {
    // One statement: a desk reads them with every heartbeat, on a server a round trip each.
    Query q(db, QStringLiteral("ShopDetails"));
    q.setSql(QStringLiteral("Select CfgName, CfgValue From Config Where CfgName In "
                            "(:_CfgName1, :_CfgName2, :_CfgName3, :_CfgName4)"));
    // Placeholders count from 1 and the array from 0, so _shopname is bound to _CfgName1.
    for (size_t i = 0; i < kRows.size(); ++i)
        q.bindText(QStringLiteral("_CfgName%1").arg(i + 1), QString::fromLatin1(kRows[i].cfgName));
    q.open();
    ShopDetails details;
    // Rows may come in any order and are matched by name, ignoring letter case. A detail without a
    // row stays empty.
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.text(QStringLiteral("CfgName"));
        for (const Row& row : kRows)
            if (name.compare(QLatin1String(row.cfgName), Qt::CaseInsensitive) == 0)
                details.*row.member = q.text(QStringLiteral("CfgValue"));
    }
    q.close();
    return details;
}

bool ShopDetails::stored(Database& db) {
    Query q(db, QStringLiteral("ShopDetails"));
    return valueOf(q, kRows[0].cfgName).has_value();
}

// Inside an open transaction the rows join it, and they last only if the caller commits.
void ShopDetails::write(Database& db, const ShopDetails& details) {
    if (db.inTransaction()) return writeRows(db, details);
    Database::Transaction transaction(db);
    writeRows(db, details);
    transaction.commit();
}

// Writes only if the stored details still equal those the user was shown, so a change made
// meanwhile at another desk is not overwritten. Reading and writing share one transaction, and a
// mismatch returns before anything is written.
bool ShopDetails::replace(Database& db, const ShopDetails& shown, const ShopDetails& wanted) {
    Database::Transaction transaction(db);
    if (read(db) != shown) return false;
    writeRows(db, wanted);
    transaction.commit();
    return true;
}

ShopDetailsInIni ShopDetails::fromIni(const QString& iniPath) {
    ShopDetailsInIni found;
    if (!QFileInfo::exists(iniPath)) return found;
    const QSettings ini(iniPath, QSettings::IniFormat);
    for (const Row& row : kRows) {
        const QString key = QString::fromLatin1(row.iniKey);
        if (!ini.contains(key)) continue;
        // A key that is present but empty still counts as found, while a missing file or one with
        // none of the keys leaves this false.
        found.found = true;
        found.details.*row.member = Settings::text(ini, key).trimmed();
    }
    return found;
}

bool ShopDetails::takeFromIniOnce(Database& db, const QString& iniPath) {
    // This first check spares later starts the INI reading and the transaction; the one inside the
    // transaction is what decides.
    if (stored(db)) return false;
    const ShopDetailsInIni ini = fromIni(iniPath);
    Database::Transaction transaction(db);
    // Another desk may have stored them while this one read its INI.
    if (stored(db)) return false;
    // Runs even when the INI held nothing: four empty rows are stored, so the next call returns
    // false at once and an INI that appears later is not imported.
    writeRows(db, ini.details);
    transaction.commit();
    // Logged after the commit, so the log does not announce a move that failed, and skipped when
    // there was nothing to move.
    if (ini.found)
        log::write(QStringLiteral("本店信息"),
                   QStringLiteral("店名、地址、电话和网址已从 %1 移入数据库,以后只在数据库中设置。")
                       .arg(iniPath));
    return true;
}

}  // namespace pd
