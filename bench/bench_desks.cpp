// Many desks on one PostgreSQL server with a shop's durable settings (fsync and synchronous
// commit on): 1, 5, 10 and 20 desks, each a process of its own, take jobs in, look jobs up and
// hand them out at full speed, straight over the server's socket and through a loopback link
// that holds every piece back a millisecond each way (a shop's network). Reported per run: the
// operations per second of all desks together, the median and 99th percentile of an intake
// commit and of a pickup's settlement, and the refusals because another desk held what was
// needed ("busy"), which no desk should meet. Afterwards the books of the shop must hold as the
// two-desk test holds them (tests/twodesks/Invariants.h): a broken rule ends the benchmark.
//
//     build-bench/bench/bench_desks [--smoke]             # the smoke run: 1 and 2 desks, 1 s
//     build-bench/bench/bench_desks --desks=1,5,10,20 --seconds=10
//
// The server is one of its own (scripts/pg-server start DIR --durable), unless
// PHOTODESK_BENCH_DURABLE_SERVER names a running one (a URL as scripts/pg-server prints it).
// `bench_desks --desk URL SECONDS SEED` is one desk, started by the benchmark itself.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <cstdio>
#include <memory>
#include <vector>

#include "DeskWork.h"
#include "Invariants.h"
#include "Ledger.h"
#include "books/Pricing.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/engine/PgConnection.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "pickup/Settlement.h"
#include "support/LinkProxy.h"

using pd::DbError;
using pd::Money;

namespace {

void die(const QString& why) {
    std::fprintf(stderr, "bench_desks: %s\n", why.toLocal8Bit().constData());
    std::exit(1);
}

Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// The stock the shop starts with, so that no desk is ever refused for an empty shelf.
constexpr qint64 kShelf = 1000000;

// --- one desk ---------------------------------------------------------------------------------

struct Desk {
    Desk(pd::TDM& d, quint32 seed) : dm(d), rng(seed) {}
    pd::TDM& dm;
    QRandomGenerator rng;
    twodesks::Ledger ledger;
    std::vector<qint64> commitUs, settleUs;
    int lookups = 0, lines = 0, busy = 0, failed = 0, notOpen = 0;
    // The job on the intake page, and the job the pickup page shows.
    int linesOfJob = 0;
    Money total;
    std::map<QString, qint64> stockOfJob;
    struct Shown {
        QString batchCode, customerCode;
        Money total, beforePay;
        int lines = 0;
    };
    std::optional<Shown> shown;

    int pick(int n) { return int(rng.bounded(quint32(n))); }

    void step() {
        try {
            const int r = pick(100);
            if (r < 45) intake();
            else if (r < 75) lookUp();
            else pickUp();
        } catch (const DbError& e) {
            if (e.cause() == DbError::Cause::Busy) ++busy;
            else {
                ++failed;
                std::fprintf(stderr, "desk: %s (%s)\n", e.message().toLocal8Bit().constData(),
                             e.detail().toLocal8Bit().constData());
            }
            dm.BusinessSec_Temp.close();
            linesOfJob = 0;
            total = Money();
            stockOfJob.clear();
        }
    }

    // A line saved, or (with one to three lines on the page) the job committed: walk-in or
    // member, paid at once now and then.
    void intake() {
        if (linesOfJob == 0 || (linesOfJob < 3 && pick(2) == 0)) return addLine();
        const char* customers[] = {"", "M01", "M02"};
        const QString customer = QString::fromLatin1(customers[pick(3)]);
        pd::intake::IntakeJob job;
        job.batchCode = dm.GetBatchCode();
        job.customerCode = customer;
        job.customerName = customer.isEmpty() ? QString() : QStringLiteral("会员");
        job.pickupTime = QStringLiteral("一小时");
        job.total = total;
        job.collectNow = pick(3) == 0;
        job.reminder = pick(4) == 0;
        job.operatorCode = QStringLiteral("02");
        const auto began = std::chrono::steady_clock::now();
        const auto result = pd::intake::commitIntake(dm, job, pd::clock::now());
        commitUs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - began)
                               .count());
        ++ledger.done[QStringLiteral("commit")];
        for (const auto& [code, pieces] : stockOfJob) ledger.stockTaken[code] += pieces;
        if (job.collectNow) {
            ledger.moneyByJob[result.batchCode] += job.amountDue();
            if (!customer.isEmpty()) ledger.spending += job.total;
        }
        dm.BusinessSec_Temp.close();
        linesOfJob = 0;
        total = Money();
        stockOfJob.clear();
    }

    void addLine() {
        const twodesks::ShopItem& item = twodesks::shopItems()[pick(twodesks::shopItems().size())];
        const QString code = QString::fromLatin1(item.code);
        const QString quantity = code == QLatin1String("D001") ? QStringLiteral("2.5")
                                                                : QString::number(1 + pick(3));
        pd::intake::PendingLine line;
        line.batchCode = dm.GetBatchCode();
        line.itemCode = code;
        line.itemName = QString::fromUtf8(item.name);
        line.quantityText = quantity;
        line.unit = QString::fromUtf8(item.unit);
        line.price = yuan(item.price);
        line.amount = pd::books::lineAmount(line.price, *pd::Decimal::parse(quantity), false, 20);
        pd::intake::savePendingLine(dm, line);
        ++lines;
        ++linesOfJob;
        total += line.amount;
        if (code.startsWith(u'C')) stockOfJob[code] += quantity.toLongLong();
    }

    // The pickup page finds a job by its serial number (a scanned slip): one of the last
    // hundred numbers given out, with its lines.
    void lookUp() {
        ++lookups;
        shown.reset();
        const qint64 counter = dm.GetBatchCode().toLongLong();
        const QString batchCode = QString::number(std::max<qint64>(1, counter - 1 - pick(100)));
        pd::Query q(dm.DSDB, QStringLiteral("Shown"));
        q.setSql(QStringLiteral("Select * From BusinessMain Where bBatchCode=:_bBatchCode"));
        q.bindText(QStringLiteral("_bBatchCode"), batchCode);
        q.open();
        if (q.isEmpty()) return;
        Shown s;
        s.batchCode = batchCode;
        s.customerCode = q.text(QStringLiteral("cCode")).trimmed();
        s.total = q.money(QStringLiteral("bSumMoney"));
        s.beforePay = q.money(QStringLiteral("bBeforePay"));
        const bool credit = q.flag(QStringLiteral("cIfChalkItUp"));
        q.setSql(QStringLiteral("Select * From BusinessSec Where bBatchCode=:_bBatchCode"));
        q.bindText(QStringLiteral("_bBatchCode"), batchCode);
        q.open();
        s.lines = q.recordCount();
        if (!credit) shown = s;
    }

    // The job shown is handed out and paid (a job found by a lookup of its own first).
    void pickUp() {
        if (!shown) lookUp();
        if (!shown) return;
        const Shown s = *shown;
        shown.reset();
        pd::pickup::Settlement settlement;
        settlement.batchCode = s.batchCode;
        settlement.customerCode = s.customerCode;
        settlement.operatorCode = QStringLiteral("02");
        settlement.pickedUpAt = pd::clock::now();
        settlement.amountDue = settlement.pay = s.total - s.beforePay;
        settlement.jobTotal = s.total;
        settlement.beforePayShown = s.beforePay;
        settlement.linesShown = s.lines;
        const auto began = std::chrono::steady_clock::now();
        const pd::pickup::SettleOutcome outcome = pd::pickup::settleJob(*pd::DM, settlement);
        settleUs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                               std::chrono::steady_clock::now() - began)
                               .count());
        if (outcome != pd::pickup::SettleOutcome::Settled) {
            // Another desk handed it out first: a refusal of the shop's own, no wait.
            ++notOpen;
            return;
        }
        ++ledger.done[QStringLiteral("settle")];
        ledger.moneyByJob[s.batchCode] += settlement.amountDue;
        if (!s.customerCode.isEmpty()) ledger.spending += s.total;
    }
};

int runDesk(const QString& url, double seconds, quint32 seed) {
    QTemporaryDir folder;
    {
        QFile ini(folder.filePath(pd::Settings::fileName()));
        if (!ini.open(QIODevice::WriteOnly)) die(QStringLiteral("cannot write the desk's settings"));
        ini.write("[General]\nDatabase=\"" + url.toUtf8() + "\"\n");
    }
    pd::Settings::restrictToOwner(folder.filePath(pd::Settings::fileName()));
    Desk* result = nullptr;
    {
        pd::TDM dm(folder.path());
        dm.operatorCode = QStringLiteral("02");
        auto desk = std::make_unique<Desk>(dm, seed);
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char go[16];
        if (!std::fgets(go, sizeof go, stdin)) return 2;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < qint64(seconds * 1000)) desk->step();
        dm.BusinessSec_Temp.close();
        result = desk.release();
    }
    // The desk closed (its row and lines given up) before it says what it did.
    std::printf("counts %zu %zu %d %d %d %d %d\n", result->commitUs.size(), result->settleUs.size(),
                result->lookups, result->lines, result->busy, result->failed, result->notOpen);
    for (qint64 us : result->commitUs) std::printf("c %lld\n", static_cast<long long>(us));
    for (qint64 us : result->settleUs) std::printf("s %lld\n", static_cast<long long>(us));
    std::printf("ledger\n%s\n", result->ledger.serialize().toUtf8().constData());
    delete result;
    return 0;
}

// --- the benchmark ------------------------------------------------------------------------------

struct Run {
    int desks = 0;
    bool delayed = false;
    double seconds = 0;
    std::vector<qint64> commitUs, settleUs;
    long long lookups = 0, lines = 0, busy = 0, failed = 0, notOpen = 0;
    QStringList broken;
    double perSecond() const {
        return double(commitUs.size() + settleUs.size() + size_t(lookups)) / seconds;
    }
};

double percentile(std::vector<qint64> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return double(v[i]) / 1000.0;
}

QString urlOfDatabase(const QString& server, const QString& name) {
    const qsizetype q = server.indexOf(u'?');
    return QStringLiteral("postgresql:///") + name + (q >= 0 ? server.mid(q) : QString());
}

// A shop of its own on the server, stocked as the two-desk test's shop (with shelves that never
// run empty), and what its owner put on the shelves.
QString makeShop(const QString& server, const QString& name, twodesks::Ledger& ledger) {
    pd::engine::PgConnection(server).execScript(QStringLiteral("CREATE DATABASE %1").arg(name));
    const QString url = urlOfDatabase(server, name);
    {
        pd::Database db;
        db.create(url);
        pd::schema::create(db, QString());
    }
    QTemporaryDir folder;
    QFile ini(folder.filePath(pd::Settings::fileName()));
    if (!ini.open(QIODevice::WriteOnly)) die(QStringLiteral("cannot write the owner's settings"));
    ini.write("[General]\nDatabase=\"" + url.toUtf8() + "\"\n");
    ini.close();
    pd::Settings::restrictToOwner(ini.fileName());
    pd::TDM dm(folder.path());
    twodesks::stockTheShop(dm);
    for (const twodesks::ShopItem& item : twodesks::shopItems()) {
        const QString code = QString::fromLatin1(item.code);
        if (!code.startsWith(u'C')) continue;
        dm.UpdateServiceNumber(code, pd::Decimal::whole(kShelf - item.stock));
        ledger.stockIn[code] += kShelf - item.stock;
    }
    return url;
}

Run runShop(const QString& server, int desks, bool delayed, double seconds, int delayMs) {
    Run run;
    run.desks = desks;
    run.delayed = delayed;
    run.seconds = seconds;
    twodesks::Ledger ledger;
    const QString name = QStringLiteral("pd_desks_%1_%2_%3")
                             .arg(desks)
                             .arg(delayed ? QStringLiteral("link") : QStringLiteral("socket"))
                             .arg(QCoreApplication::applicationPid());
    const QString owner = makeShop(server, name, ledger);
    QString desk = owner;
    desk.replace(QStringLiteral("user=photodesk"), QStringLiteral("user=") + pd::schema::kDeskRole);
    std::unique_ptr<pd::test::LinkProxy> link;
    if (delayed) {
        link = std::make_unique<pd::test::LinkProxy>(owner, std::chrono::milliseconds(delayMs));
        desk = link->url(desk);
    }
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < desks; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->setReadChannel(QProcess::StandardOutput);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--desk"), desk, QString::number(seconds), QString::number(1000 + i)});
        processes.push_back(std::move(p));
    }
    for (auto& p : processes) {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(60000))
                die(QStringLiteral("a desk did not start: %1").arg(QString::fromLocal8Bit(p->readAllStandardError())));
        if (p->readLine().trimmed() != "ready") die(QStringLiteral("a desk said something else than ready"));
    }
    for (auto& p : processes) p->write("go\n");
    for (auto& p : processes) {
        if (!p->waitForFinished(int(seconds * 1000) + 120000) || p->exitCode() != 0)
            die(QStringLiteral("a desk failed: %1").arg(QString::fromLocal8Bit(p->readAllStandardError())));
        const QString errors = QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
        if (!errors.isEmpty()) std::fprintf(stderr, "%s\n", errors.toLocal8Bit().constData());
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        const qsizetype ledgerAt = out.indexOf(QLatin1String("ledger\n"));
        for (const QString& line : out.left(ledgerAt).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList w = line.split(u' ');
            if (w[0] == QLatin1String("c")) run.commitUs.push_back(w[1].toLongLong());
            else if (w[0] == QLatin1String("s")) run.settleUs.push_back(w[1].toLongLong());
            else if (w[0] == QLatin1String("counts") && w.size() == 8) {
                run.lookups += w[3].toLongLong();
                run.lines += w[4].toLongLong();
                run.busy += w[5].toLongLong();
                run.failed += w[6].toLongLong();
                run.notOpen += w[7].toLongLong();
            }
        }
        ledger.add(twodesks::Ledger::parse(out.mid(ledgerAt + 7)));
    }
    link.reset();
    run.broken = twodesks::brokenRules(owner, ledger);
    pd::engine::PgConnection(server).execScript(
        QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    return run;
}

// A durable server of the benchmark's own, stopped at the end.
struct OwnServer {
    QTemporaryDir dir;
    QString script = (qEnvironmentVariableIsSet("PHOTODESK_SOURCE_DIR")
                          ? qEnvironmentVariable("PHOTODESK_SOURCE_DIR")
                          : QStringLiteral(PHOTODESK_SOURCE_DIR)) +
                     QStringLiteral("/scripts/pg-server");
    QString url;
    OwnServer() {
        QProcess p;
        p.start(script, {QStringLiteral("start"), dir.path(), QStringLiteral("--durable")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            die(QStringLiteral("no server: %1").arg(QString::fromLocal8Bit(p.readAllStandardError())));
        url = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    ~OwnServer() {
        QProcess p;
        p.start(script, {QStringLiteral("stop"), dir.path()});
        p.waitForFinished(60000);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--desk"))
        return runDesk(args[2], args[3].toDouble(), quint32(args[4].toUInt()));
    QList<int> desks{1, 2};
    double seconds = 1;
    int delayMs = 1;
    for (const QString& a : args.mid(1)) {
        if (a.startsWith(QLatin1String("--desks="))) {
            desks.clear();
            for (const QString& n : a.mid(8).split(u',', Qt::SkipEmptyParts)) desks << n.toInt();
        } else if (a.startsWith(QLatin1String("--seconds="))) {
            seconds = a.mid(10).toDouble();
        } else if (a.startsWith(QLatin1String("--delay-ms="))) {
            delayMs = a.mid(11).toInt();
        } else if (a == QLatin1String("--smoke")) {
            // the test suite's run: the defaults, 1 and 2 desks for a second each
        } else {
            die(QStringLiteral("unknown option %1 (--desks=1,5,10,20 --seconds=10 --delay-ms=1)").arg(a));
        }
    }
    if (desks.isEmpty() || seconds <= 0 || delayMs < 0) die(QStringLiteral("nothing to run"));
    std::unique_ptr<OwnServer> own;
    QString server = qEnvironmentVariable("PHOTODESK_BENCH_DURABLE_SERVER");
    if (server.isEmpty()) {
        own = std::make_unique<OwnServer>();
        server = own->url;
    }
    std::vector<Run> runs;
    for (bool delayed : {false, true})
        for (int n : desks) {
            runs.push_back(runShop(server, n, delayed, seconds, delayMs));
            const Run& r = runs.back();
            std::fprintf(stderr, "%d desks %s: %.0f operations/s\n", n,
                         delayed ? "through the link" : "on the socket", r.perSecond());
        }
    std::printf("\n## %d desks at full speed on one server, durable (%s)\n\n",
                desks.back(), qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    std::printf("%.0f s each; the link adds %d ms each way. Operations: commits, lookups and pickups.\n\n",
                seconds, delayMs);
    std::printf("| Desks | Link | Operations/s | Commit p50 / p99 | Settlement p50 / p99 | Commits | Pickups | Busy | Taken first elsewhere |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    bool sound = true;
    for (const Run& r : runs) {
        std::printf("| %d | %s | %.0f | %.1f / %.1f ms | %.1f / %.1f ms | %zu | %zu | %lld | %lld |\n",
                    r.desks, r.delayed ? "+1 ms each way" : "socket", r.perSecond(),
                    percentile(r.commitUs, 0.5), percentile(r.commitUs, 0.99),
                    percentile(r.settleUs, 0.5), percentile(r.settleUs, 0.99), r.commitUs.size(),
                    r.settleUs.size(), r.busy, r.notOpen);
        for (const QString& b : r.broken) {
            std::fprintf(stderr, "%d desks: %s\n", r.desks, b.toLocal8Bit().constData());
            sound = false;
        }
        if (r.failed > 0) {
            std::fprintf(stderr, "%d desks: %lld operations failed\n", r.desks, r.failed);
            sound = false;
        }
    }
    if (!sound) die(QStringLiteral("the shop's books do not hold after the run"));
    std::printf("\nEvery rule of the two-desk test held after each run.\n");
    return 0;
}
