#pragma once
// "删除记录": clearing old, fully settled jobs out of the archive.
#include <QDate>

namespace pd {
class TDM;
}

namespace pd::accounts {

// Deletes, in one transaction, every archived job picked up before `before` (its first moment)
// whose total and prepayment together equal its payment; their lines go with them. The
// condition is the database's, evaluated inside the transaction, so a job another desk left
// owing or prepaid meanwhile stays: a job with a prepayment is never purged (pickup and
// settlement record only what is still due as its payment), and neither is anything unpaid.
// Returns how many jobs went. An engine error rolls back and is thrown on (DbError).
int purgeSettledJobs(TDM& dm, const QDate& before);

}  // namespace pd::accounts
