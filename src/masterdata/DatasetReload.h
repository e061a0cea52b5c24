#pragma once
// Refilling the dataset of a master-data window with another list (a search, a filter, the
// birthday lists).
#include <QString>

namespace pd {
class Query;
namespace search {
struct Search;
}
}  // namespace pd

namespace pd::masterdata {

// What was typed into the current row is stored first — its refusal stops the change of list —
// rather than dropped with the old list. Then the dataset is closed, given the SQL (with one
// bound text when `parameter` is set) and opened again; `quietly` suspends the bound controls
// meanwhile.
void reloadDataset(pd::Query& dataset, const QString& sql, const QString& parameter = QString(),
                   const QString& value = QString(), bool quietly = false);

// The same with a search of data/Search.h.
void reloadDataset(pd::Query& dataset, const pd::search::Search& search);

// Stores a pending edit of the dataset (what its editors still hold included); nothing when
// there is none.
void postPendingEdit(pd::Query& dataset);

}  // namespace pd::masterdata
