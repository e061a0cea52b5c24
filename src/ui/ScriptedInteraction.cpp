/*
 * Answers the program's dialogs from queues a test fills beforehand and keeps a record of what was
 * asked. Message boxes, inputs, file dialogs and modal windows take the oldest fitting queue entry
 * or fall back to a default, while a direct print with nothing queued goes on to the base class. A
 * modal script runs against the shown dialog inside execModal, with no event loop of its own.
 * Queues and records are separate, so clearing the records leaves unused answers waiting.
 */
#include "ui/ScriptedInteraction.h"

#include "report/PageSource.h"

#include <QDialog>
#include <stdexcept>

namespace pd::ui {

// With installNow false the caller handles installation, and the destructor then leaves the
// current instance alone.
ScriptedInteraction::ScriptedInteraction(bool installNow) {
    if (installNow) {
        Interaction::install(this);
        installed_ = true;
    }
}

ScriptedInteraction::~ScriptedInteraction() {
    // The instance check keeps an object that was replaced in the meantime from removing its
    // successor.
    if (installed_ && &Interaction::instance() == this) Interaction::install(nullptr);
}

void ScriptedInteraction::queueAnswer(Answer answer) { answers_.push_back(answer); }

void ScriptedInteraction::queueInput(std::optional<QString> answer) {
    // A queued nullopt is an entry of its own: it uses up one turn and answers as cancelled.
    inputAnswers_.push_back(std::move(answer));
}

void ScriptedInteraction::queueSaveFileName(const QString& path) { saveAnswers_.push_back(path); }

void ScriptedInteraction::queueChosenPath(const QString& path) { chosenPaths_.push_back(path); }

void ScriptedInteraction::queuePrintResult(const QString& why) { printAnswers_.push_back(why); }

void ScriptedInteraction::queueModal(ModalScript script) {
    // The empty name marks a script that fits any window.
    modalScripts_.emplace_back(QString(), std::move(script));
}

void ScriptedInteraction::queueModal(const QString& objectName, ModalScript script) {
    modalScripts_.emplace_back(objectName, std::move(script));
}

const ScriptedInteraction::Message& ScriptedInteraction::lastMessage() const {
    // Calling back() on an empty vector would be undefined, so a missing message becomes an
    // exception.
    if (messages.empty()) throw std::logic_error("no message box was shown");
    return messages.back();
}

QStringList ScriptedInteraction::messageTexts() const {
    QStringList texts;
    for (const Message& m : messages) texts << m.text;
    return texts;
}

bool ScriptedInteraction::hasMessage(const QString& text) const {
    // Matches a whole message text exactly, case included; part of a text is not found.
    return messageTexts().contains(text);
}

// Callbacks, default answers and desktopOpens also keep their values.
void ScriptedInteraction::clearRecords() {
    messages.clear();
    inputs.clear();
    saveDialogs.clear();
    chooseDialogs.clear();
    modals.clear();
    previewCount = 0;
    previews.clear();
    printed.clear();
    waits.clear();
    openedUrls.clear();
    notices.clear();
}

Answer ScriptedInteraction::message(MsgKind kind, const QString& text, Buttons buttons, QWidget*,
                                    const QString& details) {
    Message m{kind, text, buttons, Answer::Ok, false, details};
    // A queued answer is used as it is, without checking that the box offers such a button.
    if (!answers_.empty()) {
        m.answer = answers_.front();
        answers_.pop_front();
        m.fromQueue = true;
    } else {
        switch (buttons) {
        case Buttons::YesNo:
        case Buttons::YesNoEscCancels:
            m.answer = defaultYesNo_;
            break;
        case Buttons::YesNoDefaultNo:
            // setDefaultYesNo has no effect on this kind of question.
            m.answer = Answer::No;  // what Enter answers
            break;
        case Buttons::OkCancel:
            m.answer = defaultOkCancel_;
            break;
        case Buttons::Ok:
            m.answer = Answer::Ok;
            break;
        }
    }
    // Recorded before the callback runs, so onMessage already finds this box through
    // lastMessage().
    messages.push_back(m);
    if (onMessage) onMessage(messages.back());
    return m.answer;
}

std::optional<QString> ScriptedInteraction::inputBox(const QString& caption, const QString& prompt,
                                                     const QString& initial, QWidget*) {
    InputCall call{caption, prompt, initial, std::nullopt};
    if (!inputAnswers_.empty()) {
        call.answer = inputAnswers_.front();
        inputAnswers_.pop_front();
    }
    inputs.push_back(call);
    return call.answer;
}

QString ScriptedInteraction::saveFileName(const QString& caption, const QString& defaultExtension,
                                          const QString& filter, QWidget* parent) {
    // Both overloads share one queue and one record; this one leaves initialName empty.
    return saveFileName(caption, defaultExtension, filter, QString(), parent);
}

QString ScriptedInteraction::saveFileName(const QString& caption, const QString& defaultExtension,
                                          const QString& filter, const QString& initialName,
                                          QWidget*) {
    // The answer starts empty, which means cancelled. The default extension is only recorded,
    // never appended to a queued path.
    SaveCall call{caption, defaultExtension, filter, QString(), initialName};
    if (!saveAnswers_.empty()) {
        call.answer = saveAnswers_.front();
        saveAnswers_.pop_front();
    }
    saveDialogs.push_back(call);
    return call.answer;
}

QString ScriptedInteraction::openFileName(const QString& caption, const QString& filter,
                                          const QString& folder, QWidget*) {
    ChooseCall call{caption, filter, folder, QString()};
    if (!chosenPaths_.empty()) {
        call.answer = chosenPaths_.front();
        chosenPaths_.pop_front();
    }
    chooseDialogs.push_back(call);
    return call.answer;
}

QString ScriptedInteraction::existingFolder(const QString& caption, const QString& folder,
                                            QWidget* parent) {
    // Folder and file dialogs draw on the same queue, so paths must be queued in the order the
    // dialogs open.
    return openFileName(caption, QString(), folder, parent);
}

int ScriptedInteraction::execModal(QDialog& dialog) {
    ModalCall call{dialog.objectName(), dialog.windowTitle(), defaultModalResult_, false};
    ModalScript script;
    // A script keyed by the window's name is preferred to one for any window.
    auto found = modalScripts_.end();
    for (auto it = modalScripts_.begin(); it != modalScripts_.end(); ++it)
        if (!it->first.isEmpty() && it->first == call.objectName) {
            // With an any-window script queued before one for "A", dialog "A" takes the second and
            // leaves the first for a later window.
            found = it;
            break;
        }
    if (found == modalScripts_.end())
        for (auto it = modalScripts_.begin(); it != modalScripts_.end(); ++it)
            if (it->first.isEmpty()) {
                found = it;
                break;
            }
    if (found != modalScripts_.end()) {
        // Taken out of the queue before it runs, so a script that opens another modal window
        // cannot pick itself again.
        script = std::move(found->second);
        modalScripts_.erase(found);
    }
    // An index, not a reference: a nested modal window appends to modals and may move its
    // elements.
    const size_t index = modals.size();
    modals.push_back(call);
    // Without a script the dialog is never shown, and the default result is returned at once.
    if (!script) return call.result;

    // Clears any earlier result, so a script that returns kDialogResult without closing the window
    // yields 0, Rejected.
    dialog.setResult(0);
    dialog.show();
    int result = script(dialog);
    if (result == kDialogResult) result = dialog.result();
    // A window the script left open closes with the script's answer, as exec() would end.
    if (dialog.isVisible()) dialog.done(result);
    // Needed when the script closed the window itself: after accept() and a return of 2, result()
    // must say 2, not 1.
    dialog.setResult(result);
    modals[index].result = result;
    modals[index].scripted = true;
    return result;
}

void ScriptedInteraction::previewReport(const pd::report::Document& document, QWidget*) {
    ++previewCount;
    previews.push_back(document);
    if (onPreview) onPreview(document);
}

void ScriptedInteraction::previewPages(pd::report::PageSource& pages, QWidget* parent) {
    // The pages are not collected here, so previewCount rises while previews gets no entry.
    if (onPagedPreview) {
        ++previewCount;
        onPagedPreview(pages);
        return;
    }
    // previewReport does the counting on this path.
    previewReport(pd::report::collectPages(pages), parent);
}

QString ScriptedInteraction::printReport(const pd::report::Document& document,
                                         const QString& printerName) {
    QString answer;
    // Tests the queue rather than the answer, because an empty answer is a valid entry meaning
    // printed.
    if (!printAnswers_.empty()) {
        answer = printAnswers_.front();
        printAnswers_.pop_front();
    } else {
        answer = Interaction::printReport(document, printerName);
    }
    printed.push_back({printerName, document, answer});
    return answer;
}

bool ScriptedInteraction::waitFor(const QString& text, Pending& work,
                                  std::chrono::milliseconds limit, QWidget* parent) {
    waits << text;
    // The wait itself is the base class's; only the text is recorded here.
    return Interaction::waitFor(text, work, limit, parent);
}

bool ScriptedInteraction::openUrl(const QUrl& url) {
    // Nothing is opened; the caller just gets the configured outcome.
    openedUrls << url;
    return desktopOpens;
}

void ScriptedInteraction::notice(const QString& text, QWidget* parent) {
    Q_UNUSED(parent);
    notices << text;
    showInNoticePanel(text);
}

}  // namespace pd::ui
