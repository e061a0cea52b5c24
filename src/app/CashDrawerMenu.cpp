/*
 * Opens the cash drawer outside a sale, in a fixed order: check the setup, get a supervisor's
 * approval, open the drawer, write the audit row. Each step that fails ends the action, so the
 * audit row is written only for a drawer that opened.
 */
#include "app/CashDrawerMenu.h"

#include <exception>

#include "data/Audit.h"
#include "data/DataModule.h"
#include "operators/SupervisorCheck.h"
#include "ui/Interaction.h"
#include "ui/SlipPrinting.h"

namespace pd::app {

void openDrawerFromMenu(QWidget* parent) {
    auto& ui = ui::Interaction::instance();
    // Said before a supervisor is called over for nothing.
    if (const QString why = ui::drawerNotSetUp(DM->settings); !why.isEmpty()) {
        ui.information(why, parent);
        return;
    }
    const std::optional<QString> allowedBy = operators::approveBySupervisor(parent);
    if (!allowedBy) return;
    if (const QString why = ui::openDrawer(DM->settings, parent); !why.isEmpty()) {
        ui.warning(why, parent);
        return;
    }
    // The drawer is open by now and that can't be undone, so a failed record is reported to the
    // user instead of passing silently.
    try {
        audit::record(*DM, {audit::kind::kOpenDrawer, QString(), QStringLiteral("无销售打开钱箱"),
                            QString(), QString(), *allowedBy});
    } catch (const std::exception& e) {
        ui::showFailure(QStringLiteral("钱箱已打开,但没能记入操作记录:"), e, parent,
                        QStringLiteral("打开钱箱"));
    }
}

}  // namespace pd::app
