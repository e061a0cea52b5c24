// Finding customers and items: the pinyin initials a name gives, the search key kept with each
// row (and how it follows every write, on the file and on a server), and the one search rule of
// the name and code boxes, the card box and the item code boxes.
#include <QtTest>

#include "data/DataModule.h"
#include "data/Search.h"
#include "data/SearchKeys.h"
#include "data/pinyin/Pinyin.h"
#include "data/schema/SchemaSteps.h"
#include "support/ShopFixture.h"

using pd::Query;
using pd::test::ShopFixture;
namespace search = pd::search;
namespace searchkeys = pd::searchkeys;

namespace {

// The stored key of a customer or item: "(none)" while it has none.
QString keyOf(ShopFixture& shop, const QString& table, const QString& code) {
    // Any table other than Customer is read as Service, so a misspelled name would quietly look
    // among the items.
    const bool customer = table == QLatin1String("Customer");
    const QString keys = customer ? QStringLiteral("cKeys") : QStringLiteral("sKeys");
    Query q(shop.dm->DSDB, QStringLiteral("key"));
    // Only the code is bound. The table and column names are chosen from fixed texts, because SQL
    // has no parameters for identifiers.
    q.setSql(QStringLiteral("SELECT %1 FROM %2 WHERE %3=:_code")
                 .arg(keys, customer ? QStringLiteral("Customer") : QStringLiteral("Service"),
                      customer ? QStringLiteral("cCode") : QStringLiteral("sCode")));
    q.bindText(QStringLiteral("_code"), code);
    q.open();
    // A missing row and a row without a key give different words, so a mistyped code cannot pass
    // for a key that has been cleared.
    if (q.isEmpty()) return QStringLiteral("(no row)");
    return q.isNull(keys) ? QStringLiteral("(none)") : q.text(keys);
}

// A few customers and items whose names, numbers and codes the searches below tell apart.
void fillShop(ShopFixture& shop) {
    // Adds the customer first and its telephone with a separate update, as the fixture's
    // addCustomer is given none. Searches that need the key must therefore cope with rows written
    // this way.
    auto customer = [&](const char* code, const char* name, const char* telephone) {
        shop.addCustomer(QString::fromUtf8(code), QString::fromUtf8(name), QStringLiteral("会员价"));
        pd::Query q(shop.dm->DSDB, QStringLiteral("fill"));
        q.setSql(QStringLiteral("Update Customer Set cTelephone=:_cTelephone Where cCode=:_cCode"));
        q.bindText(QStringLiteral("_cTelephone"), QString::fromUtf8(telephone));
        q.bindText(QStringLiteral("_cCode"), QString::fromUtf8(code));
        q.execSql();
    };
    // The names are picked to collide: 张三 is the beginning of 张三丰, 重庆长乐 has characters of several
    // readings, and two names hold % and _, the wildcards of SQL's LIKE.
    customer("C001", "张三", "13812345678");
    customer("C002", "张三丰", "0571-8888-1234");
    customer("C003", "重庆长乐", "");
    customer("C004", "百分之50%", "");
    customer("C005", "A_B", "");
    // The one customer whose name is NULL. It is found by its code but must stay out of the list
    // an empty name box gives.
    shop.exec(QStringLiteral("INSERT INTO Customer (cCode, cName, cPriceType) VALUES ('C006', NULL, '门市价')"));
    const auto price = pd::test::samePrice(pd::Money::fromYuan(10));
    // The film is added without the last argument the other three items have, and the searches for
    // stock items leave it out. Its name begins that of C003, so the initials CSJJ fit both and
    // the stock filter decides between them.
    shop.addItem(QStringLiteral("T001"), QStringLiteral("测试胶卷"), QStringLiteral("卷"), price);
    shop.addItem(QStringLiteral("C001"), QStringLiteral("柯达相册"), QStringLiteral("本"), price, 5);
    shop.addItem(QStringLiteral("C002"), QStringLiteral("电池"), QStringLiteral("节"), price, 9);
    shop.addItem(QStringLiteral("C003"), QStringLiteral("测试胶卷袋"), QStringLiteral("个"), price, 2);
}

QStringList codesOf(ShopFixture& shop, const search::Search& s) {
    Query list(shop.dm->DSDB, QStringLiteral("found"));
    s.applyTo(list);
    list.open();
    QStringList codes;
    for (list.first(); !list.eof(); list.next()) codes << list.text(s.code);
    return codes;
}

}  // namespace

// The first tests call plain functions for initials, keys and digits and need no database. The
// rest build a new shop each and check that the stored keys stay right and that the searches use
// them, so a mistake in the key's format shows up in both groups.
class SearchTest : public QObject {
    Q_OBJECT
private slots:
    void initials_data();
    void initials();
    void manyReadingsKeepTheFirstSpellings();
    void keys_data();
    void keys();
    void telephoneDigits_data();
    void telephoneDigits();
    void keysFollowEveryWrite();
    void searches_data();
    void searches();
    void lookups_data();
    void lookups();
    void stepKeysTheRowsThere();
    void searchesReadIndexesOnly();
};

// The spellings are expected in a fixed order, with the one made of each character's main reading
// first.
void SearchTest::initials_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("spellings");
    QTest::newRow("one reading each") << "张三" << QStringList{"ZS"};
    QTest::newRow("zh ch sh give z c s") << "花香冲印" << QStringList{"HXCY"};
    QTest::newRow("重 zhong, chong (and tong)") << "重庆" << QStringList{"ZQ", "CQ", "TQ"};
    QTest::newRow("长 zhang, chang") << "长城" << QStringList{"ZC", "CC"};
    QTest::newRow("行 xing, hang") << "银行" << QStringList{"YX", "YH"};
    QTest::newRow("乐 le, yue") << "快乐" << QStringList{"KL", "KY"};
    QTest::newRow("单 dan, chan, shan") << "单田芳" << QStringList{"DTF", "CTF", "STF"};
    // 重 gives Z, C or T and 长 gives Z or C, so there are 3 x 2 = 6 spellings. ZZ uses both main
    // readings; CZ, TZ and ZC change one character; CC and TC change both.
    QTest::newRow("main readings first, then one other, then two")
        << "重长" << QStringList{"ZZ", "CZ", "TZ", "ZC", "CC", "TC"};
    // The space is dropped, and the second reading of 达 doubles the list.
    QTest::newRow("latin letters and digits kept, in capitals")
        << "柯达Gold 200" << QStringList{"KDGOLD200", "KTGOLD200"};
    QTest::newRow("full-width letters count as ASCII") << "ＡＢＣ相机" << QStringList{"ABCXJ", "ABCXW"};
    QTest::newRow("punctuation gives nothing") << "张·三!" << QStringList{"ZS"};
    QTest::newRow("digits alone") << "135" << QStringList{"135"};
    // The result is an empty list, not a list holding one empty spelling.
    QTest::newRow("characters without a reading give nothing") << "〇😀あé" << QStringList{};
    QTest::newRow("empty name") << "" << QStringList{};
}

void SearchTest::initials() {
    QFETCH(QString, name);
    QFETCH(QStringList, spellings);
    QCOMPARE(pd::pinyin::initialsOf(name), spellings);
}

void SearchTest::manyReadingsKeepTheFirstSpellings() {
    // Six characters of three readings each: 729 spellings, of which the first 32 are kept.
    const QStringList spellings = pd::pinyin::initialsOf(QStringLiteral("重重重重重重"));
    // With two other readings for each of six characters there is 1 spelling of main readings and
    // 6 x 2 = 12 with one change. The limit of 32 therefore leaves room for 19 spellings with two
    // changes.
    QCOMPARE(spellings.size(), 32);
    QCOMPARE(spellings.first(), QStringLiteral("ZZZZZZ"));
    // Among spellings with equally many changes, those that change the first character come first.
    QCOMPARE(spellings.at(1), QStringLiteral("CZZZZZ"));
    // A set drops repeats, so its size shows that the 32 places are not wasted on equal spellings.
    QCOMPARE(QSet<QString>(spellings.begin(), spellings.end()).size(), 32);
}

// A key is the name in capitals, a bar, the initials with a comma on both sides of each spelling,
// another bar, and the numbers with a semicolon after each. Those marks let whole initials (,ZS,)
// be told from a beginning (,ZS), and the end of a number (5678;) from digits in its middle.
void SearchTest::keys_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("telephone");
    QTest::addColumn<QString>("key");
    QTest::newRow("name and initials") << "张三" << "" << "张三|,ZS,|";
    QTest::newRow("a mobile number written with dashes")
        << "张三" << "138-1234-5678" << "张三|,ZS,|13812345678;";
    // The slash parts two numbers. The one written with spaces is stored joined and also group by
    // group, so both 057188881234 and 8888 stand as numbers of their own. Dashes, as in the row
    // before, only join.
    QTest::newRow("two numbers, one written in groups")
        << "李四" << "13812345678 / 0571 8888 1234"
        << "李四|,LS,|13812345678;057188881234;0571;8888;1234;";
    QTest::newRow("letters of the name in capitals") << "Tom王" << "" << "TOM王|,TOMW,TOMY,|";
    // Bars, commas and semicolons in a name become spaces. Left in, they would look like the start
    // of a new part, and a piece of the name could pass for initials or a number.
    QTest::newRow("what separates the parts is taken out of the name")
        << "a|b,c;d" << "" << "A B C D|,ABCD,|";
    // Even a row with nothing to search by gets a key that is neither NULL nor empty. NULL is kept
    // for rows whose key has still to be made.
    QTest::newRow("no name, no number") << "" << "" << "|,|";
}

void SearchTest::keys() {
    QFETCH(QString, name);
    QFETCH(QString, telephone);
    QFETCH(QString, key);
    QCOMPARE(searchkeys::keyOf(name, telephone), key);
}

// An empty result means that the typed text is not a telephone number. One letter or Chinese
// character is enough for that, while dashes, spaces and the prefixes +86 and 0086 are taken out.
void SearchTest::telephoneDigits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("digits");
    QTest::newRow("digits") << "5678" << "5678";
    QTest::newRow("dashes and spaces") << " 138-1234 5678 " << "13812345678";
    QTest::newRow("the country's code") << "+86 138 1234 5678" << "13812345678";
    QTest::newRow("the country's code dialled") << "0086-13812345678" << "13812345678";
    QTest::newRow("a letter: not a number") << "138x" << "";
    QTest::newRow("a name: not a number") << "张三" << "";
    QTest::newRow("punctuation only") << "--" << "";
}

void SearchTest::telephoneDigits() {
    QFETCH(QString, typed);
    QFETCH(QString, digits);
    QCOMPARE(searchkeys::telephoneDigits(typed), digits);
}

// Follows one customer through the ways a row can be written: a dataset with all columns, a
// dataset lacking some, and plain SQL. Each step builds on the values the one before left, so the
// order matters. The local keyOf reads the stored key, while searchkeys::keyOf works out the
// expected one.
void SearchTest::keysFollowEveryWrite() {
    ShopFixture shop;
    Query list(shop.dm->DSDB, QStringLiteral("customers"));
    list.setSql(QStringLiteral("Select * From Customer Order By cCode"));
    list.open();
    // A new customer through a dataset, as the member window adds one.
    list.append();
    list.setText(QStringLiteral("cCode"), QStringLiteral("C001"));
    list.setText(QStringLiteral("cName"), QStringLiteral("张三"));
    list.setText(QStringLiteral("cTelephone"), QStringLiteral("138-1234-5678"));
    list.post();
    QCOMPARE(keyOf(shop, "Customer", "C001"), searchkeys::keyOf("张三", "138-1234-5678"));
    // The open dataset must show the new key too, not just the stored row, since the next edits go
    // on from the same record.
    QCOMPARE(list.text(QStringLiteral("cKeys")), searchkeys::keyOf("张三", "138-1234-5678"));
    // Its name and its number changed in the grid.
    list.edit();
    list.setText(QStringLiteral("cName"), QStringLiteral("重庆"));
    list.post();
    QCOMPARE(keyOf(shop, "Customer", "C001"), searchkeys::keyOf("重庆", "138-1234-5678"));
    list.edit();
    list.setText(QStringLiteral("cTelephone"), QStringLiteral("5555"));
    list.post();
    // Only the telephone was changed, so the name's part must come from the record's other field:
    // the key has to hold 重庆 together with 5555.
    QCOMPARE(keyOf(shop, "Customer", "C001"), searchkeys::keyOf("重庆", "5555"));
    // A change of the spending leaves the key as it is.
    list.edit();
    list.setMoney(QStringLiteral("cAddUpMoney"), pd::Money::fromYuan(5));
    list.post();
    QCOMPARE(keyOf(shop, "Customer", "C001"), searchkeys::keyOf("重庆", "5555"));
    list.close();

    // A dataset without the telephone cannot make the key: it is made before the next search.
    Query names(shop.dm->DSDB, QStringLiteral("names"));
    // Without cTelephone in the select, a key made from this record would lose the number 5555.
    // The write must clear the key instead of storing half of one.
    names.setSql(QStringLiteral("Select _index, cCode, cName From Customer"));
    names.open();
    names.edit();
    names.setText(QStringLiteral("cName"), QStringLiteral("李四"));
    names.post();
    names.close();
    QCOMPARE(keyOf(shop, "Customer", "C001"), QStringLiteral("(none)"));
    // The search itself brings the missing key back before it looks. Without that, a customer just
    // renamed could not be found.
    QCOMPARE(codesOf(shop, search::customersByName("LS")), QStringList{"C001"});
    // The number is in the key again although the dataset that changed the name did not have it,
    // so it was read from the table.
    QCOMPARE(keyOf(shop, "Customer", "C001"), searchkeys::keyOf("李四", "5555"));

    // Another program changes a name, or adds a row, without a key: the key goes, and comes
    // back right before the next search.
    shop.exec(QStringLiteral("UPDATE Customer SET cName = '王五' WHERE cCode = 'C001'"));
    shop.exec(QStringLiteral("INSERT INTO Customer (cCode, cName) VALUES ('C002', '赵六')"));
    QCOMPARE(keyOf(shop, "Customer", "C001"), QStringLiteral("(none)"));
    QCOMPARE(keyOf(shop, "Customer", "C002"), QStringLiteral("(none)"));
    // refresh returns how many rows it gave a key: C001, whose key the update cleared, and C002,
    // which was inserted without one.
    QCOMPARE(searchkeys::refresh(shop.dm->DSDB), 2);
    QCOMPARE(keyOf(shop, "Customer", "C001"), searchkeys::keyOf("王五", "5555"));
    QCOMPARE(keyOf(shop, "Customer", "C002"), searchkeys::keyOf("赵六"));
    // A second run finds nothing to do. Storing a key must not itself count as a change that
    // clears it, or each search would make the same keys again.
    QCOMPARE(searchkeys::refresh(shop.dm->DSDB), 0);

    // An item's name edited through a dataset.
    shop.addItem(QStringLiteral("T001"), QStringLiteral("胶卷"), QStringLiteral("卷"),
                 pd::test::samePrice(pd::Money::fromYuan(1)));
    // The fixture's addItem leaves the key unset, and both customers have theirs already, so the
    // item is the only row counted.
    QCOMPARE(searchkeys::refresh(shop.dm->DSDB), 1);
    Query items(shop.dm->DSDB, QStringLiteral("items"));
    items.setSql(QStringLiteral("Select * From Service"));
    items.open();
    items.edit();
    items.setText(QStringLiteral("sName"), QStringLiteral("测试胶卷"));
    items.post();
    QCOMPARE(keyOf(shop, "Service", "T001"), searchkeys::keyOf("测试胶卷"));
}

// Each row names a box, the typed text and the codes expected, in order of code. A search matches
// anywhere in the name, the initials or the number, unlike the stricter lookups further down.
void SearchTest::searches_data() {
    QTest::addColumn<QString>("box");  // "customer name", "customer code", "item name", "item code"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("codes");
    const QStringList named{"C001", "C002", "C003", "C004", "C005"};
    QTest::newRow("initials anywhere") << "customer name" << "ZS" << QStringList{"C001", "C002"};
    QTest::newRow("initials in small letters") << "customer name" << "zs" << QStringList{"C001", "C002"};
    QTest::newRow("initials of another reading") << "customer name" << "CQ" << QStringList{"C003"};
    // One spelling of 重庆长乐 is CQCL, which contains QCL. The main readings alone give ZQZL, so this
    // row needs the other readings in the key.
    QTest::newRow("initials mixing readings") << "customer name" << "QCL" << QStringList{"C003"};
    QTest::newRow("a piece of the name") << "customer name" << "三" << QStringList{"C001", "C002"};
    QTest::newRow("a piece of a number") << "customer name" << "8888" << QStringList{"C002"};
    QTest::newRow("a number typed in another format")
        << "customer name" << "138 1234-5678" << QStringList{"C001"};
    // Taken as a wildcard, the sign would fit each name; taken as a character it fits only 百分之50%.
    QTest::newRow("% is a character, not a wildcard") << "customer name" << "%" << QStringList{"C004"};
    QTest::newRow("_ is a character, not a wildcard") << "customer name" << "_" << QStringList{"C005"};
    QTest::newRow("letters matching nothing") << "customer name" << "QQQ" << QStringList{};
    QTest::newRow("punctuation") << "customer name" << "!?" << QStringList{};
    // Each key contains these marks, so passing them on to the comparison could bring up the whole
    // list.
    QTest::newRow("what separates a key's parts") << "customer name" << ",|;" << QStringList{};
    QTest::newRow("very long input") << "customer name" << QString(400, u'Z') << QStringList{};
    QTest::newRow("empty name box: every named customer") << "customer name" << "" << named;
    // C006 appears here and not in the row above, because the code search does not depend on a
    // name.
    QTest::newRow("code contains the text") << "customer code" << "00" << (named + QStringList{"C006"});
    QTest::newRow("% in a code box") << "customer code" << "%" << QStringList{};
    // As a wildcard the underscore would stand for a 0 and find C001 to C006, so the empty result
    // shows that it is read literally.
    QTest::newRow("_ in a code box") << "customer code" << "C_0" << QStringList{};
    QTest::newRow("item initials") << "item name" << "CSJJ" << QStringList{"C003", "T001"};
    QTest::newRow("item initials anywhere") << "item name" << "XC" << QStringList{"C001"};
    QTest::newRow("item name piece") << "item name" << "电" << QStringList{"C002"};
    QTest::newRow("items have no telephone") << "item name" << "5678" << QStringList{};
    QTest::newRow("item code") << "item code" << "c00" << QStringList{"C001", "C002", "C003"};
}

void SearchTest::searches() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, codes);
    ShopFixture shop;
    fillShop(shop);
    // The last branch takes whatever is left, so a misspelled box name in the data would be tested
    // as an item code.
    const search::Search s = box == "customer name"   ? search::customersByName(typed)
                             : box == "customer code" ? search::customersByCode(typed)
                             : box == "item name"     ? search::itemsByName(typed)
                                                      : search::itemsByCode(typed);
    QCOMPARE(codesOf(shop, s), codes);
}

// A lookup tries its rules in turn and stops at the first that finds something. At most two codes
// come back, enough to tell a single match from several, while the last column is the full list
// for the picker.
void SearchTest::lookups_data() {
    QTest::addColumn<QString>("kind");  // "customer", "item", "stock item"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");  // the first two codes; empty: nothing
    QTest::addColumn<QStringList>("all");    // what the picker would list
    QTest::newRow("the last four digits") << "customer" << "5678" << QStringList{"C001"} << QStringList{"C001"};
    QTest::newRow("the whole number") << "customer" << "13812345678" << QStringList{"C001"} << QStringList{"C001"};
    QTest::newRow("the whole number written otherwise")
        << "customer" << "0571 8888 1234" << QStringList{"C002"} << QStringList{"C002"};
    // 678 does end the number of C001, so it is the length that rules it out: a number needs at
    // least four digits.
    QTest::newRow("fewer than four digits are no number") << "customer" << "678" << QStringList{} << QStringList{};
    QTest::newRow("digits in the middle of a number") << "customer" << "1234567" << QStringList{} << QStringList{};
    // 张三 is ZS as a whole and 张三丰 (ZSF) only begins with it. The exact match wins, and the longer
    // name is not offered even to the picker.
    QTest::newRow("whole initials before longer ones")
        << "customer" << "ZS" << QStringList{"C001"} << QStringList{"C001"};
    QTest::newRow("initials of another reading") << "customer" << "CQCY" << QStringList{"C003"} << QStringList{"C003"};
    // No name is Z as a whole, so beginnings count: ZS, ZSF and ZQZL. Three customers fit, of
    // which the first two codes are returned.
    QTest::newRow("initials beginning a name: several")
        << "customer" << "Z" << QStringList{"C001", "C002"} << QStringList{"C001", "C002", "C003"};
    QTest::newRow("initials matching nobody") << "customer" << "XYZ" << QStringList{} << QStringList{};
    QTest::newRow("wildcards") << "customer" << "%" << QStringList{} << QStringList{};
    QTest::newRow("item initials: whole ones before longer ones")
        << "item" << "CSJJ" << QStringList{"T001"} << QStringList{"T001"};
    QTest::newRow("item initials beginning several names")
        << "item" << "CS" << QStringList{"C003", "T001"} << QStringList{"C003", "T001"};
    QTest::newRow("item initials: one") << "item" << "DC" << QStringList{"C002"} << QStringList{"C002"};
    // Without the film no item has CSJJ as its whole initials, so the rule for beginnings applies
    // and finds 测试胶卷袋 (CSJJD). The filter must work inside each rule: applied afterwards, it would
    // leave nothing.
    QTest::newRow("stock items only: the film is left out") << "stock item" << "CSJJ" << QStringList{"C003"} << QStringList{"C003"};
    QTest::newRow("a stock item by its initials") << "stock item" << "KDXC" << QStringList{"C001"} << QStringList{"C001"};
}

void SearchTest::lookups() {
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    QFETCH(QStringList, all);
    ShopFixture shop;
    fillShop(shop);
    // The second argument of itemLookups limits the rules to stock items and is true only for that
    // kind of row.
    const auto lookups = kind == "customer" ? search::customerLookups(typed)
                                            : search::itemLookups(typed, kind == "stock item");
    const auto result = search::lookUp(shop.dm->DSDB, lookups);
    QCOMPARE(result ? result->codes : QStringList(), found);
    // Runs the search that succeeded once more, without the limit of two codes. When no rule found
    // anything there is no result, and both lists are compared as empty.
    QCOMPARE(result ? codesOf(shop, result->search) : QStringList(), all);
}

// Takes the keys away from a filled shop and lets step07SearchKeys bring them back, as happens
// when an existing database is opened. The rows are already there, so the step must fill in their
// keys as well as add the columns.
void SearchTest::stepKeysTheRowsThere() {
    ShopFixture shop;
    fillShop(shop);
    pd::Database& db = shop.owner();
    // A database of the version before: no keys, no triggers, no indexes of them.
    if (db.onServer()) {
        // PostgreSQL will not drop a function that a trigger still uses, so the triggers go first.
        // Indexes on a dropped column go with it, which is why none are named here.
        db.exec(QStringLiteral(
            "DROP TRIGGER Customer_keys_follow ON Customer; DROP TRIGGER Service_keys_follow ON Service;"
            "DROP FUNCTION Customer_keys_follow(); DROP FUNCTION Service_keys_follow();"
            "ALTER TABLE Customer DROP COLUMN cKeys; ALTER TABLE Service DROP COLUMN sKeys;"));
    } else {
        // SQLite refuses to drop a column that an index or a trigger still mentions, so these have
        // to go before the ALTER TABLE statements.
        db.exec(QStringLiteral(
            "DROP TRIGGER Customer_keys_follow; DROP TRIGGER Service_keys_follow;"
            "DROP INDEX Customer_by_code_and_keys; DROP INDEX Service_by_code_and_keys;"
            "DROP INDEX Customer_without_keys; DROP INDEX Service_without_keys;"
            "ALTER TABLE Customer DROP COLUMN cKeys; ALTER TABLE Service DROP COLUMN sKeys;"));
    }
    {
        // The step runs inside a transaction that its caller opens and commits. The block ends the
        // transaction object before the keys are read back through the shop's own connection.
        pd::Database::Transaction transaction(db);
        pd::schema::step07SearchKeys(db);
        transaction.commit();
    }
    QCOMPARE(keyOf(shop, "Customer", "C002"), searchkeys::keyOf("张三丰", "0571-8888-1234"));
    // C006 has a NULL name and still gets a key, the one for an empty name. Otherwise it would
    // count as a row without a key at each search.
    QCOMPARE(keyOf(shop, "Customer", "C006"), searchkeys::keyOf(QString()));
    QCOMPARE(keyOf(shop, "Service", "T001"), searchkeys::keyOf("测试胶卷"));
    // The triggers came with it: a name changed by another program loses its key.
    shop.exec(QStringLiteral("UPDATE Service SET sName = '电池组' WHERE sCode = 'C002'"));
    QCOMPARE(keyOf(shop, "Service", "C002"), QStringLiteral("(none)"));
    // 电池组 gives DCZ. Finding it shows that the cleared key is made again after the step, just as
    // in a new database.
    QCOMPARE(codesOf(shop, search::itemsByName("DCZ")), QStringList{"C002"});
}

// Every keystroke searches: the check for rows without a key and the search itself must read an
// index, not the table (SQLite once passed over the index of the rows without a key, and every
// search read 100,000 customers twice before it began).
void SearchTest::searchesReadIndexesOnly() {
    PD_FILE_ONLY("SQLite's plans");
    ShopFixture shop;
    // Joins the lines of a plan into one text, so a check can look for an index by name wherever
    // SQLite mentions it.
    auto planOf = [&](const QString& sql) {
        Query q(shop.dm->DSDB, QStringLiteral("plan"));
        q.setSql(sql);
        return q.queryPlan().join(u'\n');
    };
    QVERIFY(planOf(QStringLiteral("Select _index From Customer Where cKeys Is Null"))
                .contains(QStringLiteral("Customer_without_keys")));
    QVERIFY(planOf(QStringLiteral("Select _index From Service Where sKeys Is Null"))
                .contains(QStringLiteral("Service_without_keys")));
    Query list(shop.dm->DSDB, QStringLiteral("list"));
    // The plan is taken from the statement applyTo really sets, so a change to the search's SQL is
    // tested without copying it here.
    search::customersByName(QStringLiteral("ZS")).applyTo(list);
    const QString plan = list.queryPlan().join(u'\n');
    // SQLite says COVERING INDEX when the index alone holds each column the query needs. Adding a
    // column to the search that the index lacks would send it back to the table and fail here.
    QVERIFY2(plan.contains(QStringLiteral("COVERING INDEX Customer_by_code_and_keys")), qPrintable(plan));
    // A TEMP B-TREE in the plan means that SQLite sorts the rows itself. The order has to come
    // from the index, or the whole result would be collected before the first row is shown.
    QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(plan));
}

// Gives back qExec's number of failed tests, so 0 means that each test passed.
int runSearchTests(int argc, char** argv) {
    SearchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_search.moc"
