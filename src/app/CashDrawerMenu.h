#pragma once
// "打开钱箱" of the system menu: the cash drawer opened without a sale (change for the float, a
// banknote checked), allowed by a supervisor and written to the audit trail.
class QWidget;

namespace pd::app {

// A supervisor logged in opens it at once; anyone else is asked for a supervisor's name and
// password first. The opening is recorded (auKind "打开钱箱", who allowed it); a drawer that
// is not set up, or a printer that does not answer, is said in a message and nothing recorded.
void openDrawerFromMenu(QWidget* parent = nullptr);

}  // namespace pd::app
