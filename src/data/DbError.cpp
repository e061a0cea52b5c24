/*
 * Turns an SQLite result code and the engine's message into a DbError that a clerk can read.
 * fromEngine looks at the full extended code first, where the kinds of constraint have sentences
 * of their own, and then falls back on the primary code, which selects a cause whose fixed
 * sentence comes from causeText. For unique and not-null refusals the column is cut out of the
 * engine's message and put into the clerk's words. Whatever the path, the engine's message is kept
 * unchanged as the detail.
 */
#include "data/DbError.h"

#include <sqlite3.h>

namespace pd {
namespace {

// The clerk's names of the columns a refusal can name.
QString captionOf(const QString& column) {
    static const std::pair<const char*, const char*> captions[] = {
        {"cCode", "会员卡号"},   {"sCode", "商品代号"}, {"oUserName", "用户名"},
        {"bBatchCode", "流水号"}, {"oCode", "操作号"},  {"CfgName", "设置项"},
        {"aBatchCode", "流水号"}, {"oName", "姓名"},    {"sName", "商品名称"},
        {"cName", "姓名"}};
    for (const auto& [name, caption] : captions)
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(caption);
    // An empty result means no caption is known; columnInWords then shows the bare column name.
    return QString();
}

// "Customer.cCode" (of "UNIQUE constraint failed: Customer.cCode") as the clerk reads it:
// "会员卡号(cCode)".
QString columnInWords(const QString& engineMessage) {
    // For "UNIQUE constraint failed: Customer.cCode, Customer.cName" this keeps what follows the
    // first colon, then "Customer.cCode", then "cCode": only the first column of a composite key
    // is named. A message without a colon leaves all three empty and gets the general words below.
    const QString qualified = engineMessage.section(QLatin1Char(':'), 1).trimmed();
    const QString first = qualified.section(QLatin1Char(','), 0, 0).trimmed();
    const QString column = first.section(QLatin1Char('.'), -1);
    if (column.isEmpty()) return QStringLiteral("输入的值");
    // An operator's user name and code are refused in the words of the operator window alone:
    // the supervisor editing operators has no use for a column's name.
    if (first.section(QLatin1Char('.'), 0, 0).compare(QLatin1String("Operation"),
                                                      Qt::CaseInsensitive) == 0) {
        if (column.compare(QLatin1String("oUserName"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("用户名");
        if (column.compare(QLatin1String("oCode"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("代号");
    }
    const QString caption = captionOf(column);
    return caption.isEmpty() ? column : caption + QLatin1Char('(') + column + QLatin1Char(')');
}

}  // namespace

bool DbError::isShopWords(const QString& text) {
    // One ideograph is enough, so a Chinese sentence holding a column name or digits still counts.
    for (QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

QString DbError::causeText(Cause cause) {
    switch (cause) {
    case Cause::Busy:
        return QStringLiteral("数据库正被另一台电脑或程序使用,请稍后再试。");
    case Cause::DiskFull:
        return QStringLiteral("磁盘已满,数据无法写入。请腾出磁盘空间后再试。");
    case Cause::ReadOnly:
        return QStringLiteral("数据库文件是只读的,无法写入。请检查数据库文件和所在文件夹的权限。");
    case Cause::Damaged:
        return QStringLiteral("数据库文件已损坏。请停止使用,用“Bak”文件夹中的备份恢复。");
    case Cause::DiskError:
        return QStringLiteral("读写数据库文件时出错(磁盘或网络故障),请检查后再试。");
    case Cause::Refused:
        return QStringLiteral("保存失败: 数据库不接受输入的值。");
    case Cause::Internal:
        return QStringLiteral("程序内部出错,这项操作没有完成。");
    // Leaves the switch for the general sentence below it.
    case Cause::Other:
        break;
    }
    return QStringLiteral("数据库出错,这项操作没有完成。");
}

DbError DbError::fromEngine(int resultCode, const QString& engineMessage) {
    switch (resultCode) {
    // These cases match extended codes only. A plain SQLITE_CONSTRAINT matches none of them and
    // ends as Refused with the general sentence of causeText.
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return DbError(QStringLiteral("保存失败: %1的值已经存在,不能重复。")
                           .arg(columnInWords(engineMessage)),
                       engineMessage, Cause::Refused);
    case SQLITE_CONSTRAINT_NOTNULL:
        return DbError(QStringLiteral("保存失败: %1不能为空。").arg(columnInWords(engineMessage)),
                       engineMessage, Cause::Refused);
    case SQLITE_CONSTRAINT_CHECK:
        return DbError(QStringLiteral("保存失败: 输入的值超出允许的范围。"), engineMessage,
                       Cause::Refused);
    case SQLITE_CONSTRAINT_TRIGGER:
    case SQLITE_CONSTRAINT_FUNCTION:
        // A trigger or an SQL function of ours refuses in the shop's words already.
        if (isShopWords(engineMessage)) return DbError(engineMessage, engineMessage, Cause::Refused);
        // A text without Chinese goes on to the second switch: it becomes Refused in general
        // words, and the text itself is seen only as the detail.
        break;
    default:
        break;
    }
    Cause cause = Cause::Other;
    // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 &
    // 0xff is 10, SQLITE_IOERR. One case therefore covers the whole family.
    switch (resultCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        cause = Cause::Busy;
        break;
    case SQLITE_FULL:
        cause = Cause::DiskFull;
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        cause = Cause::ReadOnly;
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        cause = Cause::Damaged;
        break;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
        cause = Cause::DiskError;
        break;
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        cause = Cause::Refused;
        break;
    case SQLITE_ERROR:
    case SQLITE_MISUSE:
    case SQLITE_SCHEMA:
    case SQLITE_INTERNAL:
        cause = Cause::Internal;
        break;
    // Has a sentence of its own but no matching Cause, so it returns here and the cause stays
    // Other.
    case SQLITE_NOMEM:
        return DbError(QStringLiteral("内存不足,这项操作没有完成。"), engineMessage);
    default:
        break;
    }
    return DbError(causeText(cause), engineMessage, cause);
}

}  // namespace pd
