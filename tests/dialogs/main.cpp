// The test program of the front desk's small windows: every class of this folder in turn.
#include <QApplication>

#include "DialogsTests.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return pd::test::runTestClasses(argc, argv, dialogs_test::factories());
}
