#pragma once
// Every message box, question, input box, save dialog, report preview, modal window and desktop
// request passes through one Interaction. The real one shows Qt dialogs; tests install a
// ScriptedInteraction that records each call and answers from a queue.
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace pd::report {
class Document;
class PageSource;
}

namespace pd::ui {

enum class MsgKind { Information, Warning, Error, Confirmation };
// YesNo: Enter answers Yes, Esc No. YesNoDefaultNo: a question whose hasty Enter must not do
// harm (quitting with lines typed): Enter and Esc answer No, only the clicked or chosen 是 Yes.
// YesNoEscCancels: Enter Yes, 否 No, and Esc (or the close box) Cancel, for a question whose No
// does something the clerk must choose on purpose (booking a job as owing).
enum class Buttons { Ok, YesNo, OkCancel, YesNoDefaultNo, YesNoEscCancels };
enum class Answer { Ok, Cancel, Yes, No };

// Work going on off the window's thread (a slip on its way to the receipt printer).
class Pending {
public:
    virtual ~Pending() = default;
    // True once the work is done; waits at most `wait` for it.
    virtual bool waitFor(std::chrono::milliseconds wait) = 0;
};

class Interaction {
public:
    virtual ~Interaction() = default;

    // A message box. In a Yes/No question Enter answers Yes and Esc (or closing it) No.
    // `details`, when given, is shown folded away under the text (the engine's own message of a
    // failure, for whoever looks after the shop's computer).
    virtual Answer message(MsgKind kind, const QString& text, Buttons buttons = Buttons::Ok,
                           QWidget* parent = nullptr, const QString& details = QString()) = 0;
    // The input box: nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                            const QString& initial, QWidget* parent = nullptr) = 0;
    // The save-file dialog: an empty text when cancelled. filter as "*.xlsx|*.xlsx".
    virtual QString saveFileName(const QString& caption, const QString& defaultExtension,
                                 const QString& filter, QWidget* parent = nullptr) = 0;
    // The same dialog proposing `initialName` ("会员表") until a file has been chosen in it;
    // later uses of that dialog propose the file chosen last.
    virtual QString saveFileName(const QString& caption, const QString& defaultExtension,
                                 const QString& filter, const QString& initialName,
                                 QWidget* parent = nullptr);
    // The dialog choosing an existing file to open (filter as "*.mdb|*.mdb"), starting in
    // `folder`; an empty text when cancelled.
    virtual QString openFileName(const QString& caption, const QString& filter,
                                 const QString& folder, QWidget* parent = nullptr);
    // The dialog choosing a folder, starting at `folder`; an empty text when cancelled.
    virtual QString existingFolder(const QString& caption, const QString& folder,
                                   QWidget* parent = nullptr);
    // Shows a window modally and returns its result (QDialog::Accepted / Rejected).
    virtual int execModal(QDialog& dialog) = 0;
    // Shows the pages of a report in the modal print preview; returns when it is closed.
    virtual void previewReport(const pd::report::Document& document, QWidget* parent = nullptr) = 0;
    // The same for a long report whose pages are laid out as the preview turns to them.
    virtual void previewPages(pd::report::PageSource& pages, QWidget* parent = nullptr) = 0;
    // Prints the pages straight on the named printer, without the preview. An empty text when
    // the printer took them; otherwise why it did not (ui/SlipPrinting.h prints for real).
    virtual QString printReport(const pd::report::Document& document, const QString& printerName);
    // Waits, at most `limit`, for work done off the window's thread. While it lasts a box says
    // `text` and keeps the clerk from starting anything else; it has no button, the work's own
    // time limits end it. True when the work finished in time.
    virtual bool waitFor(const QString& text, Pending& work, std::chrono::milliseconds limit,
                         QWidget* parent = nullptr);
    // Asks the desktop to open a file or a web address; false when no program took it (the
    // caller says what that means for the clerk).
    virtual bool openUrl(const QUrl& url) = 0;
    // A notice that needs no answer (a birthday greeting): shown without taking the keyboard,
    // in the status bar of the window that installed a notice panel (setNoticePanel), else
    // beside `parent` for a while, so the clerk types on where he was.
    virtual void notice(const QString& text, QWidget* parent = nullptr);

    // Short forms.
    void information(const QString& text, QWidget* parent = nullptr);
    void warning(const QString& text, QWidget* parent = nullptr);
    void error(const QString& text, QWidget* parent = nullptr);
    // Yes/No question of the given kind; true for Yes.
    bool ask(MsgKind kind, const QString& text, QWidget* parent = nullptr);
    // The same with No as the default answer (Enter): true only for a Yes chosen.
    bool askDefaultNo(MsgKind kind, const QString& text, QWidget* parent = nullptr);

    // Where notices go: the main window shows them in its status bar. Empty: beside the control.
    static void setNoticePanel(std::function<void(const QString&)> panel);

    // The one the program uses (a real one unless a test installed another).
    static Interaction& instance();
    // Takes no ownership; nullptr goes back to the real one.
    static void install(Interaction* interaction);

protected:
    // The notice in the installed panel; false when there is none.
    static bool showInNoticePanel(const QString& text);
};

// The Chinese texts of what Qt's own dialogs would say in English (their standard buttons, "Show
// Details..."). Installed at start-up, before the first window, and by the first message box.
void installShopTranslations();

// Runs a handler; an exception it does not catch is shown in the general error box and ends the
// operation in progress. Every slot connected to a control goes through it.
void guard(const std::function<void()>& handler);

// A failure as the clerk reads it: the reason in the shop's words (a DbError's message, or a
// plain statement that the program failed) and the engine's or program's own text behind it.
struct FailureText {
    QString reason;
    QString detail;
};
FailureText failureText(const std::exception& e);

// Shows a failure in an error box: `whatFailed` (what could not be done: "数据备份失败!") over
// the reason, the engine's text in the box's details; and writes it to the log under
// `operation` (whatFailed when empty).
void showFailure(const QString& whatFailed, const std::exception& e, QWidget* parent = nullptr,
                 const QString& operation = QString());

}  // namespace pd::ui
