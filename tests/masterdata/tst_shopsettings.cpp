// 本店信息: a supervisor sets the shop's name, address, telephone and web address for every
// desk; what cannot serve is refused in the window, a change another desk made meanwhile is
// shown rather than overwritten, and anyone but a supervisor is turned away.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "MasterDataTests.h"
#include "MasterDesk.h"
#include "data/ShopDetails.h"
#include "masterdata/ShopDetailsFields.h"
#include "masterdata/TfrmShopSettings.h"

using mdtest::MasterDesk;
using pd::ShopDetails;
using pd::masterdata::TfrmShopSettings;

namespace {

// The tests that open the window write these details to the database first, so they can tell
// afterwards what the window changed.
const ShopDetails kShop{QStringLiteral("光明彩扩"), QStringLiteral("北京路12号"),
                        QStringLiteral("010-1234"), QStringLiteral("https://shop.example.org/")};

// Fills all four fields on each call, so a test that changes one detail passes a copy of kShop
// with that detail replaced.
void type(TfrmShopSettings& w, const ShopDetails& d) {
    w.fields->edtShopName->setText(d.name);
    w.fields->edtShopAddress->setText(d.address);
    w.fields->edtShopTelephone->setText(d.telephone);
    w.fields->edtWebAddress->setText(d.webAddress);
}

}  // namespace

class ShopSettingsTest : public QObject {
    Q_OBJECT
private slots:
    void supervisorSetsThemForEveryDesk() {
        MasterDesk desk;
        // Written after the desk has been built, so the database now differs from what the desk
        // loaded at its start.
        ShopDetails::write(pd::DM->DSDB, kShop);
        ShopDetails changed = kShop;
        changed.address = QStringLiteral("北京路12号, 二楼");
        changed.webAddress = QStringLiteral("www.example.org");
        desk.inWindow<TfrmShopSettings>([&](TfrmShopSettings& w) {
            // What the database holds now, not what the desk read at its start.
            QCOMPARE(w.fields->details(), kShop);
            type(w, changed);
            w.bbtnOK->click();
            QCOMPARE(w.result(), int(QDialog::Accepted));
        });
        QVERIFY(desk.ui.messages.empty());
        QCOMPARE(ShopDetails::read(pd::DM->DSDB), changed);
        // Saving has to renew the desk's own copy in pd::DM as well as the database row.
        QCOMPARE(pd::DM->shop, changed);
    }

    void whatCannotServeIsRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("webAddress");
        QTest::addColumn<QString>("message");
        // Two spaces count as no name at all, so testing the text for emptiness alone would not be
        // enough.
        QTest::newRow("no shop name") << "  "
                                      << ""
                                      << "请输入店名,它印在每张单据上!";
        // The scheme is what makes this address unfit, since a name without any scheme passes in
        // the test above.
        QTest::newRow("a web address that is none")
            << "光明彩扩"
            << "ftp://files"
            << "网址“ftp://files”不是一个网页地址(例如 https://www.example.com/)!";
    }
    void whatCannotServeIsRefused() {
        QFETCH(QString, name);
        QFETCH(QString, webAddress);
        QFETCH(QString, message);
        MasterDesk desk;
        ShopDetails::write(pd::DM->DSDB, kShop);
        desk.inWindow<TfrmShopSettings>([&](TfrmShopSettings& w) {
            ShopDetails d = kShop;
            d.name = name;
            d.webAddress = webAddress;
            type(w, d);
            w.bbtnOK->click();
            QCOMPARE(w.result(), int(QDialog::Rejected));  // still open
        });
        QCOMPARE(desk.ui.lastMessage().text, message);
        // The address and telephone in the refused entry were valid, yet nothing is stored: the
        // details are saved together or not at all.
        QCOMPARE(ShopDetails::read(pd::DM->DSDB), kShop);
    }

    void anotherDesksChangeIsShownNotOverwritten() {
        MasterDesk desk;
        ShopDetails::write(pd::DM->DSDB, kShop);
        ShopDetails byOther = kShop;
        byOther.telephone = QStringLiteral("010-5555");
        desk.inWindow<TfrmShopSettings>([&](TfrmShopSettings& w) {
            // This has to happen inside the window, after it has loaded kShop, so that what it
            // loaded is out of date when OK is clicked.
            ShopDetails::write(pd::DM->DSDB, byOther);  // another desk saves meanwhile
            ShopDetails mine = kShop;
            // The two desks change different details, the name here and the telephone there. The
            // entry is refused all the same; the changes are not merged.
            mine.name = QStringLiteral("光明数码");
            type(w, mine);
            w.bbtnOK->click();
            QCOMPARE(w.result(), int(QDialog::Rejected));
            // The fields now hold the other desk's details, and the name typed here is gone from
            // them.
            QCOMPARE(w.fields->details(), byOther);
        });
        QVERIFY(
            desk.ui.lastMessage().text.startsWith(QStringLiteral("本店信息刚被另一台电脑修改过")));
        QCOMPARE(ShopDetails::read(pd::DM->DSDB), byOther);
        QCOMPARE(pd::DM->shop, byOther);
    }

    void onlyForASupervisor() {
        MasterDesk desk(/*grade*/ 3);
        // Called directly and not through inWindow, because no window may appear for a desk of
        // grade 3.
        TfrmShopSettings::openWindow();
        QVERIFY(desk.ui.modals.empty());
        QCOMPARE(desk.ui.lastMessage().text, QStringLiteral("只有超级用户才能修改本店信息!"));
    }
};

static RegisterMasterDataTests<ShopSettingsTest> registerShopSettingsTest;
#include "tst_shopsettings.moc"
