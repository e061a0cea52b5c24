#include "data/CreateDatabase.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>
#include <iostream>
#include <string>

#include "data/Clock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Money.h"
#include "data/Passwords.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/engine/PgConnection.h"
#include "data/Terminal.h"

namespace pd {
using terminal::askLine;
using terminal::say;

namespace {

const char* const kFirstBatchCode = "1";

// The supervisor's user name and password, from the environment or from the terminal; false
// when they cannot serve, after telling the person why.
bool askSupervisor(NewSupervisor& s) {
    if (qEnvironmentVariableIsSet("PHOTODESK_SUPERVISOR_USER"))
        s.user = qEnvironmentVariable("PHOTODESK_SUPERVISOR_USER").trimmed();
    else
        s.user = askLine(QStringLiteral("店长的用户名 (最多 %1 个字符): ").arg(kMaxSupervisorUserName),
                         false)
                     .trimmed();
    if (!s.user.isEmpty() && s.user.size() <= kMaxSupervisorUserName) {
        if (qEnvironmentVariableIsSet("PHOTODESK_SUPERVISOR_PASSWORD")) {
            s.password = qEnvironmentVariable("PHOTODESK_SUPERVISOR_PASSWORD");
        } else {
            s.password = askLine(
                QStringLiteral("店长的密码 (最多 %1 个字符): ").arg(kMaxSupervisorPassword), true);
            if (isatty(STDIN_FILENO) &&
                askLine(QStringLiteral("再输入一次密码: "), true) != s.password) {
                say(QStringLiteral("两次输入的密码不一致，数据库没有建立。"));
                return false;
            }
        }
    }
    const QString refusal = supervisorRefusal(s);
    if (!refusal.isEmpty()) {
        say(refusal + QStringLiteral("，数据库没有建立。"));
        return false;
    }
    return true;
}

void addOperator(Database& db, const NewSupervisor& s) {
    Query q(db, QStringLiteral("CreateDatabase"));
    q.setSql(QStringLiteral(
        "INSERT INTO Operation (oUserName, oPassword, oName, oCode, oGrade) "
        "VALUES (:_oUserName, :_oPassword, :_oName, :_oCode, :_oGrade)"));
    q.bindText(QStringLiteral("_oUserName"), s.user);
    q.bindText(QStringLiteral("_oPassword"), passwords::hash(s.password));
    q.bindText(QStringLiteral("_oName"), QStringLiteral("店长"));
    q.bindText(QStringLiteral("_oCode"), QStringLiteral("01"));
    q.bindInt(QStringLiteral("_oGrade"), 1);
    q.execSql();
}

struct DemoCustomer {
    const char* code;
    const char* name;
    const char* priceType;
    bool credit;
    bool birthdayToday;
    const char* company;
    const char* telephone;
};

struct DemoItem {
    const char* code;
    const char* name;
    const char* unit;
    const char* type;
    int64_t prices[6];  // in jiao (1/10 yuan): walk-in, member, trade and the three VIP prices
    int stock;
    bool decimal;
    bool modifyPrice;
    int press;
};

void addDemoData(Database& db) {
    const QDate today = clock::today();
    const DemoCustomer customers[] = {
        {"C0001", "王小明", "门市价", false, false, "", "13800000001"},
        {"C0002", "李红", "会员价", false, true, "", "13800000002"},
        {"C0003", "张建国", "行业价", false, false, "星光影楼", "13800000003"},
        {"C0004", "赵丽", "门市VIP价", false, false, "", "13800000004"},
        {"C0005", "陈静", "会员VIP价", false, false, "", "13800000005"},
        {"C0006", "红星广告公司", "行业VIP价", true, false, "红星广告公司", "010-66660006"},
    };
    Query q(db, QStringLiteral("CreateDatabase"));
    for (const DemoCustomer& c : customers) {
        q.setSql(QStringLiteral(
            "INSERT INTO Customer (cCode, cName, cCompany, cPriceType, cTelephone, cBirthday, "
            "cDiscount, cIfChalkItUp) VALUES (:_cCode, :_cName, :_cCompany, :_cPriceType, "
            ":_cTelephone, :_cBirthday, :_cDiscount, :_cIfChalkItUp)"));
        q.bindText(QStringLiteral("_cCode"), QString::fromUtf8(c.code));
        q.bindText(QStringLiteral("_cName"), QString::fromUtf8(c.name));
        q.bindText(QStringLiteral("_cCompany"), QString::fromUtf8(c.company));
        q.bindText(QStringLiteral("_cPriceType"), QString::fromUtf8(c.priceType));
        q.bindText(QStringLiteral("_cTelephone"), QString::fromUtf8(c.telephone));
        if (c.birthdayToday)
            q.bindDate(QStringLiteral("_cBirthday"), today.addYears(-28));
        else
            q.bindDate(QStringLiteral("_cBirthday"), QDate(1985, 1 + (c.code[4] - '0'), 11));
        q.bindInt(QStringLiteral("_cDiscount"), 10);
        q.bindFlag(QStringLiteral("_cIfChalkItUp"), c.credit);
        q.execSql();
    }

    const DemoItem items[] = {
        {"T001", "彩色胶卷冲洗", "卷", "普通胶卷", {100, 90, 80, 85, 75, 70}, 0, false, false, 20},
        {"T002", "5寸彩色扩印", "张", "普通胶卷", {10, 9, 8, 7, 6, 5}, 0, false, false, 20},
        {"D001", "数码照片6寸", "张", "数码冲印", {15, 13, 11, 14, 12, 10}, 0, false, false, 20},
        {"D002", "数码放大12寸", "张", "数码冲印", {150, 130, 120, 140, 125, 110}, 0, false,
         false, 30},
        {"R001", "反转片冲洗", "卷", "反转片", {250, 230, 210, 240, 220, 200}, 0, false, false, 20},
        {"C001", "柯达胶卷200度", "卷", "零售商品", {250, 240, 220, 245, 235, 215}, 50, false,
         false, 0},
        {"C002", "富士胶卷400度", "卷", "零售商品", {300, 290, 270, 295, 285, 265}, 30, false,
         false, 0},
        {"C003", "相册", "套", "零售商品", {350, 330, 300, 340, 320, 290}, 12, false, true, 0},
        {"C004", "相纸 (按米)", "平方米", "零售商品", {450, 420, 400, 440, 410, 390}, 20, true,
         false, 0},
        {"S001", "证件照制作", "组", "制作", {200, 180, 160, 190, 170, 150}, 0, false, true, 50},
        {"S002", "照片修复", "小时", "制作", {500, 450, 400, 480, 430, 380}, 0, true, false, 20},
    };
    static const char* const priceParams[6] = {"_sNormalPrice",    "_sMemberPrice",
                                               "_sTradePrice",     "_sNormalVIPPrice",
                                               "_sMemberVIPPrice", "_sTradeVIPPrice"};
    for (const DemoItem& it : items) {
        q.setSql(QStringLiteral(
            "INSERT INTO Service (sCode, sName, sUnit, sType, sNumber, sMinNumber, sCostPrice, "
            "sNormalPrice, sMemberPrice, sTradePrice, sNormalVIPPrice, sMemberVIPPrice, "
            "sTradeVIPPrice, sDecimal, sModifyPrice, sPress) VALUES (:_sCode, :_sName, :_sUnit, "
            ":_sType, :_sNumber, :_sMinNumber, :_sCostPrice, :_sNormalPrice, :_sMemberPrice, "
            ":_sTradePrice, :_sNormalVIPPrice, :_sMemberVIPPrice, :_sTradeVIPPrice, :_sDecimal, "
            ":_sModifyPrice, :_sPress)"));
        q.bindText(QStringLiteral("_sCode"), QString::fromUtf8(it.code));
        q.bindText(QStringLiteral("_sName"), QString::fromUtf8(it.name));
        q.bindText(QStringLiteral("_sUnit"), QString::fromUtf8(it.unit));
        q.bindText(QStringLiteral("_sType"), QString::fromUtf8(it.type));
        q.bindInt(QStringLiteral("_sNumber"), it.stock);
        q.bindInt(QStringLiteral("_sMinNumber"), it.stock > 0 ? 5 : 0);
        q.bindMoney(QStringLiteral("_sCostPrice"), Money::fromUnits(it.prices[5] * 700));
        for (int i = 0; i < 6; ++i)
            q.bindMoney(QString::fromLatin1(priceParams[i]), Money::fromUnits(it.prices[i] * 1000));
        q.bindFlag(QStringLiteral("_sDecimal"), it.decimal);
        q.bindFlag(QStringLiteral("_sModifyPrice"), it.modifyPrice);
        q.bindInt(QStringLiteral("_sPress"), it.press);
        q.execSql();
    }

    const struct {
        const char* list;
        const char* label;
        const char* names[2];
    } staff[] = {{"cj_name", "冲卷人员", {"小刘", "小周"}},
                 {"jf_name", "机房人员", {"老王", "小吴"}},
                 {"dn_name", "电脑人员", {"小孙", "小郑"}},
                 {"sy_name", "摄影人员", {"老钱", "小冯"}}};
    for (const auto& list : staff) {
        for (const char* name : list.names) {
            q.setSql(QStringLiteral("INSERT INTO Config (CfgName, CfgValue, CfgMemo) "
                                    "VALUES (:_CfgName, :_CfgValue, :_CfgMemo)"));
            q.bindText(QStringLiteral("_CfgName"), QString::fromUtf8(list.list));
            q.bindText(QStringLiteral("_CfgValue"), QString::fromUtf8(name));
            q.bindText(QStringLiteral("_CfgMemo"), QString::fromUtf8(list.label));
            q.execSql();
        }
    }
}

}  // namespace

QString supervisorRefusal(const NewSupervisor& s) {
    if (s.user.trimmed().isEmpty()) return QStringLiteral("店长的用户名不能为空");
    if (s.user.trimmed().size() > kMaxSupervisorUserName)
        return QStringLiteral("用户名最多 %1 个字符 (登录窗口只能输入这么多)")
            .arg(kMaxSupervisorUserName);
    if (s.password.isEmpty()) return QStringLiteral("店长的密码不能为空");
    if (s.password.size() > kMaxSupervisorPassword)
        return QStringLiteral("密码最多 %1 个字符 (登录窗口只能输入这么多)")
            .arg(kMaxSupervisorPassword);
    return QString();
}

ShopDetails demoShopDetails() {
    return {QStringLiteral("示范彩扩冲印店"), QStringLiteral("幸福路88号"),
            QStringLiteral("010-12345678"), QStringLiteral("https://www.example.com/")};
}

void createShop(const QString& location, const QString& databasePassword,
                const NewSupervisor& supervisor, bool demo,
                const std::optional<ShopDetails>& details) {
    const bool onServer = Database::isServer(location);
    bool created = false;
    try {
        Database db;
        db.create(location);
        created = true;
        schema::create(db, databasePassword, QString::fromLatin1(kFirstBatchCode));
        Database::Transaction transaction(db);
        addOperator(db, {supervisor.user.trimmed(), supervisor.password});
        if (demo) addDemoData(db);
        if (details) ShopDetails::write(db, *details);
        transaction.commit();
        db.close();
    } catch (const DbError&) {
        // A half-made file would stand in the way of the next attempt.
        if (created && !onServer) {
            QFile::remove(location);
            QFile::remove(location + QStringLiteral("-journal"));
        }
        throw;
    }
}

int runCreateDatabase(const QStringList& arguments) {
    const bool demo = arguments.contains(QStringLiteral("--demo"));
    const QDir here = QDir::current();
    const Settings settings = Settings::load(here.path());
    // A shop on a server: the tables go into the database photodesk.ini names.
    const QString path = settings.databaseLocation(here.path());
    const bool onServer = Database::isServer(path);
    if (!onServer && QFileInfo::exists(path)) {
        say(QStringLiteral("%1 已经存在，不会覆盖它。要新建数据库，请在没有 DSDB.mdb 的文件夹里运行。")
                .arg(QDir::toNativeSeparators(path)));
        return 2;
    }
    NewSupervisor supervisor;
    if (!askSupervisor(supervisor)) return 3;

    // The demo shop's details, unless the settings file still holds the shop's own: those go
    // into the database at its first opening.
    std::optional<ShopDetails> details;
    if (demo && !ShopDetails::fromIni(here.filePath(Settings::fileName())).found)
        details = demoShopDetails();
    try {
        createShop(path, settings.databasePassword, supervisor, demo, details);
    } catch (const DbError& e) {
        say(QStringLiteral("数据库没有建立: %1").arg(e.message()));
        return 4;
    }

    std::printf("%s\n", QStringLiteral("已建立 %1 (店长: %2, 下一个流水号: %3)%4")
                            .arg(onServer ? engine::PgConnection::shown(path)
                                          : QDir::toNativeSeparators(path),
                                 supervisor.user,
                                 QString::fromLatin1(kFirstBatchCode),
                                 demo ? QStringLiteral("，含示范数据") : QString())
                            .toLocal8Bit()
                            .constData());
    return 0;
}

}  // namespace pd
