/*
 * Translates statements for the connection in use and remembers the results by text, so that a
 * repeated statement is looked up instead of worked out again. Public calls that take a connection
 * go through validate first, which drops what depended on another connection, path or schema
 * version. The private columns() relies on that, since it reads through handle_. Descriptions hang
 * on the translation they were told for and are dropped with it.
 */
#include "data/engine/Dialect.h"

#include "data/DbError.h"
#include "data/FieldKind.h"

namespace pd::engine {
namespace {

constexpr qsizetype kMaxRemembered = 512;

// Run before an insertion, because clearing afterwards would take the new entry too. The table is
// emptied whole, not trimmed: at 512 entries one more still goes in, and at 513 the next insertion
// starts from nothing.
template <typename Hash>
void bound(Hash& h) {
    if (h.size() > kMaxRemembered) h.clear();
}

// The kind's number as a letter, 0 as 'a' and 2 as 'c', so each parameter adds one character to a
// key.
char kindCode(sql::BindKind k) { return char('a' + int(k)); }

}  // namespace

Dialect::~Dialect() { release(); }

// With no handle kept, the next validate finds a difference and forgets what hung on the old
// connection, even if a new one has the same address.
void Dialect::release() { handle_ = nullptr; }

void Dialect::validate(Connection& h, const QString& path) {
    const int64_t version = h.schemaVersion();
    if (&h != handle_ || version != schemaVersion_ || path != path_) {
        handle_ = &h;
        path_ = path;
        // parsed_ is left out: a parse depends on the statement's text alone, so it outlives a
        // schema change.
        tables_.clear();
        unique_.clear();
        translations_.clear();
        moneyParameters_.clear();
        descriptions_.clear();
        schemaVersion_ = version;
    }
}

bool Dialect::uniqueColumn(Connection& h, const QString& path, const QString& table,
                           const QString& column) {
    validate(h, path);
    const QString key = table.toLower();
    auto it = unique_.constFind(key);
    if (it == unique_.constEnd()) {
        bound(unique_);
        it = unique_.insert(key, h.uniqueColumns(table));
    }
    return it->contains(column.toLower());
}

bool Dialect::stillCurrent(Connection& h, const QString& path) {
    // Taken before validate, which overwrites both members with the present state.
    const int64_t before = schemaVersion_;
    const Connection* was = handle_;
    validate(h, path);
    return was == &h && before == schemaVersion_;
}

std::shared_ptr<const Description> Dialect::description(
    const std::shared_ptr<const sql::Translation>& t) const {
    const auto it = descriptions_.constFind(t.get());
    // A new translation can get the address of a freed one. The old entry is then found, but its
    // weak pointer no longer yields `t`, so the old columns are not handed out.
    if (it == descriptions_.constEnd() || it->translation.lock() != t) return nullptr;
    return it->description;
}

void Dialect::remember(const std::shared_ptr<const sql::Translation>& t,
                       std::shared_ptr<const Description> description) {
    if (descriptions_.size() > kMaxRemembered) descriptions_.clear();
    descriptions_.insert(t.get(), Described{t, std::move(description)});
}

const std::vector<sql::ColumnType>* Dialect::columns(const QString& table) {
    const QString key = table.toLower();
    auto it = tables_.find(key);
    if (it == tables_.end()) {
        std::optional<std::vector<sql::ColumnType>> cols = handle_->tableColumns(table);
        bound(tables_);
        // An unknown table is kept too, as nullopt, so the database is not asked again until the
        // cache is cleared.
        it = tables_.insert(key, std::move(cols));
    }
    return it->has_value() ? &**it : nullptr;
}

const Dialect::ParsedText& Dialect::parsed(const QString& statement) {
    auto it = parsed_.constFind(statement);
    if (it != parsed_.constEnd()) return *it;
    ParsedText p;
    p.parsed = sql::parse(statement);
    for (const sql::Token& t : p.parsed->toks)
        if (t.type == sql::Tok::Param) p.paramKeys << t.text.toLower();
    bound(parsed_);
    return *parsed_.insert(statement, std::move(p));
}

std::shared_ptr<const sql::Translation> Dialect::translate(Connection& db, const QString& path,
                                                           const QString& statement,
                                                           const sql::ParamKinds& kinds) {
    return translate(
        db, path, statement, [&](const QString& key) { return kinds.value(key); },
        [&] { return kinds; });
}

std::shared_ptr<const sql::Translation> Dialect::translate(
    Connection& db, const QString& path, const QString& statement,
    const std::function<sql::BindKind(const QString&)>& kindOf,
    const std::function<sql::ParamKinds()>& allKinds) {
    validate(db, path);
    const ParsedText& p = parsed(statement);
    const std::shared_ptr<const sql::Parsed> parsedStatement = p.parsed;
    // The key is the text, a separator and one letter per parameter token, repeats included: kinds
    // numbered 0 and 2 end it in "ac".
    QString key = statement;
    key += QChar(0x1f);
    for (const QString& name : p.paramKeys) key += kindCode(kindOf(name));
    auto it = translations_.constFind(key);
    if (it != translations_.constEnd()) return *it;
    const sql::TableColumns tables = [this](const QString& table) { return columns(table); };
    auto t = std::make_shared<const sql::Translation>(sql::translate(*parsedStatement, tables, allKinds(),
                                                                              db.backend() == Backend::Postgres));
    if (translations_.size() > kMaxRemembered) {
        // A description is keyed by its translation: both go together.
        translations_.clear();
        descriptions_.clear();
    }
    translations_.insert(key, t);
    return t;
}

std::optional<QSet<QString>> Dialect::moneyParameters(Connection& db, const QString& path,
                                                      const QString& text) {
    validate(db, path);
    auto it = moneyParameters_.constFind(text);
    if (it != moneyParameters_.constEnd()) return *it;
    std::optional<QSet<QString>> result;
    try {
        QSet<QString> names;
        const sql::ParamKinds unbound;
        for (const QString& statement : sql::splitStatements(text))
            names += translate(db, path, statement, unbound)->moneyParams;
        // Set only after the last statement: one that fails leaves nullopt, not the names gathered
        // so far.
        result = names;
    } catch (const DbError&) {
        // Not readable now (or refused): the statement's execution will say why, and the
        // question is asked again next time.
        return result;
    }
    bound(moneyParameters_);
    moneyParameters_.insert(text, result);
    return result;
}

}  // namespace pd::engine
