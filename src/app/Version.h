#pragma once
// The program's version, set in one place: the project's VERSION in CMakeLists.txt (which also
// names the Debian package).
#include <QString>

namespace pd::app {

QString programVersion();  // "1.0.0"

}  // namespace pd::app
