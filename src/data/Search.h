#pragma once
// The one rule by which customers and items are found, whichever box the clerk types into:
//
// - a list's or picker's name box (名称): the name contains the text, or the pinyin initials
//   do (ZS finds 张三, SJ finds 测试胶卷), or, for customers, a telephone number does (its
//   digits, however the number was written or typed);
// - a list's or picker's code box (代号): the code contains the text;
// - the intake page's card box and the item code boxes, once no code is the text: for a
//   customer the telephone (the whole number, or its last four digits or more), then the
//   initials; for an item the initials. Whole initials first (ZS: 张三, not 张三丰), then
//   initials beginning with the text.
//
// Every text counts letter for letter: % and _ are no wildcards, punctuation and a text too long
// for any name simply find nothing. Customers and items come in the order of their codes. The
// searches read the search keys (SearchKeys.h), made first for the rows that lack one.
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace pd {
class Database;
class Query;

namespace search {

// One search: its condition and parameters over one table, ordered by the table's code.
struct Search {
    QString table;   // "Customer", "Service"
    QString code;    // "cCode", "sCode"
    QString where;   // the condition, in the statements' dialect
    std::vector<std::pair<QString, QString>> parameters;  // name (without ':') and text

    // "Select * From <table> Where <condition> Order By <code>".
    QString sql() const;
    // Makes the keys still missing, then gives the dataset (closed) this statement and its
    // parameters; the caller opens it.
    void applyTo(Query& dataset) const;
    // The codes of the first `limit` rows it finds, in order.
    QStringList codes(Database& db, int limit) const;
};

Search customersByName(const QString& typed);
Search customersByCode(const QString& typed);
Search itemsByName(const QString& typed);
Search itemsByCode(const QString& typed);

// What the card box tries once no card has the number typed, in order: the telephone, whole
// initials, initials beginning with the text (each only when the text can be one).
std::vector<Search> customerLookups(const QString& typed);
// What an item code box tries once no item has the code typed: whole initials, then initials
// beginning with the text; `stockOnly`: among the stock items (codes beginning with C).
std::vector<Search> itemLookups(const QString& typed, bool stockOnly = false);

// The first of the lookups that finds anything, with the codes it found (two at most: one is
// taken at once, more open the picker with the search).
struct Found {
    Search search;
    QStringList codes;
};
std::optional<Found> lookUp(Database& db, const std::vector<Search>& lookups);

// "%" + text + "%" for LIKE with ESCAPE '\': the column contains the text, letter for letter.
QString containingPattern(const QString& text);

}  // namespace search
}  // namespace pd
