#pragma once
// One statement written through the data module's Temp: the writes of a desk operation inside
// its transaction (a settlement, a return), each statement beside its binds.
#include <QString>
#include <functional>

namespace pd {
class Query;
class TDM;

// Closes Temp, sets `sql`, lets `bind` bind its parameters, runs it and closes Temp again.
// DbError from the engine.
void execOnTemp(TDM& dm, const QString& sql, const std::function<void(Query&)>& bind);

}  // namespace pd
