#pragma once
// The supervisor check that guards a price override, as every caller performs it.
//     if (!pd::operators::overrideAllowedWithoutCheck(freePrice)
//         && !pd::operators::supervisorCheck(this))
//         return;
#include <QString>
#include <optional>

class QWidget;

namespace pd {
class Database;
}

namespace pd::operators {

// Shows the supervisor check dialog (empty fields, user name focused) modally through
// Interaction. Cancel, Esc or the close box: false, without a message. OK: true when an
// Operation row of grade 1 has the typed user name (letter case aside, as the database compares)
// and the typed password verifies exactly against its stored hash; otherwise the error box
// "该超级帐号不存在,请重试!" and false. Engine errors come out as DbError.
bool supervisorCheck(QWidget* parent = nullptr);

// The credentials part of the check, without the dialog: is there a grade-1 operator with this
// user name whose password is this one?
bool isSupervisor(const QString& userName, const QString& password);
// The same, naming the supervisor.
struct Supervisor {
    QString code;  // oCode
    QString name;  // oName
    QString shown() const {
        return name + QLatin1Char('(') + code + QLatin1Char(')');
    }  // "店长(01)"
};
std::optional<Supervisor> supervisorNamed(const QString& userName, const QString& password);
// The same on a database that no data module has open (the restore command reads it so).
std::optional<Supervisor> supervisorNamed(Database& db, const QString& userName,
                                          const QString& password);

// The whole of it for a price override: nullopt when the override is abandoned (the check
// cancelled, or failed with its error box). Otherwise who allowed it, for the audit trail: the
// supervisor who passed the check, "超级用户本人" for a supervisor logged in, "商品允许改价" for
// an item whose price is free.
std::optional<QString> approvePriceOverride(bool itemFreePrice, QWidget* parent = nullptr);

// The same for anything else a supervisor must allow (opening the cash drawer without a sale):
// "超级用户本人" for a supervisor logged in, else the supervisor who passed the check; nullopt
// when it is abandoned.
std::optional<QString> approveBySupervisor(QWidget* parent = nullptr);

// The check is skipped for an item whose price is free (sModifyPrice) and for a logged-in
// supervisor (DM->operatorGrade == 1).
bool overrideAllowedWithoutCheck(bool itemFreePrice);

// The message of a failed check.
QString supervisorRefusedMessage();  // "该超级帐号不存在,请重试!"

}  // namespace pd::operators
