#pragma once
// The inside of translate(): a typing pass that works out the unit of every expression and
// marks what must change (SqlTypes.cpp, with the meeting of units in SqlUnits.cpp), and an
// emitting pass that writes the SQLite text, keeping the statement as written wherever nothing
// changes (SqlEmit.cpp).
#include <QMap>
#include <memory>

#include "data/engine/SqlTranslate.h"

namespace pd::sql {

// A change made around one expression when it meets another of a different unit.
enum class Coerce : unsigned char {
    None,
    ToUnits,      // a number next to an amount is yuan: times 10000
    DateOf,       // a date-time meeting a date column: its date
    FirstMoment,  // a date meeting a date-time column: the first moment of the day
    TimeOf,       // a date-time meeting a time text: "hh:nn"
    MoneyText,    // an amount used as text: "12.5"
    NumberText,   // a number joined to text: "3", not SQLite's "3.0"
    RoundUnits,   // a computed amount stored: to a whole ten-thousandth, halves to even
};

// A change of the expression itself.
enum class Rewrite : unsigned char {
    None,
    JetConcat,    // & (and + between texts): ||, an empty value joining as ''
    MoneyDivide,  // an amount divided: in floating point, rounded when read
    SumMoney,     // exact sum of amounts, refused beyond 64 bits
    AvgMoney,     // exact mean of amounts, rounded half to even
    TotalMoney,   // SQLite's Total() is a float; for amounts a checked integer sum
    Modulo,       // Jet's Mod
};

struct NodeInfo {
    Ty type = Ty::Unknown;
    Coerce coerce = Coerce::None;
    Rewrite rewrite = Rewrite::None;
    bool unboundParam = false;
    bool unresolved = false;  // a column no source has: SQLite will say so itself
};

struct ResultColumn {
    QString name;
    Ty type = Ty::Unknown;
    int node = -1;  // the item's expression; -1 for a column that * stands for
};

struct ScopeSource {
    QString name;   // lower-case alias, or table name
    std::vector<ColumnType> columns;
    bool known = false;
};

struct Scope {
    const Scope* parent = nullptr;
    std::vector<ScopeSource> sources;
    const std::vector<ResultColumn>* aliases = nullptr;
};

class Translator {
public:
    Translator(const Parsed& parsed, const TableColumns& tables, const ParamKinds& kinds,
               bool forServer = false);
    Translation run();

private:
    const Parsed& p_;
    const TableColumns& tables_;
    const ParamKinds& kinds_;
    bool server_ = false;  // writing PostgreSQL's text
    std::vector<NodeInfo> info_;
    Translation out_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<const Scope*> coreScope_;           // by core
    std::vector<std::vector<ResultColumn>> coreColumns_;  // by core
    bool starsKnown_ = true;                        // every * could be expanded
    // INSERT ... SELECT without a column list: the target list and the * items spelled out.
    QString insertColumnList_;
    QMap<std::pair<int, int>, QString> starText_;   // (core, item) -> column list
    int writableCore_ = -1;

    // --- typing (SqlTypes.cpp; units meeting in SqlUnits.cpp) ---
    const Node& node(int i) const { return p_.nodes[size_t(i)]; }
    Ty type(int i) const { return info_[size_t(i)].type; }
    QString text(int i) const { return p_.textOf(node(i)); }
    int unwrap(int i) const;
    Scope* newScope(const Scope* parent);

    std::vector<ResultColumn> typeSelect(int select, const Scope* parent);
    std::vector<ResultColumn> typeCore(int core, const Scope* parent);
    Ty typeExpr(int i, const Scope* scope);
    Ty typeColumn(const Node& n, const Scope* scope) const;
    Ty typeBinary(int i, const Scope* scope);
    Ty typeFunction(int i, const Scope* scope);
    Ty typeDateLiteral(const Node& n) const;

    Ty meet(int a, int b, const QString& how);
    Ty meetAll(const std::vector<int>& nodes, const QString& how);
    void toMoney(int other, const QString& amount, const QString& how);
    void meetDates(int a, int b);
    bool dateConvertible(int i) const;
    void assign(Ty target, const QString& column, int value);
    void textOperand(int i, bool jet = false);
    void factorOfMoney(int factor, int amount);
    [[noreturn]] void refuseParam(int param, const QString& amount) const;
    void noMoneyIn(int i, const QString& what) const;

    void typeInsert();
    QStringList insertTargets(int select);
    bool hasAggregate(int i) const;
    void decideWritable();

    // --- emitting (SqlEmit.cpp) ---
    struct Part {
        int start;
        int end;
        QString text;
    };
    QString splice(int start, int end, std::vector<Part> parts) const;
    QString emitNode(int i) const;
    QString emitBody(int i) const;
    QString emitSelect(int select, bool top) const;
    QString emitStatement() const;
    QString scaledLiteral(int i) const;
    QString dateLiteral(const Node& n) const;
    Part nodePart(int i) const;
    // A term of ORDER BY: as written, or a serial number's in the order of its number.
    Part orderPart(int i, const Select& s) const;
    Part selectPart(int select, bool top = false) const;
    QString serverStar(int core, const SelectItem& it) const;
};

}  // namespace pd::sql
