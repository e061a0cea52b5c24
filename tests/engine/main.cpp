// One test program for the engine area: each test class runs in turn (see support/TestClasses.h
// for test functions and options given on the command line).
#include <QCoreApplication>

#include "EngineTests.h"
#include "support/TestClasses.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return pd::test::runTestClasses(argc, argv, engineTestFactories());
}
