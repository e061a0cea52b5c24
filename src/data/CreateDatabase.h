#pragma once
// A new shop's database: its tables, its supervisor, the shop's details and, on request, the
// demo shop to try the program on. Made by `photodesk --create-database [--demo]` and by the
// first-start window's 新建店铺.
#include <QString>
#include <QStringList>
#include <optional>

#include "data/Schema.h"
#include "data/ShopDetails.h"

namespace pd {

// What the login window takes.
constexpr int kMaxSupervisorUserName = 6;
constexpr int kMaxSupervisorPassword = 10;

struct NewSupervisor {
    QString user;      // trimmed
    QString password;
};
// Why these cannot be the new shop's supervisor (an empty or too long user name or password),
// in the shop's words without a closing mark; empty when they can.
QString supervisorRefusal(const NewSupervisor& supervisor);

// The demo shop's name, address, telephone and web address.
ShopDetails demoShopDetails();

// Makes the new shop's database at `location` (DSDB.mdb that must not exist yet, or a server's
// database that holds no shop) with `databasePassword` (may be empty): the tables, the
// supervisor, the demo data when `demo`, and `details` (none: the first opening takes them from
// the settings file, see ShopDetails), and the demo's clerk (an ordinary operator) when given.
// On a server the desks get the role `deskRole` (see schema::create; DbError when the server
// has none and this login may not make it; `deskRoleWasThere` says whether it had one). The
// demo shop holds a few open jobs to practise pickup on. Returns the next serial number.
// DbError on failure, with no file left behind.
QString createShop(const QString& location, const QString& databasePassword,
                   const NewSupervisor& supervisor, bool demo,
                   const std::optional<ShopDetails>& details,
                   const std::optional<NewSupervisor>& clerk = std::nullopt,
                   const QString& deskRole = schema::kDeskRole, bool* deskRoleWasThere = nullptr);

// `photodesk --create-database [--demo] [--desk-role=NAME]`: makes DSDB.mdb in the working
// directory, or the tables in the server's database photodesk.ini names, with the role the
// desks log in with there (photodesk_desk unless named). Returns the process exit code.
int runCreateDatabase(const QStringList& arguments);

}  // namespace pd
