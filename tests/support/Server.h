#pragma once
// Where a test makes its shop: a file in its temporary folder, or, when PHOTODESK_TEST_SERVER
// names a PostgreSQL server (scripts/test starts a throwaway one and runs the *_server tests on
// it), a fresh database of its own on that server.
#include <QAtomicInt>
#include <QCoreApplication>
#include <QMutex>
#include <QString>
#include <QStringList>

#include "data/engine/PgConnection.h"

namespace pd::test {

inline QString testServer() { return qEnvironmentVariable("PHOTODESK_TEST_SERVER"); }
inline bool onTestServer() { return !testServer().isEmpty(); }

// The databases a test program made on the test server, dropped when it ends: a full run makes
// hundreds of them, and a server kept running between runs would otherwise fill the disk.
class MadeDatabases {
public:
    static MadeDatabases& instance() {
        static MadeDatabases made;
        return made;
    }
    void add(const QString& name) {
        QMutexLocker lock(&mutex_);
        names_ << name;
    }
    ~MadeDatabases() {
        if (names_.isEmpty()) return;
        try {
            engine::PgConnection admin(testServer());
            for (const QString& name : names_)
                admin.execScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (...) {
            // The server went away first: scripts/test removes its folder anyway.
        }
    }

private:
    QMutex mutex_;
    QStringList names_;
};

// A new, empty database on the test server, as a URL; `file` when there is no server.
inline QString shopLocation(const QString& file) {
    const QString server = testServer();
    if (server.isEmpty()) return file;
    static QAtomicInt counter;
    const QString name = QStringLiteral("pd_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    {
        engine::PgConnection admin(server);
        admin.execScript(QStringLiteral("CREATE DATABASE %1").arg(name));
    }
    MadeDatabases::instance().add(name);
    const qsizetype q = server.indexOf(u'?');
    return QStringLiteral("postgresql:///") + name + (q >= 0 ? server.mid(q) : QString());
}

// The same database as the desks' login sees it (schema::create grants the desks' role its
// rights): the test server's URL names its owner, `user=photodesk`.
inline QString asDesk(const QString& location) {
    QString url = location;
    url.replace(QStringLiteral("user=photodesk"), QStringLiteral("user=photodesk_desk"));
    return url;
}

}  // namespace pd::test

// A test of what only the embedded file has (its own functions and affinities, the file on disk)
// says so and steps aside on the server.
#define PD_FILE_ONLY(why)                                           \
    do {                                                            \
        if (pd::test::onTestServer()) QSKIP("the file's own: " why); \
    } while (false)
#define PD_FILE_ONLY_ROW(tag, why)                                                       \
    do {                                                                                 \
        if (pd::test::onTestServer() && qstrcmp(QTest::currentDataTag(), tag) == 0)      \
            QSKIP("the file's own: " why);                                               \
    } while (false)
