/*
 * Both reloads store a pending edit before they touch the query, so a refused post() leaves the
 * old list open with the row still there to correct.
 */
#include "masterdata/DatasetReload.h"

#include "data/Query.h"
#include "data/Search.h"
#include "ui/DbEdits.h"

namespace pd::masterdata {

void postPendingEdit(Query& dataset) {
    if (dataset.state() != Query::State::Edit && dataset.state() != Query::State::Insert) return;
    // Must precede post(), or text still held in an editor would be missing from the stored row.
    ui::flushEditors(dataset);
    dataset.post();
}

void reloadDataset(Query& dataset, const QString& sql, const QString& parameter,
                   const QString& value, bool quietly) {
    if (dataset.isOpen()) postPendingEdit(dataset);
    if (quietly) dataset.disableControls();
    // Resumes the controls even when open() throws; `on` keeps the calls paired when nothing was
    // suspended.
    struct EnableWhenDone {
        Query& query;
        bool on;
        ~EnableWhenDone() {
            if (on) query.enableControls();
        }
    } enableWhenDone{dataset, quietly};
    dataset.close();
    dataset.setSql(sql);
    if (!parameter.isEmpty()) dataset.bindText(parameter, value);
    dataset.open();
}

void reloadDataset(Query& dataset, const search::Search& search) {
    if (dataset.isOpen()) postPendingEdit(dataset);
    search.applyTo(dataset);
    dataset.open();
}

}  // namespace pd::masterdata
