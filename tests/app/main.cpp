// One test program for the shell: start-up, login, exit and keys; the database's upkeep and
// restoring it from a backup; the first start and the command line; the desk's keys and small
// windows as a clerk meets them; every window on a 1024 x 768 screen; desks that went silent and
// their lines.
#include <QApplication>

int runAppTests(int argc, char** argv);
int runMaintenanceTests(int argc, char** argv);
int runRestoreTests(int argc, char** argv);
int runDeskTests(int argc, char** argv);
int runScreenTests(int argc, char** argv);
int runSilentDeskTests(int argc, char** argv);
int runFirstStartTests(int argc, char** argv);
int runCommandLineTests(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += runAppTests(argc, argv);
    failures += runMaintenanceTests(argc, argv);
    failures += runRestoreTests(argc, argv);
    failures += runDeskTests(argc, argv);
    failures += runScreenTests(argc, argv);
    failures += runSilentDeskTests(argc, argv);
    failures += runFirstStartTests(argc, argv);
    failures += runCommandLineTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
