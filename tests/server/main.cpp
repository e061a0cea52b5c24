// The shop on a PostgreSQL server at a shop's scale: round trips, the desks' role, a standby
// taking the primary's place. Every test here needs the test server (scripts/test starts one).
#include <QApplication>

#include "ServerTests.h"
#include "support/TestClasses.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return pd::test::runTestClasses(argc, argv, serverTestFactories());
}
