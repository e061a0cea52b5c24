// One test program for the pickup page: finding and correcting jobs; settling them;
// the stock that follows their lines.
#include <QApplication>

int runPickupTests(int argc, char** argv);
int runSettlementTests(int argc, char** argv);
int runStockTests(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += runPickupTests(argc, argv);
    failures += runSettlementTests(argc, argv);
    failures += runStockTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
