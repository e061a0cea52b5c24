/*
 * Runs a series of queries one after another on the data module's shared query and copies the rows
 * into one plain value. Each result is read to its end before the query is closed and given its
 * next SQL. The lists are built locally and returned last, so an exception part-way hands the
 * caller nothing half-filled.
 */
#include "app/LoginLists.h"

#include "books/Payment.h"
#include "data/DataModule.h"
#include "intake/PickupTime.h"

namespace pd::app {

LoginLists readLoginLists() {
    LoginLists lists;
    Query& temp = DM->Temp;

    temp.close();
    temp.setSql(QStringLiteral("Select * From BusinessMain Order By bBatchCode"));
    temp.open();
    for (temp.first(); !temp.eof(); temp.next())
        lists.openJobs.push_back({temp.text(QStringLiteral("bBatchCode")),
                                  temp.text(QStringLiteral("cCode")),
                                  temp.text(QStringLiteral("cName"))});

    // The pointers aim into lists, so a row found under cj_name lands directly in lists.cj.
    const std::pair<QString, QStringList*> staff[] = {{QStringLiteral("cj_name"), &lists.cj},
                                                      {QStringLiteral("jf_name"), &lists.jf},
                                                      {QStringLiteral("dn_name"), &lists.dn},
                                                      {QStringLiteral("sy_name"), &lists.sy}};
    for (const auto& [cfgName, names] : staff) {
        temp.close();
        // Each row holds one name: three jf_name rows give three entries in lists.jf, duplicates
        // included, and no row leaves it empty.
        temp.setSql(QStringLiteral("Select CfgValue From Config Where CfgName=:_CfgName"));
        temp.bindText(QStringLiteral("_CfgName"), cfgName);
        temp.open();
        for (temp.first(); !temp.eof(); temp.next())
            names->append(temp.text(QStringLiteral("CfgValue")));
    }

    temp.close();
    temp.setSql(QStringLiteral("Select * From Hint Order By bGetTime"));
    temp.open();
    for (temp.first(); !temp.eof(); temp.next())
        lists.reminders.append(intake::reminderListEntry(temp.text(QStringLiteral("bBatchCode")),
                                                          temp.text(QStringLiteral("cName")),
                                                          temp.dateTime(QStringLiteral("bGetTime"))));
    temp.close();
    lists.means = payment::offeredMeans(DM->DSDB);
    return lists;
}

}  // namespace pd::app
