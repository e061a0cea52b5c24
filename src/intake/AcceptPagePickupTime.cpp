// The intake page, pickup time and hot keys: the Ctrl keys the main window sends while the page
// is active (the pickup-time choice, collect-now, reminder, invoice, prepayment and commit).
#include "intake/AcceptPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

#include "intake/AcceptPageShared.h"

namespace pd::intake {

namespace {

using namespace acceptpage;

// The key as the desk means it: with Shift held too, the digit row of the shop's (US) keyboard
// reports its symbols, yet Ctrl+Shift+4 is still Ctrl+4.
int unshiftedKey(const QKeyEvent& e)
{
    if (!(e.modifiers() & Qt::ShiftModifier)) return e.key();
    switch (e.key()) {
    case Qt::Key_Exclam: return Qt::Key_1;
    case Qt::Key_At: return Qt::Key_2;
    case Qt::Key_NumberSign: return Qt::Key_3;
    case Qt::Key_Dollar: return Qt::Key_4;
    case Qt::Key_Percent: return Qt::Key_5;
    case Qt::Key_AsciiCircum: return Qt::Key_6;
    default: return e.key();
    }
}

}  // namespace

bool AcceptPage::handleCtrlKey(QKeyEvent* event)
{
    if (!event || !isCtrl(*event)) return false;
    // Digits count only from the main keyboard.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    int pickupIndex = -1;
    switch (unshiftedKey(*event)) {
    case Qt::Key_1: pickupIndex = keypad ? -1 : 0; break;
    case Qt::Key_2: pickupIndex = keypad ? -1 : 1; break;
    case Qt::Key_4: pickupIndex = keypad ? -1 : 2; break;
    case Qt::Key_3: pickupIndex = keypad ? -1 : 3; break;
    case Qt::Key_5: pickupIndex = keypad ? -1 : 4; break;
    case Qt::Key_J: pickupIndex = 5; break;
    case Qt::Key_6: pickupIndex = keypad ? -1 : 6; break;
    case Qt::Key_M:
        if (!customerCredit_) chkAllowGetMoney->toggle();
        return true;
    case Qt::Key_H:
        chkBHint->toggle();
        return true;
    case Qt::Key_G:
        cbP->setCurrentIndex(0);
        return true;
    case Qt::Key_D:
        cbP->setCurrentIndex(1);
        return true;
    case Qt::Key_P:
        bbtnAccept->click();
        return true;
    case Qt::Key_Y:
        // The prepayment has no tab stop: this key takes the clerk there, ready to type over.
        focusPrepayment();
        return true;
    default:
        return false;
    }
    if (pickupIndex < 0) return false;
    cbBGetTime->setFocus(Qt::ShortcutFocusReason);
    cbBGetTime->setCurrentIndex(pickupIndex);
    return true;
}

}  // namespace pd::intake
