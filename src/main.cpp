#include <QCoreApplication>
#include <cstring>

#include "app/Restore.h"
#include "app/Startup.h"
#include "data/PrivateFiles.h"

int main(int argc, char** argv) {
    // The shop's files are its owner's alone: whatever the program makes from here on.
    pd::files::makeNewFilesPrivate();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--create-database") == 0) {
            QCoreApplication app(argc, argv);
            return pd::app::runCreateDatabaseCommand(app.arguments());
        }
        if (std::strcmp(argv[i], "--restore") == 0) {
            QCoreApplication app(argc, argv);
            return pd::app::runRestoreCommand(app.arguments());
        }
    }
    return pd::app::runApplication(argc, argv);
}
