// One test program for the report engine and the shop's slips: each test class runs in turn.
#include <QApplication>

#include "ReportTests.h"
#include "support/TestClasses.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return pd::test::runTestClasses(argc, argv, reportTestFactories());
}
