// The data-aware controls held back while a query is refilled, and the master/detail link: a
// detail query's bBatchCode follows its master's current row.
#include "data/Query.h"

#include <algorithm>

#include "data/engine/QueryImpl.h"

namespace pd {

using Val = engine::Val;

// --- master and detail ---

void Query::Impl::notifyDetails() {
    if (disabled) {
        detailsPending = !details.empty();
        return;
    }
    detailsPending = false;
    for (auto it = details.begin(); it != details.end();) {
        if (!*it) {
            it = details.erase(it);
            continue;
        }
        (*it)->d->followMaster();
        ++it;
    }
}

void Query::Impl::followMaster() {
    if (!master) return;
    Impl& m = *master->d;
    if (!m.open || m.rowCount() == 0 || m.cur < 0) {
        q->close();
        return;
    }
    // A master opened on columns without the serial number has no job to follow.
    const int col = m.columns.indexOf(masterField);
    if (col < 0) {
        q->close();
        return;
    }
    const Val v = m.current(col);
    Val key = v.type == Val::Null ? Val::ofText(QString()) : v;
    if (key.type != Val::Text && col >= 0) key = Val::ofText(master->text(masterField));
    q->close();
    if (sql.trimmed().isEmpty()) return;
    // A statement put in without the serial-number parameter is reopened as it stands.
    const QStringList& ns = parameterNames();
    if (std::any_of(ns.begin(), ns.end(), [&](const QString& n) {
            return n.compare(masterField, Qt::CaseInsensitive) == 0;
        }))
        bind(masterField, key, sql::BindKind::Text);
    q->open();
}

// --- data-aware controls ---

void Query::disableControls() { ++d->disabled; }

void Query::enableControls() {
    if (d->disabled == 0) return;
    if (--d->disabled == 0) {
        emit layoutReset();
        emit currentRowChanged(d->cur);
        if (d->detailsPending) d->notifyDetails();
    }
}

bool Query::controlsDisabled() const { return d->disabled > 0; }

// --- master and detail ---

void Query::setMaster(Query* master, const QString& masterField) {
    if (d->master) {
        auto& list = d->master->d->details;
        list.erase(std::remove(list.begin(), list.end(), QPointer<Query>(this)), list.end());
    }
    d->master = master;
    d->masterField = masterField;
    if (!master) return;
    master->d->details.push_back(QPointer<Query>(this));
    d->followMaster();
}

}  // namespace pd
