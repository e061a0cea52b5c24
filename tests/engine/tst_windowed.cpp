// A long list read a window at a time behaves as the same list read whole: each row of the table
// below runs one script of operations on both, over the same archive, and both must tell the
// same story. Windows are made tiny (three rows read as the statement runs, windows of four,
// eight rows kept) so that every script crosses windows and drops the rows it read before.
#include "EngineTests.h"

#include <QElapsedTimer>
#include <atomic>
#include <thread>

namespace {

using Script = std::function<void(Query& q, QStringList& log)>;
using Change = std::function<void(Database& db)>;

const Query::Windowing kTiny{3, 4, 8};
const Query::Windowing kWhole{-1, 4, 8};
constexpr int kJobs = 40;

// Job J01 .. J40; amounts in parts of a fen, every third job owing; two lines each, the second
// line's item named after the job.
void seedArchive(Database& db) {
    QString sql;
    for (int i = 1; i <= kJobs; ++i) {
        const QString code = QStringLiteral("J%1").arg(i, 2, 10, QLatin1Char('0'));
        // Serial order and amount order differ, so a sort moves rows across windows.
        const qint64 units = ((i * 7919) % 97) * 10000 + i * 3;
        sql += QStringLiteral("INSERT INTO BusinessMainBAK (bBatchCode, cCode, bSumMoney, bBeforePay, "
                              "bPay) VALUES ('%1', 'C%2', %3, 0, %4);")
                   .arg(code)
                   .arg(i % 5)
                   .arg(units)
                   .arg(i % 3 == 0 ? 0 : units);
        sql += QStringLiteral("INSERT INTO BusinessSecBAK (bBatchCode, sCode, bMoney) VALUES "
                              "('%1', 'T001', 10000), ('%1', 'X%1', 20000);")
                   .arg(code);
    }
    db.exec(sql);
}

void openList(Query& q, const Query::Windowing& w) {
    q.setWindowing(w);
    q.setSql(QStringLiteral("Select * From BusinessMainBAK Order By bBatchCode"));
    q.open();
}

QString rowText(Query& q) {
    return QStringLiteral("%1:%2 %3").arg(q.currentRow()).arg(q.text("bBatchCode"), q.text("bSumMoney"));
}

void walk(Query& q, QStringList& log) {
    QStringList rows;
    for (q.first(); !q.eof(); q.next()) rows << q.text("bBatchCode") + QLatin1Char('=') + q.text("bSumMoney");
    log << QStringLiteral("count %1").arg(q.recordCount()) << rows.join(u' ');
}

// The list opened again with only 16 rowids read at first, so that most of the rows lie
// between those read from the start and those read from the end.
void fewerRowidsFirst(Query& q) {
    if (q.windowing().wholeRows >= 0) q.setWindowing({2, 2, 8});
    q.open();
}

// What the other desk writes while the list is open: after the open for the list read in
// windows, before it for the list read whole (which would otherwise show what it read).
void deleteJobs(Database& db) {
    db.exec(QStringLiteral("DELETE FROM BusinessMainBAK WHERE bBatchCode IN ('J11', 'J12', 'J40')"));
}

}  // namespace

Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Change)

class TestWindowed : public QObject, public EngineDb {
    Q_OBJECT
private slots:
    void init() {
        reset();
        seedArchive(*db);
    }
    void cleanup() { clear(); }

    void behavesAsTheWholeList_data() {
        QTest::addColumn<Script>("script");
        QTest::addColumn<Change>("meanwhile");
        const Change none;

        QTest::newRow("count and a walk to the end and back")
            << Script([](Query& q, QStringList& log) {
                   walk(q, log);
                   log << QString::number(q.eof());
                   QStringList back;
                   for (q.last(); !q.bof(); q.prior()) back << q.text("bBatchCode");
                   log << back.join(u' ') << rowText(q);
               })
            << none;
        QTest::newRow("rows read out of order, as a grid paints them")
            << Script([](Query& q, QStringList& log) {
                   const int code = q.fieldIndex("bBatchCode"), sum = q.fieldIndex("bSumMoney");
                   for (int row : {39, 0, 17, 18, 5, 38, 21, 2, 30})
                       log << q.textAt(row, code) + u' ' + q.valueAt(row, sum).toString();
                   log << rowText(q);
               })
            << none;
        QTest::newRow("locate without regard to case, and a miss")
            << Script([](Query& q, QStringList& log) {
                   log << QString::number(q.locate("bBatchCode", "j27")) << rowText(q);
                   log << QString::number(q.locate("bSumMoney", QVariant::fromValue(Money::fromUnits(q.money("bSumMoney").units()))))
                       << rowText(q);
                   log << QString::number(q.locate("bBatchCode", "J99")) << rowText(q);
               })
            << none;
        QTest::newRow("edit and post after a sort")
            << Script([](Query& q, QStringList& log) {
                   q.sort(q.fieldIndex("bSumMoney"), false);
                   q.setCurrentRow(25);
                   log << rowText(q);
                   q.edit();
                   q.setMoney("bSumMoney", yuan("1234.5678"));
                   q.post();
                   log << rowText(q);
                   q.setCurrentRow(2);
                   q.setCurrentRow(25);
                   log << rowText(q);
                   walk(q, log);
               })
            << none;
        QTest::newRow("delete of the current row")
            << Script([](Query& q, QStringList& log) {
                   q.setCurrentRow(9);
                   q.deleteRow();
                   log << rowText(q);
                   q.last();
                   q.deleteRow();
                   log << rowText(q);
                   walk(q, log);
               })
            << none;
        QTest::newRow("a row put in by another statement, then a refresh")
            << Script([](Query& q, QStringList& log) {
                   q.setCurrentRow(30);
                   Query other(q.database(), QStringLiteral("other"));
                   other.setSql(QStringLiteral("Insert Into BusinessMainBAK (bBatchCode, bSumMoney) "
                                               "Values ('J00', :_bSumMoney)"));
                   other.bindMoney(QStringLiteral("_bSumMoney"), yuan("0.0001"));
                   other.execSql();
                   log << QStringLiteral("before %1").arg(q.recordCount());
                   q.refresh();
                   log << rowText(q);
                   walk(q, log);
               })
            << none;
        // The record count and the last row come before the rowids between them are read: the
        // list counts its rows and reads its last ones from the end.
        QTest::newRow("the last row first, then back into the rows not yet read")
            << Script([](Query& q, QStringList& log) {
                   fewerRowidsFirst(q);
                   q.last();
                   log << rowText(q);
                   q.prior();
                   q.prior();
                   log << rowText(q) << QStringLiteral("count %1").arg(q.recordCount());
                   q.setCurrentRow(33);
                   log << rowText(q);
                   walk(q, log);
                   // Refreshed on its last row, the list stays there.
                   q.last();
                   q.refresh();
                   log << rowText(q);
               })
            << none;
        QTest::newRow("rows painted from both ends, as a grid scrolled to the end paints them")
            << Script([](Query& q, QStringList& log) {
                   fewerRowidsFirst(q);
                   log << QStringLiteral("count %1").arg(q.recordCount());
                   const int code = q.fieldIndex("bBatchCode");
                   for (int row : {39, 36, 20, 34, 33, 0, 35, 38})
                       log << q.textAt(row, code) + u' ' + q.valueAt(row, q.fieldIndex("bPay")).toString();
                   q.sort(q.fieldIndex("bSumMoney"), false);
                   log << rowText(q);
                   walk(q, log);
               })
            << none;
        // Jobs tie in a customer's order: read from both ends, every job is there once, in order.
        QTest::newRow("an order with ties, from its end")
            << Script([](Query& q, QStringList& log) {
                   q.setSql(QStringLiteral("Select * From BusinessMainBAK Order By cCode Desc"));
                   fewerRowidsFirst(q);
                   q.last();
                   log << rowText(q);
                   // Every rowid read (a locate reads them all): the last row is the same job.
                   log << QString::number(q.locate("bBatchCode", "J99")) << rowText(q);
                   q.prior();
                   log << q.text("cCode") << QStringLiteral("count %1").arg(q.recordCount());
                   QStringList codes;
                   QString before = QStringLiteral("~");
                   for (q.first(); !q.eof(); q.next()) {
                       codes << q.text("bBatchCode");
                       if (q.text("cCode") > before) log << QStringLiteral("out of order at ") + codes.last();
                       before = q.text("cCode");
                   }
                   codes.sort();
                   log << codes.join(u' ');
               })
            << none;
        QTest::newRow("rows deleted by another statement between the open and their reading")
            << Script([](Query& q, QStringList& log) {
                   walk(q, log);
                   q.setCurrentRow(10);
                   log << rowText(q);
                   q.last();
                   log << rowText(q);
               })
            << Change(deleteJobs);
        QTest::newRow("the row after the current one deleted meanwhile")
            << Script([](Query& q, QStringList& log) {
                   q.setCurrentRow(9);
                   log << rowText(q);
                   q.next();
                   log << rowText(q);
                   q.setCurrentRow(13);
                   q.prior();
                   q.prior();
                   log << rowText(q);
               })
            << Change([](Database& db) {
                   db.exec(QStringLiteral("DELETE FROM BusinessMainBAK WHERE bBatchCode IN ('J11', 'J12')"));
               });
    }
    void behavesAsTheWholeList() {
        QFETCH(Script, script);
        QFETCH(Change, meanwhile);
        QStringList windowed, whole;
        {
            Query q(*db, QStringLiteral("windowed"));
            openList(q, kTiny);
            QVERIFY(q.isWindowed());
            if (meanwhile) meanwhile(*db);
            script(q, windowed);
        }
        // The same archive again for the list read whole.
        reset();
        seedArchive(*db);
        {
            if (meanwhile) meanwhile(*db);
            Query q(*db, QStringLiteral("whole"));
            openList(q, kWhole);
            QVERIFY(!q.isWindowed());
            script(q, whole);
        }
        QCOMPARE(windowed, whole);
    }

    // The lines follow the job in a long list as in a whole one.
    void detailFollowsItsMaster() {
        QStringList logs[2];
        for (int mode = 0; mode < 2; ++mode) {
            Query master(*db, QStringLiteral("master"));
            Query lines(*db, QStringLiteral("lines"));
            lines.setSql(QStringLiteral("Select * From BusinessSecBAK Where bBatchCode=:bBatchCode Order By sCode"));
            lines.setMaster(&master);
            openList(master, mode == 0 ? kTiny : kWhole);
            QCOMPARE(master.isWindowed(), mode == 0);
            for (int row : {0, 7, 33, 39, 1}) {
                master.setCurrentRow(row);
                logs[mode] << master.text("bBatchCode") + u':' + lines.text("sCode") + u',' +
                                  QString::number(lines.recordCount());
                lines.last();
                logs[mode] << lines.text("sCode");
            }
        }
        QCOMPARE(logs[0], logs[1]);
        QCOMPARE(logs[0].first(), QStringLiteral("J01:T001,2"));
    }

    // A row found deleted while a grid paints stays in place (empty) until the paint is over;
    // then it goes, with rowRemoved, and the current row stays on its job.
    void rowDroppedOnceThePaintIsOver() {
        openList(*q, kTiny);
        q->setCurrentRow(25);
        deleteJobs(*db);
        QSignalSpy removed(q.get(), &Query::rowRemoved);
        const int code = q->fieldIndex("bBatchCode");
        QCOMPARE(q->textAt(10, code), QString());
        QCOMPARE(q->textAt(12, code), QStringLiteral("J13"));
        QCOMPARE(q->recordCount(), kJobs);
        QCOMPARE(removed.count(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(removed.count(), 2);
        QCOMPARE(q->recordCount(), kJobs - 2);
        QCOMPARE(q->text("bBatchCode"), QStringLiteral("J26"));
        QCOMPARE(q->currentRow(), 23);
    }

    // Another desk puts jobs in while this desk's list is being read and shown from its end:
    // the list stays the archive as it was when it opened (its count, its last row, the rows
    // between), and shows the new jobs once it is refreshed.
    void theEndWhileAnotherDeskWrites() {
        openList(*q, {2, 2, 8});  // 16 rowids read at first
        QVERIFY(q->isWindowed());
        std::atomic<bool> wrote = false;
        QString failure;
        std::thread otherDesk([&] {
            try {
                Database other;
                other.open(location);
                for (int i = 41; i <= 45; ++i)
                    other.exec(QStringLiteral("INSERT INTO BusinessMainBAK (bBatchCode, bSumMoney) "
                                              "VALUES ('J%1', 10000)").arg(i));
            } catch (const DbError& e) {
                failure = e.message();
            }
            wrote = true;
        });
        struct Join {
            std::thread& t;
            ~Join() { if (t.joinable()) t.join(); }
        } join{otherDesk};
        q->last();
        QCOMPARE(q->text("bBatchCode"), QStringLiteral("J40"));
        QCOMPARE(q->recordCount(), kJobs);
        const int code = q->fieldIndex("bBatchCode");
        for (int row = kJobs - 1; row >= 0; --row)
            QCOMPARE(q->textAt(row, code), QStringLiteral("J%1").arg(row + 1, 2, 10, QLatin1Char('0')));
        // On the file the other desk waits for the list's reading to end; a server lets it
        // write at once.
        QElapsedTimer waited;
        waited.start();
        while (!wrote && waited.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        otherDesk.join();
        QCOMPARE(failure, QString());
        QCOMPARE(q->recordCount(), kJobs);
        q->refresh();
        QCOMPARE(q->recordCount(), kJobs + 5);
        q->last();
        QCOMPARE(q->text("bBatchCode"), QStringLiteral("J45"));
    }

    // The rowids past the first few are read while the event loop turns, and announced once.
    void rowidsArriveWhileTheEventLoopTurns() {
        openList(*q, kTiny);
        QCOMPARE(q->loadedRowCount(), 32);
        QVERIFY(!q->allRowsLoaded());
        QSignalSpy appended(q.get(), &Query::rowsAppended);
        for (int turn = 0; turn < 100 && !q->allRowsLoaded(); ++turn) QCoreApplication::processEvents();
        QVERIFY(q->allRowsLoaded());
        QCOMPARE(appended.count(), 1);
        QCOMPARE(appended.first().at(0).toInt(), 32);
        QCOMPARE(appended.first().at(1).toInt(), kJobs - 1);
        // A write on the connection lets a list still reading finish first.
        openList(*q, kTiny);
        QVERIFY(!q->allRowsLoaded());
        exec(QStringLiteral("DELETE FROM BusinessMainBAK WHERE bBatchCode='J40'"));
        QVERIFY(q->allRowsLoaded());
        QCOMPARE(q->recordCount(), kJobs);
    }

    // On a server the first rowids are read at the opening and all of them after, by a
    // statement of their own: another desk's changes in between leave no job out and none
    // twice, and a job gone is dropped.
    void restOfTheRowidsMeetsAnotherDesksChanges() {
        if (!pd::test::onTestServer()) QSKIP("the server's own: its rowids are read in two statements");
        openList(*q, kTiny);
        QVERIFY(!q->allRowsLoaded());
        Database other;
        other.open(location);
        other.exec(QStringLiteral("DELETE FROM BusinessMainBAK WHERE bBatchCode IN ('J05', 'J35'); "
                                  "INSERT INTO BusinessMainBAK (bBatchCode) VALUES ('J00')"));
        QStringList seen;
        for (q->first(); !q->eof(); q->next()) seen << q->text("bBatchCode");
        QStringList expected;
        for (int i = 1; i <= kJobs; ++i)
            if (i != 5 && i != 35) expected << QStringLiteral("J%1").arg(i, 2, 10, QLatin1Char('0'));
        // The job put in meanwhile is there too.
        expected << QStringLiteral("J00");
        QCOMPARE(seen.size() - QSet<QString>(seen.begin(), seen.end()).size(), 0);
        QSet<QString> rest(seen.begin(), seen.end());
        QCOMPARE(rest, QSet<QString>(expected.begin(), expected.end()));
    }

    // Only the rowids are kept for a long list: a list over the archive reads its rows by
    // windows and keeps no more than it was told to.
    void readsOnlyWhatIsLookedAt() {
        q->setWindowing({3, 4, 8});
        q->setSql(QStringLiteral("Select * From BusinessMainBAK Order By bBatchCode"));
        q->open();
        QVERIFY(q->isWindowed());
        QCOMPARE(q->recordCount(), kJobs);
        // A statement that is no table's own rows is read whole, however long.
        q->setSql(QStringLiteral("Select cCode, Sum(bSumMoney) As s From BusinessMainBAK Group By cCode"));
        q->open();
        QVERIFY(!q->isWindowed());
        q->setSql(QStringLiteral("Select bBatchCode, bSumMoney-bPay As owed From BusinessMainBAK"));
        q->open();
        QVERIFY(!q->isWindowed());
        QCOMPARE(q->recordCount(), kJobs);
    }
};

static RegisterEngineTests<TestWindowed> registerWindowed;

#include "tst_windowed.moc"
