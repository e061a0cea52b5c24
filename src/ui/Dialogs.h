#pragma once
// Buttons of the shop's dialogs. Qt makes every QPushButton of a dialog an "auto-default"
// button, so Enter in a code field would press "确定"; the shop's dialogs have exactly one
// default button (or none), and a button that has the focus is pressed by Enter.
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

#include "ui/Interaction.h"

class QMessageBox;
class QPushButton;
class QWidget;

namespace pd::ui {

// The window buttons of a dialog that has only a close box: title bar, system menu and close
// box, never a minimise or maximise button (stated outright, so no window manager adds them).
Qt::WindowFlags closeBoxOnly();

// Puts a window in the middle of the screen the program works on (the main window's, else the
// primary one), at its size as it will be shown, made smaller where the screen is smaller
// (1024 x 768 is a common shop screen). Modal windows open there every time, wherever they were
// dragged the time before.
void centreOnScreen(QWidget& window);

// What a window manager's title bar and borders take around a window's inside, at most.
inline constexpr QSize kWindowFrame{16, 40};
// The size `wanted`, no larger than what leaves room for the frame inside `area`.
QSize sizeWithin(const QSize& wanted, const QRect& area);
// Shrinks the window to sizeWithin(its size, area); a layout keeps it no smaller than its
// minimum, which every window of the program keeps within 1024 x 768.
void fitOnScreen(QWidget& window, const QRect& area);

// Makes `defaultButton` the dialog's only default button (nullptr: none) and turns auto-default
// off on every other QPushButton inside `dialog`.
void setOnlyDefaultButton(QWidget& dialog, QPushButton* defaultButton);

// Enter or Return on a focused QPushButton clicks it (Qt's buttons without auto-default react to
// Space only). Installed on the dialog's buttons present now.
void installEnterClicksFocusedButton(QWidget& dialog);

// Both of the above in one call: what every dialog of the program does in its constructor.
void setupDialogButtons(QWidget& dialog, QPushButton* defaultButton);

// The filter behind installEnterClicksFocusedButton, for a button added later.
class EnterClicksButton : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static void install(QPushButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The message box the real Interaction shows: the kind's icon and caption ("提示", "警告",
// "错误", "确认"), the buttons with Chinese texts ("确定", "取消", "是", "否"); in a Yes/No
// question Yes is the default (Enter) and No the escape button (Esc or the close box); in a
// YesNoDefaultNo question No is both.
std::unique_ptr<QMessageBox> makeMessageBox(MsgKind kind, const QString& text, Buttons buttons,
                                            QWidget* parent = nullptr);
// The answer of a box made by makeMessageBox once it has closed.
Answer answerOf(const QMessageBox& box, Buttons buttons);

// A save dialog's filter in the shop's form "*.xlsx|*.xlsx" (description|patterns|...) in
// Qt's form "*.xlsx (*.xlsx)", entries joined by ";;".
QString qtFileFilter(const QString& filter);

}  // namespace pd::ui
