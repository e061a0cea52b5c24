// Makes (or finds in the cache) a generated shop and says where it is and what it holds:
//     bench_make_shop [--jobs=200k] [--customers=10000] [--items=5000] [--seed=N] [--verify]
// The folder it prints can be opened with the program itself (log in as admin / 123456).
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <exception>

#include "shop/ShopGenerator.h"

// Exit codes: 0 when the shop is there and no problem was found, 1 when making it failed or
// --verify found problems, 2 for an argument not understood.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    pd::bench::ShopRecipe recipe;
    bool verify = false;
    for (const QString& arg : app.arguments().mid(1)) {
        // Everything after the first '=': "--jobs=200k" gives "200k". Without an '=' it is empty,
        // which the numeric options refuse.
        const QString value = arg.section(QLatin1Char('='), 1);
        bool ok = true;
        if (arg.startsWith(QLatin1String("--jobs="))) {
            // parseJobCount answers 0 for text it cannot use, so the test for a positive count is
            // also the test for bad input.
            recipe.archivedJobs = pd::bench::parseJobCount(value);
            ok = recipe.archivedJobs > 0;
        } else if (arg.startsWith(QLatin1String("--customers="))) {
            recipe.customers = value.toInt(&ok);
            ok = ok && recipe.customers > 0;
        } else if (arg.startsWith(QLatin1String("--items="))) {
            recipe.items = value.toInt(&ok);
            ok = ok && recipe.items >= 5;
        } else if (arg.startsWith(QLatin1String("--seed="))) {
            // The seed is part of the shop's key, so another seed leads to another folder.
            recipe.seed = value.toULongLong(&ok);
        } else if (arg == QLatin1String("--verify")) {
            verify = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr,
                         "usage: bench_make_shop [--jobs=20k|200k|1m] [--customers=N] [--items=N] "
                         "[--seed=N] [--verify]\nnot understood: %s\n",
                         qPrintable(arg));
            return 2;
        }
    }
    try {
        // Progress goes to stderr, which leaves the database's path as the first line of stdout
        // for a script to read.
        const QString folder = pd::bench::ensureShop(recipe);
        const QString file = QDir(folder).filePath(QStringLiteral("DSDB.mdb"));
        std::printf("%s\n%s\n", qPrintable(file), qPrintable(pd::bench::countShop(file).summary()));
        if (verify) {
            const QStringList problems = pd::bench::verifyShop(file);
            // Problems are listed before the verdict, and their presence alone turns the exit code
            // to 1.
            for (const QString& p : problems) std::printf("problem: %s\n", qPrintable(p));
            std::printf(problems.isEmpty() ? "verified: sound\n" : "verified: %lld problems\n",
                        static_cast<long long>(problems.size()));
            return problems.isEmpty() ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
