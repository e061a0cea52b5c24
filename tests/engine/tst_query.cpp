// A query as the windows use it: fields read in every form, the cursor, rows written back, the
// detail following its master.
#include "EngineTests.h"


// Drives one Query the way a window does: open a statement, read fields, move the cursor, change
// rows and post them, and let a detail query follow its master. init() and cleanup() run around
// each test function and data row, and the tests share q, db and the file at location. The
// dataset's own state is checked through the cursor, state() and the signals, and what reached the
// table through scalar(), which runs a statement of its own. Changes by another desk are made over
// a second connection, so that q still holds the rows as it first read them.
class TestQuery : public QObject, public EngineDb {
    Q_OBJECT
private slots:
    void init() { reset(); }
    void cleanup() { clear(); }

    // --- reading fields ---

    void readingForms_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("zero integer") << "sPress" << "0" << QVariant(qint64(0));
        QTest::newRow("integer") << "sNumber" << "35" << QVariant(qint64(35));
        QTest::newRow("money whole") << "sNormalPrice" << "35" << QVariant::fromValue(yuan("35"));
        QTest::newRow("money fraction") << "sMemberPrice" << "12.5" << QVariant::fromValue(yuan("12.5"));
        // sTradePrice is not among the inserted columns, so this row checks a column left to
        // itself: it must read as an amount of zero, not as empty.
        QTest::newRow("money zero") << "sTradePrice" << "0" << QVariant::fromValue(Money::zero());
        QTest::newRow("flag") << "sDecimal" << "True" << QVariant(true);
        QTest::newRow("text") << "sName" << "彩卷" << QVariant(QStringLiteral("彩卷"));
        QTest::newRow("empty memo") << "sMemo" << "" << QVariant(QString(""));
    }
    void readingForms() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        // Amounts are given here in stored units: 350000 is 35 yuan and 125000 is 12.5.
        exec(QStringLiteral("INSERT INTO Service(sCode, sName, sNumber, sPress, sNormalPrice, sMemberPrice, sDecimal) "
                            "VALUES ('T01', '彩卷', 35, 0, 350000, 125000, 1)"));
        q->setSql(QStringLiteral("Select * From Service"));
        q->open();
        QCOMPARE(q->text(field), text);
        QCOMPARE(q->value(field), value);
        // The same text must come by row and column index as by field name, since both ways lead
        // to the same stored value.
        QCOMPARE(q->textAt(0, q->fieldIndex(field)), text);
        QCOMPARE(q->text(field.toUpper()), text);  // names without regard to case
    }

    void readingDatesAndEmpty() {
        PD_FILE_ONLY("an infinite quantity (1e999) stored");
        // bSumMoney is stored as NULL explicitly, and bGetTime is NULL because it is not named.
        exec(QStringLiteral("INSERT INTO Hint(bBatchCode, bAcceptTime, bSumMoney) VALUES ('7', '2026-03-04 09:05:00', NULL)"));
        exec(QStringLiteral("INSERT INTO UseLog(oCode, lDate, lLoginTime) VALUES ('01', '2026-03-04', '08:30')"));
        q->setSql(QStringLiteral("Select * From Hint"));
        q->open();
        QCOMPARE(q->dateTime("bAcceptTime"), QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
        QCOMPARE(q->value("bAcceptTime").toDateTime(), QDateTime(QDate(2026, 3, 4), QTime(9, 5)));
        QVERIFY(q->isNull("bGetTime"));
        QVERIFY(!q->value("bGetTime").isValid());
        QCOMPARE(q->text("bGetTime"), QString());
        // An empty amount reads as zero, 0 or false depending on the form asked for. Code that has
        // to tell empty from zero must ask isNull() or look for an invalid value().
        QCOMPARE(q->money("bSumMoney"), Money::zero());
        QCOMPARE(q->integer("bSumMoney"), 0);
        QCOMPARE(q->flag("bSumMoney"), false);
        // A misspelt field name is an error, unlike an empty field, so it cannot pass for missing
        // data.
        QVERIFY_THROWS_EXCEPTION(DbError, q->text(QStringLiteral("noSuchField")));
        QCOMPARE(scalar(QStringLiteral("Select '' AS e, 'x' AS f")), QString(""));  // empty text first

        q->setSql(QStringLiteral("Select * From UseLog Where lDate=:_lDate"));
        q->bindDate(QStringLiteral("_lDate"), QDate(2026, 3, 4));
        q->open();
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->text("lDate"), QStringLiteral("2026-03-04"));
        QCOMPARE(q->value("lDate"), QVariant(QDate(2026, 3, 4)));
        QCOMPARE(q->text("lLoginTime"), QStringLiteral("08:30"));
        // These kinds come from how the table declares its columns. The values alone would not
        // show that _index is an automatic number or that lLoginTime is a time.
        QCOMPARE(q->fieldKind(q->fieldIndex(QStringLiteral("_index"))), FieldKind::AutoNumber);
        QCOMPARE(q->fieldKind(q->fieldIndex(QStringLiteral("lLoginTime"))), FieldKind::TimeText);
        QCOMPARE(q->fieldSize(q->fieldIndex(QStringLiteral("oCode"))), 2);

        // A quantity with no whole value is a conversion error, not a wild stock change.
        exec(QStringLiteral("INSERT INTO BusinessSec(bBatchCode, bNumber) VALUES ('9', 1e999)"));
        q->setSql(QStringLiteral("Select * From BusinessSec"));
        q->open();
        // 1e999 is too large for a double and is stored as infinity, which no integer can
        // represent.
        QVERIFY_THROWS_EXCEPTION(pd::ConversionError, q->integer(QStringLiteral("bNumber")));
    }

    void cursor() {
        q->setSql(QStringLiteral("Select * From BusinessMain Order By bBatchCode"));
        q->open();
        QVERIFY(q->isEmpty());
        QVERIFY(q->eof());
        // Without rows the query is open and at its end, and the row is -1. Reading a field then
        // gives an empty text and does not throw.
        QCOMPARE(q->currentRow(), -1);
        QCOMPARE(q->text("bBatchCode"), QString());  // empty reads as empty
        addOpenJob(QStringLiteral("1"), "1", "0");
        addOpenJob(QStringLiteral("2"), "2", "0");
        addOpenJob(QStringLiteral("3"), "3", "0");
        // Opening again without closing runs the statement anew, which is how the three jobs added
        // meanwhile appear.
        q->open();
        QStringList seen;
        for (q->first(); !q->eof(); q->next()) seen << q->text("bBatchCode");
        QCOMPARE(seen, (QStringList{"1", "2", "3"}));
        // Running off the end sets eof() but leaves the cursor on the last row, index 2, not
        // behind it. A walk backwards ends at bof() in the same way.
        QCOMPARE(q->currentRow(), 2);
        seen.clear();
        for (q->last(); !q->bof(); q->prior()) seen << q->text("bBatchCode");
        QCOMPARE(seen, (QStringList{"3", "2", "1"}));
        QVERIFY(q->locate(QStringLiteral("bSumMoney"), QVariant::fromValue(yuan("2"))));
        QCOMPARE(q->currentRow(), 1);
        // A search that finds nothing must leave the cursor where it was, here on row 1.
        QVERIFY(!q->locate(QStringLiteral("bBatchCode"), QStringLiteral("9")));
        QCOMPARE(q->currentRow(), 1);
    }

    // --- editing written back ---

    void editPostDelete() {
        PD_FILE_ONLY("|| of a double gives \"3.0\" (Jet's & gives \"3\" on both)");
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("1"), QStringLiteral("T1"), "1");
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("1"), QStringLiteral("T2"), "2");
        q->setSql(QStringLiteral("Select * From BusinessSec Where bBatchCode=:_b Order By sCode"));
        q->bindText(QStringLiteral("_b"), QStringLiteral("1"));
        q->open();
        QVERIFY(q->canModify());
        QCOMPARE(q->fieldIndex(QStringLiteral("__pd_rowid")), -1);  // the rowid stays hidden
        // The spies are attached after open(), so the counts below take in only what the edits
        // cause.
        QSignalSpy values(q.get(), &Query::rowValuesChanged);
        QSignalSpy inserted(q.get(), &Query::rowInserted);
        QSignalSpy removed(q.get(), &Query::rowRemoved);

        q->edit();
        q->setText(QStringLiteral("bMemo"), QStringLiteral("改"));
        q->setText(QStringLiteral("bNumber"), QStringLiteral("3"));
        QCOMPARE(q->state(), Query::State::Edit);
        QCOMPARE(q->text("bMemo"), QStringLiteral("改"));
        q->post();
        QCOMPARE(q->state(), Query::State::Browse);
        // Only a lower bound, so that the test does not depend on exactly how many signals each
        // step sends.
        QVERIFY(values.count() >= 3);
        QCOMPARE(scalar(QStringLiteral("Select bMemo || bNumber From BusinessSec Where sCode='T1'")), QStringLiteral("改3.0"));

        // The new row is in the dataset at once, before anything is stored: the signal has been
        // sent and the count is 3 although post() comes later.
        q->append();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(q->recordCount(), 3);
        q->setText(QStringLiteral("bBatchCode"), QStringLiteral("1"));
        q->setText(QStringLiteral("sCode"), QStringLiteral("T3"));
        q->setValue(QStringLiteral("bMoney"), QVariant::fromValue(yuan("9.9")));
        q->post();
        QVERIFY(q->integer("_index") > 2);  // re-read: the row key the table gave it
        QCOMPARE(q->text("bPress"), QStringLiteral("False"));  // the column default
        // 1 + 2 + 9.9 = 12.9, which shows that the amount set as a Money value was stored in the
        // right unit.
        QCOMPARE(scalar(QStringLiteral("Select Sum(bMoney) From BusinessSec")), QStringLiteral("12.9"));

        // Cancelling a new row takes it out of the dataset again and counts as one removal, though
        // the table never held it.
        q->insert();
        q->cancel();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(q->recordCount(), 3);

        q->first();
        q->deleteRow();
        // The second removal after the cancelled insert. The cursor then stands on the row that
        // moved up, T2, and the next edit relies on that.
        QCOMPARE(removed.count(), 2);
        QCOMPARE(q->recordCount(), 2);
        QCOMPARE(q->text("sCode"), QStringLiteral("T2"));
        QCOMPARE(scalar(QStringLiteral("Select Count(*) From BusinessSec")), QStringLiteral("2"));

        // Moving posts a pending edit.
        q->setText(QStringLiteral("bMemo"), QStringLiteral("auto"));
        // No edit() or post() is called here: setText() starts the edit and next() has to store it
        // before the cursor leaves the row.
        q->next();
        QCOMPARE(scalar(QStringLiteral("Select bMemo From BusinessSec Where sCode='T2'")), QStringLiteral("auto"));
    }

    // Hint has no row key column: rows are written back by SQLite's rowid.
    void editTableWithoutIndex() {
        PD_FILE_ONLY("group_concat()");
        exec(QStringLiteral("INSERT INTO Hint(bBatchCode, cName) VALUES ('1','a'), ('2','b')"));
        q->setSql(QStringLiteral("Select * From Hint Order By bBatchCode"));
        q->open();
        QVERIFY(q->canModify());
        q->last();
        q->edit();
        // Stored as text with a blank and seconds, so 16:00 becomes 2026-03-04 16:00:00.
        q->setDateTime(QStringLiteral("bGetTime"), QDateTime(QDate(2026, 3, 4), QTime(16, 0)));
        q->post();
        QCOMPARE(scalar(QStringLiteral("Select bGetTime From Hint Where bBatchCode='2'")), QStringLiteral("2026-03-04 16:00:00"));
        q->first();
        q->deleteRow();
        QCOMPARE(scalar(QStringLiteral("Select group_concat(bBatchCode) From Hint")), QStringLiteral("2"));
    }

    // Another desk changed or replaced the row after this dataset read it: the write-back
    // touches nothing, says so in words, and leaves the edit where it was.
    void writeBackOnlyToTheRowAsRead_data() {
        QTest::addColumn<QString>("meanwhile");  // what the other desk did (empty: nothing)
        // True calls deleteRow() and false posts an edit of cName, so both ways of writing back
        // are covered.
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<bool>("written");
        QTest::newRow("nothing meanwhile: posted") << "" << false << true;
        QTest::newRow("nothing meanwhile: deleted") << "" << true << true;
        // The new reminder has row id 2, the one this dataset remembers. A write that looked for
        // the row id alone would change a different customer's reminder.
        QTest::newRow("settled and replaced: its row id taken by a new reminder")
            << "DELETE FROM Hint WHERE bBatchCode='2'; "
               "INSERT INTO Hint(rowid, bBatchCode, cName) VALUES (2, '3', 'c')"
            << false << false;
        QTest::newRow("replaced row is not deleted either")
            << "DELETE FROM Hint WHERE bBatchCode='2'; "
               "INSERT INTO Hint(rowid, bBatchCode, cName) VALUES (2, '3', 'c')"
            << true << false;
        // The other desk changed bSumMoney while this one edits cName. The write is refused all
        // the same, because the whole row must be as it was read, not just the edited field.
        QTest::newRow("changed by another desk") << "UPDATE Hint SET bSumMoney=10000 WHERE bBatchCode='2'"
                                                 << false << false;
        // Searches ignore letter case, but this comparison must not, or the other desk's
        // correction would be overwritten unnoticed.
        QTest::newRow("only the case of a name changed")
            << "UPDATE Hint SET cName='B' WHERE bBatchCode='2'" << false << false;
        QTest::newRow("gone") << "DELETE FROM Hint WHERE bBatchCode='2'" << true << false;
    }
    void writeBackOnlyToTheRowAsRead() {
        QFETCH(QString, meanwhile);
        QFETCH(bool, deleting);
        QFETCH(bool, written);
        // In the empty table SQLite hands out row ids 1 and 2 in this order, which is what lets
        // the data rows above reuse id 2.
        exec(QStringLiteral("INSERT INTO Hint(bBatchCode, cName) VALUES ('1','a'), ('2','b')"));
        q->setSql(QStringLiteral("Select * From Hint Order By bBatchCode"));
        q->open();
        q->last();
        // The edit begins before the other desk writes, so it rests on values that are out of date
        // by the time of post().
        if (!deleting) {
            q->edit();
            q->setText(QStringLiteral("cName"), QStringLiteral("李四"));
        }
        if (!meanwhile.isEmpty()) {
            pd::Database other;
            other.open(location);
            other.exec(meanwhile);
        }
        // Taken after the other desk's change, so any difference found later can only come from
        // this dataset's own write.
        const QString before = scalar(QStringLiteral("Select group_concat(bBatchCode || cName) From Hint"));
        if (written) {
            deleting ? q->deleteRow() : q->post();
            QCOMPARE(scalar(QStringLiteral("Select group_concat(bBatchCode || cName) From Hint")),
                     deleting ? QStringLiteral("1a") : QStringLiteral("1a,2李四"));
            return;
        }
        try {
            deleting ? q->deleteRow() : q->post();
            // Reached only if the write went through; a refusal leaves the block by the exception.
            QFAIL("written to a row that is no longer as read");
        } catch (const pd::RowChanged& e) {
            QCOMPARE(e.message(), QStringLiteral("该记录已被其它收银台修改或删除,请刷新后再试"));
        }
        QCOMPARE(scalar(QStringLiteral("Select group_concat(bBatchCode || cName) From Hint")), before);
        // After a refused post the typed name is still there for the clerk to see. After a refused
        // deletion the row stays in the dataset, even if it is gone from the table.
        if (!deleting) {
            QCOMPARE(q->state(), Query::State::Edit);
            QCOMPARE(q->text("cName"), QStringLiteral("李四"));
        } else {
            QCOMPARE(q->recordCount(), 2);
        }
    }

    void failedPostKeepsTheEdit() {
        addOpenJob(QStringLiteral("1"), "1", "0");
        addOpenJob(QStringLiteral("2"), "1", "0");
        q->setSql(QStringLiteral("Select * From BusinessMain Order By bBatchCode"));
        q->open();
        q->edit();
        q->setText(QStringLiteral("bBatchCode"), QStringLiteral("2"));  // unique: refused
        QVERIFY_THROWS_EXCEPTION(DbError, q->post());
        QCOMPARE(q->state(), Query::State::Edit);
        // The refused post left the dataset in Edit with the wrong serial number, so cancel() is
        // needed to bring back the value that was read.
        q->cancel();
        QCOMPARE(q->text("bBatchCode"), QStringLiteral("1"));
        // A text that is no amount is refused when it is set, without waiting for post().
        QVERIFY_THROWS_EXCEPTION(pd::ConversionError, q->setText(QStringLiteral("bSumMoney"), QStringLiteral("abc")));
    }

    void controlsDisabled() {
        addOpenJob(QStringLiteral("1"), "1", "0");
        addOpenJob(QStringLiteral("2"), "1", "0");
        q->setSql(QStringLiteral("Select * From BusinessMain"));
        QSignalSpy reset(q.get(), &Query::layoutReset);
        QSignalSpy moved(q.get(), &Query::currentRowChanged);
        q->disableControls();
        q->open();
        q->next();
        // Opening and moving both happened, yet no signal went out while the controls were
        // disabled.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(moved.count(), 0);
        q->enableControls();
        // enableControls() makes up for the whole pause with a single reset, however many steps
        // were taken. Together with the later first() it accounts for the two cursor signals.
        QCOMPARE(reset.count(), 1);
        q->first();
        QCOMPARE(moved.count(), 2);

        // Refreshing keeps the cursor on its row and shows rows written meanwhile.
        q->last();
        const QString code = q->text("bBatchCode");
        addOpenJob(QStringLiteral("0"), "1", "0");
        q->refresh();
        QCOMPARE(q->recordCount(), 3);
        // The cursor is checked by serial number, not by index, because the added job may shift
        // the rows.
        QCOMPARE(q->text("bBatchCode"), code);
        QCOMPARE(reset.count(), 2);
    }

    // The detail's bBatchCode follows the master's current row.
    void masterDetail() {
        addOpenJob(QStringLiteral("1"), "1", "0");
        addOpenJob(QStringLiteral("2"), "1", "0");
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("1"), QStringLiteral("A"), "1");
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("2"), QStringLiteral("B"), "1");
        addLine(QStringLiteral("BusinessSec"), QStringLiteral("2"), QStringLiteral("C"), "1");
        Query detail(*db, QStringLiteral("BusinessSec_"));
        // :bBatchCode is never bound here: its value comes from the field of that name in the
        // master's current row.
        detail.setSql(QStringLiteral("Select * From BusinessSec Where bBatchCode=:bBatchCode Order By sCode"));
        // The detail is a local object, so it is gone before cleanup() runs. Linking it opens
        // nothing, as the master has no statement yet.
        detail.setMaster(q.get());
        QVERIFY(!detail.isOpen());
        q->setSql(QStringLiteral("Select * From BusinessMain Order By bBatchCode"));
        q->open();
        QVERIFY(detail.isOpen());
        QCOMPARE(detail.recordCount(), 1);
        q->next();
        // Moving to job 2 runs the detail again for lines B and C. setCurrentRow() below must have
        // the same effect as next().
        QCOMPARE(detail.recordCount(), 2);
        QCOMPARE(detail.text("sCode"), QStringLiteral("B"));
        q->setCurrentRow(0);
        QCOMPARE(detail.text("sCode"), QStringLiteral("A"));
        // A walk over the master with its controls disabled leaves the detail alone until the
        // controls come back.
        q->disableControls();
        q->next();
        // The master already stands on job 2 while the detail still shows job 1; they agree again
        // only after enableControls().
        QCOMPARE(detail.text("sCode"), QStringLiteral("A"));
        q->enableControls();
        QCOMPARE(detail.recordCount(), 2);
        QCOMPARE(detail.text("sCode"), QStringLiteral("B"));
        q->close();
        QVERIFY(!detail.isOpen());
        q->setSql(QStringLiteral("Select * From BusinessMain Where bBatchCode='none'"));
        q->open();
        // The master is open but has no row to take a serial number from, so the detail closes and
        // does not keep the lines shown before.
        QVERIFY(!detail.isOpen());
        // A master without the serial number still opens; the detail has nothing to show.
        q->setSql(QStringLiteral("Select cCode, Sum(bSumMoney) AS TotalMoney From BusinessMain Group By cCode"));
        q->open();
        QCOMPARE(q->recordCount(), 1);
        QVERIFY(!detail.isOpen());
        // A detail given a statement without the parameter reopens as it stands.
        detail.setSql(QStringLiteral("Select * From BusinessSec Order By sCode"));
        q->setSql(QStringLiteral("Select * From BusinessMain Order By bBatchCode"));
        q->open();
        // All three lines of both jobs are listed, since nothing ties this statement to the
        // master's row; the master only decides when it is opened.
        QCOMPARE(detail.recordCount(), 3);
    }

    void sortInMemory() {
        addOpenJob(QStringLiteral("1"), "5", "0", QStringLiteral("b"));
        addOpenJob(QStringLiteral("2"), "30", "0", QStringLiteral("A"));
        addOpenJob(QStringLiteral("3"), "4", "0", QStringLiteral("c"));
        q->setSql(QStringLiteral("Select * From BusinessMain"));
        q->open();
        // False asks for descending order. Compared as amounts, 30 comes first; compared as texts,
        // "5" would.
        q->sort(q->fieldIndex(QStringLiteral("bSumMoney")), false);
        QCOMPARE(q->textAt(0, q->fieldIndex(QStringLiteral("bBatchCode"))), QStringLiteral("2"));
        q->sort(q->fieldIndex(QStringLiteral("cCode")), true);
        QCOMPARE(q->textAt(1, q->fieldIndex(QStringLiteral("cCode"))), QStringLiteral("b"));
        // The cursor started on job 1. Sorted by customer, that job lies at index 1 between A and
        // c, and the cursor has moved along with it.
        QCOMPARE(q->text("bBatchCode"), QStringLiteral("1"));  // the cursor stays on its row
    }

};

static RegisterEngineTests<TestQuery> registered;

#include "tst_query.moc"
