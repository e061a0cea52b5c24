#pragma once
// The shop program's pictures, drawn when first needed (no image files to ship).
#include <QPixmap>

namespace pd::app::pictures {

QPixmap splash();       // the start-up picture
QPixmap statusPanel();  // the small picture at the right of the status bar
QPixmap about();        // the about box's picture

// The tool bar's pictures, 32 x 32.
enum class Tool { AcceptFind, GetFind, CustomerManage, ServiceManage, UserManage, WWW, Exit };
QPixmap tool(Tool which);

}  // namespace pd::app::pictures
