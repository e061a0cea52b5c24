#pragma once
// The audit trail: who changed what, when, with the old and the new value, for every change the
// shop owner wants to be able to look back on (prices overridden, serial numbers and quantities
// changed, returns, repayments, settlements, purges, deletions, stock, operators, backups and
// restores, the cash drawer opened without a sale, day closes, desks released with their pending
// lines). A row is written inside the transaction of the change it records, so a change that
// is rolled back leaves no row, and the program never deletes one.
//
//     Database::Transaction transaction(dm.DSDB);
//     ... the change ...
//     audit::record(dm, {audit::kind::kRepayment, batchCode, what, owedText, paidText});
//     transaction.commit();
#include <QString>
#include <QStringList>

namespace pd {
class TDM;
}

namespace pd::audit {

// The kinds of change (auKind), as the audit window offers them.
namespace kind {
inline const QString kPriceOverride = QStringLiteral("修改单价");
inline const QString kSerialNumber = QStringLiteral("修改流水号");
inline const QString kQuantity = QStringLiteral("修改数量");
inline const QString kAppendedLine = QStringLiteral("追加记录");
inline const QString kReturn = QStringLiteral("退件");
inline const QString kRepayment = QStringLiteral("还款");
inline const QString kMonthlySettlement = QStringLiteral("月结结帐");
inline const QString kPurge = QStringLiteral("删除已结清记录");
inline const QString kInitialisation = QStringLiteral("数据初始化");
inline const QString kBackup = QStringLiteral("备份数据库");
inline const QString kRestore = QStringLiteral("恢复数据库");
inline const QString kDeleteCustomer = QStringLiteral("删除会员");
inline const QString kDeleteItem = QStringLiteral("删除商品");
inline const QString kDeleteOperator = QStringLiteral("删除用户");
inline const QString kDeleteReminder = QStringLiteral("删除取件提示");
inline const QString kStockIn = QStringLiteral("增加库存");
inline const QString kNewOperator = QStringLiteral("新增用户");
inline const QString kOperatorGrade = QStringLiteral("修改用户等级");
inline const QString kOperatorPassword = QStringLiteral("修改用户密码");
inline const QString kOpenDrawer = QStringLiteral("打开钱箱");
inline const QString kDayClose = QStringLiteral("日结对账");
inline const QString kOperatorCode = QStringLiteral("修改用户代号");
inline const QString kReleaseDesk = QStringLiteral("释放收银台");
}  // namespace kind
QStringList kinds();  // every kind above, in that order

struct Entry {
    QString kind;
    QString key;        // the serial number or code the change concerns
    QString what;       // what was changed, in the shop's words
    QString oldValue;   // as it was (never a password, nor its hash)
    QString newValue;   // as it became
    QString allowedBy;  // the supervisor who allowed it, where one had to
};

// Writes one row: the moment on the program's clock and the operator logged in at `dm`. Inside
// the caller's transaction when one is open (on a server it goes with the operation's next
// statement). DbError on failure.
void record(TDM& dm, const Entry& entry);
// The same, returning the row's _index, for an operation that writes rows under it (asking for
// it is a round trip of its own on a server).
qint64 recordKeyed(TDM& dm, const Entry& entry);
// The same for a change made by someone not logged in at `dm` (a restore, from the program
// before it started again or from the command line).
void record(TDM& dm, const Entry& entry, const QString& operatorCode, const QString& operatorName);
// The same, and first a line in photodesk.log: for changes of the database file itself (backups
// and restores), which the log keeps even when the file is replaced or cannot take the row.
void recordAndLog(TDM& dm, const Entry& entry);
void recordAndLog(TDM& dm, const Entry& entry, const QString& operatorCode,
                  const QString& operatorName);

// The rows whose deletion or change the trail records whichever window does it: deleting a
// customer, an item, an operator or a reminder; adding an operator or changing one's grade or
// password. Installs the hooks on the data module's datasets (Query::whilePosting/whileDeleting).
void watchSensitiveRows(TDM& dm);

}  // namespace pd::audit
