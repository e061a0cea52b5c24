/*
 * Hands out the version the build defines, and refuses to compile without one.
 */
#include "app/Version.h"

#ifndef PHOTODESK_VERSION
#error "PHOTODESK_VERSION comes from the project's VERSION in CMakeLists.txt"
#endif

namespace pd::app {

QString programVersion() { return QStringLiteral(PHOTODESK_VERSION); }

}  // namespace pd::app
