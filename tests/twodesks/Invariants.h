#pragma once
// What must hold in the shop file after two desks worked on it, whatever the order their
// operations met in. Each broken rule is one line of the result; an empty list is a sound shop.
#include <QString>
#include <QStringList>

#include "Ledger.h"

namespace twodesks {

// `ledger`: what both desks say they did together.
QStringList brokenRules(const QString& databasePath, const Ledger& ledger);

}  // namespace twodesks
