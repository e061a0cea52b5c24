#pragma once
// The shop's own details, printed on every slip and opened by "公司网站": its name, address,
// telephone and web address. They belong to the shop, not to one desk, so they live in the
// shop's database as four Config rows (`_shopname`, `_shopaddress`, `_shoptelephone`,
// `_webaddress`), which every desk on the file or the server reads alike. A supervisor sets them
// in "本店信息"; a new shop gets them from the first-start window.
//
// Desks of earlier versions kept them in their photodesk.ini (ShopName, ShopAddress,
// ShopTelephone, WebAddress). The first opening of a database that has no such rows yet takes
// them from the opening desk's INI, once; the INI is never read for them again, nor changed.
#include <QString>

namespace pd {

class Database;
struct ShopDetailsInIni;

struct ShopDetails {
    QString name;
    QString address;
    QString telephone;
    QString webAddress;  // the "公司网站" button; empty: none set

    bool operator==(const ShopDetails&) const = default;

    // The longest texts the rows and the settings window take.
    static constexpr int kMaxName = 40;
    static constexpr int kMaxAddress = 100;
    static constexpr int kMaxTelephone = 40;
    static constexpr int kMaxWebAddress = 200;

    // What the database holds (empty texts for rows it lacks). DbError when it cannot be read.
    static ShopDetails read(Database& db);
    // Stores the four rows: inside the caller's transaction when one is open, else in one of
    // their own. DbError on failure (nothing stored then).
    static void write(Database& db, const ShopDetails& details);
    // The settings window's save: in one transaction, stores `wanted` only while the database
    // still holds `shown` (what the window read), so that a change made meanwhile at another
    // desk is not overwritten unseen. False, with nothing stored, when it does not.
    static bool replace(Database& db, const ShopDetails& shown, const ShopDetails& wanted);
    // Does the database hold the shop's details (set, or taken from an INI, once)?
    static bool stored(Database& db);

    // The details an INI of an earlier version still holds.
    static ShopDetailsInIni fromIni(const QString& iniPath);
    // Once per database: when it holds no details yet, stores those of the INI at `iniPath`
    // (empty ones when it holds none), in one transaction whose check makes sure no other desk
    // did it meanwhile. True when this call stored them.
    static bool takeFromIniOnce(Database& db, const QString& iniPath);
};

struct ShopDetailsInIni {
    ShopDetails details;
    bool found = false;  // false when the INI holds none of the four keys
};

}  // namespace pd
