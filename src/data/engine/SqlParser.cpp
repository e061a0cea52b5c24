/*
 * Reads the token list by recursive descent and fills a Parsed with the statement, its selects,
 * their cores and the expression nodes, which refer to one another by index. All methods share one
 * cursor: each starts at the current token and leaves the cursor just behind what it read, and a
 * mismatch throws through fail() instead of recovering. Children are stored before their parents.
 * Nodes, selects and select items keep their first and last token, which lets the emitting pass
 * replace one piece and copy the text around it. Details that need no rewriting, such as the kind
 * of a join or ASC and DESC, are checked but not stored.
 */
#include "data/engine/SqlParser.h"

#include "data/DbError.h"

namespace pd::sql {
namespace {

class Parser {
public:
    // Keeps references only, so the tokens must be in place before statement() runs and must not
    // change while it does.
    explicit Parser(Parsed& out) : p_(out), t_(out.toks) {}

    // The first word is only looked at here; insert(), update() and del() each consume their own
    // verb.
    void statement() {
        Statement& s = p_.stmt;
        if (word("select") || word("with")) {
            s.kind = Statement::SelectStmt;
            s.select = select();
        } else if (word("insert")) {
            s.kind = Statement::Insert;
            insert();
        } else if (word("update")) {
            s.kind = Statement::Update;
            update();
        } else if (word("delete")) {
            s.kind = Statement::Delete;
            del();
        } else {
            return;  // not ours to read
        }
        // Whatever is left over is an error, even a closing semicolon, so a text of several
        // statements has to be split first.
        if (!at(Tok::End)) fail();
    }

private:
    Parsed& p_;
    const std::vector<Token>& t_;
    size_t i_ = 0;

    // --- tokens ---
    const Token& cur() const { return t_[i_]; }
    // Stops at the End token, so looking ahead near the end of the text stays within the list.
    const Token& ahead(size_t n = 1) const { return t_[std::min(i_ + n, t_.size() - 1)]; }
    bool at(Tok type) const { return cur().type == type; }
    bool word(const char* w) const { return isWord(cur(), w); }
    // Only an unquoted name can match, so [order] or "select" in quotes never acts as a keyword.
    static bool isWord(const Token& t, const char* w) {
        return t.type == Tok::Name && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool op(const char* o) const { return cur().type == Tok::Op && cur().text == QLatin1String(o); }
    bool eatWord(const char* w) {
        if (!word(w)) return false;
        ++i_;
        return true;
    }
    bool eatOp(const char* o) {
        if (!op(o)) return false;
        ++i_;
        return true;
    }
    void expectWord(const char* w) {
        if (!eatWord(w)) fail();
    }
    void expectOp(const char* o) {
        if (!eatOp(o)) fail();
    }
    // The token just consumed, which closes the span of the construct being read.
    int last() const { return int(i_) - 1; }
    bool isName(const Token& t) const { return t.type == Tok::Name || t.type == Tok::QuotedName; }
    // Takes keywords as well; a caller that must not swallow one has to check beforehand.
    QString name() {
        if (!isName(cur())) fail();
        return t_[i_++].text;
    }

    // The detail names the place, and the word there unless it is a text (which may hold the
    // shop's data); never the statement itself.
    [[noreturn]] void fail() const {
        const Token& t = cur();
        const QString near = t.type == Tok::End     ? QStringLiteral("在语句的结尾")
                             : t.type == Tok::String ? QStringLiteral("在第 %1 个字符的文字处").arg(t.start + 1)
                                                     : QStringLiteral("在第 %1 个字符“%2”处")
                                                           .arg(t.start + 1)
                                                           .arg(p_.sql.mid(t.start, t.length));
        throw DbError(DbError::causeText(DbError::Cause::Internal),
                      QStringLiteral("无法识别的SQL语句: %1有错误").arg(near), DbError::Cause::Internal);
    }

    // Adding may move the stored nodes, so hold the returned index across further parsing, not a
    // reference.
    int add(Node n) {
        p_.nodes.push_back(std::move(n));
        return int(p_.nodes.size()) - 1;
    }
    // The span ends at the token just consumed, so call this right after the construct's last
    // token and before reading on.
    int make(NodeKind kind, int first, std::vector<int> kids, QString op = QString()) {
        Node n;
        n.kind = kind;
        n.first = first;
        n.last = last();
        n.kids = std::move(kids);
        n.op = std::move(op);
        return add(std::move(n));
    }
    int firstOf(int node) const { return p_.nodes[size_t(node)].first; }

    // --- expressions, loosest first ---
    int expr() { return orExpr(); }

    // The loop folds to the left: a OR b XOR c becomes (a OR b) XOR c, both words having the same
    // rank. Each method below reads its operands through the next tighter one, and that chain of
    // calls is the whole precedence table.
    int orExpr() {
        int l = andExpr();
        while (word("or") || word("xor")) {
            const QString o = cur().text.toLower();
            ++i_;
            const int r = andExpr();
            l = make(NodeKind::Binary, firstOf(l), {l, r}, o);
        }
        return l;
    }
    int andExpr() {
        int l = notExpr();
        while (eatWord("and")) {
            const int r = notExpr();
            l = make(NodeKind::Binary, firstOf(l), {l, r}, QStringLiteral("and"));
        }
        return l;
    }
    // NOT binds looser than a comparison, so NOT a = b negates the whole of a = b. The recursion
    // accepts NOT NOT a.
    int notExpr() {
        if (word("not")) {
            const int first = int(i_++);
            const int operand = notExpr();
            return make(NodeKind::Unary, first, {operand}, QStringLiteral("not"));
        }
        return comparison();
    }
    // Folds any run of comparisons to the left, so a = b = c is (a = b) = c. Operands come from
    // concat(), which makes a = b & c compare a with the joined text.
    int comparison() {
        int l = concat();
        for (;;) {
            const int first = firstOf(l);
            if (op("=") || op("==") || op("<>") || op("!=") || op("<") || op("<=") || op(">") ||
                op(">=")) {
                QString o = t_[i_++].text;
                // One spelling is enough for whoever reads the node; the tokens still hold what
                // was written.
                if (o == u"==") o = QStringLiteral("=");
                const int r = concat();
                l = make(NodeKind::Binary, first, {l, r}, o);
                continue;
            }
            if (word("is")) {
                ++i_;
                const bool isNot = eatWord("not");
                if (eatWord("null")) {
                    l = make(NodeKind::IsNull, first, {l});
                    // back() is the IsNull node only because make() has just added it; no parsing
                    // may come between the two lines.
                    p_.nodes.back().negated = isNot;
                } else {
                    // Without this check DISTINCT would be read as a column name.
                    if (word("distinct")) fail();  // IS [NOT] DISTINCT FROM is not ours
                    const int r = concat();
                    l = make(NodeKind::Binary, first, {l, r},
                             isNot ? QStringLiteral("is not") : QStringLiteral("is"));
                }
                continue;
            }
            if (word("isnull") || word("notnull")) {
                // Has to be read before the cursor moves on, since word() looks at the current
                // token.
                const bool isNot = word("notnull");
                ++i_;
                l = make(NodeKind::IsNull, first, {l});
                p_.nodes.back().negated = isNot;
                continue;
            }
            bool negated = false;
            // NOT is consumed only when one of these words follows. After any other word it stays
            // unread, the loop ends and the caller meets it.
            if (word("not") && (isWord(ahead(), "like") || isWord(ahead(), "glob") ||
                                isWord(ahead(), "regexp") || isWord(ahead(), "match") ||
                                isWord(ahead(), "between") || isWord(ahead(), "in") ||
                                isWord(ahead(), "null"))) {
                ++i_;
                negated = true;
                // The two words NOT NULL after a value mean the same as NOTNULL.
                if (eatWord("null")) {
                    l = make(NodeKind::IsNull, first, {l});
                    p_.nodes.back().negated = true;
                    continue;
                }
            }
            if (word("like") || word("glob") || word("regexp") || word("match")) {
                const QString o = t_[i_++].text.toLower();
                // The kids are the value, the pattern and, if given, the escape character.
                std::vector<int> kids{l, concat()};
                if (eatWord("escape")) kids.push_back(concat());
                l = make(NodeKind::Like, first, std::move(kids), o);
                p_.nodes.back().negated = negated;
                continue;
            }
            if (eatWord("between")) {
                // The bounds are read by concat(), which stops before AND. With expr() the AND in
                // "x BETWEEN 1 AND 5" would be taken as the logical one, and expectWord would find
                // nothing.
                const int low = concat();
                expectWord("and");
                const int high = concat();
                l = make(NodeKind::Between, first, {l, low, high});
                p_.nodes.back().negated = negated;
                continue;
            }
            if (eatWord("in")) {
                expectOp("(");
                Node n;
                n.kind = NodeKind::In;
                n.first = first;
                n.negated = negated;
                // The tested value is always the first kid. Listed values follow it, while a
                // subquery goes into select instead; IN () is accepted and leaves the tested value
                // alone.
                n.kids.push_back(l);
                if (word("select") || word("with")) {
                    n.select = select();
                } else if (!op(")")) {
                    do n.kids.push_back(expr());
                    while (eatOp(","));
                }
                expectOp(")");
                n.last = last();
                l = add(std::move(n));
                continue;
            }
            if (negated) fail();
            return l;
        }
    }
    // Jet's text join &, at the level of SQLite's bit operators.
    int concat() {
        // Sums bind tighter than the join: x & 1 + 2 joins x with 3.
        int l = additive();
        while (op("&") || op("|") || op("<<") || op(">>")) {
            const QString o = t_[i_++].text;
            const int r = additive();
            l = make(NodeKind::Binary, firstOf(l), {l, r}, o);
        }
        return l;
    }
    int additive() {
        int l = multiplicative();
        while (op("+") || op("-")) {
            const QString o = t_[i_++].text;
            const int r = multiplicative();
            l = make(NodeKind::Binary, firstOf(l), {l, r}, o);
        }
        return l;
    }
    int multiplicative() {
        int l = pipe();
        while (op("*") || op("/") || op("%") || op("\\") || word("mod")) {
            // Lowered for the word operator, so MOD and mod give the same node.
            const QString o = t_[i_++].text.toLower();
            const int r = pipe();
            l = make(NodeKind::Binary, firstOf(l), {l, r}, o);
        }
        return l;
    }
    // SQLite's own text join ||, binding tightest, as SQLite reads it.
    int pipe() {
        // Tighter than the arithmetic above it: a * b || c multiplies a by the joined text. A sign
        // binds tighter still, so -a || b joins the negated a.
        int l = unary();
        while (op("||") || op("->") || op("->>")) {
            const QString o = t_[i_++].text;
            const int r = unary();
            l = make(NodeKind::Binary, firstOf(l), {l, r}, o);
        }
        return l;
    }
    int unary() {
        if (op("-") || op("+") || op("~")) {
            const int first = int(i_);
            const QString o = t_[i_++].text;
            const int operand = unary();
            return make(NodeKind::Unary, first, {operand}, o);
        }
        // COLLATE belongs to the operand inside a sign, so -a COLLATE x is read as -(a COLLATE x).
        int e = primary();
        while (word("collate")) {
            ++i_;
            const QString collation = name();
            e = make(NodeKind::Collate, firstOf(e), {e}, collation);
        }
        return e;
    }
    int primary() {
        const int first = int(i_);
        // The reference stays good after the cursor moves, because the token list does not change
        // during parsing.
        const Token& t = cur();
        switch (t.type) {
        case Tok::Number: ++i_; return make(NodeKind::Number, first, {});
        case Tok::String: ++i_; return make(NodeKind::String, first, {});
        case Tok::DateLit: ++i_; return make(NodeKind::DateLit, first, {});
        case Tok::Param: {
            ++i_;
            const int n = make(NodeKind::Param, first, {});
            // The name comes without its colon, as the lexer stored it.
            p_.nodes[size_t(n)].name = t.text;
            return n;
        }
        case Tok::Op:
            if (eatOp("(")) {
                // A bracket opens one of three things: a subquery, a single bracketed expression
                // (Paren) or a list such as (1, 2), which becomes a Tuple.
                if (word("select") || word("with")) {
                    Node n;
                    n.kind = NodeKind::Subquery;
                    n.first = first;
                    n.select = select();
                    expectOp(")");
                    n.last = last();
                    return add(std::move(n));
                }
                std::vector<int> kids{expr()};
                while (eatOp(",")) kids.push_back(expr());
                expectOp(")");
                return make(kids.size() == 1 ? NodeKind::Paren : NodeKind::Tuple, first, std::move(kids));
            }
            fail();
        case Tok::Name:
            // These words are special only when unquoted; [null] arrives as a QuotedName and is
            // read as a column.
            if (word("null")) { ++i_; return make(NodeKind::Null, first, {}); }
            if (word("true") || word("false")) { ++i_; return make(NodeKind::Bool, first, {}); }
            if (word("case")) return caseExpr();
            // CAST and EXISTS need the bracket behind them; without it they are read as column
            // names.
            if (word("cast") && isOpTok(ahead(), "(")) return castExpr();
            if (word("exists") && isOpTok(ahead(), "(")) {
                i_ += 2;
                Node n;
                n.kind = NodeKind::Exists;
                n.first = first;
                n.select = select();
                expectOp(")");
                n.last = last();
                return add(std::move(n));
            }
            if (word("not")) fail();  // handled above; here it would mean a stray NOT
            // Reserved words are not refused here, so Left(x, 2) is a function call although LEFT
            // also begins a join.
            if (isOpTok(ahead(), "(")) return function();
            return column();
        case Tok::QuotedName: return column();
        case Tok::End: fail();
        }
        fail();
    }
    static bool isOpTok(const Token& t, const char* o) {
        return t.type == Tok::Op && t.text == QLatin1String(o);
    }
    int column() {
        const int first = int(i_);
        QString a = name();
        QString b;
        if (op(".") && isName(ahead())) {
            ++i_;
            b = name();
            // With three parts the first is dropped from the names: main.T.C gives qualifier T and
            // name C. The span still covers all three, so the text keeps the schema.
            if (op(".") && isName(ahead())) {  // schema.table.column
                ++i_;
                a = b;
                b = name();
            }
        }
        Node n;
        n.kind = NodeKind::Column;
        n.first = first;
        n.last = last();
        if (b.isEmpty()) {
            n.name = a;
        } else {
            n.qualifier = a;
            n.name = b;
        }
        return add(std::move(n));
    }
    int function() {
        const int first = int(i_);
        Node n;
        n.kind = NodeKind::Function;
        n.op = t_[i_].text.toLower();
        // primary() has already seen the bracket, so both tokens can be skipped unchecked.
        i_ += 2;  // name (
        if (eatOp("*")) {
            n.star = true;
        } else if (!op(")")) {
            n.distinct = eatWord("distinct");
            do n.kids.push_back(expr());
            while (eatOp(","));
        }
        expectOp(")");
        // Neither word is in the reserved list, so without this check item() would take OVER as
        // the column's alias. For the same reason a function's result can be named "over" only
        // with AS or in quotes... after AS the word is no longer directly behind the bracket.
        if (word("filter") || word("over")) fail();  // window functions are not ours
        n.first = first;
        n.last = last();
        return add(std::move(n));
    }
    // The kids lie in written order: the base if there is one, then pairs of condition and result,
    // then the ELSE value. CASE a WHEN 1 THEN 'x' ELSE 'y' END gives four: a, 1, 'x', 'y'. Only
    // hasBase and hasElse tell which role the first and last play.
    int caseExpr() {
        const int first = int(i_++);
        Node n;
        n.kind = NodeKind::Case;
        n.first = first;
        if (!word("when")) {
            n.hasBase = true;
            n.kids.push_back(expr());
        }
        // At least one WHEN is required, with or without a base.
        if (!word("when")) fail();
        while (eatWord("when")) {
            n.kids.push_back(expr());
            expectWord("then");
            n.kids.push_back(expr());
        }
        if (eatWord("else")) {
            n.hasElse = true;
            n.kids.push_back(expr());
        }
        expectWord("end");
        n.last = last();
        return add(std::move(n));
    }
    int castExpr() {
        const int first = int(i_);
        i_ += 2;  // cast (
        const int value = expr();
        expectWord("as");
        // A type may have several words: DOUBLE PRECISION is kept as "double precision". A size in
        // brackets is skipped, so VARCHAR(20) is kept as "varchar".
        QString type;
        while (isName(cur())) type += (type.isEmpty() ? QString() : QStringLiteral(" ")) + t_[i_++].text;
        if (eatOp("(")) {  // VARCHAR(20)
            while (!op(")") && !at(Tok::End)) ++i_;
            expectOp(")");
        }
        expectOp(")");
        return make(NodeKind::Cast, first, {value}, type.toLower());
    }

    // --- SELECT ---
    int select() {
        if (word("with")) fail();  // common table expressions are not ours
        // Built locally and stored at the end, because subqueries add their own selects meanwhile.
        // Inner selects therefore have lower indexes than the one around them.
        Select s;
        s.first = int(i_);
        s.cores.push_back(core());
        while (word("union") || word("intersect") || word("except")) {
            ++i_;
            // The set operator and ALL are not recorded. ORDER BY and LIMIT below belong to the
            // whole compound, not to its last core.
            eatWord("all");
            s.cores.push_back(core());
        }
        if (eatWord("order")) {
            expectWord("by");
            do {
                s.orderBy.push_back(expr());
                if (!eatWord("asc")) eatWord("desc");
                if (eatWord("nulls") && !eatWord("first")) expectWord("last");
            } while (eatOp(","));
        }
        if (eatWord("limit")) {
            s.limit.push_back(expr());
            // Both values are kept in written order. In SQLite's comma form the offset comes
            // first, so LIMIT 10, 5 stores 10 and then 5, and the first entry is not necessarily
            // the row count.
            if (eatWord("offset") || eatOp(",")) s.limit.push_back(expr());
        }
        s.last = last();
        p_.selects.push_back(std::move(s));
        return int(p_.selects.size()) - 1;
    }
    int core() {
        Core c;
        c.selectToken = int(i_);
        expectWord("select");
        if (eatWord("distinct")) c.distinct = true;
        else eatWord("all");
        // The first token behind SELECT and any DISTINCT or ALL; the emitting pass inserts the row
        // key column at this place.
        c.afterSelect = int(i_);
        do c.items.push_back(item());
        while (eatOp(","));
        if (eatWord("from")) {
            sources(c);
        }
        if (eatWord("where")) c.where = expr();
        if (eatWord("group")) {
            expectWord("by");
            do c.groupBy.push_back(expr());
            while (eatOp(","));
        }
        // HAVING is accepted without GROUP BY.
        if (eatWord("having")) c.having = expr();
        p_.cores.push_back(std::move(c));
        return int(p_.cores.size()) - 1;
    }
    // T.* starts out like the column T.C, so it takes a look two tokens ahead to tell them apart
    // before expr() is called.
    SelectItem item() {
        SelectItem it;
        it.first = int(i_);
        if (eatOp("*")) {
            it.star = true;
        } else if (isName(cur()) && isOpTok(ahead(), ".") && isOpTok(ahead(2), "*")) {
            it.star = true;
            it.starTable = name();
            i_ += 2;
        } else {
            it.expr = expr();
            if (eatWord("as")) {
                // After AS any word may serve as the alias, reserved ones and a quoted text
                // included.
                if (!isName(cur()) && !at(Tok::String)) fail();
                it.alias = t_[i_++].text;
            } else if (at(Tok::QuotedName) || (at(Tok::Name) && !isReservedWord(cur().text))) {
                it.alias = t_[i_++].text;
            }
        }
        it.last = last();
        return it;
    }
    void sources(Core& c) {
        joinedSources(c);
        while (eatOp(",")) {
            // A comma joins tables as much as JOIN does, so it sets the same flag.
            c.joined = true;
            joinedSources(c);
        }
    }
    void joinedSources(Core& c) {
        singleSource(c);
        for (;;) {
            // The words before JOIN are all optional and are consumed on trial. If no JOIN
            // follows, the cursor goes back to the mark and the caller sees them unread.
            const size_t mark = i_;
            eatWord("natural");
            if (eatWord("left") || eatWord("right") || eatWord("full")) eatWord("outer");
            else if (!eatWord("inner")) eatWord("cross");
            if (!eatWord("join")) {
                i_ = mark;
                return;
            }
            c.joined = true;
            singleSource(c);
            if (eatWord("on")) {
                c.sources.back().on = expr();
            } else if (eatWord("using")) {
                expectOp("(");
                // The column names are checked for form only; the text keeps them.
                do name();
                while (eatOp(","));
                expectOp(")");
            }
        }
    }
    void singleSource(Core& c) {
        Source s;
        if (eatOp("(")) {
            if (word("select") || word("with")) {
                s.select = select();
                expectOp(")");
            } else {
                // Jet brackets its joins: FROM (A INNER JOIN B ON ...) INNER JOIN C ON ...
                sources(c);
                expectOp(")");
                c.joined = true;
                return;
            }
        } else {
            s.table = name();
            if (op(".") && isName(ahead())) {  // schema.table
                ++i_;
                // The table replaces the schema, which is not kept.
                s.table = name();
            }
            if (eatOp("(")) {  // a table function such as pragma_table_info('x')
                s.tableFunction = true;
                if (!op(")")) {
                    do s.args.push_back(expr());
                    while (eatOp(","));
                }
                expectOp(")");
            }
        }
        if (eatWord("as")) {
            s.alias = name();
        } else if (at(Tok::QuotedName) || (at(Tok::Name) && !isReservedWord(cur().text))) {
            // The same rule as for a column's alias: WHERE, LEFT or ON behind a table must stay
            // unread for the clause they begin.
            s.alias = name();
        }
        c.sources.push_back(std::move(s));
    }

    // --- INSERT, UPDATE, DELETE ---
    void conflictClause() {
        // The action word is consumed without checking which one it is, and the text keeps it.
        // UPDATE uses this too.
        if (eatWord("or")) name();  // OR REPLACE, OR IGNORE, ...
    }
    void insert() {
        Statement& s = p_.stmt;
        expectWord("insert");
        conflictClause();
        expectWord("into");
        s.table = name();
        if (op(".") && isName(ahead())) {
            ++i_;
            s.table = name();
        }
        // A bracket here opens either the column list or a bracketed SELECT, and the word behind
        // it decides. A column called select must therefore be quoted when it comes first.
        if (op("(") && !(isWord(ahead(), "select") || isWord(ahead(), "with"))) {
            ++i_;
            s.hasColumnList = true;
            do s.columns << name();
            while (eatOp(","));
            expectOp(")");
        }
        if (eatWord("values")) {
            do {
                expectOp("(");
                std::vector<int> row;
                do row.push_back(expr());
                while (eatOp(","));
                expectOp(")");
                s.values.push_back(std::move(row));
            } while (eatOp(","));
        } else if (eatWord("default")) {
            // DEFAULT VALUES leaves both the rows and the select unset.
            expectWord("values");
        } else if (eatOp("(")) {
            s.select = select();
            expectOp(")");
        } else {
            s.select = select();
        }
        if (word("on") || word("returning")) fail();
    }
    void update() {
        // The statement is not held in a growing list, so this reference stays good while the
        // expressions below add nodes.
        Statement& s = p_.stmt;
        expectWord("update");
        conflictClause();
        s.table = name();
        // An alias needs AS here, and it is not kept.
        if (eatWord("as")) name();
        expectWord("set");
        do {
            const QString column = name();
            if (!eatOp("=")) fail();
            // Only the first = assigns; the rest belongs to the value, so SET a = b = 1 gives a
            // the result of comparing b with 1.
            s.sets.emplace_back(column, expr());
        } while (eatOp(","));
        if (word("from")) fail();
        if (eatWord("where")) s.where = expr();
        if (word("returning") || word("order") || word("limit")) fail();
    }
    void del() {
        Statement& s = p_.stmt;
        expectWord("delete");
        if (op("*")) {
            // Jet writes DELETE * FROM T, which SQLite does not accept. The star's tokens are
            // remembered so that the emitting pass can cut them out; here it is one token, in the
            // T.* form below it is three.
            s.deleteStar = s.deleteStarLast = int(i_++);
        } else if (isName(cur()) && isOpTok(ahead(), ".") && isOpTok(ahead(2), "*")) {
            s.deleteStar = int(i_);  // DELETE T.* FROM T
            i_ += 3;
            s.deleteStarLast = last();
        }
        expectWord("from");
        s.table = name();
        if (eatWord("where")) s.where = expr();
        if (word("returning") || word("order") || word("limit")) fail();
    }
};

}  // namespace

std::shared_ptr<const Parsed> parse(const QString& statement) {
    auto out = std::make_shared<Parsed>();
    // The text and tokens must be set before the parser runs: it reads the tokens, and fail()
    // quotes the word at fault from the text. A malformed statement ends in a DbError and returns
    // nothing.
    out->sql = statement;
    out->toks = lex(statement);
    Parser(*out).statement();
    return out;
}

}  // namespace pd::sql
