#pragma once
// Parameters written as short texts in test tables: "name=kind:value" with kind text, int,
// double, money (yuan), units (ten-thousandths), flag (0/1), date (yyyy-MM-dd) or datetime
// (yyyy-MM-dd HH:mm:ss). A row of a table then shows how each value travels.
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <stdexcept>

#include "data/Money.h"
#include "data/Query.h"

namespace pd::test {

inline void bindAll(Query& q, const QStringList& binds) {
    for (const QString& b : binds) {
        const QString name = b.section(u'=', 0, 0);
        const QString kind = b.section(u'=', 1).section(u':', 0, 0);
        const QString value = b.section(u'=', 1).section(u':', 1);
        if (kind == u"text") q.bindText(name, value);
        else if (kind == u"int") q.bindInt(name, value.toLongLong());
        else if (kind == u"double") q.bindDouble(name, value.toDouble());
        else if (kind == u"money") q.bindMoney(name, *Money::parse(value));
        else if (kind == u"units") q.bindMoney(name, Money::fromUnits(value.toLongLong()));
        else if (kind == u"flag") q.bindFlag(name, value == u"1");
        else if (kind == u"date") q.bindDate(name, QDate::fromString(value, QStringLiteral("yyyy-MM-dd")));
        else if (kind == u"datetime")
            q.bindDateTime(name, QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        else throw std::invalid_argument(("no such kind of bind: " + kind).toStdString());
    }
}

// The first column of every row, read through the cursor so that a value that cannot be read
// is an error and not an empty text.
inline QStringList firstColumn(Query& q) {
    QStringList out;
    for (q.first(); !q.eof(); q.next()) out << q.text(q.fieldName(0));
    return out;
}

}  // namespace pd::test
