#pragma once
// What the first-start window (欢迎使用) does, without its widgets: each way to a shop either
// leaves the shop's folder ready for the login (a database there, or the settings naming the
// shop's server) or refuses, in the shop's words, with nothing made: no folder, no file, no
// settings left behind by an attempt that failed.
#include <QString>
#include <optional>

#include "app/Restore.h"
#include "data/CreateDatabase.h"
#include "data/ShopDetails.h"

namespace pd::app::firststart {

// 新建店铺: the same shop `photodesk --create-database` makes, in `folder` (made when missing,
// its owner's only), with the shop's details and, when asked, the demo data.
struct NewShop {
    QString folder;
    ShopDetails details;
    NewSupervisor supervisor;
    QString passwordAgain;  // the password typed a second time
    bool demo = false;
};
std::optional<Refusal> createShop(const NewShop& shop);

// 打开已有数据, a folder: one that holds a shop's DSDB.mdb (copied from the old computer, or a
// shared folder the shop's desks work in), used where it is. The database must open: ours,
// sound, writable, with the password of the folder's own settings, not newer than this program.
std::optional<Refusal> openFolder(const QString& folder);

// 打开已有数据, a server: the URL of the shop's PostgreSQL database (no password in it). The
// database is connected to and must hold a shop of this program before photodesk.ini of `folder`
// is made to name it. `databasePassword`, when given, is the shop's database password.
std::optional<Refusal> connectServer(const QString& folder, const QString& url,
                                     const QString& databasePassword);

// 从备份恢复: a copy (from a Bak folder) becomes the database of `folder`, through the restore's
// own checks (one of our databases, sound on every page, a schema this program knows, the
// database password). `databasePassword`, when given, is the copy's; it is kept in
// photodesk.ini of the folder, the owner's only.
std::optional<Refusal> restoreCopy(const QString& folder, const QString& copyPath,
                                   const QString& databasePassword);

}  // namespace pd::app::firststart
