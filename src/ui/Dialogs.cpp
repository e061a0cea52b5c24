/*
 * Gives dialogs their common behaviour: window flags, position on the screen, one default button,
 * Enter on the focused button, translated message boxes and file filters in Qt's form. The button
 * helpers work on the buttons that exist when they are called, so a dialog calls them after
 * building its buttons. makeMessageBox and answerOf belong together and must be given the same
 * Buttons value, because the answer for a box closed without a button depends on it.
 */
#include "ui/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "ui/KeyFilters.h"

namespace pd::ui {

Qt::WindowFlags closeBoxOnly() {
    // CustomizeWindowHint switches off the default title bar hints, so just the ones listed here
    // appear.
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
           Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

// The screen is taken from the active window, else from the first visible non-modal top-level
// window, else it is the primary one. The window itself never counts, as it may not be on the
// right screen yet.
void centreOnScreen(QWidget& window) {
    const QWidget* main = QApplication::activeWindow();
    if (!main || main == &window) {
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w != &window && w->isVisible() && !w->isModal()) {
                main = w;
                break;
            }
    }
    const QScreen* screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // A pending layout is carried out first, so that adjustSize and the frame below work with the
    // final size; a window already on show keeps its size.
    if (window.layout()) window.layout()->activate();
    if (!window.isVisible()) window.adjustSize();
    // The frame is not known before the window has been shown once: its inside is centred.
    const QSize frame = window.frameGeometry().size().expandedTo(window.size());
    const QRect area = screen->availableGeometry();
    // On an area of 1024 x 728 at the origin the centre is (511, 363), so a frame of 400 x 300 is
    // moved to (311, 213).
    window.move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void setOnlyDefaultButton(QWidget& dialog, QPushButton* defaultButton) {
    // The search is recursive, so buttons inside nested panels lose their default state too. The
    // chosen one is set after the loop, which would otherwise clear it again.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    if (defaultButton) defaultButton->setDefault(true);
}

void EnterClicksButton::install(QPushButton* button) {
    // The filter is a child of its button: it is destroyed with it, and finding it here keeps a
    // second call from adding another.
    if (button->findChild<EnterClicksButton*>(QString(), Qt::FindDirectChildrenOnly)) return;
    button->installEventFilter(new EnterClicksButton(button));
}

bool EnterClicksButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && isEnter(*static_cast<QKeyEvent*>(event))) {
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button && button->isEnabled() && button->isVisible()) {
            button->click();
            // Consumed, so the key does not travel on to the dialog and press its default button
            // as well. A disabled or hidden button lets the key pass.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void installEnterClicksFocusedButton(QWidget& dialog) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) EnterClicksButton::install(button);
}

void setupDialogButtons(QWidget& dialog, QPushButton* defaultButton) {
    setOnlyDefaultButton(dialog, defaultButton);
    installEnterClicksFocusedButton(dialog);
}

// The caller owns the box, even when a parent is given, and must not keep it beyond the parent's
// life.
std::unique_ptr<QMessageBox> makeMessageBox(MsgKind kind, const QString& text, Buttons buttons,
                                            QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowFlags(closeBoxOnly());
    box->setText(text);
    switch (kind) {
    case MsgKind::Information:
        box->setIcon(QMessageBox::Information);
        box->setWindowTitle(QStringLiteral("提示"));
        break;
    case MsgKind::Warning:
        box->setIcon(QMessageBox::Warning);
        box->setWindowTitle(QStringLiteral("警告"));
        break;
    case MsgKind::Error:
        box->setIcon(QMessageBox::Critical);
        box->setWindowTitle(QStringLiteral("错误"));
        break;
    case MsgKind::Confirmation:
        box->setIcon(QMessageBox::Question);
        box->setWindowTitle(QStringLiteral("确认"));
        break;
    }
    // Only the caption is replaced; the button stays a standard button, which is how answerOf
    // recognises it.
    auto add = [&](QMessageBox::StandardButton which, const char* caption) {
        QPushButton* b = box->addButton(which);
        b->setText(QString::fromUtf8(caption));
        return b;
    };
    switch (buttons) {
    case Buttons::Ok: {
        QPushButton* ok = add(QMessageBox::Ok, "确定");
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
        break;
    }
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: {
        QPushButton* yes = add(QMessageBox::Yes, "是");
        QPushButton* no = add(QMessageBox::No, "否");
        // YesNo and YesNoDefaultNo differ in this line alone: Enter means yes in the first and no
        // in the second, while Esc means no in both.
        box->setDefaultButton(buttons == Buttons::YesNo ? yes : no);
        box->setEscapeButton(no);
        break;
    }
    case Buttons::OkCancel: {
        QPushButton* ok = add(QMessageBox::Ok, "确定");
        QPushButton* cancel = add(QMessageBox::Cancel, "取消");
        box->setDefaultButton(ok);
        box->setEscapeButton(cancel);
        break;
    }
    }
    return box;
}

Answer answerOf(const QMessageBox& box, Buttons buttons) {
    // Without a clicked button standardButton gives NoButton, which falls through to the escape
    // answer below.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Ok: return Answer::Ok;
    default: break;
    }
    // Closed some other way: the escape answer.
    return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No
           : buttons == Buttons::OkCancel                                  ? Answer::Cancel
                                                                           : Answer::Ok;
}

// Takes the parts in pairs: "Excel|*.xls;*.xlsx" becomes "Excel (*.xls *.xlsx)". A last part
// without a partner is left out.
QString qtFileFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Qt reads the patterns from the parentheses, so a description that already has some is
        // used as it stands and the separate patterns are dropped.
        entries << (description.contains(QLatin1Char('('))
                        ? description
                        : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    // A text without any bar forms no pair and is passed on trimmed; an empty one gives an empty
    // filter.
    if (entries.isEmpty() && !filter.trimmed().isEmpty()) entries << filter.trimmed();
    return entries.join(QStringLiteral(";;"));
}

}  // namespace pd::ui
