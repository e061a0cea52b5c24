// The typing pass: the unit of every expression of every SELECT, INSERT, UPDATE and DELETE, and
// what their rows can do (be written back, fill a table by name). Where units meet is in
// SqlUnits.cpp.
#include <QDate>
#include <QRegularExpression>

#include "data/DbError.h"
#include "data/engine/SqlTranslator.h"

namespace pd::sql {
namespace {

// A time of day counts both as a date and as a text. typeBinary relies on this: two times joined
// with + pass its text test before noDates can refuse them.
bool isDateish(Ty t) { return t == Ty::Date || t == Ty::DateTime || t == Ty::Time; }
bool isNumeric(Ty t) { return t == Ty::Number || t == Ty::Flag; }
bool isTexty(Ty t) { return t == Ty::Text || t == Ty::Time; }

// A statement the program wrote that cannot be given one unit is the program's fault: the clerk
// reads that the operation failed, the reason goes to the details and the log.
[[noreturn]] void refuse(const QString& reason) {
    throw DbError(DbError::causeText(DbError::Cause::Internal), reason, DbError::Cause::Internal);
}

// Min and Max are missing here because they are aggregates only with a single argument;
// hasAggregate checks that count itself.
bool isAggregateName(const QString& f) {
    return f == u"sum" || f == u"total" || f == u"avg" || f == u"count" || f == u"group_concat";
}

}  // namespace

// Only the Money kind carries the ten-thousandths unit; integers, bytes, doubles and row numbers
// are all plain numbers. An unknown kind falls out of the switch to the final return.
Ty typeOfKind(FieldKind kind) {
    switch (kind) {
    case FieldKind::Text:
    case FieldKind::Memo: return Ty::Text;
    case FieldKind::TimeText: return Ty::Time;
    case FieldKind::Integer:
    case FieldKind::Byte:
    case FieldKind::Double:
    case FieldKind::AutoNumber: return Ty::Number;
    case FieldKind::Flag: return Ty::Flag;
    case FieldKind::Money: return Ty::Money;
    case FieldKind::Date: return Ty::Date;
    case FieldKind::DateTime: return Ty::DateTime;
    case FieldKind::Unknown: break;
    }
    return Ty::Unknown;
}

// The three tables are sized once, by node and by core, and never grow afterwards. The typing
// methods keep references into them across recursive calls, so adding elements later would leave
// those references dangling. The statement, the table lookup and the parameter kinds are held by
// reference and must outlive the translator.
Translator::Translator(const Parsed& parsed, const TableColumns& tables, const ParamKinds& kinds,
                       bool forServer)
    : p_(parsed), tables_(tables), kinds_(kinds), server_(forServer), info_(parsed.nodes.size()),
      coreScope_(parsed.cores.size(), nullptr), coreColumns_(parsed.cores.size()) {}

// Typing has to finish before emitStatement runs, because typing fills the marks, spelled-out
// column lists and writable core that the members hold for the emitting pass.
Translation Translator::run() {
    const Statement& s = p_.stmt;
    switch (s.kind) {
    // An unread statement goes out exactly as it came, with no result types and isSelect left
    // false.
    case Statement::Other: out_.sql = p_.sql; return out_;
    case Statement::SelectStmt: {
        out_.isSelect = true;
        typeSelect(s.select, nullptr);
        decideWritable();
        break;
    }
    case Statement::Insert: typeInsert(); break;
    case Statement::Update:
    case Statement::Delete: {
        // UPDATE and DELETE see a single source under the table's own name. If the lookup does not
        // find the table, known stays false and its columns come out as Unknown.
        Scope* scope = newScope(nullptr);
        ScopeSource src;
        src.name = s.table.toLower();
        if (const auto* cols = tables_(s.table)) {
            src.columns = *cols;
            src.known = true;
        }
        scope->sources.push_back(src);
        // The value is typed before assign is called, since assign receives only the node's number
        // and the type has to be in info_ by then. A column the table does not have leaves the
        // target Unknown.
        for (const auto& [column, expr] : s.sets) {
            typeExpr(expr, scope);
            Ty target = Ty::Unknown;
            for (const ColumnType& c : src.columns)
                if (c.name.compare(column, Qt::CaseInsensitive) == 0) target = c.type;
            assign(target, column, expr);
        }
        if (s.where >= 0) typeExpr(s.where, scope);
        break;
    }
    }
    out_.sql = emitStatement();
    return out_;
}

// Scopes are held through unique_ptr so that their addresses stay put while the vector grows:
// child scopes and coreScope_ keep raw pointers to them for the life of the translator.
Scope* Translator::newScope(const Scope* parent) {
    scopes_.push_back(std::make_unique<Scope>());
    scopes_.back()->parent = parent;
    return scopes_.back().get();
}

// Goes through any depth of brackets, so ((a)) gives the node of a.
int Translator::unwrap(int i) const {
    while (node(i).kind == NodeKind::Paren) i = node(i).kids[0];
    return i;
}

// --- selects ---

std::vector<ResultColumn> Translator::typeSelect(int sel, const Scope* parent) {
    // The parent is the scope of the enclosing query, or null at the top; through it a correlated
    // subquery finds the outer columns. The result is the first arm's columns, with their types
    // after the arms have met.
    const Select& s = p_.selects[size_t(sel)];
    // Every arm is typed before any two are compared. The assignment replaces the contents of the
    // same vector that the core's scope points to as its aliases, so that pointer stays good and
    // ORDER BY later sees the merged types.
    for (int core : s.cores) coreColumns_[size_t(core)] = typeCore(core, parent);
    // The arms of a UNION meet column by column: an amount in one makes the others amounts.
    std::vector<ResultColumn>& first = coreColumns_[size_t(s.cores[0])];
    for (size_t k = 1; k < s.cores.size(); ++k) {
        const auto& other = coreColumns_[size_t(s.cores[k])];
        // Arms of different width cannot be paired column by column, so their types are left
        // alone.
        if (other.size() != first.size()) continue;
        for (size_t c = 0; c < first.size(); ++c) {
            // A column that * stands for has no expression (node -1), so meet can only be used
            // when both sides have one.
            if (first[c].node >= 0 && other[c].node >= 0) {
                first[c].type = meet(first[c].node, other[c].node, QStringLiteral("合并"));
            } else if ((first[c].type == Ty::Money) != (other[c].type == Ty::Money)) {
                // Picks the side that is not an amount. In SELECT * ... UNION SELECT 5, where the
                // * column is an amount, this is the node of the 5, which toMoney then treats as
                // yuan.
                const int n = first[c].type == Ty::Money ? other[c].node : first[c].node;
                if (n >= 0) toMoney(n, first[c].name, QStringLiteral("合并"));
                first[c].type = Ty::Money;
            }
        }
    }
    // ORDER BY is read in the scope of the first arm, which by now also knows the result names.
    const Scope* orderScope = coreScope_[size_t(s.cores[0])];
    for (int e : s.orderBy) {
        // In ORDER BY 2 the number is a place in the result list. It is not typed at all, so it
        // can never be taken for yuan and multiplied.
        if (node(e).kind == NodeKind::Number) continue;  // a column by its position
        typeExpr(e, orderScope);
    }
    // LIMIT and OFFSET are read in the outer scope, as they cannot name columns of their own
    // SELECT.
    for (int e : s.limit) typeExpr(e, parent);
    return first;
}

// The order here matters: all sources first, then the join conditions, then the result items, and
// last WHERE, GROUP BY and HAVING, which may use the names the items define. The scope is noted in
// coreScope_ for ORDER BY and insertTargets.
std::vector<ResultColumn> Translator::typeCore(int coreIndex, const Scope* parent) {
    const Core& c = p_.cores[size_t(coreIndex)];
    Scope* scope = newScope(parent);
    coreScope_[size_t(coreIndex)] = scope;
    for (const Source& src : c.sources) {
        ScopeSource ss;
        ss.name = (src.alias.isEmpty() ? src.table : src.alias).toLower();
        if (src.select >= 0) {
            // A derived table is typed against the outer scope and not this one, so it does not
            // see the sources beside it.
            for (const ResultColumn& rc : typeSelect(src.select, parent))
                ss.columns.push_back({rc.name, rc.type});
            // starsKnown_ is one flag for the whole statement and never turns true again. Once any
            // * could not be expanded, each derived table typed later counts as not fully known,
            // even if its own columns were.
            ss.known = starsKnown_;
        } else if (src.tableFunction) {
            for (int a : src.args) typeExpr(a, parent);
        } else if (const auto* cols = tables_(src.table)) {
            ss.columns = *cols;
            ss.known = true;
        }
        scope->sources.push_back(std::move(ss));
    }
    // This is a second loop because a join condition may name any source of the FROM list, so all
    // of them must be in the scope first.
    for (const Source& src : c.sources)
        if (src.on >= 0) typeExpr(src.on, scope);

    std::vector<ResultColumn>& cols = coreColumns_[size_t(coreIndex)];
    cols.clear();
    for (const SelectItem& it : c.items) {
        if (it.star) {
            bool any = false;
            for (const ScopeSource& ss : scope->sources) {
                // The name compared is the alias when the source has one: with FROM Goods AS g,
                // g.* matches and Goods.* does not.
                if (!it.starTable.isEmpty() && ss.name != it.starTable.toLower()) continue;
                any = true;
                // A source with unknown columns adds nothing to the list, so the places of the
                // later columns are no longer reliable. Clearing the flag makes decideWritable
                // report types by name instead of by position.
                if (!ss.known) starsKnown_ = false;
                for (const ColumnType& ct : ss.columns) cols.push_back({ct.name, ct.type, -1});
            }
            if (!any) starsKnown_ = false;
            continue;
        }
        ResultColumn rc;
        rc.node = it.expr;
        rc.type = typeExpr(it.expr, scope);
        const Node& n = node(it.expr);
        // The name is the alias, else the bare column name without its qualifier, else the
        // expression as written. Outer queries look up a derived table's columns by this name.
        // Brackets are not removed, so (a) is named "(a)".
        rc.name = !it.alias.isEmpty() ? it.alias
                  : n.kind == NodeKind::Column ? n.name
                                               : p_.textOf(n);
        cols.push_back(rc);
    }
    // Set only after the last item is typed, so one item cannot refer to another's alias, while
    // the clauses below and ORDER BY can. It points into coreColumns_, which outlives this call.
    scope->aliases = &cols;
    if (c.where >= 0) typeExpr(c.where, scope);
    for (int g : c.groupBy) typeExpr(g, scope);
    if (c.having >= 0) typeExpr(c.having, scope);
    return cols;
}

// --- expressions ---

Ty Translator::typeColumn(const Node& n, const Scope* scope) const {
    // Searches from the innermost scope outwards, and within each scope the sources before the
    // result names. A real column therefore wins over an alias of the same name, and an inner
    // column hides an outer one.
    const QString name = n.name.toLower();
    const QString qualifier = n.qualifier.toLower();
    for (const Scope* sc = scope; sc; sc = sc->parent) {
        bool unknownSource = false;
        for (const ScopeSource& ss : sc->sources) {
            if (!qualifier.isEmpty() && ss.name != qualifier) continue;
            for (const ColumnType& c : ss.columns)
                if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c.type;
            // The name may belong to this source, whose columns are not known. If no other source
            // here has it, the search ends as Unknown rather than taking an alias or an outer
            // column that happens to share the name.
            if (!ss.known) unknownSource = true;
            // A qualifier settles the matter: once its source is found and lacks the column, no
            // other source or outer scope is tried.
            if (!qualifier.isEmpty()) return Ty::Unknown;
        }
        if (unknownSource) return Ty::Unknown;
        if (qualifier.isEmpty() && sc->aliases)
            for (const ResultColumn& rc : *sc->aliases)
                if (rc.name.compare(name, Qt::CaseInsensitive) == 0) return rc.type;
    }
    // Reached only when no scope claimed the name, so a declared column called oid keeps its own
    // type.
    if (name == u"rowid" || name == u"oid" || name == u"_rowid_") return Ty::Number;
    // Jet takes a "double-quoted" word that names no column for a text, as SQLite does.
    if (p_.toks[size_t(n.first)].type == Tok::QuotedName && qualifier.isEmpty()) return Ty::Text;
    return Ty::Unknown;
}

// Types the kids first, stores the node's own type in info_, and on the way lets the operands
// meet, which leaves the marks for emitting. Since meet and its relatives take node numbers, each
// node must have been typed before it is passed to them.
Ty Translator::typeExpr(int i, const Scope* scope) {
    const Node& n = node(i);
    NodeInfo& f = info_[size_t(i)];
    Ty t = Ty::Unknown;
    switch (n.kind) {
    case NodeKind::Number: t = Ty::Number; break;
    case NodeKind::String: t = Ty::Text; break;
    case NodeKind::DateLit: t = typeDateLiteral(n); break;
    case NodeKind::Null: t = Ty::Null; break;
    case NodeKind::Bool: t = Ty::Flag; break;
    case NodeKind::Param: {
        // A name missing from the map counts as Unbound. unboundParam keeps such a value, whose
        // type is still to come, apart from an expression whose type simply cannot be told.
        const BindKind k = kinds_.value(n.name.toLower(), BindKind::Unbound);
        switch (k) {
        case BindKind::Unbound: t = Ty::Unknown; f.unboundParam = true; break;
        case BindKind::Null: t = Ty::Null; break;
        case BindKind::Text: t = Ty::Text; break;
        case BindKind::Int:
        case BindKind::Double: t = Ty::Number; break;
        case BindKind::Money: t = Ty::Money; break;
        case BindKind::Flag: t = Ty::Flag; break;
        case BindKind::Date: t = Ty::Date; break;
        case BindKind::DateTime: t = Ty::DateTime; break;
        }
        break;
    }
    case NodeKind::Column:
        t = typeColumn(n, scope);
        // Covers each way a column ends up Unknown: no source has it, a source's columns are not
        // known, or the table declares it with an unknown kind.
        f.unresolved = t == Ty::Unknown;
        break;
    case NodeKind::Unary: {
        const Ty k = typeExpr(n.kids[0], scope);
        if (n.op == u"not") t = Ty::Flag;
        else if (n.op == u"~") {
            noMoneyIn(n.kids[0], QStringLiteral("按位取反"));
            t = Ty::Number;
        } else {
            // A sign changes neither the unit nor the parameter mark, so -bSumMoney is still an
            // amount and a negated parameter still counts as unbound.
            t = k;
            f.unboundParam = info_[size_t(n.kids[0])].unboundParam;
        }
        break;
    }
    case NodeKind::Binary: t = typeBinary(i, scope); break;
    case NodeKind::Like:
        for (int k : n.kids) {
            typeExpr(k, scope);
            textOperand(k);
        }
        t = Ty::Flag;
        break;
    case NodeKind::Between:
        for (int k : n.kids) typeExpr(k, scope);
        // Each bound meets the value, not the other bound. In bSumMoney BETWEEN 10 AND 20 both
        // limits are yuan, which makes them 100000 and 200000 in stored units.
        meet(n.kids[0], n.kids[1], QStringLiteral("比较"));
        meet(n.kids[0], n.kids[2], QStringLiteral("比较"));
        t = Ty::Flag;
        break;
    case NodeKind::In: {
        typeExpr(n.kids[0], scope);
        if (n.select >= 0) {
            const auto cols = typeSelect(n.select, scope);
            if (!cols.empty()) {
                // Only the subquery's first column is compared. If it has an expression, either
                // side can be adjusted. If it came from a *, only the left value can: a number
                // there is turned into an amount, but an amount on the left against a column that
                // is not one has to be refused.
                if (cols[0].node >= 0) {
                    meet(n.kids[0], cols[0].node, QStringLiteral("比较"));
                } else if (cols[0].type == Ty::Money) {
                    toMoney(n.kids[0], cols[0].name, QStringLiteral("比较"));
                } else if (type(n.kids[0]) == Ty::Money && cols[0].type != Ty::Null) {
                    refuse(QStringLiteral("金额“%1”不能与“%2”比较").arg(text(n.kids[0]), cols[0].name));
                }
            }
        } else {
            for (size_t k = 1; k < n.kids.size(); ++k) {
                typeExpr(n.kids[k], scope);
                meet(n.kids[0], n.kids[k], QStringLiteral("比较"));
            }
        }
        t = Ty::Flag;
        break;
    }
    case NodeKind::IsNull: typeExpr(n.kids[0], scope); t = Ty::Flag; break;
    case NodeKind::Function: t = typeFunction(i, scope); break;
    case NodeKind::Case: {
        for (int k : n.kids) typeExpr(k, scope);
        size_t k = 0;
        const int base = n.hasBase ? n.kids[k++] : -1;
        std::vector<int> results;
        // Leaves the ELSE out of the pairs. CASE x WHEN 1 THEN a ELSE b has four kids, so pairsEnd
        // is 3: the loop starts at 1, takes the pair (1, a) and stops at 3, and b is added
        // afterwards.
        const size_t pairsEnd = n.kids.size() - (n.hasElse ? 1 : 0);
        for (; k + 1 < pairsEnd; k += 2) {
            // Only with a base is a WHEN value compared with something; without one it is a
            // condition in its own right.
            if (base >= 0) meet(base, n.kids[k], QStringLiteral("比较"));
            results.push_back(n.kids[k + 1]);
        }
        if (n.hasElse) results.push_back(n.kids.back());
        t = meetAll(results, QStringLiteral("作为同一个结果"));
        break;
    }
    case NodeKind::Cast: {
        const Ty v = typeExpr(n.kids[0], scope);
        const QString to = n.op;
        // Type names are recognised by lower-case fragments, so varchar is text and bigint a
        // number. A name that matches none stays Unknown.
        if (to.contains(u"int") || to.contains(u"real") || to.contains(u"floa") ||
            to.contains(u"doub") || to.contains(u"num") || to.contains(u"dec"))
            t = Ty::Number;
        else if (to.contains(u"char") || to.contains(u"text") || to.contains(u"clob"))
            t = Ty::Text;
        if (v == Ty::Money) {
            // As a number, 12.5 yuan would come out as its stored 125000, so an amount may be cast
            // to text only. A cast to an unrecognised type is refused as well.
            if (t != Ty::Text)
                refuse(QStringLiteral("金额“%1”不能转换成数值，请直接按金额读取").arg(text(n.kids[0])));
            info_[size_t(n.kids[0])].coerce = Coerce::MoneyText;
        }
        break;
    }
    case NodeKind::Exists: typeSelect(n.select, scope); t = Ty::Flag; break;
    case NodeKind::Subquery: {
        const auto cols = typeSelect(n.select, scope);
        // A scalar subquery has the type of its first column, so one that selects an amount can
        // meet numbers outside as an amount.
        t = cols.empty() ? Ty::Unknown : cols[0].type;
        break;
    }
    case NodeKind::Paren:
        t = typeExpr(n.kids[0], scope);
        f.unboundParam = info_[size_t(n.kids[0])].unboundParam;
        break;
    case NodeKind::Collate: t = typeExpr(n.kids[0], scope); break;
    case NodeKind::Tuple:
        for (int k : n.kids) typeExpr(k, scope);
        break;
    }
    info_[size_t(i)].type = t;
    // Hands the mark up through enclosing expressions, so an Unknown result can still be traced to
    // a column that was not found.
    if (t == Ty::Unknown)
        for (int k : n.kids)
            if (info_[size_t(k)].unresolved) info_[size_t(i)].unresolved = true;
    return t;
}

// Accepts year-month-day with - or /, or month/day/year, so #03/04/2024# is the 4th of March. A
// text that matches neither form gives a null QDate and is refused together with impossible dates
// such as 2024-02-30. A time without a date does not match either.
Ty Translator::typeDateLiteral(const Node& n) const {
    const QString s = p_.toks[size_t(n.first)].text;
    static const QRegularExpression re(QStringLiteral(
        "^(?:(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})|(\\d{1,2})/(\\d{1,2})/(\\d{4}))"
        "(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*([AaPp][Mm])?)?$"));
    const auto m = re.match(s);
    const QDate d = !m.hasMatch() ? QDate()
                    : !m.captured(1).isEmpty()
                        ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt())
                        : QDate(m.captured(6).toInt(), m.captured(4).toInt(), m.captured(5).toInt());
    if (!d.isValid()) refuse(QStringLiteral("日期“#%1#”不是有效的日期").arg(s));
    // What counts is whether a time was written, not its value: #2024-01-05 00:00# is a date-time.
    return m.captured(7).isEmpty() ? Ty::Date : Ty::DateTime;
}

// ta and tb are the operand types before they meet, and the branches choose by them. An operator
// that no branch names ends at the bottom as a comparison and gives a Flag.
Ty Translator::typeBinary(int i, const Scope* scope) {
    const Node& n = node(i);
    const int a = n.kids[0], b = n.kids[1];
    const Ty ta = typeExpr(a, scope), tb = typeExpr(b, scope);
    NodeInfo& f = info_[size_t(i)];
    const QString& o = n.op;
    auto noDates = [&](const QString& what) {
        if (isDateish(ta) || isDateish(tb))
            refuse(QStringLiteral("“%1”中日期不能%2").arg(text(i), what));
    };
    if (o == u"&") {
        f.rewrite = Rewrite::JetConcat;
        textOperand(a, true);
        textOperand(b, true);
        return Ty::Text;
    }
    // Unlike &, this gets no JetConcat mark, so it keeps its SQL meaning, in which a NULL operand
    // makes the whole text NULL.
    if (o == u"||") {
        textOperand(a);
        textOperand(b);
        return Ty::Text;
    }
    if (o == u"+") {
        // Jet's + joins two texts; between numbers it adds.
        if ((isTexty(ta) && (isTexty(tb) || tb == Ty::Null)) || (ta == Ty::Null && isTexty(tb))) {
            f.rewrite = Rewrite::JetConcat;
            return Ty::Text;
        }
        // Jet adds a text that reads as a number; an amount never meets a text (refused below).
        if ((ta == Ty::Text || tb == Ty::Text) && ta != Ty::Money && tb != Ty::Money)
            return Ty::Number;
        noDates(QStringLiteral("相加"));
        const Ty t = meet(a, b, QStringLiteral("相加"));
        // An Unknown meeting stays Unknown instead of being called a number, since the open side
        // may yet prove to be an amount. Flags add up to a plain number.
        return t == Ty::Money ? Ty::Money : (t == Ty::Unknown ? Ty::Unknown : Ty::Number);
    }
    if (o == u"-") {
        noDates(QStringLiteral("相减"));
        const Ty t = meet(a, b, QStringLiteral("相减"));
        return t == Ty::Money ? Ty::Money : (t == Ty::Unknown ? Ty::Unknown : Ty::Number);
    }
    if (o == u"*") {
        // Both factors hold ten-thousandths, so the product would be 10000 times too large: 2 yuan
        // times 3 yuan is 20000 * 30000 = 600000000, where 6 yuan is 60000.
        if (ta == Ty::Money && tb == Ty::Money)
            refuse(QStringLiteral("“%1”中两个金额不能相乘").arg(text(i)));
        // The other operand is a plain factor and must not be read as yuan: in bSumMoney*2 the 2
        // stays 2. That is why factorOfMoney is used here and not meet.
        if (ta == Ty::Money) factorOfMoney(b, a);
        else if (tb == Ty::Money) factorOfMoney(a, b);
        else return isNumeric(ta) && isNumeric(tb) ? Ty::Number : Ty::Unknown;
        return Ty::Money;
    }
    if (o == u"/") {
        if (tb == Ty::Money && ta != Ty::Money)
            refuse(QStringLiteral("“%1”中金额不能作除数").arg(text(i)));
        if (ta == Ty::Money) {
            f.rewrite = Rewrite::MoneyDivide;
            // The units cancel, so the result is a plain number. The rewrite is still needed,
            // because SQLite divides integers to an integer: 5 yuan by 2 yuan is 50000/20000,
            // which would give 2 instead of 2.5.
            if (tb == Ty::Money) return Ty::Number;  // a ratio of two amounts
            factorOfMoney(b, a);
            return Ty::Money;
        }
        return isNumeric(ta) && isNumeric(tb) ? Ty::Number : Ty::Unknown;
    }
    if (o == u"%" || o == u"mod" || o == u"|" || o == u"<<" || o == u">>") {
        noMoneyIn(a, QStringLiteral("用于“%1”").arg(text(i)));
        noMoneyIn(b, QStringLiteral("用于“%1”").arg(text(i)));
        // Only the word Mod needs rewriting for SQLite, which has % itself.
        if (o == u"mod") f.rewrite = Rewrite::Modulo;
        return Ty::Number;
    }
    if (o == u"\\")
        refuse(QStringLiteral("“%1”: 不支持整除运算符 \\").arg(text(i)));
    if (o == u"and" || o == u"or") return Ty::Flag;
    if (o == u"->" || o == u"->>") return Ty::Unknown;
    // =, <>, <, <=, >, >=, IS, IS NOT
    meet(a, b, QStringLiteral("比较"));
    return Ty::Flag;
}

// The arguments are typed first, then the name decides. Functions that can handle amounts must
// return before the noMoneyIn loop near the end, which refuses amounts in every function that gets
// that far; a new function meant to take amounts belongs above it.
Ty Translator::typeFunction(int i, const Scope* scope) {
    const Node& n = node(i);
    NodeInfo& f = info_[size_t(i)];
    for (int k : n.kids) typeExpr(k, scope);
    const QString& fn = n.op;
    const auto& args = n.kids;
    // An argument that is not there reads as Unknown, so the checks below need no count of their
    // own.
    auto argType = [&](size_t k) { return k < args.size() ? type(args[k]) : Ty::Unknown; };

    if (fn == u"format")
        refuse(QStringLiteral("不能使用 Format(): Jet 的 Format() 按格式显示数值和日期，SQLite 的 "
                              "format() 是另一种格式化，结果不同。请读出数值后在程序里格式化。"));
    if (fn == u"round")
        refuse(QStringLiteral("不能使用 Round(): 两种数据库舍入的方式不同 (Jet 逢五取偶，SQLite "
                              "逢五进一)。金额请读出后用本系统的舍入。"));
    if (fn == u"log")
        refuse(QStringLiteral("不能使用 Log(): Jet 的 Log() 是自然对数，SQLite 的 log() 是常用对数。"));

    if (fn == u"sum") {
        if (argType(0) != Ty::Money) return Ty::Number;
        f.rewrite = Rewrite::SumMoney;
        return Ty::Money;
    }
    if (fn == u"total" || fn == u"avg") {
        if (argType(0) != Ty::Money) return Ty::Number;
        f.rewrite = fn == u"avg" ? Rewrite::AvgMoney : Rewrite::TotalMoney;
        return Ty::Money;
    }
    if (fn == u"fen") {
        // An amount to the fen, as the desk shows and counts it (the day close sums records so).
        if (args.size() != 1 || (argType(0) != Ty::Money && argType(0) != Ty::Null))
            refuse(QStringLiteral("Fen() 需要一个金额: “%1”").arg(text(i)));
        return Ty::Money;
    }
    if (fn == u"count") return Ty::Number;
    if (fn == u"min" || fn == u"max") {
        // With one argument this is the aggregate, which keeps its argument's type; with more,
        // SQLite compares the arguments with each other, so they must share one unit.
        if (args.size() == 1) return argType(0);
        return meetAll(args, QStringLiteral("比较"));
    }
    if (fn == u"iif") {
        if (args.size() != 3) refuse(QStringLiteral("IIF() 需要三个参数: “%1”").arg(text(i)));
        // The condition takes no part: only the two possible results must agree.
        return meetAll({args[1], args[2]}, QStringLiteral("作为同一个结果"));
    }
    if (fn == u"coalesce" || fn == u"ifnull") return meetAll(args, QStringLiteral("作为同一个结果"));
    if (fn == u"nullif" && args.size() == 2) {
        meet(args[0], args[1], QStringLiteral("比较"));
        // The result is the first argument or NULL; the second is only compared with it.
        return argType(0);
    }
    if (fn == u"abs") return argType(0);
    if (fn == u"date") return Ty::Date;
    if (fn == u"now" || fn == u"datetime") return Ty::DateTime;
    if (fn == u"time") return Ty::Text;
    if (fn == u"typeof") return Ty::Text;  // tells how a value is stored, amounts included
    static const QSet<QString> textFunctions{"upper", "lower", "trim", "ltrim", "rtrim", "substr",
                                             "substring", "replace", "group_concat", "printf",
                                             "quote", "char", "hex"};
    if (textFunctions.contains(fn)) {
        // The result is text, so an amount among the arguments must go in as its yuan text, not as
        // the stored integer.
        for (int k : args) textOperand(k);
        return Ty::Text;
    }
    for (int k : args) noMoneyIn(k, QStringLiteral("用于函数 %1()").arg(fn));
    static const QSet<QString> numberFunctions{"year", "month", "day", "length", "instr",
                                               "unicode", "random", "sign", "julianday",
                                               "changes", "total_changes", "last_insert_rowid"};
    if (numberFunctions.contains(fn)) return Ty::Number;
    return Ty::Unknown;
}

// --- INSERT ---

QStringList Translator::insertTargets(int select) {
    // Jet fills the columns of the same names: each item needs a name.
    const Select& s = p_.selects[size_t(select)];
    // The first arm names the columns of a UNION. Its scope was filled by typeSelect, which must
    // therefore have run already.
    const int coreIndex = s.cores[0];
    const Core& c = p_.cores[size_t(coreIndex)];
    const Scope* scope = coreScope_[size_t(coreIndex)];
    QStringList targets;
    int position = 0;
    for (size_t k = 0; k < c.items.size(); ++k) {
        const SelectItem& it = c.items[k];
        ++position;
        if (it.star) {
            QStringList spelled;
            for (const ScopeSource& ss : scope->sources) {
                if (!it.starTable.isEmpty() && ss.name != it.starTable.toLower()) continue;
                // Without the source's columns there are no names to match with the target table,
                // so the statement cannot be filled by name.
                if (!ss.known)
                    refuse(QStringLiteral("插入语句无法得知“%1”的列，请逐一写出列名").arg(p_.sql.mid(
                        p_.startOf(it.first), p_.endOf(it.last) - p_.startOf(it.first))));
                for (const ColumnType& ct : ss.columns) {
                    // The row key is the target's own.
                    if (ct.name.compare(QLatin1String("_index"), Qt::CaseInsensitive) == 0) continue;
                    targets << ct.name;
                    // PostgreSQL matches a quoted name exactly, case included, so names for the
                    // server are written in lower case. Doubling an inner quote keeps it part of
                    // the name.
                    QString q = server_ ? ct.name.toLower() : ct.name;
                    q.replace(u'"', QStringLiteral("\"\""));
                    spelled << (it.starTable.isEmpty() ? QString() : it.starTable + u'.') + u'"' + q + u'"';
                }
            }
            starText_[{coreIndex, int(k)}] = spelled.join(QStringLiteral(", "));
            continue;
        }
        const Node& n = node(it.expr);
        // An alias comes before the column's own name. Any other expression, even a column in
        // brackets, needs an AS.
        if (!it.alias.isEmpty()) targets << it.alias;
        else if (n.kind == NodeKind::Column) targets << n.name;
        else
            refuse(QStringLiteral("插入语句的第%1项“%2”没有名字，无法按名字填入目标表的列，请用 AS 给它命名")
                       .arg(position)
                       .arg(text(it.expr)));
    }
    return targets;
}

void Translator::typeInsert() {
    const Statement& s = p_.stmt;
    const auto* tcols = tables_(s.table);
    auto targetType = [&](const QString& column) {
        if (tcols)
            for (const ColumnType& c : *tcols)
                if (c.name.compare(column, Qt::CaseInsensitive) == 0) return c.type;
        return Ty::Unknown;
    };
    // Without a column list, VALUES fill the table's columns in their declared order, so the
    // declaration supplies the targets. For INSERT ... SELECT this list is replaced below by the
    // names of the items.
    QStringList targets = s.columns;
    if (!s.hasColumnList && tcols)
        for (const ColumnType& c : *tcols) targets << c.name;
    for (const auto& row : s.values) {
        for (size_t k = 0; k < row.size(); ++k) {
            // There is no scope, because a VALUES row has no source whose columns it could name.
            typeExpr(row[k], nullptr);
            if (qsizetype(k) < targets.size()) assign(targetType(targets[qsizetype(k)]), targets[qsizetype(k)], row[k]);
        }
    }
    if (s.select < 0) return;
    typeSelect(s.select, nullptr);
    if (!s.hasColumnList) {
        // Has to follow typeSelect, whose scopes it reads. The names found here become an explicit
        // column list, so the rows are matched by name and not by the order of the table's
        // columns.
        targets = insertTargets(s.select);
        QStringList quoted;
        for (QString t : targets) {
            if (server_) t = t.toLower();
            t.replace(u'"', QStringLiteral("\"\""));
            quoted << u'"' + t + u'"';
        }
        insertColumnList_ = u'(' + quoted.join(QStringLiteral(", ")) + QStringLiteral(") ");
    }
    for (int core : p_.selects[size_t(s.select)].cores) {
        const auto& cols = coreColumns_[size_t(core)];
        for (size_t k = 0; k < cols.size() && qsizetype(k) < targets.size(); ++k)
            if (cols[k].node >= 0) assign(targetType(targets[qsizetype(k)]), targets[qsizetype(k)], cols[k].node);
    }
}

// --- rows that can be written back ---

bool Translator::hasAggregate(int i) const {
    // Follows kids but not the select of a subquery: an aggregate inside a subquery does not fold
    // the outer rows together, so those can still be written back.
    const Node& n = node(i);
    if (n.kind == NodeKind::Function &&
        (isAggregateName(n.op) || ((n.op == u"min" || n.op == u"max") && n.kids.size() == 1)))
        return true;
    for (int k : n.kids)
        if (hasAggregate(k)) return true;
    return false;
}

void Translator::decideWritable() {
    // Result types are recorded for every SELECT; the checks after that only decide whether its
    // rows can be written back.
    const Select& s = p_.selects[size_t(p_.stmt.select)];
    const auto& cols = coreColumns_[size_t(s.cores[0])];
    // Types by position are right only if every * was expanded. Otherwise only computed columns
    // are reported, by lower-case name.
    if (starsKnown_)
        for (const ResultColumn& rc : cols) out_.resultTypes.push_back(rc.type);
    else
        for (const ResultColumn& rc : cols)
            if (rc.node >= 0) out_.namedResultTypes.insert(rc.name.toLower(), rc.type);
    if (s.cores.size() != 1) return;
    const Core& c = p_.cores[size_t(s.cores[0])];
    // Each result row must stand for exactly one row of one table, which joins, DISTINCT, grouping
    // and HAVING all break. ORDER BY and LIMIT do not matter.
    if (c.sources.size() != 1 || c.joined || c.distinct || !c.groupBy.empty() || c.having >= 0)
        return;
    const Source& src = c.sources[0];
    if (src.select >= 0 || src.tableFunction) return;
    // On a server only our own tables have the row key (`rowid`) rows are written back by.
    if (server_ && !tables_(src.table)) return;
    for (const SelectItem& it : c.items)
        if (!it.star && hasAggregate(it.expr)) return;
    out_.writableTable = src.table;
    writableCore_ = s.cores[0];
    // The row key goes in front of the result, so the types move along by one: [Text, Money]
    // becomes [Number, Text, Money]. Types kept by name need no shift.
    if (!out_.resultTypes.empty()) out_.resultTypes.insert(out_.resultTypes.begin(), Ty::Number);
}

}  // namespace pd::sql
