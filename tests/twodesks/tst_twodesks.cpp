// Two desks on one shop (its file, or its database on the test server): pending lines that belong to their desk, desks gone
// cleared by the next one to open (silent ones kept), and the two desks at work on the same shop, in one process
// and in two, with the shop's books checked on the file afterwards.
#include <QDir>
#include <QProcess>
#include <QTest>
#include <memory>

#include "DeskWork.h"
#include "app/Restore.h"
#include "Invariants.h"
#include "data/Clock.h"
#include "data/DataModule.h"
#include "intake/IntakeCommit.h"
#include "intake/PendingLines.h"
#include "support/ShopFixture.h"
#include "support/Server.h"

using pd::DM;
using pd::Money;
using pd::TDM;
using pd::test::ShopFixture;

namespace {

int gOperations = 2000;

pd::intake::PendingLine filmLine(const QString& batchCode) {
    pd::intake::PendingLine line;
    line.batchCode = batchCode;
    line.itemCode = QStringLiteral("T001");
    line.itemName = QStringLiteral("胶卷冲洗");
    line.quantityText = QStringLiteral("1");
    line.unit = QStringLiteral("卷");
    line.price = Money::fromYuan(10);
    line.amount = Money::fromYuan(10);
    return line;
}

pd::intake::IntakeJob openJob(const QString& batchCode, Money total) {
    pd::intake::IntakeJob job;
    job.batchCode = batchCode;
    job.pickupTime = QStringLiteral("一小时");
    job.total = total;
    job.operatorCode = QStringLiteral("01");
    return job;
}

int scalar(TDM& dm, const QString& sql) {
    pd::Query q(dm.DSDB, QStringLiteral("Check"));
    q.setSql(sql);
    q.open();
    return q.isEmpty() ? 0 : q.valueAt(0, 0).toInt();
}

}  // namespace

class TestTwoDesks : public QObject {
    Q_OBJECT
private slots:
    void pendingLinesBelongToTheirDesk() {
        ShopFixture shop;
        TDM& a = shop.data();
        auto b = std::make_unique<TDM>(QStringLiteral("."));
        // Desk A begins a job; desk B begins one and starts it afresh with its first line.
        DM = &a;
        pd::intake::savePendingLine(a, filmLine("1"));
        pd::intake::savePendingLine(a, filmLine("1"));
        DM = b.get();
        pd::intake::savePendingLine(*b, filmLine("1"));
        QCOMPARE(a.BusinessSec_Temp.recordCount(), 2);
        QCOMPARE(b->BusinessSec_Temp.recordCount(), 1);

        // B commits first, under the number both pages showed; A then takes the next one.
        const auto first =
            pd::intake::commitIntake(*b, openJob("1", Money::fromYuan(10)), shop.now);
        QCOMPARE(first.batchCode, QStringLiteral("1"));
        QVERIFY(!first.counterMoved);
        QCOMPARE(scalar(a, "Select Count(*) From BusinessSec_Temp"), 2);
        DM = &a;
        QString onTheSlip;
        const auto second = pd::intake::commitIntake(a, openJob("1", Money::fromYuan(20)), shop.now,
                                                     [&](const QString& n) { onTheSlip = n; });
        QCOMPARE(second.batchCode, QStringLiteral("2"));
        QVERIFY(second.counterMoved);
        QCOMPARE(onTheSlip, QStringLiteral("2"));
        QCOMPARE(scalar(a, "Select Count(*) From BusinessSec Where bBatchCode='1'"), 1);
        QCOMPARE(scalar(a, "Select Count(*) From BusinessSec Where bBatchCode='2'"), 2);
        QCOMPARE(a.GetBatchCode(), QStringLiteral("3"));
        QCOMPARE(scalar(a, "Select Count(*) From BusinessSec_Temp"), 0);

        // Closing gives the desk's row and its lines up; the other desk's stay.
        DM = b.get();
        pd::intake::savePendingLine(*b, filmLine("3"));
        DM = &a;
        pd::intake::savePendingLine(a, filmLine("3"));
        QCOMPARE(scalar(a, "Select Count(*) From Desk"), 2);
        b.reset();
        DM = &a;
        QCOMPARE(scalar(a, "Select Count(*) From Desk"), 1);
        QCOMPARE(scalar(a, "Select Count(*) From BusinessSec_Temp"), 1);
        QCOMPARE(a.BusinessSec_Temp.recordCount(), 1);
    }

    void pendingLinesNoLongerAsShownAreNotCommitted_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("cleared by another desk's data initialisation")
            << "DELETE FROM BusinessSec_Temp";
        QTest::newRow("as many lines, of other money")
            << "UPDATE BusinessSec_Temp SET bMoney=200000";
    }
    void pendingLinesNoLongerAsShownAreNotCommitted() {
        QFETCH(QString, meanwhile);
        ShopFixture shop;
        TDM& a = shop.data();
        pd::intake::savePendingLine(a, filmLine("1"));
        shop.exec(meanwhile);
        QVERIFY_THROWS_EXCEPTION(
            pd::intake::PendingLinesChanged,
            pd::intake::commitIntake(a, openJob("1", Money::fromYuan(10)), shop.now));
        QCOMPARE(shop.count("BusinessMain"), 0);
        QCOMPARE(a.GetBatchCode(), QStringLiteral("1"));
    }

    void stoppedDesksAreClearedByTheNextToOpen_data() {
        QTest::addColumn<bool>("thisComputer");
        QTest::addColumn<bool>("processRuns");
        QTest::addColumn<int>("heartbeatAgeSeconds");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("another computer, beating") << false << true << 90 << false;
        // Asleep, cut off or its clock behind: it may come back, its lines wait for it.
        QTest::newRow("another computer, silent for a quarter hour")
            << false << true << 900 << false;
        QTest::newRow("this computer, its process gone") << true << false << 5 << true;
        QTest::newRow("this computer, its process running") << true << true << 90 << false;
    }
    void stoppedDesksAreClearedByTheNextToOpen() {
        QFETCH(bool, thisComputer);
        QFETCH(bool, processRuns);
        QFETCH(int, heartbeatAgeSeconds);
        QFETCH(bool, cleared);
        ShopFixture shop;
        // A process that has ended, for a desk that died with it.
        QProcess gone;
        gone.start(QStringLiteral("true"));
        QVERIFY(gone.waitForStarted());
        const qint64 gonePid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QVERIFY(gonePid > 0);
        const qint64 pid = processRuns ? QCoreApplication::applicationPid() : gonePid;
        const QString host = thisComputer ? pd::DeskRow::thisHost() : QStringLiteral("desk-2");
        const QString beat = shop.now.addSecs(-heartbeatAgeSeconds).toString("yyyy-MM-dd HH:mm:ss");
        shop.exec(QStringLiteral(
                      "INSERT INTO Desk (dKey, dHost, dProcess, dStarted, dHeartbeat) VALUES "
                      "('other', '%1', %2, '%3', '%3');"
                      "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, bDeskKey) VALUES ('9', "
                      "'T001', 'other');"
                      "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, bDeskKey) VALUES ('8', "
                      "'T001', 'nobody');"
                      "INSERT INTO BusinessSec_Temp (bBatchCode, sCode) VALUES ('7', 'T001');"
                      "INSERT INTO BusinessSec_Temp (bBatchCode, sCode, bDeskKey) VALUES ('6', "
                      "'T001', NULL);")
                      .arg(host)
                      .arg(pid)
                      .arg(beat));
        TDM next(QStringLiteral("."));
        QCOMPARE(scalar(next, "Select Count(*) From Desk Where dKey='other'"), cleared ? 0 : 1);
        QCOMPARE(scalar(next, "Select Count(*) From BusinessSec_Temp Where bDeskKey='other'"),
                 cleared ? 0 : 1);
        // Lines whose desk row is missing stay: that desk registers again when it comes back.
        // Those of no desk at all (an older file's, their key empty or null) went in any case.
        QCOMPARE(scalar(next, "Select Count(*) From BusinessSec_Temp Where bDeskKey='nobody'"), 1);
        QCOMPARE(scalar(next, "Select Count(*) From BusinessSec_Temp Where bDeskKey Is Null Or bDeskKey=''"), 0);
        QCOMPARE(scalar(next, "Select Count(*) From Desk"), cleared ? 2 : 3);
    }

    // A backup is put back only once no other desk works on the file.
    void restoreWaitsUntilTheOtherDeskHasClosed() {
        PD_FILE_ONLY("a copy put in place of the file (the server refuses any restore)");
        ShopFixture shop;
        QDir().mkdir(QStringLiteral("Bak"));
        const QString copy = QStringLiteral("Bak/DSDB_26031710.mdb");
        shop.data().DSDB.backupTo(copy);
        auto other = std::make_unique<TDM>(QStringLiteral("."));
        DM = &shop.data();
        const auto refusal = pd::app::refuseRestore(shop.data(), copy);
        QVERIFY(refusal.has_value());
        QCOMPARE(refusal->reason, QStringLiteral("还有其它电脑正在使用数据库,请先在其它电脑上退出本系统,"
                                                 "再恢复数据库。"));
        other.reset();
        DM = &shop.data();
        QVERIFY(!pd::app::refuseRestore(shop.data(), copy).has_value());
    }

    void twoDesksAtWorkInOneProcess() {
        std::unique_ptr<ShopFixture> shop = std::make_unique<ShopFixture>();
        twodesks::stockTheShop(shop->data());
        // The shop's file, or its database on the test server.
        const QString path = shop->location;
        auto second = std::make_unique<TDM>(QStringLiteral("."));
        twodesks::DeskWork a(shop->data(), 1, QStringLiteral("01"));
        twodesks::DeskWork b(*second, 2, QStringLiteral("02"));
        QRandomGenerator turns(3);
        for (int i = 0; i < gOperations; ++i) {
            (turns.bounded(2) ? a : b).step();
            pd::clock::advance(20);
        }
        a.finish();
        b.finish();
        twodesks::Ledger ledger = a.ledger;
        ledger.add(b.ledger);
        second.reset();
        shop->dm.reset();
        qInfo("%s", qPrintable(ledger.summary()));
        QVERIFY(ledger.done.value(QStringLiteral("commit-number-moved")) > 0);
        const QStringList broken = twodesks::brokenRules(path, ledger);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 10).join(QLatin1Char('\n'))));
    }

    void twoDeskProcessesAtWork() {
        std::unique_ptr<ShopFixture> shop = std::make_unique<ShopFixture>();
        twodesks::stockTheShop(shop->data());
        // The shop's file, or its database on the test server.
        const QString path = shop->location;
        const QString folder = QDir::currentPath();
        // The fixture's own desk closes: the two processes are the shop's desks.
        shop->dm.reset();
        // The processes run on the computer's own clock.
        pd::clock::useSystem();
        const int each = std::max(1, gOperations / 2);
        QProcess desks[2];
        for (int i = 0; i < 2; ++i) {
            desks[i].start(QCoreApplication::applicationFilePath(),
                           {QStringLiteral("--desk-worker"), folder, QString::number(11 + i),
                            QString::number(each)});
        }
        // Both open, then both at work at once.
        for (QProcess& desk : desks)
            while (!desk.canReadLine())
                QVERIFY2(desk.waitForReadyRead(60000), "a desk did not open");
        for (QProcess& desk : desks) {
            QCOMPARE(desk.readLine(), QByteArray("ready\n"));
            desk.write("go\n");
            QVERIFY(desk.waitForBytesWritten(10000));
        }
        twodesks::Ledger ledger;
        for (QProcess& desk : desks) {
            QVERIFY(desk.waitForFinished(300000));
            const QByteArray errors = desk.readAllStandardError();
            QVERIFY2(desk.exitCode() == 0, errors.constData());
            const QString out = QString::fromUtf8(desk.readAllStandardOutput());
            QVERIFY(out.startsWith(QStringLiteral("ledger\n")));
            ledger.add(twodesks::Ledger::parse(out.mid(7)));
        }
        qInfo("%s", qPrintable(ledger.summary()));
        const QStringList broken = twodesks::brokenRules(path, ledger);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 10).join(QLatin1Char('\n'))));
    }
};

int runTwoDeskTests(int argc, char** argv, int operations) {
    gOperations = operations;
    TestTwoDesks tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "tst_twodesks.moc"
