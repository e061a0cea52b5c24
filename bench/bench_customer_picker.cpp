// The customer picker opening over the shop's 10,000 customers, as the intake page opens it
// (space in the customer code): the data module's SelectCustomer reloaded with "Select * From
// Customer Order By cCode" and the picker shown modally through the Interaction seam, until its
// list has painted its first screen. The reference is the same rows fetched with the C API,
// every column read where it lies.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTableView>
#include <memory>

#include "data/DataModule.h"
#include "intake/TfrmSelectCustomer.h"
#include "support/Harness.h"
#include "support/Painted.h"
#include "support/Raw.h"
#include "ui/DbGrid.h"
#include "ui/Forms.h"
#include "ui/ScriptedInteraction.h"

using namespace pd;
using namespace pd::bench;

namespace {

const char* const kSql = "Select * From Customer Order By cCode";

int64_t customers(const QString& folder) {
    raw::Connection db(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    return db.number("SELECT count(*) FROM Customer");
}

struct Desk {
    std::unique_ptr<TDM> dm;
    ui::ScriptedInteraction interaction;
    intake::TfrmSelectCustomer* picker = nullptr;
    int64_t expected;

    explicit Desk(const QString& folder)
        : dm(std::make_unique<TDM>(folder)), expected(customers(folder)) {
        // The program makes its windows once at start-up; so does the desk here.
        picker = &ui::forms::get<intake::TfrmSelectCustomer>();
    }
    ~Desk() { ui::forms::clear(); }
};

Body ours(const QString& folder) {
    auto desk = std::make_shared<Desk>(folder);
    return [desk](Probe& p) {
        Query& list = desk->dm->SelectCustomer;
        int64_t shown = 0;
        desk->interaction.queueModal(QStringLiteral("TfrmSelectCustomer"), [&](QDialog&) {
            QTableView& view = *desk->picker->dxdbgCustomer->view();
            waitUntilPainted(view, 0);
            p.stop();
            shown = desk->picker->dxdbgCustomer->rowCount();
            return int(QDialog::Rejected);
        });
        forgetPaints(*desk->picker->dxdbgCustomer->view());
        p.start();
        list.close();
        list.setSql(QString::fromLatin1(kSql));
        list.open();
        intake::TfrmSelectCustomer::showPicker();
        if (shown != desk->expected)
            fatal(QStringLiteral("ours: the picker lists %1 of %2 customers")
                      .arg(shown)
                      .arg(desk->expected));
        list.close();
    };
}

Body reference(const QString& folder) {
    auto db = [&] {
        TDM like(folder);
        return std::make_shared<raw::Connection>(like.DSDB.path(), like.DSDB.handle());
    }();
    auto st = std::make_shared<raw::Statement>(*db, kSql);
    const int64_t expected = customers(folder);
    return [db, st, expected](Probe& p) {
        const int none[3] = {-1, -1, -1};
        p.start();
        const raw::StepThrough r = raw::stepThrough(*st, none);
        p.stop();
        if (r.rows != expected)
            fatal(QStringLiteral("reference: %1 of %2 customers").arg(r.rows).arg(expected));
    };
}

}  // namespace

int main(int argc, char** argv) {
    useOffscreenPlatform();
    QApplication app(argc, argv);
    Harness h(argc, argv, "the customer picker");
    h.describe("customer_picker",
               "customer picker opening over 10,000 customers (reload, show, first screen painted)",
               "raw fetch of the same rows with the C API");
    for (int jobs : h.sizes()) {
        h.add({"customer_picker", "", jobs, Side::Ours, 20, false,
               [&h, jobs] { return ours(h.shopFolder(jobs)); }});
        h.add({"customer_picker", "", jobs, Side::Reference, 20, false,
               [&h, jobs] { return reference(h.shopFolder(jobs)); }});
    }
    return h.run();
}
