#pragma once
// The Interaction the tests install: it records every message box, question, input box, save
// dialog, modal window, report preview and opened address, and answers from queues. Nothing
// ever blocks on a modal loop.
//
//   pd::ui::ScriptedInteraction ui;          // installs itself; uninstalls when destroyed
//   ui.queueAnswer(pd::ui::Answer::No);      // the next message box answers No
//   ui.queueModal("TfrmAdminUserValidate", [](QDialog& d) { ...type, press OK...; return 1; });
//   ... run the handler ...
//   QCOMPARE(ui.lastMessage().text, QStringLiteral("..."));
#include <QList>
#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "report/Document.h"
#include "ui/Interaction.h"

namespace pd::ui {

class ScriptedInteraction : public Interaction {
public:
    struct Message {
        MsgKind kind;
        QString text;
        Buttons buttons;
        Answer answer;            // what was answered
        bool fromQueue = false;   // false: the default answer was used
        QString details;          // the folded-away part (the engine's own text of a failure)
    };
    struct InputCall {
        QString caption, prompt, initial;
        std::optional<QString> answer;
    };
    struct SaveCall {
        QString caption, defaultExtension, filter;
        QString answer;
        QString initialName;  // the name the dialog proposed first ("会员表"), if any
    };
    struct ModalCall {
        QString objectName;       // of the dialog shown
        QString windowTitle;
        int result = 0;
        bool scripted = false;    // false: no callback was queued for it
    };
    // A modal callback returning this makes execModal return the dialog's own result (as set by
    // accept()/reject()/done() inside the callback).
    static constexpr int kDialogResult = -1000;
    using ModalScript = std::function<int(QDialog&)>;

    // Installs itself as Interaction::instance(); the destructor puts the real one back.
    explicit ScriptedInteraction(bool installNow = true);
    ~ScriptedInteraction() override;

    // --- scripting ---
    void queueAnswer(Answer answer);
    // Answers of message boxes when the queue is empty: an Ok box answers Ok, an OkCancel box
    // `defaultOkCancel` (Ok), a Yes/No question `defaultYesNo` (Yes), a question whose default
    // is No answers No. Esc on a YesNoEscCancels question is scripted as Answer::Cancel.
    void setDefaultYesNo(Answer answer) { defaultYesNo_ = answer; }
    void setDefaultOkCancel(Answer answer) { defaultOkCancel_ = answer; }
    void queueInput(std::optional<QString> answer);           // nullopt: cancelled
    void queueSaveFileName(const QString& path);              // empty: cancelled
    // The answer of the next file-open or folder dialog (empty: cancelled).
    void queueChosenPath(const QString& path);
    // The next modal window (any name), or the next one whose objectName is `objectName`
    // (keyed scripts are looked up first).
    void queueModal(ModalScript script);
    void queueModal(const QString& objectName, ModalScript script);
    // Result of a modal window for which nothing was queued (Rejected unless set).
    void setDefaultModalResult(int result) { defaultModalResult_ = result; }
    // The answer of the next direct print: empty for printed, else why not. With nothing queued
    // the real printer is asked (a printer name that does not exist fails as it really would).
    void queuePrintResult(const QString& why);
    // Runs on each report preview (also kept as a copy in `previews`).
    std::function<void(const pd::report::Document&)> onPreview;
    // Runs on each preview of a page source instead of the default, which lays out every page
    // into a Document and treats it as a preview of that (previews, onPreview). A test of a
    // long report looks at the pages it needs only.
    std::function<void(pd::report::PageSource&)> onPagedPreview;
    // Runs on each message box after it is recorded (e.g. to fail a test on an error box).
    std::function<void(const Message&)> onMessage;

    // --- what happened ---
    std::vector<Message> messages;
    std::vector<InputCall> inputs;
    std::vector<SaveCall> saveDialogs;
    struct ChooseCall {
        QString caption, filter, folder;  // filter empty for a folder dialog
        QString answer;
    };
    std::vector<ChooseCall> chooseDialogs;  // each file-open and folder dialog
    std::vector<ModalCall> modals;
    int previewCount = 0;
    std::vector<pd::report::Document> previews;  // a copy of each previewed document
    struct PrintCall {
        QString printer;
        pd::report::Document document;
        QString answer;  // empty: printed
    };
    std::vector<PrintCall> printed;  // each direct print, printed or refused
    // The text of each wait for work off the window's thread (waited for without a box, up to
    // its limit).
    QStringList waits;
    QList<QUrl> openedUrls;
    // What openUrl answers: true, as a desk with a spreadsheet program and a browser.
    bool desktopOpens = true;
    // Each notice shown (Interaction::notice), in order; also passed on to the notice panel.
    QStringList notices;

    const Message& lastMessage() const;   // throws std::logic_error when there was none
    QStringList messageTexts() const;
    bool hasMessage(const QString& text) const;
    // Clears the records (not the queues).
    void clearRecords();
    // Unused queued answers and scripts (a test may check that all were used).
    int pendingAnswers() const { return int(answers_.size()); }
    int pendingModals() const { return int(modalScripts_.size()); }
    int pendingInputs() const { return int(inputAnswers_.size()); }
    int pendingSaveFileNames() const { return int(saveAnswers_.size()); }

    // --- Interaction ---
    Answer message(MsgKind kind, const QString& text, Buttons buttons = Buttons::Ok,
                   QWidget* parent = nullptr, const QString& details = QString()) override;
    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial, QWidget* parent = nullptr) override;
    QString saveFileName(const QString& caption, const QString& defaultExtension,
                         const QString& filter, QWidget* parent = nullptr) override;
    QString saveFileName(const QString& caption, const QString& defaultExtension,
                         const QString& filter, const QString& initialName,
                         QWidget* parent = nullptr) override;
    QString openFileName(const QString& caption, const QString& filter, const QString& folder,
                         QWidget* parent = nullptr) override;
    QString existingFolder(const QString& caption, const QString& folder,
                           QWidget* parent = nullptr) override;
    int execModal(QDialog& dialog) override;
    void previewReport(const pd::report::Document& document, QWidget* parent = nullptr) override;
    QString printReport(const pd::report::Document& document, const QString& printerName) override;
    void previewPages(pd::report::PageSource& pages, QWidget* parent = nullptr) override;
    bool waitFor(const QString& text, Pending& work, std::chrono::milliseconds limit,
                 QWidget* parent = nullptr) override;
    bool openUrl(const QUrl& url) override;
    void notice(const QString& text, QWidget* parent = nullptr) override;

private:
    std::deque<Answer> answers_;
    std::deque<std::optional<QString>> inputAnswers_;
    std::deque<QString> saveAnswers_;
    std::deque<QString> chosenPaths_;
    std::deque<QString> printAnswers_;
    std::deque<std::pair<QString, ModalScript>> modalScripts_;  // empty name: any window
    Answer defaultYesNo_ = Answer::Yes;
    Answer defaultOkCancel_ = Answer::Ok;
    int defaultModalResult_ = 0;  // QDialog::Rejected
    bool installed_ = false;
};

}  // namespace pd::ui
