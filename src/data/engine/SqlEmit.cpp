// The emitting pass: the SQLite text of a typed statement. Each piece keeps the text as written
// unless it was marked for a change, so what the program wrote stays recognisable in the log.
// For a server the same pass writes PostgreSQL's text, which differs in a few places:
//  - True and False are the flags' 1 and 0 (a flag is a whole number in either database);
//  - Date(), Now() and Time() are parameters the statement is given the program's clock in
//    (the server's own clock is not the desk's, and tests freeze the desk's);
//  - exact sums and means of amounts are the server's numeric sum() brought back to 64 bits
//    (pd_units, refused beyond), an amount divided is divided in double precision;
//  - a `*` is spelled out in the table's columns, leaving out the row key the server keeps in
//    each table (`rowid`, SQLite's own on the file).
// The functions both share (Year, Month, Day, Fen, IIF, pd_money_text, ...) are made on the
// server with the tables (schema::serverFunctionsScript).
#include <QDate>
#include <QRegularExpression>
#include <algorithm>

#include "data/DateText.h"
#include "data/DbError.h"
#include "data/Money.h"
#include "data/engine/SqlTranslator.h"

namespace pd::sql {

QString Translator::splice(int start, int end, std::vector<Part> parts) const {
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    QString out;
    int pos = start;
    for (const Part& part : parts) {
        if (part.start < pos) continue;  // cannot happen: parts never overlap
        out += p_.sql.mid(pos, part.start - pos);
        out += part.text;
        pos = part.end;
    }
    out += p_.sql.mid(pos, end - pos);
    return out;
}

Translator::Part Translator::nodePart(int i) const {
    const Node& n = node(i);
    return {p_.startOf(n.first), p_.endOf(n.last), emitNode(i)};
}

// Serial numbers are decimal numbers kept as text: ordered as written they run 1, 10, 2. A
// list ordered by one runs by its number instead, shorter numbers first (no serial number has
// leading zeros), on the file and on a server alike; the schema's indexes on
// (length(bBatchCode), bBatchCode) serve that order.
Translator::Part Translator::orderPart(int i, const Select& s) const {
    const Node& n = node(i);
    // A UNION or a SELECT DISTINCT orders by its result columns only.
    const bool plain = s.cores.size() == 1 && !p_.cores[size_t(s.cores[0])].distinct;
    const bool serial = plain && n.kind == NodeKind::Column &&
                        (n.name.compare(QLatin1String("bBatchCode"), Qt::CaseInsensitive) == 0 ||
                         n.name.compare(QLatin1String("aBatchCode"), Qt::CaseInsensitive) == 0);
    if (!serial) return nodePart(i);
    const QString column = emitNode(i);
    // ASC or DESC after the term stays where it is, for the number itself; the length takes it
    // too.
    QString direction;
    const size_t after = size_t(n.last) + 1;
    if (after < p_.toks.size() && p_.toks[after].type == Tok::Name) {
        const QString word = p_.toks[after].text;
        if (word.compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0 ||
            word.compare(QLatin1String("asc"), Qt::CaseInsensitive) == 0)
            direction = u' ' + word;
    }
    return {p_.startOf(n.first), p_.endOf(n.last),
            QStringLiteral("length(%1)%2, %1").arg(column, direction)};
}

Translator::Part Translator::selectPart(int select, bool top) const {
    const Select& s = p_.selects[size_t(select)];
    return {p_.startOf(s.first), p_.endOf(s.last), emitSelect(select, top)};
}

// A number literal next to an amount, in ten-thousandths: "100" -> "1000000", "0.5" -> "5000",
// "0.00005" -> "0.5" (compared exactly). Empty when the literal is not a plain decimal.
QString Translator::scaledLiteral(int i) const {
    const Node& n = node(i);
    if (n.kind == NodeKind::Unary && (n.op == u"-" || n.op == u"+")) {
        const QString inner = scaledLiteral(n.kids[0]);
        return inner.isEmpty() ? inner : n.op + inner;
    }
    if (n.kind != NodeKind::Number) return QString();
    const auto d = Decimal::parse(p_.toks[size_t(n.first)].text);
    if (!d) return QString();
    Decimal units = *d;
    if (units.scale >= 4) {
        units.scale -= 4;
    } else {
        int64_t m = units.mantissa;
        for (int k = units.scale; k < 4; ++k)
            if (__builtin_mul_overflow(m, int64_t(10), &m))
                throw DbError(DbError::causeText(DbError::Cause::Internal),
                              QStringLiteral("金额“%1”超出允许的范围").arg(text(i)), DbError::Cause::Internal);
        units.mantissa = m;
        units.scale = 0;
    }
    return units.toString();
}

QString Translator::dateLiteral(const Node& n) const {
    const QString s = p_.toks[size_t(n.first)].text;
    static const QRegularExpression re(QStringLiteral(
        "^(?:(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})|(\\d{1,2})/(\\d{1,2})/(\\d{4}))"
        "(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?)?$"));
    const auto m = re.match(s);
    const QDate d = !m.captured(1).isEmpty()
                        ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                        : QDate(m.captured(6).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
    QString out = pd::dateText(d);
    if (!m.captured(7).isEmpty()) {
        int hour = m.captured(7).toInt();
        const QString ampm = m.captured(10).toLower();
        if (ampm == u"pm" && hour < 12) hour += 12;
        if (ampm == u"am" && hour == 12) hour = 0;
        out += QStringLiteral(" %1:%2:%3")
                   .arg(hour, 2, 10, QLatin1Char('0'))
                   .arg(m.captured(8))
                   .arg(m.captured(9).isEmpty() ? QStringLiteral("00") : m.captured(9));
    }
    return u'\'' + out + u'\'';
}

QString Translator::emitNode(int i) const {
    const QString body = emitBody(i);
    switch (info_[size_t(i)].coerce) {
    case Coerce::None: return body;
    case Coerce::ToUnits: {
        const QString literal = scaledLiteral(i);
        return literal.isEmpty() ? QStringLiteral("((%1)*10000)").arg(body) : literal;
    }
    case Coerce::DateOf: return QStringLiteral("substr(%1,1,10)").arg(body);
    case Coerce::FirstMoment: return QStringLiteral("(%1||' 00:00:00')").arg(body);
    case Coerce::TimeOf: return QStringLiteral("substr(%1,12,5)").arg(body);
    case Coerce::MoneyText: return QStringLiteral("pd_money_text(%1)").arg(body);
    case Coerce::NumberText: return QStringLiteral("pd_text(%1)").arg(body);
    case Coerce::RoundUnits: return QStringLiteral("pd_money_round(%1)").arg(body);
    }
    return body;
}

QString Translator::emitBody(int i) const {
    const Node& n = node(i);
    const auto arg = [&](size_t k) { return emitNode(n.kids[k]); };
    const QString distinct = n.distinct ? QStringLiteral("DISTINCT ") : QString();
    switch (info_[size_t(i)].rewrite) {
    case Rewrite::JetConcat:
        return QStringLiteral("(coalesce(%1,'')||coalesce(%2,''))").arg(arg(0), arg(1));
    case Rewrite::MoneyDivide:
        return QString::fromLatin1(server_ ? "(CAST(%1 AS double precision)/(%2))" : "(CAST(%1 AS REAL)/(%2))")
            .arg(arg(0), arg(1));
    case Rewrite::SumMoney:
        return QString::fromLatin1(server_ ? "pd_units(sum(%1%2))" : "pd_money_sum(%1%2)").arg(distinct, arg(0));
    case Rewrite::AvgMoney:
        if (server_)
            return QStringLiteral("pd_avg_units(sum(%1%2),count(%1%2))").arg(distinct, arg(0));
        return QStringLiteral("pd_money_avg(%1%2)").arg(distinct, arg(0));
    case Rewrite::TotalMoney:
        return QString::fromLatin1(server_ ? "coalesce(pd_units(sum(%1%2)),0)" : "coalesce(pd_money_sum(%1%2),0)")
            .arg(distinct, arg(0));
    case Rewrite::Modulo: return QStringLiteral("(%1%%2)").arg(arg(0), arg(1));
    case Rewrite::None: break;
    }
    if (n.kind == NodeKind::DateLit) return dateLiteral(n);
    if (server_) {
        if (n.kind == NodeKind::Bool)
            return p_.toks[size_t(n.first)].text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                       ? QStringLiteral("1")
                       : QStringLiteral("0");
        if (n.kind == NodeKind::Function && n.kids.empty() && !n.star) {
            if (n.op == u"date") return QStringLiteral(":__pd_today");
            if (n.op == u"now") return QStringLiteral(":__pd_now");
            if (n.op == u"time") return QStringLiteral(":__pd_time");
        }
    }
    std::vector<Part> parts;
    for (int k : n.kids) parts.push_back(nodePart(k));
    if (n.select >= 0) parts.push_back(selectPart(n.select));
    return splice(p_.startOf(n.first), p_.endOf(n.last), std::move(parts));
}

QString Translator::emitSelect(int select, bool top) const {
    const Select& s = p_.selects[size_t(select)];
    std::vector<Part> parts;
    for (int coreIndex : s.cores) {
        const Core& c = p_.cores[size_t(coreIndex)];
        if (top && coreIndex == writableCore_) {
            const int at = p_.startOf(c.afterSelect);
            parts.push_back({at, at, QStringLiteral("rowid AS %1, ").arg(QLatin1String(kRowidColumn))});
        }
        for (size_t k = 0; k < c.items.size(); ++k) {
            const SelectItem& it = c.items[k];
            if (!it.star) {
                parts.push_back(nodePart(it.expr));
                continue;
            }
            const auto spelled = starText_.constFind({coreIndex, int(k)});
            if (spelled != starText_.constEnd()) {
                parts.push_back({p_.startOf(it.first), p_.endOf(it.last), *spelled});
            } else if (server_) {
                const QString columns = serverStar(coreIndex, it);
                if (!columns.isEmpty()) parts.push_back({p_.startOf(it.first), p_.endOf(it.last), columns});
            }
        }
        for (size_t k = 0; k < c.sources.size(); ++k) {
            const Source& src = c.sources[k];
            if (src.select >= 0) {
                parts.push_back(selectPart(src.select));
                // The server names every derived table.
                const int close = p_.selects[size_t(src.select)].last + 1;
                if (server_ && src.alias.isEmpty() && close < int(p_.toks.size()) &&
                    p_.toks[size_t(close)].text == u")") {
                    const int at = p_.endOf(close);
                    parts.push_back({at, at, QStringLiteral(" AS pd_from%1").arg(k)});
                }
            }
            for (int a : src.args) parts.push_back(nodePart(a));
            if (src.on >= 0) parts.push_back(nodePart(src.on));
        }
        if (c.where >= 0) parts.push_back(nodePart(c.where));
        for (int g : c.groupBy) parts.push_back(nodePart(g));
        if (c.having >= 0) parts.push_back(nodePart(c.having));
    }
    for (int e : s.orderBy) parts.push_back(orderPart(e, s));
    for (int e : s.limit) parts.push_back(nodePart(e));
    return splice(p_.startOf(s.first), p_.endOf(s.last), std::move(parts));
}

// The columns a `*` stands for, spelled out (empty when a source's columns are not known).
QString Translator::serverStar(int core, const SelectItem& it) const {
    const Scope* scope = coreScope_[size_t(core)];
    if (!scope) return QString();
    QStringList spelled;
    for (const ScopeSource& ss : scope->sources) {
        if (!it.starTable.isEmpty() && ss.name != it.starTable.toLower()) continue;
        if (!ss.known) return QString();
        for (const ColumnType& ct : ss.columns) {
            QString q = ct.name.toLower();
            q.replace(u'"', QStringLiteral("\"\""));
            const QString prefix = it.starTable.isEmpty() ? (scope->sources.size() > 1 ? ss.name + u'.' : QString())
                                                          : it.starTable + u'.';
            // The column keeps its own spelling as the name of the result.
            spelled << prefix + u'"' + q + u'"' + QStringLiteral(" AS \"") + q + u'"';
        }
    }
    return spelled.join(QStringLiteral(", "));
}

QString Translator::emitStatement() const {
    const Statement& s = p_.stmt;
    std::vector<Part> parts;
    switch (s.kind) {
    case Statement::Other: return p_.sql;
    case Statement::SelectStmt: parts.push_back(selectPart(s.select, true)); break;
    case Statement::Insert:
        for (const auto& row : s.values)
            for (int e : row) parts.push_back(nodePart(e));
        if (s.select >= 0) {
            parts.push_back(selectPart(s.select));
            if (!insertColumnList_.isEmpty()) {
                int first = p_.selects[size_t(s.select)].first;
                if (first > 0 && p_.toks[size_t(first - 1)].type == Tok::Op &&
                    p_.toks[size_t(first - 1)].text == u"(")
                    --first;
                const int at = p_.startOf(first);
                parts.push_back({at, at, insertColumnList_});
            }
        }
        break;
    case Statement::Update:
        for (const auto& set : s.sets) parts.push_back(nodePart(set.second));
        if (s.where >= 0) parts.push_back(nodePart(s.where));
        break;
    case Statement::Delete:
        if (s.deleteStar >= 0)
            parts.push_back({p_.startOf(s.deleteStar), p_.endOf(s.deleteStarLast), QString()});
        if (s.where >= 0) parts.push_back(nodePart(s.where));
        break;
    }
    return splice(0, int(p_.sql.size()), std::move(parts));
}

Translation translate(const Parsed& parsed, const TableColumns& tables, const ParamKinds& kinds,
                      bool forServer) {
    return Translator(parsed, tables, kinds, forServer).run();
}

}  // namespace pd::sql
