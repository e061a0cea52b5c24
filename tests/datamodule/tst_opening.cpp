// Opening the shop's database: the settings beside it, the database password, and the files
// that must be refused without being touched.
#include <sqlite3.h>

#include <QtTest>

#include "data/DataModule.h"
#include "data/Settings.h"
#include "support/ShopFixture.h"

using pd::DbError;
using pd::test::ShopFixture;

namespace {

void writeIni(const QString& path, const QByteArray& contents) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contents);
}

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class OpeningTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { qunsetenv("PHOTODESK_DATABASE_PASSWORD"); }
    void settingsBesideTheDatabase();
    void databasePassword_data();
    void databasePassword();
    void refusedFilesStayUntouched_data();
    void refusedFilesStayUntouched();
    void lockedFileIsRefused();
};

void OpeningTest::settingsBesideTheDatabase() {
    QTemporaryDir dir;
    pd::Settings defaults = pd::Settings::load(dir.path());
    QCOMPARE(defaults.databasePassword, QString());
    QCOMPARE(defaults.shopName, QString());
    QCOMPARE(defaults.webAddress, QString("https://www.example.com/"));

    writeIni(dir.filePath(pd::Settings::fileName()),
             "[General]\nShopName=光明彩扩\nShopAddress=北京路12号, 二楼\n"
             "ShopTelephone=010-1234\nWebAddress=https://shop.example.org/\n");
    pd::Settings s = pd::Settings::load(dir.path());
    QCOMPARE(s.shopName, QString("光明彩扩"));
    QCOMPARE(s.shopAddress, QString("北京路12号, 二楼"));
    QCOMPARE(s.shopTelephone, QString("010-1234"));
    QCOMPARE(s.webAddress, QString("https://shop.example.org/"));
}

void OpeningTest::databasePassword_data() {
    QTest::addColumn<QString>("iniPassword");  // "(none)": no ini file at all
    QTest::addColumn<QString>("environment");  // "(unset)": no variable
    QTest::addColumn<bool>("opens");
    QTest::newRow("right password in the ini") << "Kodak-400" << "(unset)" << true;
    QTest::newRow("wrong password in the ini") << "kodak-400" << "(unset)" << false;
    QTest::newRow("environment overrides a wrong ini") << "wrong" << "Kodak-400" << true;
    QTest::newRow("environment overrides a right ini") << "Kodak-400" << "wrong" << false;
    QTest::newRow("password only in the environment") << "(none)" << "Kodak-400" << true;
}

void OpeningTest::databasePassword() {
    QFETCH(QString, iniPassword);
    QFETCH(QString, environment);
    QFETCH(bool, opens);
    ShopFixture shop(ShopFixture::defaultNow(), "1", "Kodak-400");
    shop.dm.reset();
    QCOMPARE(pd::DM, nullptr);
    const QString ini = shop.path(pd::Settings::fileName());
    QFile::remove(ini);
    if (iniPassword != "(none)") writeIni(ini, "[General]\nDatabasePassword=" + iniPassword.toUtf8() + "\n");
    if (environment != "(unset)") qputenv("PHOTODESK_DATABASE_PASSWORD", environment.toUtf8());
    const QByteArray before = contentsOf(shop.path("DSDB.mdb"));
    if (opens) {
        pd::TDM dm;
        QCOMPARE(pd::DM, &dm);
        QCOMPARE(dm.GetBatchCode(), QString("1"));
    } else {
        try {
            pd::TDM dm;
            QFAIL("opened with the wrong password");
        } catch (const DbError& e) {
            QVERIFY(!e.message().isEmpty());
            QVERIFY2(!e.message().contains("Kodak") && !e.message().contains("kodak") &&
                         !e.message().contains("wrong"),
                     "the error shows a password");
        }
        QCOMPARE(pd::DM, nullptr);
        QCOMPARE(contentsOf(shop.path("DSDB.mdb")), before);
    }
}

void OpeningTest::refusedFilesStayUntouched_data() {
    QTest::addColumn<QByteArray>("contents");  // empty: no file
    QByteArray access(4096, '\0');
    access.replace(4, 15, "Standard Jet DB");
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("old Access file") << access;
    QTest::newRow("text file") << QByteArray("not a database\n");
}

void OpeningTest::refusedFilesStayUntouched() {
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    const QString path = dir.filePath("DSDB.mdb");
    if (!contents.isEmpty()) writeIni(path, contents);
    QVERIFY_THROWS_EXCEPTION(DbError, pd::TDM(dir.path()));
    QCOMPARE(QFileInfo::exists(path), !contents.isEmpty());
    if (!contents.isEmpty()) QCOMPARE(contentsOf(path), contents);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(),
             contents.isEmpty() ? 0 : 1);
}

void OpeningTest::lockedFileIsRefused() {
    ShopFixture shop;
    shop.dm.reset();
    // Another program holds the file locked for writing.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(shop.path("DSDB.mdb")).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QVERIFY_THROWS_EXCEPTION(DbError, pd::TDM());
    QCOMPARE(pd::DM, nullptr);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    pd::TDM again;  // once the other program lets go, the shop opens
    QCOMPARE(again.GetBatchCode(), QString("1"));
}

}  // namespace

int runOpeningTests(int argc, char** argv) {
    OpeningTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_opening.moc"
