#include "ui/Interaction.h"

#include <exception>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QVBoxLayout>

#include "data/DbError.h"
#include "data/Log.h"
#include "ui/Dialogs.h"
#include "ui/SlipPrinting.h"

#if __has_include("ui/ReportPreviewDialog.h")
#include "ui/ReportPreviewDialog.h"
#else
namespace pd::ui {
// Written with the report engine (ui/ReportPreviewDialog.h).
void showReportPreview(const pd::report::Document& document, QWidget* parent);
void showReportPreview(pd::report::PageSource& pages, QWidget* parent);
}  // namespace pd::ui
#endif

namespace pd::ui {

namespace {

// The few texts Qt's own dialogs show in English ("Show Details..." of a message box).
class ShopTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No translation file is loaded, so the base class would call this translator empty, and Qt
    // does not announce an empty translator to open windows.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        // A null string tells Qt that there is no translation here, so it goes on to other
        // translators or the source text.
        if (!context || !source) return QString();
        if (qstrcmp(context, "QMessageBox") == 0) {
            if (qstrcmp(source, "Show Details...") == 0) return QStringLiteral("显示详细信息...");
            if (qstrcmp(source, "Hide Details...") == 0) return QStringLiteral("隐藏详细信息...");
        }
        // The standard buttons: a box that is open when these translations arrive is given its
        // buttons' texts again from here, so they must not fall back to "OK".
        if (qstrcmp(context, "QPlatformTheme") == 0) {
            // Sources are compared whole, so the forms with and without the "&" shortcut mark each
            // need their entry.
            static const std::pair<const char*, const char*> buttons[] = {
                {"OK", "确定"}, {"Cancel", "取消"}, {"&Yes", "是"},  {"&No", "否"},
                {"Yes", "是"},  {"No", "否"},       {"Close", "关闭"}, {"&OK", "确定"}};
            for (const auto& [english, chinese] : buttons)
                if (qstrcmp(source, english) == 0) return QString::fromUtf8(chinese);
        }
        return QString();
    }
};


// The window the clerk was working in, named for the log.
QString activeWindowName() {
    // A modal window comes first, as it is the one that takes input; a window without a title is
    // named by its object name, and no window gives an empty name.
    const QWidget* w = QApplication::activeModalWidget();
    if (!w) w = QApplication::activeWindow();
    if (!w) return QString();
    return w->windowTitle().isEmpty() ? w->objectName() : w->windowTitle();
}

// The box shown while work goes on off the window's thread. It closes itself when the work is
// done or its time is up, never at the clerk's word: Esc or the close box would leave the
// clerk not knowing whether the slip printed.
class WaitBox final : public QDialog {
public:
    WaitBox(const QString& text, QWidget* parent) : QDialog(parent) {
        setObjectName(QStringLiteral("WaitBox"));
        setWindowTitle(QStringLiteral("请稍候"));
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 18, 24, 18);
        layout->addWidget(new QLabel(text, this));
        setMinimumWidth(360);
    }
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

class RealInteraction final : public Interaction {
public:
    Answer message(MsgKind kind, const QString& text, Buttons buttons, QWidget* parent,
                   const QString& details) override {
        // Done before the box is built, so its texts are Chinese from the start. Repeated calls
        // cost next to nothing.
        installShopTranslations();
        auto box = makeMessageBox(kind, text, buttons, parent ? parent : QApplication::activeWindow());
        if (!details.isEmpty()) box->setDetailedText(details);
        box->exec();
        return answerOf(*box, buttons);
    }

    std::optional<QString> inputBox(const QString& caption, const QString& prompt,
                                    const QString& initial, QWidget* parent) override {
        QInputDialog dialog(parent ? parent : QApplication::activeWindow());
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(initial);
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        // Cancelling gives nullopt, which differs from an empty string the user has confirmed.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }

    QString saveFileName(const QString& caption, const QString& defaultExtension,
                         const QString& filter, QWidget* parent) override {
        return saveFileName(caption, defaultExtension, filter, QString(), parent);
    }

    QString saveFileName(const QString& caption, const QString& defaultExtension,
                         const QString& filter, const QString& initialName,
                         QWidget* parent) override {
        // Later uses of the same dialog propose the file chosen last.
        QString& last = lastChosen_[caption];
        // The memory goes by caption, so dialogs with the same caption share it. A caption not
        // used yet has an empty entry, and initialName is proposed instead.
        QFileDialog dialog(parent ? parent : QApplication::activeWindow(), caption,
                           last.isEmpty() ? initialName : last, qtFileFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The path of an existing file comes back without a question, so a caller cannot take it
        // as consent to overwrite.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setDefaultSuffix(defaultExtension);
        // Cancelling returns an empty path and leaves the remembered one as it was.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        QString path = dialog.selectedFiles().first();
        // With the extension "xlsx", "list" becomes "list.xlsx", while "list.csv" keeps the ending
        // the user typed.
        if (!defaultExtension.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + defaultExtension;
        last = path;
        return path;
    }

    int execModal(QDialog& dialog) override {
        // Placed before exec shows it, so the dialog does not appear elsewhere and then jump.
        centreOnScreen(dialog);
        return dialog.exec();
    }

    void previewReport(const pd::report::Document& document, QWidget* parent) override {
        showReportPreview(document, parent ? parent : QApplication::activeWindow());
    }

    void previewPages(pd::report::PageSource& pages, QWidget* parent) override {
        showReportPreview(pages, parent ? parent : QApplication::activeWindow());
    }

    QString printReport(const pd::report::Document& document,
                        const QString& printerName) override {
        // The shop's archive of printed slips keeps those that skip the preview too.
        pd::report::exportPdfToReceiptFolder(document);
        return printOnPrinter(document, printerName);
    }

    bool waitFor(const QString& text, Pending& work, std::chrono::milliseconds limit,
                 QWidget* parent) override {
        using namespace std::chrono;
        // Most slips are away in a moment: the box shows only for a printer that takes its time.
        const auto start = steady_clock::now();
        if (work.waitFor(std::min(limit, milliseconds(250)))) return true;
        WaitBox box(text, parent ? parent : QApplication::activeWindow());
        bool finished = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (work.waitFor(milliseconds(0))) {
                finished = true;
                box.done(QDialog::Accepted);
            } else if (steady_clock::now() - start >= limit) {
                box.done(QDialog::Rejected);
            }
        });
        poll.start();
        centreOnScreen(box);
        box.exec();
        return finished;
    }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

private:
    // The last accepted path for each caption; it lasts for the run and is not saved.
    QHash<QString, QString> lastChosen_;
};

// Not owned: whoever installs an Interaction must keep it alive until another one, or nullptr,
// replaces it.
Interaction* installed = nullptr;

std::function<void(const QString&)>& noticePanel() {
    static std::function<void(const QString&)> panel;
    return panel;
}

}  // namespace

void installShopTranslations() {
    static bool installed = false;
    if (installed || !QCoreApplication::instance()) return;
    installed = true;
    // Qt's own Chinese (package qt6-translations-l10n): the calendars, the file dialogs, the
    // standard buttons and the line edits' menus. Without the package Qt speaks English there
    // and the shop's words below still hold.
    static QTranslator qtChinese;
    if (qtChinese.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qt"),
                       QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtChinese);
    // Installed last, asked first: the shop's own words where they differ.
    static ShopTranslator translator;
    QCoreApplication::installTranslator(&translator);
}

// Fallback for an Interaction that implements just the shorter form: the proposed name is dropped.
QString Interaction::saveFileName(const QString& caption, const QString& defaultExtension,
                                  const QString& filter, const QString&, QWidget* parent) {
    return saveFileName(caption, defaultExtension, filter, parent);
}

QString Interaction::openFileName(const QString& caption, const QString& filter,
                                  const QString& folder, QWidget* parent) {
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), caption, folder,
                       qtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().first();
}

QString Interaction::existingFolder(const QString& caption, const QString& folder,
                                    QWidget* parent) {
    return QFileDialog::getExistingDirectory(parent ? parent : QApplication::activeWindow(),
                                             caption, folder);
}

QString Interaction::printReport(const pd::report::Document& document,
                                 const QString& printerName) {
    return printOnPrinter(document, printerName);
}

bool Interaction::waitFor(const QString&, Pending& work, std::chrono::milliseconds limit,
                          QWidget*) {
    return work.waitFor(limit);
}

bool Interaction::showInNoticePanel(const QString& text) {
    if (!noticePanel()) return false;
    noticePanel()(text);
    return true;
}

void Interaction::notice(const QString& text, QWidget* parent) {
    if (showInNoticePanel(text)) return;
    // A tool tip never takes the focus: the next key goes where the clerk was typing.
    QWidget* near = parent ? parent : QApplication::focusWidget();
    const QPoint at = near ? near->mapToGlobal(QPoint(0, near->height())) : QPoint();
    QToolTip::showText(at, text, near, QRect(), 8000);
}

void Interaction::setNoticePanel(std::function<void(const QString&)> panel) {
    noticePanel() = std::move(panel);
}

void Interaction::information(const QString& text, QWidget* parent) {
    message(MsgKind::Information, text, Buttons::Ok, parent);
}

void Interaction::warning(const QString& text, QWidget* parent) {
    message(MsgKind::Warning, text, Buttons::Ok, parent);
}

void Interaction::error(const QString& text, QWidget* parent) {
    message(MsgKind::Error, text, Buttons::Ok, parent);
}

// True for Yes alone; No, Esc and the close box all count as a refusal.
bool Interaction::ask(MsgKind kind, const QString& text, QWidget* parent) {
    return message(kind, text, Buttons::YesNo, parent) == Answer::Yes;
}

bool Interaction::askDefaultNo(MsgKind kind, const QString& text, QWidget* parent) {
    return message(kind, text, Buttons::YesNoDefaultNo, parent) == Answer::Yes;
}

// The real one is built on the first call that finds nothing installed, so a replacement installed
// early enough keeps it from being made at all.
Interaction& Interaction::instance() {
    if (installed) return *installed;
    static RealInteraction real;
    return real;
}

void Interaction::install(Interaction* interaction) { installed = interaction; }

// Splits an exception into what the user reads and what stays in the background. Text that
// isShopWords accepts becomes the reason unchanged; other text gives way to a general sentence and
// moves into the detail, so it is not lost.
FailureText failureText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const pd::DbError*>(&e)) {
        // A message in the shop's words is shown as it is; the engine's text stays behind it.
        if (pd::DbError::isShopWords(db->message())) return {db->message(), db->detail()};
        const QString reason =
            dynamic_cast<const pd::ConversionError*>(&e)
                ? QStringLiteral("有一个值无法识别(不是有效的数字、金额或日期),这项操作没有完成。")
                : pd::DbError::causeText(pd::DbError::Cause::Internal);
        // Message "A" with detail "B" becomes two lines, "A" and then "B".
        QString detail = db->message();
        if (!db->detail().isEmpty()) detail += QLatin1Char('\n') + db->detail();
        return {reason, detail};
    }
    const QString what = QString::fromUtf8(e.what());
    if (pd::DbError::isShopWords(what)) return {what, QString()};
    return {pd::DbError::causeText(pd::DbError::Cause::Internal), what};
}

void showFailure(const QString& whatFailed, const std::exception& e, QWidget* parent,
                 const QString& operation) {
    const FailureText failure = failureText(e);
    // Written before the box opens, because the box waits for the user and may itself fail.
    // Without an operation name the entry goes under whatFailed.
    pd::log::write(operation.isEmpty() ? whatFailed : operation,
                   failure.detail.isEmpty() ? failure.reason : failure.detail);
    const QString text =
        whatFailed.isEmpty() ? failure.reason : whatFailed + QLatin1Char('\n') + failure.reason;
    Interaction::instance().message(MsgKind::Error, text, Buttons::Ok, parent, failure.detail);
}

// Runs a handler and turns whatever it throws into an error box, so callers get a normal return
// either way and must note success themselves, as DbNavigator::click does. DbError is caught ahead
// of std::exception, its base, or its cause would not be looked at.
void guard(const std::function<void()>& handler) {
    try {
        try {
            // An empty function is accepted and does nothing.
            if (handler) handler();
            return;
        } catch (const pd::DbError& e) {
            // The engine's causes say why, not what: the box says that the operation stopped.
            // A refusal in words ("会员卡号(cCode)的值已经存在") says both.
            const bool engineCause = e.cause() != pd::DbError::Cause::Other &&
                                     e.cause() != pd::DbError::Cause::Refused;
            // The window name is worked out before the call, so the log names the window in use
            // and not the error box.
            showFailure(engineCause ? QStringLiteral("这项操作没有完成:") : QString(), e, nullptr,
                        activeWindowName());
        } catch (const std::exception& e) {
            showFailure(QString(), e, nullptr, activeWindowName());
        } catch (...) {
            // Such an exception carries no text that could be read, so the log and the box get
            // fixed words.
            pd::log::write(activeWindowName(), QStringLiteral("unknown exception"));
            Interaction::instance().error(QStringLiteral("发生未知错误"));
        }
    } catch (...) {
        // The error box itself failed: nothing more can be shown, and nothing may escape into
        // Qt's event loop.
    }
}

}  // namespace pd::ui
