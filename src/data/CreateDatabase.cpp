/*
 * Makes a new shop database from the command line, as a local file or inside a database on a
 * server. runCreateDatabase settles everything that can be refused without a database first
 * (existing file, role name, supervisor, demo clerk), then hands the answers to createShop. That
 * one makes the tables, then writes the operators, demo rows and shop details in a single
 * transaction, and removes a local file it could not finish. The demo rows are tied together by
 * hand: jobs repeat the codes, names and prices of the demo customers and items, and carry the
 * clerk's operator code.
 */
#include "data/CreateDatabase.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "data/Clock.h"
#include "data/Database.h"
#include "data/DbError.h"
#include "data/Money.h"
#include "data/Passwords.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/SearchKeys.h"
#include "data/Settings.h"
#include "data/engine/PgConnection.h"
#include "data/Terminal.h"

namespace pd {
using terminal::askLine;
using terminal::say;

namespace {

// Both the counter's starting value given to schema::create and the number createShop returns when
// no demo jobs move it on.
const char* const kFirstBatchCode = "1";

// The supervisor's user name and password, from the environment or from the terminal; false
// when they cannot serve, after telling the person why.
bool askSupervisor(NewSupervisor& s) {
    // A variable that is set but empty still counts as given: nothing is asked, and
    // supervisorRefusal turns the empty name down below.
    if (qEnvironmentVariableIsSet("PHOTODESK_SUPERVISOR_USER"))
        s.user = qEnvironmentVariable("PHOTODESK_SUPERVISOR_USER").trimmed();
    else
        s.user = askLine(QStringLiteral("店长的用户名 (最多 %1 个字符): ").arg(kMaxSupervisorUserName),
                         false)
                     .trimmed();
    // The password is asked only for a name that can serve. With a bad name it stays empty, which
    // does no harm to the message: supervisorRefusal looks at the name first.
    if (!s.user.isEmpty() && s.user.size() <= kMaxSupervisorUserName) {
        if (qEnvironmentVariableIsSet("PHOTODESK_SUPERVISOR_PASSWORD")) {
            s.password = qEnvironmentVariable("PHOTODESK_SUPERVISOR_PASSWORD");
        } else {
            s.password = askLine(
                QStringLiteral("店长的密码 (最多 %1 个字符): ").arg(kMaxSupervisorPassword), true);
            // The second entry guards against a typing slip, so it is wanted only from a person at
            // a terminal. Piped input gives the password once, and a script must not supply a
            // second line.
            if (isatty(STDIN_FILENO) &&
                askLine(QStringLiteral("再输入一次密码: "), true) != s.password) {
                say(QStringLiteral("两次输入的密码不一致，数据库没有建立。"));
                return false;
            }
        }
    }
    // Values from the environment and typed ones meet the same check here, the length of the
    // password included.
    const QString refusal = supervisorRefusal(s);
    if (!refusal.isEmpty()) {
        say(refusal + QStringLiteral("，数据库没有建立。"));
        return false;
    }
    return true;
}

// Writes one operator row, hashing the password on the way in. The defaults describe the
// supervisor (code 01, grade 1); createShop passes other values for the clerk. It opens no
// transaction of its own and relies on the caller's.
void addOperator(Database& db, const NewSupervisor& s, const QString& name = QStringLiteral("店长"),
                 const QString& code = QStringLiteral("01"), int grade = 1) {
    Query q(db, QStringLiteral("CreateDatabase"));
    q.setSql(QStringLiteral(
        "INSERT INTO Operation (oUserName, oPassword, oName, oCode, oGrade) "
        "VALUES (:_oUserName, :_oPassword, :_oName, :_oCode, :_oGrade)"));
    q.bindText(QStringLiteral("_oUserName"), s.user);
    q.bindText(QStringLiteral("_oPassword"), passwords::hash(s.password));
    q.bindText(QStringLiteral("_oName"), name);
    q.bindText(QStringLiteral("_oCode"), code);
    q.bindInt(QStringLiteral("_oGrade"), grade);
    q.execSql();
}

// The demo shop's clerk, an ordinary operator (grade 3) to practise the front desk with: the
// user name and password from PHOTODESK_CLERK_USER and PHOTODESK_CLERK_PASSWORD, or "clerk" and
// a password made up here (never one written into the program). False, after saying why, when
// the given ones cannot serve or are the supervisor's name.
bool demoClerk(const NewSupervisor& supervisor, NewSupervisor& clerk, bool& generated) {
    clerk.user = qEnvironmentVariableIsSet("PHOTODESK_CLERK_USER")
                     ? qEnvironmentVariable("PHOTODESK_CLERK_USER").trimmed()
                     : QStringLiteral("clerk");
    // Remembered for the end of runCreateDatabase, which prints the password only when it was made
    // up here; one given through the environment is not shown back.
    generated = !qEnvironmentVariableIsSet("PHOTODESK_CLERK_PASSWORD");
    clerk.password = generated ? passwords::generate(8)
                               : qEnvironmentVariable("PHOTODESK_CLERK_PASSWORD");
    // The comparison ignores case, so a clerk "Boss" is refused beside a supervisor "boss". The
    // supervisor's name must already be settled and trimmed, which is why askSupervisor runs
    // before this.
    if (clerk.user.isEmpty() || clerk.user.size() > kMaxSupervisorUserName ||
        clerk.user.compare(supervisor.user, Qt::CaseInsensitive) == 0) {
        say(QStringLiteral("营业员的用户名须是 1 到 %1 个字符，且与店长的不同，数据库没有建立。")
                .arg(kMaxSupervisorUserName));
        return false;
    }
    if (clerk.password.isEmpty() || clerk.password.size() > kMaxSupervisorPassword) {
        say(QStringLiteral("营业员的密码须是 1 到 %1 个字符，数据库没有建立。").arg(kMaxSupervisorPassword));
        return false;
    }
    return true;
}

// One row of the demo customer table. The code needs at least five characters with a digit as the
// fifth, because addDemoData works out a birthday from it.
struct DemoCustomer {
    const char* code;
    const char* name;
    const char* priceType;
    bool credit;
    bool birthdayToday;
    const char* company;
    const char* telephone;
};

// One row of the demo catalogue. Only codes beginning with "C" are counted as stock
// (stock::isStockItem), so the others carry a stock of 0.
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

// Fills the customers, the catalogue and the staff lists through one Query, whose statement is
// replaced and bound afresh for each row. Run inside createShop's transaction, so a failure at any
// row keeps none of them.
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
        // One customer has a birthday on the day the shop is made, exactly 28 years back. The rest
        // get the 11th of a month taken from the last digit of the code: C0003 gives 1 + 3, so 11
        // April 1985. Digits 0 to 9 give months 1 to 10, all valid.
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
    // The order must follow DemoItem::prices, since the loop below pairs the two arrays by index;
    // swapping two names here would silently store prices under the wrong price type.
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
        // Items with stock get a minimum of 5, the others 0.
        q.bindInt(QStringLiteral("_sMinNumber"), it.stock > 0 ? 5 : 0);
        // The cost is set at 70% of the lowest price, the trade VIP one. A jiao is 1000 units of
        // 1/10000 yuan, so multiplying by 700 takes the share and converts at once: T001 has 70
        // jiao, giving 49000 units, or 4.90 yuan.
        q.bindMoney(QStringLiteral("_sCostPrice"), Money::fromUnits(it.prices[5] * 700));
        for (int i = 0; i < 6; ++i)
            q.bindMoney(QString::fromLatin1(priceParams[i]), Money::fromUnits(it.prices[i] * 1000));
        q.bindFlag(QStringLiteral("_sDecimal"), it.decimal);
        q.bindFlag(QStringLiteral("_sModifyPrice"), it.modifyPrice);
        q.bindInt(QStringLiteral("_sPress"), it.press);
        q.execSql();
    }

    // A staff list is kept as several Config rows sharing one CfgName, one row per person, with
    // the label repeated in each. These four lists of two names become eight rows.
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
    // The demo's customers and items are found by their initials and numbers from the start.
    searchkeys::refresh(db);
}

// A few jobs taken in yesterday and not yet picked up, to practise the pickup page on: one to
// pay in full, one prepaid in part, one paid in full beforehand, one on a credit customer's
// monthly account. Each stands as an intake commit leaves it (header, lines, reminder), and
// the serial counter follows them.
struct DemoLine {
    // One line of a demo job. Name, unit and price are stored as written here, with no look-up in
    // the catalogue, so a change to a DemoItem has to be repeated in the lines that use it.
    const char* code;
    const char* name;
    const char* unit;
    int quantity;
    int64_t priceJiao;  // the price of the job's price type, in jiao
};

// One demo job. The customer's name, price type and credit flag are copies of the DemoCustomer row
// with the same code and have to be kept equal to it by hand.
struct DemoJob {
    const char* batchCode;
    const char* customerCode;  // "" for a walk-in customer
    const char* customerName;
    const char* priceType;
    bool credit;
    const char* acceptTime;
    const char* pickupTime;
    int64_t beforePayJiao;
    bool reminder;
    std::vector<DemoLine> lines;
};

// Returns the serial number the counter holds after them.
QString addDemoJobs(Database& db) {
    // The jobs are dated the day before creation, so their "tomorrow" pickups fall on the day the
    // shop is first used.
    const QDate yesterday = clock::today().addDays(-1);
    // The totals come to 92.00, 68.00, 20.00 and 170.00 yuan. Job 2 has 10.00 prepaid and 58.00
    // left to pay; job 3 has its whole 20.00 prepaid. The batch codes must run from 1 without a
    // gap, because the counter is set from the number of jobs.
    const std::vector<DemoJob> jobs = {
        {"1", "C0001", "王小明", "门市价", false, "09:40", "明天上午", 0, true,
         {{"T001", "彩色胶卷冲洗", "卷", 2, 100}, {"T002", "5寸彩色扩印", "张", 72, 10}}},
        {"2", "C0003", "张建国", "行业价", false, "10:15", "明天下午", 100, true,
         {{"D001", "数码照片6寸", "张", 40, 11}, {"D002", "数码放大12寸", "张", 2, 120}}},
        {"3", "", "", "", false, "11:05", "隔天", 200, false,
         {{"S001", "证件照制作", "组", 1, 200}}},
        {"4", "C0006", "红星广告公司", "行业VIP价", true, "15:30", "隔天", 0, false,
         {{"D002", "数码放大12寸", "张", 10, 110}, {"R001", "反转片冲洗", "卷", 3, 200}}},
    };
    Query q(db, QStringLiteral("CreateDatabase"));
    for (const DemoJob& job : jobs) {
        const QString batchCode = QString::fromLatin1(job.batchCode);
        Money total;
        for (const DemoLine& line : job.lines) {
            const Money price = Money::fromUnits(line.priceJiao * 1000);
            // Amounts are computed and summed here rather than typed in, so the header's bSumMoney
            // and the reminder's agree with the lines. Job 1: 2 × 10.00 + 72 × 1.00 = 92.00.
            const Money amount = price.timesInt(line.quantity);
            total += amount;
            q.setSql(QStringLiteral(
                "INSERT INTO BusinessSec (bBatchCode, sCode, sName, bNumber, sUnit, bPrice, bMoney, "
                "bPress, bMemo) VALUES (:_bBatchCode, :_sCode, :_sName, :_bNumber, :_sUnit, :_bPrice, "
                ":_bMoney, :_bPress, :_bMemo)"));
            q.bindText(QStringLiteral("_bBatchCode"), batchCode);
            q.bindText(QStringLiteral("_sCode"), QString::fromLatin1(line.code));
            q.bindText(QStringLiteral("_sName"), QString::fromUtf8(line.name));
            q.bindInt(QStringLiteral("_bNumber"), line.quantity);
            q.bindText(QStringLiteral("_sUnit"), QString::fromUtf8(line.unit));
            q.bindMoney(QStringLiteral("_bPrice"), price);
            q.bindMoney(QStringLiteral("_bMoney"), amount);
            q.bindFlag(QStringLiteral("_bPress"), false);
            q.bindText(QStringLiteral("_bMemo"), QString());
            q.execSql();
        }
        // The header keeps the acceptance time as text, while the reminder needs a real moment;
        // this parsed value serves the reminder alone. The text must have the form HH:mm, as in
        // "09:40", or the time is invalid.
        const QTime at = QTime::fromString(QString::fromLatin1(job.acceptTime), QStringLiteral("HH:mm"));
        q.setSql(QStringLiteral(
            "INSERT INTO BusinessMain (bBatchCode, cCode, cName, cPriceType, cDiscount, cIfChalkItUp, "
            "bAcceptDate, bAcceptTime, bGetTime, bSumMoney, bBeforePay, oCode, bHint, cjname, jfname, "
            "dnname, syname) VALUES (:_bBatchCode, :_cCode, :_cName, :_cPriceType, :_cDiscount, "
            ":_cIfChalkItUp, :_bAcceptDate, :_bAcceptTime, :_bGetTime, :_bSumMoney, :_bBeforePay, "
            ":_oCode, :_bHint, :_cjname, :_jfname, :_dnname, :_syname)"));
        q.bindText(QStringLiteral("_bBatchCode"), batchCode);
        q.bindText(QStringLiteral("_cCode"), QString::fromLatin1(job.customerCode));
        q.bindText(QStringLiteral("_cName"), QString::fromUtf8(job.customerName));
        q.bindText(QStringLiteral("_cPriceType"), QString::fromUtf8(job.priceType));
        q.bindInt(QStringLiteral("_cDiscount"), 10);
        q.bindFlag(QStringLiteral("_cIfChalkItUp"), job.credit);
        q.bindDate(QStringLiteral("_bAcceptDate"), yesterday);
        q.bindText(QStringLiteral("_bAcceptTime"), QString::fromLatin1(job.acceptTime));
        q.bindText(QStringLiteral("_bGetTime"), QString::fromUtf8(job.pickupTime));
        q.bindMoney(QStringLiteral("_bSumMoney"), total);
        q.bindMoney(QStringLiteral("_bBeforePay"), Money::fromUnits(job.beforePayJiao * 1000));
        // The code createShop gives the demo clerk; the two must stay the same for the jobs to
        // belong to an operator who exists.
        q.bindText(QStringLiteral("_oCode"), QStringLiteral("02"));
        q.bindFlag(QStringLiteral("_bHint"), job.reminder);
        for (const char* staff : {"_cjname", "_jfname", "_dnname", "_syname"})
            q.bindText(QString::fromLatin1(staff), QString());
        q.execSql();
        // Only jobs 1 and 2 ask for a reminder, matching the bHint flag just written in their
        // headers.
        if (job.reminder) {
            q.setSql(QStringLiteral(
                "INSERT INTO Hint (bBatchCode, cCode, cName, bAcceptTime, bGetTime, bSumMoney) "
                "VALUES (:_bBatchCode, :_cCode, :_cName, :_bAcceptTime, :_bGetTime, :_bSumMoney)"));
            q.bindText(QStringLiteral("_bBatchCode"), batchCode);
            q.bindText(QStringLiteral("_cCode"), QString::fromLatin1(job.customerCode));
            q.bindText(QStringLiteral("_cName"), QString::fromUtf8(job.customerName));
            q.bindDateTime(QStringLiteral("_bAcceptTime"), QDateTime(yesterday, at));
            // The pickup moment is the day after intake, which is today: 08:00 for the morning
            // wording, 14:00 for any other text. Job 1 is therefore due at 08:00 and job 2 at
            // 14:00. The text is matched exactly, so a new wording for a morning pickup would land
            // in the afternoon.
            q.bindDateTime(QStringLiteral("_bGetTime"),
                           QDateTime(yesterday.addDays(1),
                                     QTime(QString::fromUtf8(job.pickupTime) ==
                                                   QStringLiteral("明天上午")
                                               ? 8
                                               : 14,
                                           0)));
            q.bindMoney(QStringLiteral("_bSumMoney"), total);
            q.execSql();
        }
    }
    // An update, not an insert: the counter's row has to be there already, so this runs after
    // schema::create.
    q.setSql(QStringLiteral("UPDATE Config SET CfgValue=:_CfgValue WHERE CfgName=:_CfgName"));
    // Four jobs use up the numbers 1 to 4, so the next one is 5. createShop hands this text on to
    // be shown to the person making the shop.
    const QString next = QString::number(jobs.size() + 1);
    q.bindText(QStringLiteral("_CfgValue"), next);
    q.bindText(QStringLiteral("_CfgName"), QStringLiteral("_batchcode"));
    q.execSql();
    return next;
}

// The desks' role named by `--desk-role=NAME`, else the program's; empty (after saying why) when
// the name cannot serve.
QString deskRoleOf(const QStringList& arguments) {
    // Without the argument the default stays; when it is given more than once, the last one wins.
    // 12 is the length of "--desk-role=", and an argument with nothing after the sign leaves an
    // empty name for the check below.
    QString role = schema::kDeskRole;
    for (const QString& a : arguments)
        if (a.startsWith(QLatin1String("--desk-role="))) role = a.mid(12).trimmed();
    if (!schema::isRoleName(role)) {
        say(QStringLiteral("收银台登录的名字“%1”不能用: 只能由小写字母、数字和下划线组成，以字母或下划线"
                           "开头，最长63个字符。数据库没有建立。")
                .arg(role));
        return QString();
    }
    return role;
}

// Whether the server has the desks' role (DbError, saying what the server's administrator runs
// first, when it has none and this login may not make it). Nothing is made either way.
bool deskRoleThere(Database& db, const QString& role) {
    // Both questions go in one statement of two counts, which gives exactly one row, so the result
    // is read without testing for an empty one. A superuser may create roles even without the
    // create-role attribute, hence the two conditions for Maker.
    Query q(db, QStringLiteral("Roles"));
    q.setSql(QStringLiteral("Select (Select Count(*) From pg_roles Where rolname = :_role) As There, "
                            "(Select Count(*) From pg_roles Where rolname = current_user And "
                            "(rolcreaterole Or rolsuper)) As Maker"));
    q.bindText(QStringLiteral("_role"), role);
    q.open();
    // An existing role settles it, whatever this login may do. Only when the role is absent does
    // the right to make it matter, and false tells the caller that it still has to be made.
    if (q.integer(QStringLiteral("There")) > 0) return true;
    if (q.integer(QStringLiteral("Maker")) > 0) return false;
    throw DbError(QStringLiteral("服务器上还没有收银台的登录 %1，这个登录也无权建立它。请服务器管理员先运行:\n"
                                 "    runuser -u postgres -- createuser --pwprompt %1\n"
                                 "再运行一次").arg(role));
}

}  // namespace

// Gives the first reason found, name before password. The name is judged trimmed, as it will be
// stored; the password is taken as it is, so spaces count towards its length. The texts end
// without punctuation because askSupervisor adds the rest of the sentence.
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

// Makes the shop and returns the next serial number. The names and passwords are not examined
// here: runCreateDatabase has already put them through askSupervisor and demoClerk, and another
// caller has to check them too. On a DbError the half-made local file is removed and the error
// passed on.
QString createShop(const QString& location, const QString& databasePassword,
                   const NewSupervisor& supervisor, bool demo,
                   const std::optional<ShopDetails>& details,
                   const std::optional<NewSupervisor>& clerk, const QString& deskRole,
                   bool* deskRoleWasThere) {
    const bool onServer = Database::isServer(location);
    // Set only after create has returned, so an error inside create, for instance over a file that
    // is already there, never leads the handler below to delete a file this call did not make.
    bool created = false;
    QString nextBatchCode = QString::fromLatin1(kFirstBatchCode);
    try {
        Database db;
        db.create(location);
        created = true;
        // A local file has no logins, so it counts as having the role. On a server this must be
        // asked before schema::create, which is given the role: asked later, the answer could no
        // longer tell a role that was there from a new one.
        const bool roleWasThere = !onServer || deskRoleThere(db, deskRole);
        if (deskRoleWasThere) *deskRoleWasThere = roleWasThere;
        schema::create(db, databasePassword, QString::fromLatin1(kFirstBatchCode), deskRole);
        // Begins once the tables stand. The operators, demo rows and details are committed
        // together, so no shop is left with demo data but without its supervisor.
        Database::Transaction transaction(db);
        addOperator(db, {supervisor.user.trimmed(), supervisor.password});
        if (demo) {
            addDemoData(db);
            nextBatchCode = addDemoJobs(db);
        }
        // Code 02 is the one the demo jobs carry, and grade 3 makes an ordinary operator.
        if (clerk) addOperator(db, *clerk, QStringLiteral("营业员小王"), QStringLiteral("02"), 3);
        if (details) ShopDetails::write(db, *details);
        transaction.commit();
        db.close();
    } catch (const DbError&) {
        // A half-made file would stand in the way of the next attempt.
        if (created && !onServer) {
            // The Database object lived inside the try block and is already destroyed here, so the
            // file is no longer held by it when it is removed. On a server nothing is deleted: the
            // database itself belongs to the server.
            QFile::remove(location);
            // The journal goes with its file; left behind, it would lie beside the next database
            // made under the same name.
            QFile::remove(location + QStringLiteral("-journal"));
        }
        throw;
    }
    return nextBatchCode;
}

// The command's exit codes: 0 when the shop is made, 2 when the file exists or the role name
// cannot serve, 3 when the supervisor's or clerk's name or password is refused, 4 when the
// database reports an error. Codes 2 and 3 are returned before anything is created.
int runCreateDatabase(const QStringList& arguments) {
    const bool demo = arguments.contains(QStringLiteral("--demo"));
    const QDir here = QDir::current();
    const Settings settings = Settings::load(here.path());
    // A shop on a server: the tables go into the database photodesk.ini names.
    const QString path = settings.databaseLocation(here.path());
    const bool onServer = Database::isServer(path);
    // Tested before any question is put, so nobody types a password for nothing. A server location
    // is no file path, so the test is left out for it.
    if (!onServer && QFileInfo::exists(path)) {
        say(QStringLiteral("%1 已经存在，不会覆盖它。要新建数据库，请在没有 DSDB.mdb 的文件夹里运行。")
                .arg(QDir::toNativeSeparators(path)));
        return 2;
    }
    // Empty has two meanings kept apart by onServer: for a local file no role is needed, on a
    // server deskRoleOf has refused the name and said why.
    const QString deskRole = onServer ? deskRoleOf(arguments) : QString();
    if (onServer && deskRole.isEmpty()) return 2;
    NewSupervisor supervisor;
    if (!askSupervisor(supervisor)) return 3;
    NewSupervisor clerk;
    bool clerkPasswordMadeUp = false;
    if (demo && !demoClerk(supervisor, clerk, clerkPasswordMadeUp)) return 3;

    // The demo shop's details, unless the settings file still holds the shop's own: those go
    // into the database at its first opening.
    std::optional<ShopDetails> details;
    // When the settings file does hold details, the optional stays empty and createShop writes
    // none, leaving the shop's own to be taken over.
    if (demo && !ShopDetails::fromIni(here.filePath(Settings::fileName())).found)
        details = demoShopDetails();
    QString nextBatchCode;
    bool roleWasThere = true;
    try {
        // The clerk is passed only for a demo shop, as demoClerk has filled it in only then. For a
        // local file deskRole is empty, so the default role name goes in its place.
        nextBatchCode = createShop(path, settings.databasePassword, supervisor, demo, details,
                                   demo ? std::optional<NewSupervisor>(clerk) : std::nullopt,
                                   onServer ? deskRole : schema::kDeskRole, &roleWasThere);
    } catch (const DbError& e) {
        say(QStringLiteral("数据库没有建立: %1").arg(e.message()));
        // The person at the terminal sets the server up: libpq's or the engine's own reason
        // (an address, a refused login, a missing extension) says what to mend.
        if (!e.detail().isEmpty()) say(QStringLiteral("原因: %1").arg(e.detail()));
        return 4;
    }

    // The text goes through "%s", so a percent sign in a path or name is printed as it is. The
    // four values are filled in by one arg call, which keeps a "%2" inside a path from being taken
    // for a placeholder. The number of demo jobs is written out in the message and must be changed
    // along with the list in addDemoJobs.
    std::printf("%s\n", QStringLiteral("已建立 %1 (店长: %2, 下一个流水号: %3)%4")
                            .arg(onServer ? engine::PgConnection::shown(path)
                                          : QDir::toNativeSeparators(path),
                                 supervisor.user,
                                 nextBatchCode,
                                 demo ? QStringLiteral("，含示范数据和 4 笔未取的收件") : QString())
                            .toLocal8Bit()
                            .constData());
    // A role made during this run has no password yet, so the desks cannot use it for a password
    // login until the administrator sets one; roleWasThere decides whether that instruction is
    // added.
    if (onServer)
        std::printf("%s\n", (QStringLiteral("收银台的登录: %1 (只能读写数据，不能改动表)。各收银台的 "
                                             "photodesk.ini 用它连接: user=%1").arg(deskRole) +
                             (roleWasThere ? QString()
                                           : QStringLiteral("。它是刚建立的，还没有密码: 请服务器管理员运行 "
                                                            "runuser -u postgres -- psql -c '\\password %1'")
                                                 .arg(deskRole)))
                                .toLocal8Bit()
                                .constData());
    // A password made up here is told once, to the person making the shop: nowhere else has it.
    if (demo)
        std::printf("%s\n", (QStringLiteral("营业员: %1").arg(clerk.user) +
                             (clerkPasswordMadeUp ? QStringLiteral(", 密码: %1").arg(clerk.password)
                                                  : QString()))
                                .toLocal8Bit()
                                .constData());
    return 0;
}

}  // namespace pd
