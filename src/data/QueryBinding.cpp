// Binding the named parameters of a query: each value keeps how it was bound, because the
// statement's translation depends on it (a date-time meeting a date column counts as its date),
// and an amount may travel only as Money.
#include "data/Query.h"

#include <algorithm>

#include "data/DateText.h"
#include "data/engine/Dialect.h"
#include "data/engine/QueryImpl.h"
#include "data/engine/SqlLexer.h"

namespace pd {

using engine::paramKey;
using sql::BindKind;
using Val = engine::Val;

namespace {

QString kindName(BindKind k) {
    switch (k) {
    case BindKind::Text: return QStringLiteral("文字");
    case BindKind::Int: return QStringLiteral("整数");
    case BindKind::Double: return QStringLiteral("浮点数");
    case BindKind::Flag: return QStringLiteral("是/否值");
    case BindKind::Date: return QStringLiteral("日期");
    case BindKind::DateTime: return QStringLiteral("日期时间");
    default: return QString();
    }
}

}  // namespace

const QStringList& Query::Impl::parameterNames() {
    if (!namesValid) {
        names = dbi().parametersOf(sql);
        namesValid = true;
    }
    return names;
}

void Query::Impl::bind(const QString& paramName, Val value, BindKind kind) {
    // Resolved once per name and text: the same statements bind the same names all day.
    if (!resolved) resolved = dbi().paramsOfText(sql);
    auto found = resolved->constFind(paramName);
    if (found == resolved->constEnd()) {
        const QString key = paramKey(paramName);
        const QStringList& ns = parameterNames();
        const auto it = std::find_if(ns.begin(), ns.end(), [&](const QString& n) {
            return n.compare(key, Qt::CaseInsensitive) == 0;
        });
        if (it == ns.end())
            fail(QStringLiteral("the parameter \":%1\" does not occur in the statement").arg(paramName));
        found = resolved->insert(paramName, {key, *it, isMoneyColumnName(key)});
    }
    const QString& key = found->key;
    const QString& spelled = found->spelled;
    if (kind != BindKind::Money && kind != BindKind::Null) {
        // An amount bound as a text or a number would be taken for ten-thousandths (or refused
        // by the column): a parameter named after a money column, or meeting one anywhere in the
        // statement, takes Money only.
        bool amount = found->moneyByName;
        if (!amount && dbi().conn) {
            if (!moneyParamsRead) {
                moneyParams = dialect().moneyParameters(*dbi().conn, dbi().path, sql);
                moneyParamsRead = true;
            }
            amount = moneyParams && moneyParams->contains(key);
        }
        if (amount)
            throw DbError(DbError::causeText(DbError::Cause::Internal),
                          QStringLiteral("%1: 参数“:%2”是金额，只能按金额(Money)传入，不能按%3传入")
                              .arg(name, spelled, kindName(kind)),
                          DbError::Cause::Internal);
    }
    params.insert(key, Param{spelled, std::move(value), kind});
}

sql::ParamKinds Query::Impl::boundKinds() const {
    sql::ParamKinds kinds;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it) kinds.insert(it.key(), it->kind);
    return kinds;
}

std::shared_ptr<const sql::Translation> Query::Impl::translated(const QString& statement) {
    return dialect().translate(
        dbi().connection(), dbi().path, statement,
        [this](const QString& key) {
            const auto it = params.constFind(key);
            return it == params.constEnd() ? BindKind::Unbound : it->kind;
        },
        [this] { return boundKinds(); });
}

void Query::Impl::bindAll(engine::Cursor* s) {
    if (!s) return;
    // The names are told once per prepared statement, already in lower case.
    const QStringList& keys = s->parameterKeys();
    for (int i = 1; i <= int(keys.size()); ++i) {
        const QString& key = keys[i - 1];
        if (key.isEmpty()) fail(QStringLiteral("the statement has a parameter without a name"));
        if (key.startsWith(QLatin1String("__pd_"))) continue;  // the clock, given by the server's cursor
        const auto it = params.constFind(key);
        if (it == params.constEnd())
            fail(QStringLiteral("the parameter \":%1\" has no value").arg(s->parameterSpelling(i)));
        s->bind(i, it->value);
    }
}

// --- Query ---

void Query::bindText(const QString& name, const QString& value) {
    d->bind(name, Val::ofText(value), BindKind::Text);
}

void Query::bindInt(const QString& name, qint64 value) {
    d->bind(name, Val::ofInt(value), BindKind::Int);
}

void Query::bindDouble(const QString& name, double value) {
    d->bind(name, Val::ofReal(value), BindKind::Double);
}

void Query::bindMoney(const QString& name, Money value) {
    d->bind(name, Val::ofInt(value.units()), BindKind::Money);
}

void Query::bindFlag(const QString& name, bool value) {
    d->bind(name, Val::ofInt(value ? 1 : 0), BindKind::Flag);
}

void Query::bindDate(const QString& name, const QDate& value) {
    d->bind(name, value.isValid() ? Val::ofText(pd::dateText(value)) : Val(),
            value.isValid() ? BindKind::Date : BindKind::Null);
}

void Query::bindDateTime(const QString& name, const QDateTime& value) {
    d->bind(name, value.isValid() ? Val::ofText(pd::dateTimeText(value)) : Val(),
            value.isValid() ? BindKind::DateTime : BindKind::Null);
}

void Query::bindNull(const QString& name) { d->bind(name, Val(), BindKind::Null); }

QStringList Query::parameterNames() const { return d->parameterNames(); }

}  // namespace pd
