#include "ui/Interaction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <exception>

#include "data/DbError.h"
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

class RealInteraction final : public Interaction {
public:
    Answer message(MsgKind kind, const QString& text, Buttons buttons, QWidget* parent) override {
        auto box = makeMessageBox(kind, text, buttons, parent ? parent : QApplication::activeWindow());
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
        QFileDialog dialog(parent ? parent : QApplication::activeWindow(), caption,
                           last.isEmpty() ? initialName : last, qtFileFilter(filter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setDefaultSuffix(defaultExtension);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        QString path = dialog.selectedFiles().first();
        if (!defaultExtension.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += QLatin1Char('.') + defaultExtension;
        last = path;
        return path;
    }

    int execModal(QDialog& dialog) override { return dialog.exec(); }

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

    void openUrl(const QUrl& url) override {
        // A desk without a browser or spreadsheet program should say so, not stay silent.
        if (!QDesktopServices::openUrl(url))
            message(MsgKind::Error,
                    QStringLiteral("无法打开“%1”,请检查本机是否装有相应的浏览器或表格程序。")
                        .arg(url.isLocalFile() ? url.toLocalFile() : url.toString()),
                    Buttons::Ok, nullptr);
    }

private:
    QHash<QString, QString> lastChosen_;
};

Interaction* installed = nullptr;

}  // namespace

QString Interaction::saveFileName(const QString& caption, const QString& defaultExtension,
                                  const QString& filter, const QString&, QWidget* parent) {
    return saveFileName(caption, defaultExtension, filter, parent);
}

QString Interaction::printReport(const pd::report::Document& document,
                                 const QString& printerName) {
    return printOnPrinter(document, printerName);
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

bool Interaction::ask(MsgKind kind, const QString& text, QWidget* parent) {
    return message(kind, text, Buttons::YesNo, parent) == Answer::Yes;
}

Interaction& Interaction::instance() {
    if (installed) return *installed;
    static RealInteraction real;
    return real;
}

void Interaction::install(Interaction* interaction) { installed = interaction; }

void guard(const std::function<void()>& handler) {
    QString text;
    try {
        if (handler) handler();
        return;
    } catch (const pd::DbError& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("发生未知错误");
    }
    try {
        Interaction::instance().error(text);
    } catch (...) {
        // The error box itself failed: nothing more can be shown, and nothing may escape into
        // Qt's event loop.
    }
}

}  // namespace pd::ui
