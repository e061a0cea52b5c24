#pragma once
// The search key kept with every customer and item, so that a search reads keys instead of
// converting names one by one: the name in capitals, the spellings of its pinyin initials and,
// for a customer, the telephone numbers as digits, in one text column (cKeys, sKeys):
//
//     张三丰 / 138-1234-5678       ->  "张三丰|,ZSF,CSF,|13812345678;"
//     柯达135胶卷                  ->  "柯达135胶卷|,KD135JJ,KT135JJ,...,|"
//
// so that every search is a test for a piece of text with instr() on both engines (no LIKE, so
// nothing the clerk types acts as a wildcard): any part of the name, initials or a number
// ("ZS"), whole initials (",ZS,"), the beginning of the initials (",ZS"), the end of a number
// ("5678;").
//
// Who keeps them: every row this program writes through a dataset gets its key in the same
// statement (Query's post); a row written any other way — by another program opening the file,
// or a statement that sets only the name — has none (NULL: the column's default, and plain-SQL
// triggers on both engines clear the key when the name or the telephone changes without it), and
// the program makes the missing keys before it searches and when it opens the database. No
// trigger calls a function of ours, so any other SQLite program can still write the file.
#include <QString>
#include <QStringList>

namespace pd {
class Database;

namespace searchkeys {

// The tables that keep a key, and what it is made of.
struct Rule {
    const char* table;
    const char* keyColumn;
    const char* nameColumn;
    const char* telephoneColumn;  // nullptr: none
};
const Rule& customers();
const Rule& items();
// The rule of a table (any letter case); nullptr for the other tables.
const Rule* ruleFor(const QString& table);

// The key of a row from its name and telephone (empty for an item).
QString keyOf(const QString& name, const QString& telephone = QString());

// The telephone numbers written in a text, as digits: "138-1234-5678 / 0571 8888 1234" gives
// 13812345678, 057188881234, 0571, 8888 and 1234 (the groups of a number written with spaces
// may be numbers of their own).
QStringList telephoneNumbers(const QString& text);

// A typed text as keys hold their texts: compatibility form (full-width letters and digits
// become ASCII), capitals, control characters taken out, trimmed.
QString normalized(const QString& typed);
// Whether a normalized text holds a character the keys use to separate their parts (such a text
// can be found in the name only, never in a key).
bool holdsSeparator(const QString& text);
// The digits of a typed telephone number ("138-1234-5678", "+86 138 1234 5678" gives
// 13812345678); empty when the text is not one (letters, other punctuation, no digit).
QString telephoneDigits(const QString& typed);

// What instr() looks for in a key: whole initials, initials beginning with the text, a number
// ending with the digits.
QString wholeInitials(const QString& text);
QString initialsBeginning(const QString& text);
QString numberEnding(const QString& digits);

// Makes the key of every row that has none, on either engine; the rows already keyed are not
// touched (one read of an index of the rows without a key). Inside the caller's transaction
// when one is open, else in one of its own. Returns how many rows it keyed.
int refresh(Database& db);

}  // namespace searchkeys
}  // namespace pd
