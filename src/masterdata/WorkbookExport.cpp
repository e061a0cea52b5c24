#include "masterdata/WorkbookExport.h"

#include "ui/DbGrid.h"
#include "ui/Interaction.h"

namespace pd::masterdata {

bool exportGridToWorkbook(ui::DbGrid& grid, const WorkbookDialog& dialog,
                          const QString& windowCaption, QWidget* parent) {
    // Workbooks are written as .xlsx, which every spreadsheet program opens.
    const QString path = ui::Interaction::instance().saveFileName(
        dialog.title, QStringLiteral("xlsx"), QStringLiteral("*.xlsx|*.xlsx"), dialog.initialName,
        parent);
    if (path.isEmpty()) return false;
    return ui::exportWorkbookAndOpen(grid, path, windowCaption, parent);
}

}  // namespace pd::masterdata
