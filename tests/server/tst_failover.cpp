// A primary with a streaming standby under synchronous commit (scripts/pg-server start-pair), the
// desks naming both hosts: the primary dies while two desks take jobs in and hand them out, the
// standby is promoted, and the desks go on with it. Every job a desk was told was stored is
// there, once; no job is there twice.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "ServerTests.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/engine/PgLink.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "pickup/Settlement.h"
#include "support/Server.h"

using pd::DbError;
using pd::DM;
using pd::Money;

namespace {

// The pair, stopped and removed at the end.
struct Pair {
    QTemporaryDir dir;
    QString script = qEnvironmentVariable("PHOTODESK_SOURCE_DIR") + QStringLiteral("/scripts/pg-server");
    QString url;
    bool run(const QString& command) {
        QProcess p;
        p.start(script, {command, dir.path()});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning("%s", p.readAllStandardError().constData());
            return false;
        }
        if (command == QLatin1String("start-pair")) url = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        return true;
    }
    ~Pair() { run(QStringLiteral("stop")); }
};

// One desk: its folder and photodesk.ini naming both hosts, its data module, the jobs it was
// told were stored (by the customer's name each job carries) and those whose commit's answer
// never came.
struct Desk {
    QTemporaryDir dir;
    std::unique_ptr<pd::TDM> dm;
    QString name;
    QMap<QString, QString> stored;  // job -> serial number
    QSet<QString> unknown;
    QStringList open;               // serial numbers stored and not handed out yet
    QStringList settled;            // serial numbers handed out
    int next = 0;

    Desk(const QString& url, const QString& deskName) : name(deskName) {
        QFile ini(dir.filePath(pd::Settings::fileName()));
        if (ini.open(QIODevice::WriteOnly)) ini.write("[General]\nDatabase=\"" + url.toUtf8() + "\"\n");
        ini.close();
        pd::Settings::restrictToOwner(ini.fileName());
        dm = std::make_unique<pd::TDM>(dir.path());
        dm->operatorCode = QStringLiteral("02");
    }

    QString job() const { return name + QString::number(next); }

    // One step of the desk's work: a job taken in (its line saved first when the desk has none),
    // or, every third step, the oldest job it took in handed out. Whatever the server does.
    void step() {
        DM = dm.get();
        try {
            if (next % 3 == 2 && !open.isEmpty()) return settleOne();
            dm->openPendingLines();
            if (dm->BusinessSec_Temp.isEmpty()) {
                pd::intake::PendingLine line;
                line.batchCode = dm->GetBatchCode();
                line.itemCode = QStringLiteral("T001");
                line.itemName = QStringLiteral("胶卷冲洗");
                line.quantityText = QStringLiteral("1");
                line.unit = QStringLiteral("卷");
                line.price = line.amount = Money::fromYuan(10);
                pd::intake::savePendingLine(*dm, line);
            }
            pd::intake::IntakeJob j;
            j.batchCode = dm->GetBatchCode();
            j.customerName = job();
            j.pickupTime = QStringLiteral("一小时");
            j.total = Money::fromYuan(10).timesInt(dm->BusinessSec_Temp.recordCount());
            j.operatorCode = QStringLiteral("02");
            const auto result = pd::intake::commitIntake(*dm, j, pd::clock::now());
            stored.insert(job(), result.batchCode);
            open << result.batchCode;
            ++next;
        } catch (const DbError& e) {
            // Its answer never came: stored or not, the shop looks it up before doing it again.
            if (e.message() == pd::engine::lostAtCommitText()) {
                unknown.insert(job());
                ++next;
            }
        }
    }

    void settleOne() {
        const QString batchCode = open.takeFirst();
        pd::pickup::Settlement s;
        s.batchCode = batchCode;
        s.operatorCode = QStringLiteral("02");
        s.pickedUpAt = pd::clock::now();
        s.jobTotal = Money::fromYuan(10);
        s.pay = s.amountDue = Money::fromYuan(10);
        s.linesShown = 1;
        ++next;
        if (pd::pickup::settleJob(*pd::DM, s) == pd::pickup::SettleOutcome::Settled)
            settled << batchCode;
    }
};

}  // namespace

class TestFailover : public QObject {
    Q_OBJECT
private slots:
    void init() {
        if (!pd::test::onTestServer()) QSKIP("needs the test server's programs");
    }

    void standbyTakesOverWithEveryStoredJob() {
        Pair pair;
        QVERIFY(pair.run(QStringLiteral("start-pair")));
        pd::engine::PgConnection(pair.url).execScript(QStringLiteral("CREATE DATABASE shop"));
        const QString shop = QString(pair.url).replace(QStringLiteral("/postgres?"), QStringLiteral("/shop?"));
        {
            pd::Database db;
            db.create(shop);
            pd::schema::create(db, QString());
        }
        Desk a(pd::test::asDesk(shop), QStringLiteral("甲")), b(pd::test::asDesk(shop), QStringLiteral("乙"));
        for (int i = 0; i < 12; ++i) {
            a.step();
            b.step();
        }
        // The primary dies while the desks work: the kill and the desks' next steps meet where
        // they meet.
        QProcess kill;
        kill.start(pair.script, {QStringLiteral("kill-primary"), pair.dir.path()});
        while (kill.state() != QProcess::NotRunning) {
            a.step();
            b.step();
            kill.waitForFinished(1);
        }
        QCOMPARE(kill.exitCode(), 0);
        // Neither desk gets anywhere until the standby is the primary.
        a.step();
        b.step();
        QVERIFY(pair.run(QStringLiteral("promote")));
        const int before = int(a.stored.size() + b.stored.size());
        for (int i = 0; i < 12; ++i) {
            a.step();
            b.step();
        }
        QVERIFY2(a.stored.size() + b.stored.size() > before, "the desks did not go on with the new primary");

        DM = a.dm.get();
        pd::Query q(a.dm->DSDB, QStringLiteral("check"));
        q.setSql(QStringLiteral("Select cName, bBatchCode From BusinessMain Union All "
                                "Select cName, bBatchCode From BusinessMainBAK"));
        q.open();
        QMap<QString, QStringList> jobs;  // customer -> serial numbers
        QSet<QString> numbers;
        for (int row = 0; row < q.recordCount(); ++row) {
            jobs[q.textAt(row, 0)] << q.textAt(row, 1);
            QVERIFY2(!numbers.contains(q.textAt(row, 1)), qPrintable(q.textAt(row, 1)));
            numbers.insert(q.textAt(row, 1));
        }
        for (const Desk* desk : {&a, &b}) {
            for (auto it = desk->stored.cbegin(); it != desk->stored.cend(); ++it)
                QVERIFY2(jobs.value(it.key()) == QStringList{it.value()},
                         qPrintable(it.key() + QLatin1Char(' ') + jobs.value(it.key()).join(u',')));
        }
        for (auto it = jobs.cbegin(); it != jobs.cend(); ++it) QCOMPARE(it.value().size(), 1);
        // Every job handed out is in the archive.
        q.setSql(QStringLiteral("Select bBatchCode From BusinessMainBAK"));
        q.open();
        QSet<QString> archived;
        for (int row = 0; row < q.recordCount(); ++row) archived.insert(q.textAt(row, 0));
        for (const Desk* desk : {&a, &b})
            for (const QString& n : desk->settled) QVERIFY2(archived.contains(n), qPrintable(n));
    }
};

static RegisterServerTests<TestFailover> registered;
#include "tst_failover.moc"
