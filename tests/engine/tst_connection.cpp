// The connection: transactions, the failure seam, backups, and the ways opening a file can fail.
#include "EngineTests.h"

namespace {

// Creates a plain SQLite file that is not one of ours.
void writeForeignSqlite(const QString& path) {
    // Uses the SQLite library directly, so the file is a valid database with none of the program's
    // tables. Opening it must therefore fail because of its contents and not its format.
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

// Exercises the database connection at its edges: rollback and commit, the injected failure, a
// backup over an existing file, and each way in which open() or create() must refuse. The
// fixture's database serves the transaction and backup tests. openFailures() closes it and
// prepares a file of its own per row. A refused open must throw with a message, leave the object
// closed and leave the file as it was.
class TestConnection : public QObject, public EngineDb {
    Q_OBJECT
private slots:
    void init() { reset(); }
    void cleanup() { clear(); }

    // --- connection ---

    void transactionsAndInjectedFailure() {
        {
            // The inner block sets the lifetime of the transaction. Leaving it without commit()
            // rolls back, so job 1 goes although its own insert succeeded.
            Database::Transaction t(*db);
            addOpenJob(QStringLiteral("1"), "1", "0");
            // Written in small letters while the statement says "Insert Into Hint", so the match
            // must ignore case.
            db->failNextStatementContaining(QStringLiteral("insert into hint"));
            q->setSql(QStringLiteral("Insert Into Hint(bBatchCode) Values(:_bBatchCode)"));
            q->bindText(QStringLiteral("_bBatchCode"), QStringLiteral("1"));
            QVERIFY_THROWS_EXCEPTION(DbError, q->execSql());
        }  // not committed: rolled back
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessMain")), QStringLiteral("0"));
        // Runs the same statement with the same binding again and must not throw, which shows that
        // the injected failure was used up and the query survived it.
        q->execSql();  // the seam fails once
        {
            Database::Transaction t(*db);
            addOpenJob(QStringLiteral("2"), "1", "0");
            t.commit();
        }
        // The one row is job 2. Job 1 was rolled back above, and the row added to Hint is in
        // another table.
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessMain")), QStringLiteral("1"));

        // The seam matches the statement as the program wrote it, before the column list is added.
        db->failNextStatementContaining(QStringLiteral("Insert Into BusinessSec Select"));
        q->setSql(QStringLiteral("Insert Into BusinessSec Select * From ReturnSec"));
        QVERIFY_THROWS_EXCEPTION(DbError, q->execSql());
    }

    void backup() {
        PD_FILE_ONLY("SQLite's online backup into a copy of the file");
        addOpenJob(QStringLiteral("42"), "1", "0");
        const QString target = dir.filePath(QStringLiteral("copy.mdb"));
        // The target already exists with contents that are no database, so the backup has to
        // replace them and not merely create a file.
        QFile junk(target);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("old contents");
        junk.close();
        db->backupTo(target);
        Database copy;
        // Opening the copy is a check in itself, since open() throws for a file that is not a
        // complete shop database.
        copy.open(target);
        Query t(copy, QStringLiteral("t"));
        t.setSql(QStringLiteral("Select bBatchCode From BusinessMain"));
        t.open();
        QCOMPARE(t.text("bBatchCode"), QStringLiteral("42"));
    }

    void openFailures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::newRow("missing file") << "missing" << "" << false;
        QTest::newRow("not a database") << "garbage" << "" << false;
        QTest::newRow("foreign SQLite file") << "foreign" << "" << false;
        QTest::newRow("empty file") << "empty" << "" << false;
        QTest::newRow("right password") << "password" << "s3cret" << true;
        QTest::newRow("wrong password") << "password" << "other" << false;
        QTest::newRow("no password given") << "password" << "" << false;
        // A password that is not needed is an error too and is not ignored.
        QTest::newRow("password given, none set") << "plain" << "s3cret" << false;
        QTest::newRow("no password on either side") << "plain" << "" << true;
        QTest::newRow("locked by another program") << "locked" << "" << false;
    }
    void openFailures() {
        QFETCH(QString, kind);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        q.reset();
        db.reset();
        const QString path = dir.filePath(QStringLiteral("open-%1.mdb").arg(kind));
        QFile::remove(path);
        sqlite3* other = nullptr;
        if (kind == u"garbage" || kind == u"empty") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The length is given because the text contains zero bytes. Without it QByteArray
            // would stop at the first one, which is the very first byte, and the start of the file
            // would be missing.
            if (kind == u"garbage") f.write(QByteArray("\0\1\0\0Standard Jet DB\0", 21) + QByteArray(4000, 'x'));
        } else if (kind == u"foreign") {
            writeForeignSqlite(path);
        } else if (kind != u"missing") {
            // Lives only in this branch, so its connection is closed before the file is locked or
            // opened again below.
            Database made;
            made.create(path);
            pd::schema::create(made, kind == u"password" ? QStringLiteral("s3cret") : QString());
        }
        if (kind == u"locked") {
            // A second connection plays the other program. It holds the exclusive lock until it is
            // closed after the attempt.
            sqlite3_open(QFile::encodeName(path).constData(), &other);
            QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // Taken after the file is prepared and before open() touches it, so any later difference
        // was made by open(). A missing file gives an empty array.
        const QByteArray before = QFile::exists(path) ? [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }() : QByteArray();
        Database d;
        QString message;
        try {
            d.open(path, password);
        } catch (const DbError& e) {
            message = e.message();
        }
        // Closing ends the open transaction and releases the lock. It comes before the checks
        // because a failed QCOMPARE returns at once and would leave the connection open.
        if (other) sqlite3_close(other);
        QCOMPARE(d.isOpen(), opens);
        QCOMPARE(message.isEmpty(), opens);
        if (!opens) {
            // Each text contains the empty string, so the rows without a password have to be let
            // through.
            QVERIFY(!message.contains(password) || password.isEmpty());  // never shows the password
            QCOMPARE(QFile::exists(path), kind != u"missing");         // never creates the file
            if (kind != u"missing") {
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll(), before);  // writes nothing
            }
            // A journal file left beside the database would mean that the refused open had started
            // to write.
            QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
        }
    }

    void createRefusesExistingFile() {
        PD_FILE_ONLY("a file in the way");
        Database other;
        // reset() made this file and db still has it open. The refusal must reach only the second
        // object, so the next line checks that the first connection is unharmed.
        QVERIFY_THROWS_EXCEPTION(DbError, other.create(dbPath()));
        QVERIFY(db->isOpen());
    }
};

static RegisterEngineTests<TestConnection> registered;

#include "tst_connection.moc"
