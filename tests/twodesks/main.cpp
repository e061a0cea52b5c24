// Two desks on one shop file. Run as `test_twodesks [--operations=N] [QtTest options]`; the
// default size is short enough for scripts/test, a larger N runs the shop for longer.
// `test_twodesks --desk-worker FOLDER SEED N` is one desk of the two-process variant, started by
// the test itself: it prints its ledger and ends.
#include <QApplication>
#include <QTest>
#include <cstdio>

#include "DeskWork.h"

int runTwoDeskTests(int argc, char** argv, int operations);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--desk-worker") == 0) {
        try {
            const twodesks::Ledger ledger = twodesks::runDeskProcess(
                QString::fromLocal8Bit(argv[2]), quint32(QByteArray(argv[3]).toUInt()),
                QByteArray(argv[4]).toInt());
            std::fputs(("ledger\n" + ledger.serialize()).toUtf8().constData(), stdout);
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }
    int operations = 2000;
    QList<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (qstrncmp(argv[i], "--operations=", 13) == 0)
            operations = QByteArray(argv[i] + 13).toInt();
        else
            rest << argv[i];
    }
    return runTwoDeskTests(int(rest.size()), rest.data(), operations);
}
