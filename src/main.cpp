#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Restore.h"
#include "app/ShopFolder.h"
#include "app/Startup.h"
#include "data/PrivateFiles.h"

namespace {

void print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    if (!text.endsWith(QLatin1Char('\n'))) std::fputc('\n', stream);
}

// `photodesk --restore FILE` works on the shop's folder (the working folder when it holds the
// shop, as before); the file is named from where the command was typed.
int restoreInShopFolder(const pd::app::CommandLine& commandLine, QStringList arguments) {
    const QString copy = QFileInfo(commandLine.restoreFile).absoluteFilePath();
    arguments[arguments.indexOf(QStringLiteral("--restore")) + 1] = copy;
    const pd::app::shopfolder::Choice shop = pd::app::shopfolder::find(QDir::currentPath());
    if (!QDir::setCurrent(shop.folder)) {
        print(stderr, QStringLiteral("找不到本店的数据文件夹“%1”。").arg(shop.folder));
        return 1;
    }
    return pd::app::runRestoreCommand(arguments);
}

}  // namespace

int main(int argc, char** argv) {
    // The shop's files are its owner's alone: whatever the program makes from here on.
    pd::files::makeNewFilesPrivate();
    QStringList raw;
    for (int i = 0; i < argc; ++i) raw << QString::fromLocal8Bit(argv[i]);
    // A plain start opens the windows; a command runs without a display.
    if (!pd::app::namesACommand(raw)) return pd::app::runApplication(argc, argv);

    QCoreApplication app(argc, argv);
    const pd::app::CommandLine commandLine = pd::app::parseCommandLine(app.arguments());
    using Action = pd::app::CommandLine::Action;
    switch (commandLine.action) {
        case Action::Help:
            print(stdout, pd::app::helpText());
            return 0;
        case Action::Version:
            print(stdout, pd::app::versionText());
            return 0;
        case Action::CreateDatabase:
            return pd::app::runCreateDatabaseCommand(app.arguments());
        case Action::Restore:
            return restoreInShopFolder(commandLine, app.arguments());
        case Action::Error:
        case Action::Run:
            break;
    }
    print(stderr, QStringLiteral("photodesk: ") + commandLine.error);
    return 2;
}
