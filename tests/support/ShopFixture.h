#pragma once
// A shop of its own for one test: a temporary folder made the working directory, a fresh
// DSDB.mdb with every table, the clock frozen at a known moment, and the data module DM open on
// it. Small helpers put customers, items, operators and staff names in and read values back.
//
//     pd::test::ShopFixture shop;               // DM is ready, the clock reads shop.now
//     shop.addCustomer("C001", "张三", "会员价");
//     shop.addItem("T001", "胶卷冲洗", "卷", pd::test::prices(10, 9, 8, 7, 6, 5));
//     QCOMPARE(shop.count("Customer"), 1);
//     QCOMPARE(shop.field("Customer", "cCode", "C001", "cName"), QString("张三"));
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <array>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/Clock.h"
#include "data/DataModule.h"
#include "data/Database.h"
#include "data/Money.h"
#include "data/Passwords.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "support/Server.h"

namespace pd::test {

// Six sale prices in whole yuan or as Money: walk-in, member, trade, walk-in VIP, member VIP,
// trade VIP (the order of the price types).
using Prices = std::array<Money, 6>;
inline Prices prices(int64_t normal, int64_t member, int64_t trade, int64_t normalVip,
                     int64_t memberVip, int64_t tradeVip) {
    return {Money::fromYuan(normal),    Money::fromYuan(member),    Money::fromYuan(trade),
            Money::fromYuan(normalVip), Money::fromYuan(memberVip), Money::fromYuan(tradeVip)};
}
inline Prices samePrice(Money price) { return {price, price, price, price, price, price}; }

struct ShopFixture {
    // The supervisor every shop starts with (the hash below is of kSupervisorPassword, made once
    // so that each test need not spend an argon2id round on it).
    static constexpr const char* kSupervisorUser = "admin";
    static constexpr const char* kSupervisorPassword = "123456";
    static constexpr const char* kSupervisorName = "店长";
    static constexpr const char* kSupervisorCode = "01";
    static constexpr const char* kSupervisorHash =
        "$argon2id$v=19$m=65536,t=2,p=1$HVPpk/F1AC4O02lxRRIrow$"
        "yA6hckmqr+CoBUQgGzBrlSJplyVnuS26LTDklVd/KsU";

    // A Tuesday morning in spring, 10:30.
    static QDateTime defaultNow() { return QDateTime(QDate(2026, 3, 17), QTime(10, 30, 0)); }

    QTemporaryDir dir;
    QString previousDir;
    QDateTime now;
    QString location;  // the shop's file, or its database on the test server
    std::unique_ptr<TDM> dm;

    // `firstBatchCode` is the `_batchcode` row's value; `databasePassword` (when not empty) is
    // written both as the `_dbpassword` hash and into photodesk.ini, so DM opens with it.
    explicit ShopFixture(const QDateTime& moment = defaultNow(),
                         const QString& firstBatchCode = QStringLiteral("1"),
                         const QString& databasePassword = QString())
        : now(moment) {
        if (!dir.isValid()) throw std::runtime_error("no temporary directory");
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
        clock::setFixed(now);
        {
            Database db;
            location = shopLocation(path(QStringLiteral("DSDB.mdb")));
            db.create(location);
            schema::create(db, databasePassword, firstBatchCode);
            Query q(db, QStringLiteral("ShopFixture"));
            q.setSql(QStringLiteral(
                "INSERT INTO Operation (oUserName, oPassword, oName, oCode, oGrade) "
                "VALUES (:_oUserName, :_oPassword, :_oName, :_oCode, :_oGrade)"));
            q.bindText(QStringLiteral("_oUserName"), QString::fromUtf8(kSupervisorUser));
            q.bindText(QStringLiteral("_oPassword"), QString::fromUtf8(kSupervisorHash));
            q.bindText(QStringLiteral("_oName"), QString::fromUtf8(kSupervisorName));
            q.bindText(QStringLiteral("_oCode"), QString::fromUtf8(kSupervisorCode));
            q.bindInt(QStringLiteral("_oGrade"), 1);
            q.execSql();
            db.close();
        }
        if (!databasePassword.isEmpty() || onTestServer()) {
            QFile ini(path(QStringLiteral("photodesk.ini")));
            if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write ini");
            QByteArray text = "[General]\n";
            if (!databasePassword.isEmpty()) text += "DatabasePassword=" + databasePassword.toUtf8() + "\n";
            // The desks log in with the role made for them, as in a shop: every window works
            // with the rights it has.
            if (onTestServer()) text += "Database=\"" + asDesk(location).toUtf8() + "\"\n";
            ini.write(text);
            ini.close();
            Settings::restrictToOwner(ini.fileName());
        }
        dm = std::make_unique<TDM>(QStringLiteral("."));
    }

    ~ShopFixture() {
        owner_.reset();
        dm.reset();
        QDir::setCurrent(previousDir);
        clock::useSystem();
    }
    ShopFixture(const ShopFixture&) = delete;
    ShopFixture& operator=(const ShopFixture&) = delete;

    TDM& data() { return *dm; }
    // The shop's database as its owner opens it: on the test server the desks log in with a
    // role that may not change a table, so a test that puts the tables back as an earlier
    // version had them (and runs the steps that bring them up to date) does so here. On the
    // file, the desk's own connection.
    Database& owner() {
        if (!onTestServer()) return dm->DSDB;
        if (!owner_) {
            owner_ = std::make_unique<Database>();
            owner_->open(location);
        }
        return *owner_;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    void addCustomer(const QString& code, const QString& name,
                     const QString& priceType = QString(), bool credit = false,
                     const QDate& birthday = QDate()) {
        Query q(dm->DSDB, QStringLiteral("ShopFixture"));
        q.setSql(QStringLiteral(
            "INSERT INTO Customer (cCode, cName, cPriceType, cIfChalkItUp, cBirthday) "
            "VALUES (:_cCode, :_cName, :_cPriceType, :_cIfChalkItUp, :_cBirthday)"));
        q.bindText(QStringLiteral("_cCode"), code);
        q.bindText(QStringLiteral("_cName"), name);
        q.bindText(QStringLiteral("_cPriceType"), priceType);
        q.bindFlag(QStringLiteral("_cIfChalkItUp"), credit);
        if (birthday.isValid())
            q.bindDate(QStringLiteral("_cBirthday"), birthday);
        else
            q.bindNull(QStringLiteral("_cBirthday"));
        q.execSql();
    }

    void addItem(const QString& code, const QString& name, const QString& unit,
                 const Prices& salePrices, qint64 stock = 0, bool decimal = false,
                 bool modifyPrice = false, qint64 press = 0) {
        Query q(dm->DSDB, QStringLiteral("ShopFixture"));
        q.setSql(QStringLiteral(
            "INSERT INTO Service (sCode, sName, sUnit, sNumber, sNormalPrice, sMemberPrice, "
            "sTradePrice, sNormalVIPPrice, sMemberVIPPrice, sTradeVIPPrice, sDecimal, "
            "sModifyPrice, sPress) VALUES (:_sCode, :_sName, :_sUnit, :_sNumber, "
            ":_sNormalPrice, :_sMemberPrice, :_sTradePrice, :_sNormalVIPPrice, "
            ":_sMemberVIPPrice, :_sTradeVIPPrice, :_sDecimal, :_sModifyPrice, :_sPress)"));
        q.bindText(QStringLiteral("_sCode"), code);
        q.bindText(QStringLiteral("_sName"), name);
        q.bindText(QStringLiteral("_sUnit"), unit);
        q.bindInt(QStringLiteral("_sNumber"), stock);
        static const char* const priceColumns[6] = {"_sNormalPrice",    "_sMemberPrice",
                                                    "_sTradePrice",     "_sNormalVIPPrice",
                                                    "_sMemberVIPPrice", "_sTradeVIPPrice"};
        for (int i = 0; i < 6; ++i)
            q.bindMoney(QString::fromLatin1(priceColumns[i]), salePrices[size_t(i)]);
        q.bindFlag(QStringLiteral("_sDecimal"), decimal);
        q.bindFlag(QStringLiteral("_sModifyPrice"), modifyPrice);
        q.bindInt(QStringLiteral("_sPress"), press);
        q.execSql();
    }

    // Hashes the password (an argon2id round, a few tens of milliseconds).
    void addOperator(const QString& user, const QString& password, const QString& name,
                     const QString& code, int grade) {
        addOperatorWithHash(user, passwords::hash(password), name, code, grade);
    }
    void addOperatorWithHash(const QString& user, const QString& passwordHash,
                             const QString& name, const QString& code, int grade) {
        Query q(dm->DSDB, QStringLiteral("ShopFixture"));
        q.setSql(QStringLiteral(
            "INSERT INTO Operation (oUserName, oPassword, oName, oCode, oGrade) "
            "VALUES (:_oUserName, :_oPassword, :_oName, :_oCode, :_oGrade)"));
        q.bindText(QStringLiteral("_oUserName"), user);
        q.bindText(QStringLiteral("_oPassword"), passwordHash);
        q.bindText(QStringLiteral("_oName"), name);
        q.bindText(QStringLiteral("_oCode"), code);
        q.bindInt(QStringLiteral("_oGrade"), grade);
        q.execSql();
    }

    // A staff name of one of the four lists: "cj_name", "jf_name", "dn_name", "sy_name".
    void addStaff(const QString& list, const QString& name) {
        static const std::vector<std::pair<QString, QString>> labels{
            {QStringLiteral("cj_name"), QStringLiteral("冲卷人员")},
            {QStringLiteral("jf_name"), QStringLiteral("机房人员")},
            {QStringLiteral("dn_name"), QStringLiteral("电脑人员")},
            {QStringLiteral("sy_name"), QStringLiteral("摄影人员")}};
        QString label;
        for (const auto& [cfgName, memo] : labels)
            if (cfgName == list) label = memo;
        Query q(dm->DSDB, QStringLiteral("ShopFixture"));
        q.setSql(QStringLiteral(
            "INSERT INTO Config (CfgName, CfgValue, CfgMemo) "
            "VALUES (:_CfgName, :_CfgValue, :_CfgMemo)"));
        q.bindText(QStringLiteral("_CfgName"), list);
        q.bindText(QStringLiteral("_CfgValue"), name);
        q.bindText(QStringLiteral("_CfgMemo"), label);
        q.execSql();
    }

    // Rows of a table of the schema (any other name throws).
    int count(const QString& table) {
        const QString name = schema::tableName(table);
        if (name.isEmpty()) throw std::runtime_error("not a table of the shop");
        return scalar(QStringLiteral("SELECT Count(*) AS n FROM ") + name).toInt();
    }

    // One column of the first row whose key column equals the key, as the engine reads it as
    // text; a null QString when no row matches.
    QString field(const QString& table, const QString& keyColumn, const QString& keyValue,
                  const QString& column) {
        const QString t = schema::tableName(table);
        const QString k = schema::columnName(table, keyColumn);
        if (t.isEmpty() || k.isEmpty()) throw std::runtime_error("not a column of the shop");
        Query q(dm->DSDB, QStringLiteral("ShopFixture"));
        q.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2=:_key").arg(t, k));
        q.bindText(QStringLiteral("_key"), keyValue);
        q.open();
        if (q.isEmpty()) return QString();
        return q.text(column);
    }

    // The first column of the first row of a SELECT written by the test (null when no row).
    QVariant scalar(const QString& sql) {
        Query q(dm->DSDB, QStringLiteral("ShopFixture"));
        q.setSql(sql);
        q.open();
        if (q.isEmpty() || q.fieldCount() == 0) return QVariant();
        return q.valueAt(0, 0);
    }

    // Runs a statement written by the test (no parameters).
    void exec(const QString& sql) { dm->DSDB.exec(sql); }

private:
    std::unique_ptr<Database> owner_;
};

}  // namespace pd::test
