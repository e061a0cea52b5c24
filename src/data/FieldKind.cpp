/*
 * Classifies columns from text alone: by the type declared in the schema, or by the name of a
 * column or parameter, looked up in a fixed list of money names. Both functions even out letter
 * case and outer blanks before comparing.
 */
#include "data/FieldKind.h"

#include <QSet>

namespace pd {

FieldKind fieldKindFromDeclType(const QString& declType) {
    QString t = declType.trimmed().toUpper();
    // Drops the length and whatever follows it: "text(12) not null" becomes "TEXT".
    const qsizetype paren = t.indexOf(u'(');
    if (paren >= 0) t = t.left(paren).trimmed();
    // "INTEGER PRIMARY KEY AUTOINCREMENT" and the like: the first word is the type.
    const qsizetype blank = t.indexOf(u' ');
    const QString first = blank >= 0 ? t.left(blank) : t;
    // Has to come before the INTEGER test, which would otherwise take "INTEGER PRIMARY KEY
    // AUTOINCREMENT". The whole text is searched because AUTOINCREMENT is not its first word.
    if (t.contains(QStringLiteral("AUTOINCREMENT")) || first == u"COUNTER" || first == u"AUTONUMBER")
        return FieldKind::AutoNumber;
    // KEYS: a search key (SearchKeys.h), text like any other.
    if (first == u"TEXT" || first == u"VARCHAR" || first == u"CHAR" || first == u"KEYS")
        return FieldKind::Text;
    if (first == u"MEMO") return FieldKind::Memo;
    if (first == u"INTEGER" || first == u"INT" || first == u"LONG") return FieldKind::Integer;
    if (first == u"BYTE") return FieldKind::Byte;
    if (first == u"DOUBLE" || first == u"REAL" || first == u"FLOAT") return FieldKind::Double;
    if (first == u"MONEY" || first == u"CURRENCY") return FieldKind::Money;
    if (first == u"DATE") return FieldKind::Date;
    if (first == u"DATETIME") return FieldKind::DateTime;
    if (first == u"TIMETEXT") return FieldKind::TimeText;
    if (first == u"FLAG" || first == u"BOOLEAN" || first == u"YESNO") return FieldKind::Flag;
    return FieldKind::Unknown;
}

bool isMoneyColumnName(const QString& name) {
    static const QSet<QString> names = {
        QStringLiteral("bsummoney"),      QStringLiteral("bbeforepay"),
        QStringLiteral("bpay"),           QStringLiteral("bprice"),
        QStringLiteral("bmoney"),         QStringLiteral("caddupmoney"),
        QStringLiteral("scostprice"),     QStringLiteral("snormalprice"),
        QStringLiteral("smemberprice"),   QStringLiteral("stradeprice"),
        QStringLiteral("snormalvipprice"), QStringLiteral("smembervipprice"),
        QStringLiteral("stradevipprice"), QStringLiteral("breturnmoney"),
        QStringLiteral("asummoney"),      QStringLiteral("pmoney"),
    };
    QString n = name.trimmed().toLower();
    // The colon goes first because the underscore stands behind it: ":_bReturnMoney_" becomes
    // "breturnmoney". One of each is removed at most, and entries in the list must be lower case
    // to match.
    if (n.startsWith(u':')) n.remove(0, 1);
    if (n.startsWith(u'_')) n.remove(0, 1);
    if (n.endsWith(u'_')) n.chop(1);
    return names.contains(n);
}

}  // namespace pd
