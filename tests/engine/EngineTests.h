#pragma once
// The engine's test classes register here and main.cpp runs them all. EngineDb is the fixture
// most of them share: a fresh shop database in a temporary folder, a query on it, and helpers
// that put jobs and lines in and read a value back.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <vector>

#include "data/Clock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Money.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "support/Jobs.h"
#include "support/Server.h"

using pd::Database;
using pd::DbError;
using pd::Decimal;
using pd::FieldKind;
using pd::Money;
using pd::Query;

// The list is a local static, built on the first call, so registering works in whatever order the
// files' static objects are constructed. Being inline, the function has one list for the whole
// program.
inline std::vector<std::function<QObject*()>>& engineTestFactories() {
    static std::vector<std::function<QObject*()>> factories;
    return factories;
}

template <class T>
struct RegisterEngineTests {
    // Stores a way to make the object and not the object itself, so that no QObject is created
    // before main() has its QCoreApplication.
    RegisterEngineTests() { engineTestFactories().push_back([] { return new T; }); }
};

// The text must be a valid amount: the parse result is dereferenced without a check.
inline Money yuan(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

class EngineDb {
protected:
    // The order of these members matters. They are destroyed from the last to the first, so the
    // query goes before its database, and the database before the folder that holds its file.
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Query> q;

    QString dbPath() const { return dir.filePath(QStringLiteral("DSDB.mdb")); }
    QString location;  // the file, or the test server's database

    void reset() {
        QVERIFY(dir.isValid());
        // The query works on the database, so it goes first. The file can be removed only after
        // that, and it must be gone before create(), which refuses an existing file.
        q.reset();
        db.reset();
        QFile::remove(dbPath());
        db = std::make_unique<Database>();
        location = pd::test::shopLocation(dbPath());
        db->create(location);
        pd::schema::create(*db, QString());
        q = std::make_unique<Query>(*db, QStringLiteral("Q"));
        pd::clock::useSystem();
    }
    void clear() {
        q.reset();
        db.reset();
        pd::clock::useSystem();
    }

    void exec(const QString& sql) { db->exec(sql); }

    // A job header in BusinessMain with the amounts given as exact texts.
    void addOpenJob(const QString& code, const char* sum, const char* before,
                    const QString& customer = QString()) {
        addOpenJobOn(*db, code, sum, before, customer);
    }
    // The same through another desk's connection.
    static void addOpenJobOn(Database& on, const QString& code, const char* sum, const char* before,
                             const QString& customer = QString()) {
        pd::test::jobs::Job job;
        job.batchCode = code;
        job.customerCode = customer;
        job.customerName = QStringLiteral("张三");
        job.total = yuan(sum);
        job.beforePay = yuan(before);
        job.acceptedOn = QDate(2026, 3, 4);
        job.acceptTime = QStringLiteral("09:05");
        pd::test::jobs::addOpenJob(on, job);
    }

    // A line of film with its price as its money, whatever the quantity.
    void addLine(const QString& table, const QString& batch, const QString& sCode, const char* money,
                 double number = 1) {
        pd::test::jobs::Line line;
        line.code = sCode;
        line.name = QStringLiteral("胶卷");
        line.quantity = QString::number(number);
        line.price = yuan(money);
        line.money = yuan(money);
        line.memo = QStringLiteral("m");
        pd::test::jobs::addLine(*db, table, batch, line);
    }

    QString scalar(const QString& sql) {
        Query t(*db, QStringLiteral("scalar"));
        t.setSql(sql);
        t.open();
        return t.isEmpty() ? QStringLiteral("<none>") : t.textAt(0, 0);
    }
};
