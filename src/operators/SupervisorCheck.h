#pragma once
// The supervisor check that guards a price override, as every caller performs it.
//     if (!pd::operators::overrideAllowedWithoutCheck(freePrice)
//         && !pd::operators::supervisorCheck(this))
//         return;
#include <QString>

class QWidget;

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

// The check is skipped for an item whose price is free (sModifyPrice) and for a logged-in
// supervisor (DM->operatorGrade == 1).
bool overrideAllowedWithoutCheck(bool itemFreePrice);

// The message of a failed check.
QString supervisorRefusedMessage();  // "该超级帐号不存在,请重试!"

}  // namespace pd::operators
