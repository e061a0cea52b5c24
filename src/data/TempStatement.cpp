/*
 * Runs one statement on the module's shared Temp, closing whatever Temp had open before.
 */
#include "data/TempStatement.h"

#include "data/DataModule.h"
#include "data/Query.h"

namespace pd {

void execOnTemp(TDM& dm, const QString& sql, const std::function<void(Query&)>& bind) {
    Query& q = dm.Temp;
    q.close();
    q.setSql(sql);
    bind(q);
    q.execSql();
    q.close();
}

}  // namespace pd
