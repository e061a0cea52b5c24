// One program for the data module's tests: the schema, the shared services, opening the
// database, making a new one, bringing an older one up to date, the shop's details, the fixed
// statements of the front desk and the back office, finding customers and items, and the rules
// of payments split between means, of the items on the shelf and of the type boxes.
#include <QCoreApplication>

int runSchemaTests(int argc, char** argv);
int runServicesTests(int argc, char** argv);
int runOpeningTests(int argc, char** argv);
int runCreateDatabaseTests(int argc, char** argv);
int runStatementsTests(int argc, char** argv);
int runUpgradeTests(int argc, char** argv);
int runSearchTests(int argc, char** argv);
int runShopDetailsTests(int argc, char** argv);
int runPaymentTests(int argc, char** argv);
int runBooksTests(int argc, char** argv);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = 0;
    failures += runSchemaTests(argc, argv);
    failures += runServicesTests(argc, argv);
    failures += runOpeningTests(argc, argv);
    failures += runCreateDatabaseTests(argc, argv);
    failures += runStatementsTests(argc, argv);
    failures += runUpgradeTests(argc, argv);
    failures += runSearchTests(argc, argv);
    failures += runShopDetailsTests(argc, argv);
    failures += runPaymentTests(argc, argv);
    failures += runBooksTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
