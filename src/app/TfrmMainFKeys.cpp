// The main window's key preview, hints and hot keys.
#include "app/TfrmMainF.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <algorithm>

#include "app/KeyboardIndicators.h"
#include "intake/AcceptPage.h"
#include "operators/TfrmLogin.h"
#include "pickup/GetPage.h"
#include "ui/Forms.h"
#include "ui/HandlerGuard.h"

namespace pd::app {

namespace {

// Is an Esc pressed now the business of an open drop-down list, popup or in-place editor? Then
// it closes that and goes no further: the exit question is for an Esc on the window itself.
bool escapeClosesSomethingOpen() {
    if (QApplication::activePopupWidget()) return true;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(w->parentWidget());
        if (view && w == view->viewport()) return QApplication::focusWidget() != w;
        if (w->isWindow()) break;
    }
    return false;
}

// Alt+S: "&S分开付款..." of the intake and pickup pages.
bool isSplitPaymentKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_S && key.modifiers() == Qt::AltModifier;
}

}  // namespace

// --- events ---------------------------------------------------------------------------------

bool TfrmMainF::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            ui::guard([this] { FormActivate(); });
            break;
        case QEvent::StatusTip: {
            // The hint panel, not Qt's temporary message (which would hide the panels).
            const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
            showHint(!tip.isEmpty() ? tip : hintOf(QApplication::widgetAt(QCursor::pos())));
            return true;
        }
        default:
            break;
    }
    return QMainWindow::event(event);
}

// A control's hint is its own, or else the nearest one of the controls it sits on.
QString TfrmMainF::hintOf(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->statusTip().isEmpty()) return w->statusTip();
        if (!w->toolTip().isEmpty()) return w->toolTip();
        if (w == this || w->isWindow()) break;
    }
    return QString();
}

bool TfrmMainF::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            // Qt offers a key to the focused control before it fires a shortcut; taking Esc
            // here keeps miExit's Esc from reaching past an open list or editor.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
                escapeClosesSomethingOpen()) {
                key->accept();
                return true;
            }
            // Alt+S on a page is its "分开付款...", not the system menu's mnemonic: taken here,
            // the key arrives as a key press for FormKeyDown.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (isSplitPaymentKey(*key) && widget && widget->window() == this && tsAcceptWindow &&
                (pcMain->currentWidget() == tsAcceptWindow ||
                 pcMain->currentWidget() == tsGetWindow)) {
                key->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || widget->window() != this) break;
            auto* key = static_cast<QKeyEvent*>(event);
            // A key reaches the focused control first and climbs to its parents when ignored; it is
            // previewed (and a lock key counted) once, where it arrives.
            QWidget* target = focusWidget() ? focusWidget() : this;
            if (widget != target) break;
            if (key->key() == Qt::Key_CapsLock || key->key() == Qt::Key_NumLock) {
                keyboard_->keySeen(*key);
                Panel1->setText(keyboard_->numLock() ? QStringLiteral("Num") : QString());
                Panel2->setText(keyboard_->capsLock() ? QStringLiteral("Caps") : QString());
            }
            if (event->type() != QEvent::KeyPress) break;
            bool consumed = false;
            ui::guard([&] { consumed = FormKeyDown(key); });
            return consumed;
        }
        case QEvent::Enter: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == this) showHint(hintOf(widget));
            break;
        }
        case QEvent::Leave: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() == this && widget != this)
                showHint(hintOf(widget->parentWidget()));
            break;
        }
        case QEvent::MouseMove:
            if (watched == pcMain->tabBar()) {
                const int tab =
                    pcMain->tabBar()->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
                showHint(tab >= 0 ? pcMain->tabToolTip(tab) : QString());
            }
            break;
        case QEvent::MouseButtonRelease:
            if (watched == Panel4 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                ui::guard([this] { sbtnWWWClick(); });
                return true;
            }
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMainF::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ui::guard([this] { FormResize(); });
}

void TfrmMainF::FormResize() {
    // A window narrower than the fixed columns still leaves the remark a little room.
    if (!tsAcceptWindow) return;  // makePages sets it when it adds them
    const int memoWidth = std::max(width() - 686, 60);
    tsAcceptWindow->setMemoColumnWidth(memoWidth);
    tsGetWindow->setMemoColumnWidth(memoWidth);
}

void TfrmMainF::FormActivate() {
    if (!firstActivation_) return;
    firstActivation_ = false;
    setEnabled(false);
    auto& login = ui::forms::get<operators::TfrmLogin>();
    login.completeLogin = [this](const operators::OperatorLogin& who) { completeLogin(who); };
    login.cancelLogin = [this] { close(); };
    login.showForLogin();
    // The login window stays in front of the main window.
    if (login.windowHandle() && windowHandle())
        login.windowHandle()->setTransientParent(windowHandle());
}

bool TfrmMainF::FormKeyDown(QKeyEvent* event) {
    makePages();
    if (isSplitPaymentKey(*event)) {
        if (pcMain->currentWidget() == tsAcceptWindow) {
            tsAcceptWindow->openSplitPayment();
            return true;
        }
        if (pcMain->currentWidget() == tsGetWindow) {
            tsGetWindow->openSplitPayment();
            return true;
        }
    }
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool keypadDigit = event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 &&
                             event->modifiers().testFlag(Qt::KeypadModifier);
    if (ctrl && !keypadDigit) {
        if (pcMain->currentWidget() == tsAcceptWindow && tsAcceptWindow->handleCtrlKey(event))
            return true;
        // The reminder list's details (its context menu's 详细信息) from the keyboard.
        if (pcMain->currentWidget() == tsAcceptWindow && event->key() == Qt::Key_T &&
            miHint->isEnabled()) {
            miHintClick();
            return true;
        }
        if (pcMain->currentWidget() == tsGetWindow && tsGetWindow->handleCtrlKey(event))
            return true;
    }
    if (event->key() == Qt::Key_F2) {
        pcMain->setCurrentWidget(tsAcceptWindow);
        if (ctrl) tsAcceptWindow->focusCustomerCode();
        return true;
    }
    if (event->key() == Qt::Key_F3) {
        pcMain->setCurrentWidget(tsGetWindow);
        if (ctrl) tsGetWindow->focusBatchCode();
        return true;
    }
    return false;
}

}  // namespace pd::app
