// A system library loaded on its first use (libpq, libcurl): what a desk gets when it is there,
// and the clear message, not a crash, when it is not.
#include "EngineTests.h"

#include "data/LazyLibrary.h"

class TestLazyLibrary : public QObject {
    Q_OBJECT
private slots:
    void functionsAreFoundOrRefused_data() {
        QTest::addColumn<QString>("soname");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("detail");  // empty: found
        QTest::newRow("a function of an installed library") << "libc.so.6" << "strlen" << "";
        QTest::newRow("a function the library lacks")
            << "libc.so.6" << "pd_no_such_function" << "pd_no_such_function";
        QTest::newRow("a library that is not installed")
            << "libphotodesk-not-installed.so.1" << "strlen" << "libphotodesk-not-installed.so.1";
    }

    void functionsAreFoundOrRefused() {
        QFETCH(QString, soname);
        QFETCH(QString, function);
        QFETCH(QString, detail);
        const QByteArray name = soname.toLatin1();
        const QByteArray symbol = function.toLatin1();
        pd::LazyLibrary library(name.constData(), QStringLiteral("本机没有装这个库。"));
        if (detail.isEmpty()) {
            auto* length = reinterpret_cast<size_t (*)(const char*)>(library.require(symbol));
            QVERIFY(length);
            QCOMPARE(length("冲印"), size_t(6));
            return;
        }
        QVERIFY(!library.find(symbol));
        try {
            library.require(symbol);
            QFAIL("no DbError");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("本机没有装这个库。"));
            QVERIFY2(e.detail().contains(detail), qPrintable(e.detail()));
        }
        QVERIFY(!library.find(symbol));  // asked again, the same answer
    }
};

static RegisterEngineTests<TestLazyLibrary> registered;

#include "tst_lazylibrary.moc"
