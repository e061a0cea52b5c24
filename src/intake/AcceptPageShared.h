#pragma once
// Small helpers the intake page's files share (the page's own, not for other windows).
#include <QChar>
#include <QKeyEvent>
#include <QString>

#include "ui/Interaction.h"

namespace pd::intake::acceptpage {

inline const QChar kEnter = QLatin1Char('\r');
inline const QChar kSpace = QLatin1Char(' ');

// A code or a serial number in a message: '1001'.
inline QString quoted(const QString& text) { return QLatin1Char('\'') + text + QLatin1Char('\''); }

// The information box of the page's checks.
inline void info(const QString& text, QWidget* parent)
{
    ui::Interaction::instance().information(text, parent);
}

// Is Ctrl held (other shift keys do not matter)?
inline bool isCtrl(const QKeyEvent& e) { return e.modifiers() & Qt::ControlModifier; }

}  // namespace pd::intake::acceptpage
