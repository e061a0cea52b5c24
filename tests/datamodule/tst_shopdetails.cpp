// The shop's name, address, telephone and web address live in its database for every desk: an
// INI of an earlier version hands its own over once and is then left alone; a save made on
// stale details is refused.
#include <QtTest>

#include "data/DataModule.h"
#include "data/Settings.h"
#include "data/ShopDetails.h"
#include "support/ShopFixture.h"

using pd::DM;
using pd::ShopDetails;
using pd::test::ShopFixture;

namespace {

const ShopDetails kInIni{QStringLiteral("光明彩扩"), QStringLiteral("北京路12号, 二楼"),
                         QStringLiteral("010-1234"), QStringLiteral("https://shop.example.org/")};

// The shop as an earlier version left it: no details in the database, the desk's INI holding
// `ini` (beside what the fixture wrote there).
void makeEarlierShop(ShopFixture& shop, const QByteArray& ini) {
    shop.dm.reset();
    {
        pd::Database db;
        db.open(shop.location);
        db.exec(
            QStringLiteral("DELETE FROM Config WHERE CfgName IN "
                           "('_shopname', '_shopaddress', '_shoptelephone', '_webaddress')"));
    }
    QFile file(shop.path(pd::Settings::fileName()));
    QVERIFY(file.open(QIODevice::Append));
    if (file.size() == 0) file.write("[General]\n");
    file.write(ini);
}

QByteArray contentsOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ShopDetailsTest : public QObject {
    Q_OBJECT
private slots:
    void takenFromTheIniOnce();
    void aShopWithoutThemInItsIniHasNone();
    void anotherDesksIniComesTooLate();
    void saveOnStaleDetailsIsRefused();
};

void ShopDetailsTest::takenFromTheIniOnce() {
    ShopFixture shop;
    makeEarlierShop(shop,
                    "ShopName=光明彩扩\nShopAddress=北京路12号, 二楼\nShopTelephone=010-1234\n"
                    "WebAddress=https://shop.example.org/\n");
    const QString ini = shop.path(pd::Settings::fileName());
    const QByteArray before = contentsOf(ini);
    shop.dm = std::make_unique<pd::TDM>(QStringLiteral("."));
    QCOMPARE(DM->shop, kInIni);
    QCOMPARE(ShopDetails::read(DM->DSDB), kInIni);
    QCOMPARE(shop.field("Config", "CfgName", "_shopname", "CfgMemo"), QStringLiteral("本店名称"));

    // Changed in the database afterwards, the INI's older name never comes back; the INI is
    // left as it was.
    ShopDetails renamed = kInIni;
    renamed.name = QStringLiteral("光明数码冲印");
    ShopDetails::write(DM->DSDB, renamed);
    shop.dm.reset();
    shop.dm = std::make_unique<pd::TDM>(QStringLiteral("."));
    QCOMPARE(DM->shop, renamed);
    QCOMPARE(contentsOf(ini), before);
}

void ShopDetailsTest::aShopWithoutThemInItsIniHasNone() {
    ShopFixture shop;
    makeEarlierShop(shop, "ReceiptWidth=80\n");
    shop.dm = std::make_unique<pd::TDM>(QStringLiteral("."));
    QCOMPARE(DM->shop, ShopDetails());
    // Stored all the same (empty): a name put into the INI later is not read.
    QVERIFY(ShopDetails::stored(DM->DSDB));
    QVERIFY(!ShopDetails::takeFromIniOnce(DM->DSDB, shop.path(pd::Settings::fileName())));
}

// On a server each desk has its INI of its own: the first desk to open hands over its details,
// the second desk's are not read, so no desk's old INI overwrites what the shop has.
void ShopDetailsTest::anotherDesksIniComesTooLate() {
    ShopFixture shop;
    makeEarlierShop(shop, "ShopName=光明彩扩\n");
    QTemporaryDir otherDesk;
    QFile other(otherDesk.filePath(pd::Settings::fileName()));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("[General]\nShopName=别的名字\n");
    other.close();
    shop.dm = std::make_unique<pd::TDM>(QStringLiteral("."));
    QVERIFY(!ShopDetails::takeFromIniOnce(DM->DSDB, other.fileName()));
    QCOMPARE(ShopDetails::read(DM->DSDB).name, QStringLiteral("光明彩扩"));
    // The counter, the password hash, the four details and the three means besides cash.
    QCOMPARE(shop.count("Config"), 2 + 4 + 3);
}

void ShopDetailsTest::saveOnStaleDetailsIsRefused() {
    ShopFixture shop;
    const ShopDetails shown = ShopDetails::read(DM->DSDB);
    ShopDetails byOtherDesk = kInIni;
    ShopDetails::write(DM->DSDB, byOtherDesk);
    ShopDetails mine = kInIni;
    mine.telephone = QStringLiteral("010-9999");
    QVERIFY(!ShopDetails::replace(DM->DSDB, shown, mine));
    QCOMPARE(ShopDetails::read(DM->DSDB), byOtherDesk);
    QVERIFY(ShopDetails::replace(DM->DSDB, byOtherDesk, mine));
    QCOMPARE(ShopDetails::read(DM->DSDB), mine);
}

}  // namespace

int runShopDetailsTests(int argc, char** argv) {
    ShopDetailsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shopdetails.moc"
