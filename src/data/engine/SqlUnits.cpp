// Where two values of different units meet (compared, added, in one IIF, stored in a column):
// the conversions that give them one unit, and the refusals where none can.
#include "data/DbError.h"
#include "data/engine/SqlTranslator.h"

namespace pd::sql {
namespace {

bool isDateish(Ty t) { return t == Ty::Date || t == Ty::DateTime || t == Ty::Time; }
bool isNumeric(Ty t) { return t == Ty::Number || t == Ty::Flag; }

QString bindKindName(BindKind k) {
    switch (k) {
    case BindKind::Text: return QStringLiteral("文字");
    case BindKind::Int: return QStringLiteral("整数");
    case BindKind::Double: return QStringLiteral("浮点数");
    case BindKind::Flag: return QStringLiteral("是/否值");
    case BindKind::Date: return QStringLiteral("日期");
    case BindKind::DateTime: return QStringLiteral("日期时间");
    default: return QStringLiteral("其它类型的值");
    }
}

// A statement the program wrote that cannot be given one unit is the program's fault: the clerk
// reads that the operation failed, the reason goes to the details and the log.
[[noreturn]] void refuse(const QString& reason) {
    throw DbError(DbError::causeText(DbError::Cause::Internal), reason, DbError::Cause::Internal);
}

}  // namespace

// --- units meeting ---

// `other` meets an amount (compared with it, added to it, in one IIF with it, stored in a
// money column): a number is yuan, a parameter must be an amount; anything else is refused.
void Translator::toMoney(int other, const QString& amount, const QString& how) {
    const int u = unwrap(other);
    const Node& n = node(u);
    switch (type(other)) {
    case Ty::Money:
    case Ty::Null: return;
    case Ty::Number:
    case Ty::Flag:
        if (n.kind == NodeKind::Param) refuseParam(u, amount);
        info_[size_t(other)].coerce = Coerce::ToUnits;
        return;
    case Ty::Unknown:
        if (info_[size_t(other)].unboundParam) {
            out_.moneyParams.insert(n.name.toLower());
            return;
        }
        if (info_[size_t(u)].unresolved) return;
        refuse(QStringLiteral("无法确定“%1”的单位，不能与金额“%2”%3").arg(text(other), amount, how));
    case Ty::Text:
        if (n.kind == NodeKind::Param) refuseParam(u, amount);
        refuse(QStringLiteral("文字“%1”不能与金额“%2”%3").arg(text(other), amount, how));
    case Ty::Date:
    case Ty::DateTime:
    case Ty::Time:
        if (n.kind == NodeKind::Param) refuseParam(u, amount);
        refuse(QStringLiteral("日期“%1”不能与金额“%2”%3").arg(text(other), amount, how));
    }
}

void Translator::refuseParam(int param, const QString& amount) const {
    const Node& n = node(param);
    const BindKind k = kinds_.value(n.name.toLower(), BindKind::Unbound);
    refuse(QStringLiteral("参数“:%1”用于金额“%2”，只能按金额(Money)传入，不能按%3传入")
               .arg(n.name, amount, bindKindName(k)));
}

void Translator::noMoneyIn(int i, const QString& what) const {
    if (type(i) == Ty::Money) refuse(QStringLiteral("金额“%1”不能%2").arg(text(i), what));
}

// A factor of an amount: a number, never an amount or a text.
void Translator::factorOfMoney(int factor, int amount) {
    const Ty t = type(factor);
    const NodeInfo& f = info_[size_t(unwrap(factor))];
    if (isNumeric(t) || t == Ty::Null || (t == Ty::Unknown && (f.unboundParam || f.unresolved)))
        return;
    refuse(QStringLiteral("“%1”不能与金额“%2”相乘除").arg(text(factor), text(amount)));
}

bool Translator::dateConvertible(int i) const {
    const Node& n = node(unwrap(i));
    if (n.kind == NodeKind::Param || n.kind == NodeKind::DateLit) return true;
    return n.kind == NodeKind::Function && n.kids.empty() &&
           (n.op == u"date" || n.op == u"now");
}

// A bound value (or Date(), Now(), a #date#) that meets a date column takes the column's kind:
// a moment counts as its date, a date as the first moment of its day.
void Translator::meetDates(int a, int b) {
    auto convert = [&](int value, Ty from, Ty to) {
        Coerce c = Coerce::None;
        if (to == Ty::Date && from == Ty::DateTime) c = Coerce::DateOf;
        else if (to == Ty::DateTime && from == Ty::Date) c = Coerce::FirstMoment;
        else if (to == Ty::Time && from == Ty::DateTime) c = Coerce::TimeOf;
        if (c != Coerce::None) info_[size_t(value)].coerce = c;
    };
    const Ty ta = type(a), tb = type(b);
    if (ta == tb || !isDateish(ta) || !isDateish(tb)) return;
    const bool ca = dateConvertible(a), cb = dateConvertible(b);
    if (cb && !ca) convert(b, tb, ta);
    else if (ca && !cb) convert(a, ta, tb);
}

Ty Translator::meet(int a, int b, const QString& how) {
    const Ty ta = type(a), tb = type(b);
    if (ta == Ty::Money || tb == Ty::Money) {
        if (ta != Ty::Money) toMoney(a, text(b), how);
        else if (tb != Ty::Money) toMoney(b, text(a), how);
        return Ty::Money;
    }
    if (isDateish(ta) || isDateish(tb)) {
        meetDates(a, b);
        return isDateish(ta) ? ta : tb;
    }
    if (ta == tb) return ta;
    if (ta == Ty::Null) return tb;
    if (tb == Ty::Null) return ta;
    if (isNumeric(ta) && isNumeric(tb)) return Ty::Number;
    return Ty::Unknown;
}

Ty Translator::meetAll(const std::vector<int>& nodes, const QString& how) {
    if (nodes.empty()) return Ty::Unknown;
    for (int m : nodes) {
        if (type(m) != Ty::Money) continue;
        for (int o : nodes)
            if (o != m) toMoney(o, text(m), how);
        return Ty::Money;
    }
    Ty t = type(nodes[0]);
    for (size_t k = 1; k < nodes.size(); ++k) {
        const Ty u = meet(nodes[0], nodes[k], how);
        if (t == Ty::Null) t = type(nodes[k]);
        else if (type(nodes[k]) != Ty::Null && type(nodes[k]) != t) t = u;
    }
    return t;
}

// What a value becomes when stored into a column of type `target`.
void Translator::assign(Ty target, const QString& column, int value) {
    const Ty t = type(value);
    switch (target) {
    case Ty::Money: {
        const NodeKind k = node(unwrap(value)).kind;
        // Divided or multiplied by a fraction, an amount has parts of a ten-thousandth: Jet
        // rounds them away when it stores the amount, and so does this.
        if (t == Ty::Money && k != NodeKind::Column && k != NodeKind::Param)
            info_[size_t(value)].coerce = Coerce::RoundUnits;
        toMoney(value, column, QStringLiteral("存入"));
        return;
    }
    case Ty::Date:
    case Ty::DateTime:
    case Ty::Time:
        if (dateConvertible(value) && isDateish(t)) {
            Coerce c = Coerce::None;
            if (target == Ty::Date && t == Ty::DateTime) c = Coerce::DateOf;
            else if (target == Ty::DateTime && t == Ty::Date) c = Coerce::FirstMoment;
            else if (target == Ty::Time && t == Ty::DateTime) c = Coerce::TimeOf;
            if (c != Coerce::None) info_[size_t(value)].coerce = c;
        }
        return;
    case Ty::Text:
        textOperand(value);
        return;
    case Ty::Number:
    case Ty::Flag:
        if (t == Ty::Money)
            refuse(QStringLiteral("金额“%1”不能存入数值列“%2”").arg(text(value), column));
        return;
    default: return;
    }
}

// A value used as text: an amount reads as yuan ("12.5"), not as its ten-thousandths. Jet's
// own joins also write a number as Jet does ("3", where SQLite writes "3.0").
void Translator::textOperand(int i, bool jet) {
    if (type(i) == Ty::Money) info_[size_t(i)].coerce = Coerce::MoneyText;
    else if (jet && type(i) == Ty::Number && node(unwrap(i)).kind != NodeKind::Number &&
             info_[size_t(i)].coerce == Coerce::None)
        info_[size_t(i)].coerce = Coerce::NumberText;
}

}  // namespace pd::sql
