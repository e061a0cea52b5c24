#pragma once
// "输出到Excel..." of the member and item windows: the save dialog, then the grid's rows as it
// shows them (its order and filter) written to a workbook under a band row with the window's
// caption and a row of column captions; an existing file is replaced without a question. A
// failure shows "无法保存 " + path + ",请查文件是否被打开"; the desktop is then asked to open
// the file.
#include <QString>

class QWidget;

namespace pd::ui {
class DbGrid;
}

namespace pd::masterdata {

struct WorkbookDialog {
    QString title;        // "将会员表存成Excel文件"
    QString initialName;  // "会员表": proposed until a file has been chosen in this dialog
};

// False when cancelled or not written.
bool exportGridToWorkbook(ui::DbGrid& grid, const WorkbookDialog& dialog,
                          const QString& windowCaption, QWidget* parent);

}  // namespace pd::masterdata
