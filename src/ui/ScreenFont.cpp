/*
 * Puts whichever of two preferred families are installed ahead of the application font's own
 * families and sets the result application-wide, keeping its other attributes.
 */
#include "ui/ScreenFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace pd::ui {

void installScreenFont() {
    QFont font = QApplication::font();
    QStringList families;
    for (const char* family : {"Noto Sans CJK SC", "Noto Color Emoji"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(family)))
            families << QString::fromLatin1(family);
    // With neither installed, the font stays untouched.
    if (families.isEmpty()) return;
    families << font.families() << font.family();
    families.removeDuplicates();
    font.setFamilies(families);
    QApplication::setFont(font);
}

}  // namespace pd::ui
