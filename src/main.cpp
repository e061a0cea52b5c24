#include <QCoreApplication>
#include <cstring>

#include "app/Startup.h"
#include "data/CreateDatabase.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--create-database") == 0) {
            QCoreApplication app(argc, argv);
            return pd::runCreateDatabase(app.arguments());
        }
    }
    return pd::app::runApplication(argc, argv);
}
