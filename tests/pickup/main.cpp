// One test program for the pickup page: finding and correcting jobs; settling them;
// the stock that follows their lines; what another desk did meanwhile; the means of payment.
#include <QApplication>

int runPickupTests(int argc, char** argv);
int runSettlementTests(int argc, char** argv);
int runStockTests(int argc, char** argv);
int runOtherDeskTests(int argc, char** argv);
int runMeansTests(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += runPickupTests(argc, argv);
    failures += runSettlementTests(argc, argv);
    failures += runStockTests(argc, argv);
    failures += runOtherDeskTests(argc, argv);
    failures += runMeansTests(argc, argv);
    return failures == 0 ? 0 : 1;
}
