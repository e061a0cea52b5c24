#include "data/DataModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>

#include "data/Audit.h"
#include "data/Clock.h"
#include "data/Log.h"
#include "data/OpeningHold.h"
#include "data/Passwords.h"
#include "data/PrivateFiles.h"
#include "data/Schema.h"
#include "data/schema/SchemaSteps.h"

namespace pd {

TDM* DM = nullptr;

namespace {
const char* const kReadCounter = "Select CfgValue From Config Where CfgName=:_CfgName";
const char* const kWriteCounter = "Update Config Set CfgValue=:_CfgValue Where CfgName=:_CfgName";
// The sum to a millionth: a DOUBLE column's floating-point sum of 10, -2.5 and -7.4 is not 0.1.
const char* const kLowerStock =
    "Update Service Set sNumber=pd_quantity(Coalesce(sNumber,0)+:_sNumber) Where sCode=:_sCode";
const char* const kAddSpending =
    "Update Customer Set cAddUpMoney=Coalesce(cAddUpMoney,0)+:_cAddUpMoney Where cCode=:_cCode";
constexpr qint64 kLargestSerial = 999999999999LL;  // 12 digits, what the serial dialog admits

// The checked spelling of a table or column for SQL text; anything else is refused here so that
// no name from outside ever reaches a statement.
QString checkedTable(const QString& table) {
    const QString name = schema::tableName(table);
    if (name.isEmpty()) throw DbError(QStringLiteral("数据库中没有表“%1”").arg(table));
    return name;
}
QString checkedColumn(const QString& table, const QString& column) {
    const QString name = schema::columnName(table, column);
    if (name.isEmpty())
        throw DbError(QStringLiteral("表“%1”中没有列“%2”").arg(table, column));
    return name;
}
}  // namespace

namespace {
// A file of an earlier version is copied into Bak before its steps run, as it stands: with the
// copy the shop can go back to the program it had (a newer package that disappoints), and the
// upgrade of a file it cannot do without one does not happen.
void backUpBeforeUpgrade(Database& db, const QString& directory) {
    if (db.onServer()) return;
    const int version = schema::fileVersion(db);
    if (version >= schema::currentVersion()) return;
    const QDir dir(directory);
    const QString folder = dir.filePath(QStringLiteral("Bak"));
    files::makePrivateFolder(folder);
    const QString target = QDir(folder).filePath(
        QStringLiteral("DSDB_") + QLocale::c().toString(clock::now(), QStringLiteral("yyMMddHHmmss")) +
        QStringLiteral(".mdb"));
    try {
        db.backupTo(target);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("数据库需要更新到新的格式,但更新前的备份未能完成,数据库没有改动: ") +
                          e.message(),
                      e.detail(), e.cause());
    }
    log::write(QStringLiteral("更新数据库"),
               QStringLiteral("版本 %1 的数据库在更新到版本 %2 之前已备份为 %3")
                   .arg(version)
                   .arg(schema::currentVersion())
                   .arg(target));
}

// The log goes beside the database, from before it is opened (a refusal is logged too).
QString logBeside(const QString& directory) {
    log::setDirectory(directory);
    return directory;
}

// A kill during a restore may leave its staged copy, as large as the database, beside the file.
// The rename that puts a copy in place is all or nothing, so the file is the database as it was
// before that restore: the copy is removed (it is a copy of one in Bak, still there), never put
// in place unasked. Called under the opening hold, so no restore is staging one now.
void removeCopyOfInterruptedRestore(const QString& databasePath) {
    const QString staged = OpeningHold::stagedCopyOf(databasePath);
    if (!QFileInfo::exists(staged) || !QFileInfo::exists(databasePath)) return;
    const QString said =
        QFile::remove(staged)
            ? QStringLiteral("上次恢复数据库没有完成(程序被中断),数据库仍是恢复前的;留下的“%1”已删除。")
            : QStringLiteral("上次恢复数据库没有完成(程序被中断),数据库仍是恢复前的;留下的“%1”无法删除。");
    const QString text = said.arg(QDir::toNativeSeparators(staged));
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    log::write(QStringLiteral("恢复数据库"), text);
}

}  // namespace

TDM::TDM(const QString& directory, bool restoreHoldsTheFile)
    : directory_(logBeside(directory)), settings(Settings::load(directory)) {
    const QString location = settings.databaseLocation(directory);
    const bool inFile = !Database::isServer(location);
    {
        // From before the file is opened until this desk is on its list of desks: a restore
        // either sees this desk, or has put its copy in place before this desk opens it.
        std::unique_ptr<OpeningHold> hold;
        if (inFile && !restoreHoldsTheFile)
            hold = std::make_unique<OpeningHold>(location, OpeningHold::Kind::Opening);
        if (inFile) removeCopyOfInterruptedRestore(location);
        DSDB.open(location, settings.databasePassword);
        // A file made by an earlier version of the program is brought up to date before any
        // window reads it; one that cannot be (or is newer than this program) is refused
        // untouched.
        // A copy of it is saved first (on a server the upgrade makes its own dump).
        backUpBeforeUpgrade(DSDB, directory);
        schema::upgrade(DSDB, QDir(directory).filePath(QStringLiteral("Bak")));
        // This program becomes a desk of the shop: desks gone without closing are cleared with
        // their pending lines, and the heartbeat says from now on that this one runs.
        desk.open();
    }
    // The shop's details are the database's; an INI of an earlier desk hands its own over once.
    ShopDetails::takeFromIniOnce(DSDB, QDir(directory).filePath(Settings::fileName()));
    shop = ShopDetails::read(DSDB);
    // The shop's database and its copies are no one else's to read.
    files::warnAboutFilesOpenToOthers(directory, inFile);
    if (inFile) {
        // The whole file is checked once the login window is up, on a copy and a thread of
        // its own.
        damageCheckDelay_.setSingleShot(true);
        damageCheckDelay_.setInterval(DamageCheck::kDelayMs);
        connect(&damageCheckDelay_, &QTimer::timeout, this, [this] { checkForDamageNow(); });
        connect(&damageCheck_, &DamageCheck::finished, this,
                [this](const DamageReport& report) { damageCheckFinished(report); });
        damageCheckDelay_.start();
    }
    heartbeat_.setInterval(DeskRow::kHeartbeatSeconds * 1000);
    connect(&heartbeat_, &QTimer::timeout, this, [this] {
        desk.beat();
        rereadShop();
    });
    heartbeat_.start();
    // A rolled-back operation may have posted rows into datasets a window shows: they are read
    // again, so no window shows what was never stored.
    DSDB.setAfterRollback([this] { rereadShownDatasets(); });

    BusinessSec_Temp.setSql(
        QStringLiteral("Select * From BusinessSec_Temp Where bDeskKey=:_bDeskKey"));
    BusinessSec_Temp.bindText(QStringLiteral("_bDeskKey"), deskKey());
    Service.setSql(QStringLiteral("Select * From Service"));
    Customer.setSql(QStringLiteral("Select * From Customer Order By cCode"));
    SelectService.setSql(QStringLiteral("Select * From Service"));
    SelectCustomer.setSql(QStringLiteral("Select * From Customer"));
    BusinessMain.setSql(QStringLiteral("Select * From BusinessMain"));
    BusinessSec.setSql(QStringLiteral("Select * From BusinessSec"));
    Operation.setSql(QStringLiteral("Select * From Operation"));
    BusinessSec_.setSql(QStringLiteral("Select * From BusinessSec Where bBatchCode=:bBatchCode"));
    UseLog.setSql(QStringLiteral("Select * From UseLog"));
    BusinessMainBAK.setSql(QStringLiteral("Select * From BusinessMainBAK"));
    BusinessSecBAK.setSql(
        QStringLiteral("Select * From BusinessSecBAK Where bBatchCode=:bBatchCode"));
    Hint.setSql(QStringLiteral("Select * From Hint"));
    ReturnMoney.setSql(QStringLiteral(
        "Select * From BusinessMainBAK Where (cIfChalkItUp=False) And "
        "(bSumMoney+bBeforePay>bPay) Order By bBatchCode"));
    ServiceTotal.clearSql();
    ServiceTotal.addSql(QStringLiteral("SELECT cCode, cName, Sum(bSumMoney) AS TotalMoney"));
    ServiceTotal.addSql(QStringLiteral("FROM BusinessMainBAK"));
    ServiceTotal.addSql(QStringLiteral("GROUP BY cCode, cName"));
    ServiceTotal.addSql(QStringLiteral("ORDER BY Sum(bSumMoney) DESC;"));
    WareFind.clearSql();
    WareFind.addSql(QStringLiteral("SELECT * FROM BusinessSecBAK"));
    WareFind.addSql(QStringLiteral("WHERE sCode Like 'C%'"));
    WareFind.addSql(QStringLiteral("ORDER BY sCode"));
    Config.setSql(QStringLiteral("Select * From Config"));
    DayClose.setSql(QStringLiteral("Select * From DayClose"));
    Audit.setSql(QStringLiteral("Select * From Audit Order By auTime Desc"));

    Service.beforePost = [this](Query& dataset) { ServiceBeforePost(dataset); };
    BusinessSec_.setMaster(&BusinessMain);
    BusinessSecBAK.setMaster(&BusinessMainBAK);
    // Deleting customers, items, operators or reminders, and operators' grades and passwords,
    // leave their rows in the audit trail whichever window does it.
    audit::watchSensitiveRows(*this);

    DM = this;
}

TDM::~TDM() {
    heartbeat_.stop();
    damageCheckDelay_.stop();
    damageCheck_.stop();
    // Before the connection they run on goes (they are declared before it).
    kept_.clear();
    for (Query* q : {&BusinessSec_Temp, &Temp}) {
        try {
            q->close();
        } catch (...) {
        }
    }
    desk.release();
    if (DM == this) DM = nullptr;
    if (log::path() == QDir(directory_).filePath(log::fileName())) log::setDirectory(QString());
}

void TDM::checkForDamageNow() {
    damageCheckDelay_.stop();
    if (DSDB.isOpen() && !DSDB.onServer()) damageCheck_.start(DSDB.path());
}

void TDM::damageCheckFinished(const DamageReport& report) {
    if (!report.damaged) {
        if (!report.error.isEmpty())
            log::write(QStringLiteral("检查数据库"),
                       QStringLiteral("数据库完整性检查未能进行: ") + report.error);
        return;
    }
    DSDB.refuseWrites(report.detail());
    // Its heartbeat is a write too: the desk's row stays as it was (gone with this process).
    heartbeat_.stop();
    log::write(QStringLiteral("检查数据库"),
               QStringLiteral("数据库文件已损坏,本收银台不再写入: ") + report.detail());
    emit damageFound(report.detail());
}

void TDM::rereadShownDatasets() {
    Query* const shown[] = {&BusinessSec_Temp, &Service,         &Customer,    &SelectService,
                            &SelectCustomer,   &BusinessMain,    &BusinessSec, &Operation,
                            &UseLog,           &BusinessMainBAK, &Hint,        &ReturnMoney,
                            &ServiceTotal,     &WareFind,        &Config,      &BusinessSec_,
                            &BusinessSecBAK,   &DayClose,        &Audit,       &Finished};
    for (Query* q : shown) {
        // A row being typed into is the clerk's, not the failed operation's.
        if (!q->isOpen() || q->state() != Query::State::Browse) continue;
        try {
            q->refresh();
        } catch (...) {
            // Rows that cannot be read again are not shown at all.
            try {
                q->close();
            } catch (...) {
            }
        }
    }
}

bool TDM::rereadShop() noexcept {
    // Never in the middle of an operation: its transaction's reads are its own.
    if (DSDB.inTransaction()) return false;
    try {
        shop = ShopDetails::read(DSDB);
        return true;
    } catch (...) {
        return false;
    }
}

void TDM::preparePendingLines() {
    BusinessSec_Temp.close();
    BusinessSec_Temp.setSql(
        QStringLiteral("Select * From BusinessSec_Temp Where bDeskKey=:_bDeskKey"));
    BusinessSec_Temp.bindText(QStringLiteral("_bDeskKey"), deskKey());
}

void TDM::openPendingLines() {
    preparePendingLines();
    BusinessSec_Temp.open();
}

Query& TDM::kept(const char* sql) {
    auto& q = kept_[sql];
    if (!q) {
        q = std::make_unique<Query>(DSDB, QStringLiteral("Temp"));
        q->setSql(QString::fromUtf8(sql));
    }
    return *q;
}

void TDM::closeKept() {
    for (auto& [text, q] : kept_) {
        try {
            q->close();
        } catch (...) {
        }
    }
}

Query* TDM::dataSource(const QString& dataSourceName) {
    Query* const queries[] = {
        &BusinessSec_Temp, &Service,        &Customer,  &SelectService, &SelectCustomer,
        &BusinessMain,     &BusinessSec,    &Operation, &BusinessSec_,  &UseLog,
        &BusinessMainBAK,  &BusinessSecBAK, &Hint,      &ReturnMoney,   &ServiceTotal,
        &WareFind,         &Config,         &DayClose,  &Audit,         &Finished};
    for (Query* q : queries)
        if (dataSourceName.compare(QStringLiteral("DS") + q->name(), Qt::CaseInsensitive) == 0)
            return q;
    return nullptr;
}

double TDM::StrToFloatF(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return 0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !qIsFinite(value))
        throw ConversionError(QStringLiteral("“%1”不是有效的数字").arg(text));
    return value;
}

std::optional<QString> TDM::readCounter() {
    // Inside an operation's transaction the counter's row is held until it ends (on a server;
    // the file's write lock holds it already).
    DSDB.lockRows(QStringLiteral("Config"), QStringLiteral("CfgName"), QStringLiteral("_batchcode"));
    // Read at every commit: a statement kept for it.
    Query& q = kept(kReadCounter);
    q.bindText(QStringLiteral("_CfgName"), QStringLiteral("_batchcode"));
    q.open();
    std::optional<QString> value;
    if (!q.isEmpty()) value = q.text(QStringLiteral("CfgValue"));
    q.close();
    return value;
}

QString TDM::GetBatchCode() { return readCounter().value_or(QString()); }

QString TDM::NextBatchCode() {
    const std::optional<QString> stored = readCounter();
    return stored ? batchCodeAfter(*stored) : QString();
}

QString TDM::batchCodeAfter(const QString& stored) {
    // The counter is a decimal whole number; leading zeros go at the first advance
    // ("0099" -> "100"). It advances in 64 bits, so every 12-digit serial can move on but the
    // last one.
    const QString digits = stored.trimmed();
    bool allDigits = !digits.isEmpty();
    for (QChar c : digits)
        if (c < u'0' || c > u'9') allDigits = false;
    if (!allDigits)
        throw ConversionError(
            QStringLiteral("流水号“%1”不是十进制整数，无法递增").arg(stored));
    qsizetype firstNonZero = 0;
    while (firstNonZero < digits.size() - 1 && digits[firstNonZero] == u'0') ++firstNonZero;
    const QString significant = digits.mid(firstNonZero);
    const qint64 value = significant.size() <= 12 ? significant.toLongLong() : kLargestSerial + 1;
    if (value >= kLargestSerial)
        throw DbError(QStringLiteral("流水号“%1”已到12位的上限，无法递增").arg(stored));
    return QString::number(value + 1);
}

void TDM::UpdateBatchCode() {
    // Read and advanced under one lock: no other desk takes the number between the two.
    std::optional<Database::Transaction> own;
    if (!DSDB.inTransaction()) own.emplace(DSDB);
    const QString next = NextBatchCode();
    if (!next.isEmpty()) SetBatchCode(next);  // no counter row: nothing to advance
    if (own) own->commit();
}

void TDM::SetBatchCode(const QString& value) {
    // The counter moves only inside an operation's transaction, under the shop's write lock and
    // with its row held: a write of its own, outside one, would slip on a server between another
    // desk's reading of the counter and its advance.
    std::optional<Database::Transaction> own;
    if (!DSDB.inTransaction()) own.emplace(DSDB);
    DSDB.lockRows(QStringLiteral("Config"), QStringLiteral("CfgName"), QStringLiteral("_batchcode"));
    Temp.close();
    Query& q = kept(kWriteCounter);
    q.bindText(QStringLiteral("_CfgValue"), value);
    q.bindText(QStringLiteral("_CfgName"), QStringLiteral("_batchcode"));
    q.execSql();
    if (own) own->commit();
}

QString TDM::StrSize(const QString& text) {
    // Width as the receipt printer's GB2312 counts it: two bytes for a Chinese character.
    qsizetype width = 0;
    for (char32_t c : text.toUcs4()) width += c < 0x80 ? 1 : 2;
    if (width >= 6) return text;
    return text + QString(6 - width, u' ');
}

bool TDM::RecIfExist(const QString& table, const QString& column, const QString& value) {
    const QString t = checkedTable(table);
    const QString c = checkedColumn(table, column);
    Temp.close();
    // Only whether a row is there: the one column is read, not the whole row.
    Temp.setSql(QStringLiteral("Select %2 From %1 Where %2=:_%2").arg(t, c));
    Temp.bindText(QStringLiteral("_") + c, value);
    Temp.open();
    const bool found = !Temp.isEmpty();
    Temp.close();
    return found;
}

QString TDM::GetFieldValue(const QString& table, const QString& keyColumn,
                           const QString& keyValue, const QString& resultColumn) {
    const QString t = checkedTable(table);
    const QString k = checkedColumn(table, keyColumn);
    const QString r = checkedColumn(table, resultColumn);
    Temp.close();
    Temp.setSql(QStringLiteral("Select * From %1 Where %2=:_%2").arg(t, k));
    Temp.bindText(QStringLiteral("_") + k, keyValue);
    Temp.open();
    const QString value = Temp.isEmpty() ? QStringLiteral("***") : Temp.text(r);
    Temp.close();
    return value;
}

bool TDM::IfBirthday(const QDate& date) {
    if (!date.isValid()) return false;
    const QDate today = clock::today();
    return date.month() == today.month() && date.day() == today.day();
}

void TDM::UpdateServiceNumber(const QString& code, const Decimal& change) {
    Temp.close();
    // An item whose stock was left empty counts from 0 rather than staying empty.
    Query& q = kept(kLowerStock);
    if (change.isWhole()) q.bindInt(QStringLiteral("_sNumber"), change.roundedToWhole());
    else q.bindDouble(QStringLiteral("_sNumber"), change.toDouble());
    q.bindText(QStringLiteral("_sCode"), code);
    q.execSql();
}

void TDM::UpdateCustomerAddUpMoney(const QString& code, Money amount) {
    // A walk-in job has no customer; it must not raise the spending of a row with an empty code.
    if (code.trimmed().isEmpty()) return;
    Temp.close();
    Query& q = kept(kAddSpending);
    q.bindMoney(QStringLiteral("_cAddUpMoney"), amount);
    q.bindText(QStringLiteral("_cCode"), code);
    q.execSql();
}

void TDM::ServiceBeforePost(Query& dataset) {
    Q_UNUSED(dataset);  // the item row is saved as edited
}

QString TDM::hashPassword(const QString& plain) { return passwords::hash(plain); }

bool TDM::verifyPassword(const QString& plain, const QString& storedHash) {
    return passwords::verify(plain, storedHash);
}

}  // namespace pd
