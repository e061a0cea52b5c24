// One test program for the pickup page: finding and correcting jobs; settling them.
#include <QApplication>

int runPickupTests(int argc, char** argv);
int runSettlementTests(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += runPickupTests(argc, argv);
    failures += runSettlementTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
