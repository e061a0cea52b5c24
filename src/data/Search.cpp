/*
 * Turns what the clerk typed into Search values, each a condition over one table with its
 * parameters, and runs them. The builders only assemble SQL from constant table and column names;
 * typed text travels as a bound parameter. applyTo hands a search to a dataset, while lookUp tries
 * a list of searches in order and stops at the first that finds a row. Both refresh the search
 * keys first, because a row without a key cannot match an Instr condition; codes does not, so a
 * caller using it directly on a key search must refresh beforehand.
 */
#include "data/Search.h"

#include "data/Database.h"
#include "data/Query.h"
#include "data/SearchKeys.h"

namespace pd::search {

namespace {

// Starts with a space because it is appended straight after a condition. The character named here
// must stay the one escapedForLike puts in.
const QString kEscape = QStringLiteral(" Escape '\\'");

// Turns 5%_a into 5\%\_a. The backslash is escaped too, or a typed one would change the meaning of
// the character after it.
QString escapedForLike(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') out += u'\\';
        out += c;
    }
    return out;
}

struct Subject {
    const char* table;
    const char* code;
    const char* name;
    const char* keys;
};
constexpr Subject kCustomers{"Customer", "cCode", "cName", "cKeys"};
constexpr Subject kItems{"Service", "sCode", "sName", "sKeys"};

Search make(const Subject& s, QString where, std::vector<std::pair<QString, QString>> parameters) {
    return {QLatin1String(s.table), QLatin1String(s.code), std::move(where), std::move(parameters)};
}

// The key holds the piece of text.
Search keyHolds(const Subject& s, const QString& piece) {
    const QString keys = QLatin1String(s.keys);
    // Both %1 take the column, so customers get "Instr(cKeys, :_cKeys) > 0" and the parameter
    // _cKeys.
    return make(s, QStringLiteral("Instr(%1, :_%1) > 0").arg(keys), {{QStringLiteral("_") + keys, piece}});
}

// Empty text gives the pattern %%, which matches each row whose code is not null.
Search byCode(const Subject& s, const QString& typed) {
    const QString code = QLatin1String(s.code);
    return make(s, QStringLiteral("%1 Like :_%1").arg(code) + kEscape,
                {{QStringLiteral("_") + code, containingPattern(typed)}});
}

Search byName(const Subject& s, const QString& typed, bool telephones) {
    const QString name = QLatin1String(s.name);
    const QString text = searchkeys::normalized(typed);
    // An empty box lists every row that has a name; a text holding what separates the parts
    // of a key can only be found in the name itself.
    if (text.isEmpty() || searchkeys::holdsSeparator(text))
        return make(s, QStringLiteral("%1 Like :_%1").arg(name) + kEscape,
                    {{QStringLiteral("_") + name, containingPattern(typed)}});
    Search found = keyHolds(s, text);
    const QString digits = telephones ? searchkeys::telephoneDigits(typed) : QString();
    // For 138-1234 the text keeps its hyphens and can match the name part, while the digits
    // 1381234 match the number part. When both are equal the first test already covers the number.
    if (!digits.isEmpty() && digits != text) {
        // The Or stands without brackets, so whoever adds a further And to this condition has to
        // bracket it first.
        found.where += QStringLiteral(" Or Instr(%1, :_digits) > 0").arg(QLatin1String(s.keys));
        found.parameters.emplace_back(QStringLiteral("_digits"), digits);
    }
    return found;
}

// Expects normalized text: zs has become ZS by then, and a lower-case letter would be refused
// here.
bool canBeInitials(const QString& text) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
    return true;
}

void addInitials(std::vector<Search>& lookups, const Subject& s, const QString& typed) {
    const QString text = searchkeys::normalized(typed);
    if (!canBeInitials(text)) return;
    // With ZS this looks for ",ZS," and the next line for ",ZS", which also matches ",ZSF,". The
    // narrower search must come first, since lookUp stops at the first hit.
    lookups.push_back(keyHolds(s, searchkeys::wholeInitials(text)));
    lookups.push_back(keyHolds(s, searchkeys::initialsBeginning(text)));
}

}  // namespace

QString containingPattern(const QString& text) {
    return QLatin1Char('%') + escapedForLike(text) + QLatin1Char('%');
}

QString Search::sql() const {
    return QStringLiteral("Select * From %1 Where %2 Order By %3").arg(table, where, code);
}

void Search::applyTo(Query& dataset) const {
    searchkeys::refresh(dataset.database());
    dataset.close();
    dataset.setSql(sql());
    for (const auto& [name, value] : parameters) dataset.bindText(name, value);
}

QStringList Search::codes(Database& db, int limit) const {
    Query q(db, QStringLiteral("SearchCodes"));
    // The limit is filled in by a second pass over text that already holds the condition, so a
    // condition must not contain % followed by a digit. The 'C%' of the stock filter is followed
    // by a quote and stays as it is. A limit below 1 counts as 1.
    q.setSql(QStringLiteral("Select %1 From %2 Where %3 Order By %1 Limit %4")
                 .arg(code, table, where)
                 .arg(qMax(1, limit)));
    for (const auto& [name, value] : parameters) q.bindText(name, value);
    q.open();
    QStringList found;
    for (q.first(); !q.eof(); q.next()) found << q.text(code);
    return found;
}

Search customersByName(const QString& typed) { return byName(kCustomers, typed, true); }
Search customersByCode(const QString& typed) { return byCode(kCustomers, typed); }
Search itemsByName(const QString& typed) { return byName(kItems, typed, false); }
Search itemsByCode(const QString& typed) { return byCode(kItems, typed); }

std::vector<Search> customerLookups(const QString& typed) {
    std::vector<Search> lookups;
    const QString digits = searchkeys::telephoneDigits(typed);
    // Three digits or fewer make no telephone search. 5678 becomes "5678;", which matches the end
    // of a number and not its middle.
    if (digits.size() >= 4) lookups.push_back(keyHolds(kCustomers, searchkeys::numberEnding(digits)));
    addInitials(lookups, kCustomers, typed);
    return lookups;
}

std::vector<Search> itemLookups(const QString& typed, bool stockOnly) {
    std::vector<Search> lookups;
    addInitials(lookups, kItems, typed);
    // The brackets keep the added And applying to the whole condition, whatever it contains.
    if (stockOnly)
        for (Search& s : lookups) s.where = QStringLiteral("(%1) And sCode Like 'C%'").arg(s.where);
    return lookups;
}

std::optional<Found> lookUp(Database& db, const std::vector<Search>& lookups) {
    if (lookups.empty()) return std::nullopt;
    searchkeys::refresh(db);
    for (const Search& s : lookups) {
        // Two codes are enough to tell a single match from several without reading the rest.
        QStringList codes = s.codes(db, 2);
        if (!codes.isEmpty()) return Found{s, std::move(codes)};
    }
    return std::nullopt;
}

}  // namespace pd::search
