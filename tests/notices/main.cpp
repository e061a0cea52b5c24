// One test program for the ready notices: each test class runs in turn (see
// support/TestClasses.h for test functions and options given on the command line).
#include <QApplication>

#include "NoticesTests.h"
#include "support/TestClasses.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return pd::test::runTestClasses(argc, argv, noticesTestFactories());
}
