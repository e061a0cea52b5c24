/*
 * Builds the search key of a row and the pieces of text that searches look for inside it. keyOf
 * and the functions for typed text share normalized, the separators and the digit rules, so a
 * change to one side must be made on the other, and keys already stored keep their old form until
 * they are cleared. refresh fills in the missing keys of both tables by reading names and
 * telephones, passing them through keyOf and writing the results back.
 */
#include "data/SearchKeys.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "data/Database.h"
#include "data/Query.h"
#include "data/pinyin/Pinyin.h"

namespace pd::searchkeys {

namespace {

// The parts of a key: the name, then the initials between "|," and ",|" (each spelling followed
// by ","), then each number followed by ";".
constexpr QChar kPart = u'|';
constexpr QChar kSpelling = u',';
constexpr QChar kNumber = u';';
// The longest run of spellings a key keeps (a long item name of many characters with several
// readings each keeps its first spellings).
constexpr int kMaxSpellingsLength = 600;

bool isSeparator(QChar c) { return c == kPart || c == kSpelling || c == kNumber; }

// The characters that may sit inside a written telephone number besides its digits.
bool isNumberPunctuation(QChar c) {
    return c == u' ' || c == u'-' || c == u'(' || c == u')' || c == u'+' || c == u'.';
}

// Takes ASCII digits only, so callers convert full-width digits with form KC first.
QString digitsOf(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    return digits;
}

}  // namespace

const Rule& customers() {
    static const Rule rule{"Customer", "cKeys", "cName", "cTelephone"};
    return rule;
}

const Rule& items() {
    static const Rule rule{"Service", "sKeys", "sName", nullptr};
    return rule;
}

// The pointer refers to a static rule and stays valid; the caller does not own it.
const Rule* ruleFor(const QString& table) {
    for (const Rule* rule : {&customers(), &items()})
        if (table.compare(QLatin1String(rule->table), Qt::CaseInsensitive) == 0) return rule;
    return nullptr;
}

// Trimming comes last because taking out a control character can leave a space at the edge. A tab
// inside the text is removed, not turned into a space, so A, tab, B becomes AB.
QString normalized(const QString& typed) {
    QString text = typed.normalized(QString::NormalizationForm_KC).toUpper();
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    return text.trimmed();
}

bool holdsSeparator(const QString& text) {
    return std::any_of(text.begin(), text.end(), isSeparator);
}

// A character that is neither a digit nor number punctuation ends a segment. In "138-1234-5678 /
// 0571 8888 1234" the slash makes two: the first gives one number, the second gives its joined
// digits and then its three groups. Repeated numbers are kept once, in order of first appearance.
QStringList telephoneNumbers(const QString& text) {
    QStringList numbers;
    auto add = [&numbers](const QString& digits) {
        if (!digits.isEmpty() && !numbers.contains(digits)) numbers << digits;
    };
    const QString plain = text.normalized(QString::NormalizationForm_KC);
    QString segment;
    auto endSegment = [&] {
        // Simplifying drops the spaces around a segment, so the one before a slash does not make a
        // lone number look like several groups.
        const QString written = segment.simplified();
        segment.clear();
        add(digitsOf(written));
        if (written.contains(u' '))
            for (const QString& group : written.split(u' ')) add(digitsOf(group));
    };
    for (QChar c : plain) {
        if ((c >= u'0' && c <= u'9') || isNumberPunctuation(c)) segment += c;
        else endSegment();
    }
    // Text usually ends inside a segment, and without this call its last number would be lost.
    endSegment();
    return numbers;
}

QString keyOf(const QString& name, const QString& telephone) {
    QString key = normalized(name);
    // A separator within the name becomes a space, so A|B is stored as "A B" and cannot be
    // mistaken for the start of the next part.
    for (QChar& c : key)
        if (isSeparator(c)) c = u' ';
    key += kPart;
    // This leading comma gives the first spelling a comma on both sides like the others, which
    // wholeInitials and initialsBeginning rely on. A name without spellings yields "|,|".
    key += kSpelling;
    int length = 0;
    for (const QString& spelling : pinyin::initialsOf(name)) {
        // The comma after a spelling counts too: spellings of 9 letters cost 10, so 60 of them
        // reach 600 and the 61st ends the loop. A spelling is never cut in half.
        length += int(spelling.size()) + 1;
        if (length > kMaxSpellingsLength) break;
        key += spelling;
        key += kSpelling;
    }
    key += kPart;
    for (const QString& number : telephoneNumbers(telephone)) {
        key += number;
        key += kNumber;
    }
    return key;
}

QString telephoneDigits(const QString& typed) {
    const QString text = typed.normalized(QString::NormalizationForm_KC).trimmed();
    if (text.isEmpty()) return QString();
    for (QChar c : text)
        if (!(c >= u'0' && c <= u'9') && !isNumberPunctuation(c)) return QString();
    // "+86 138 1234 5678" has 13 digits and loses the first two. "+86 1234" has just 6 and stays
    // 861234, so a short entry is not shortened further. Punctuation alone leaves the result
    // empty.
    QString digits = digitsOf(text);
    // The country's code in front of a mobile number written the international way.
    if (text.startsWith(QLatin1String("+86")) && digits.size() > 6) digits.remove(0, 2);
    else if (digits.startsWith(QLatin1String("0086")) && digits.size() > 8) digits.remove(0, 4);
    return digits;
}

QString wholeInitials(const QString& text) { return kSpelling + text + kSpelling; }
QString initialsBeginning(const QString& text) { return kSpelling + text; }
QString numberEnding(const QString& digits) { return digits + kNumber; }

int refresh(Database& db) {
    int keyed = 0;
    for (const Rule* rule : {&customers(), &items()}) {
        const QString table = QLatin1String(rule->table);
        const QString key = QLatin1String(rule->keyColumn);
        const QString name = QLatin1String(rule->nameColumn);
        const QString telephone =
            rule->telephoneColumn ? QLatin1String(rule->telephoneColumn) : QString();
        // The partial index of the rows without a key answers this at once when there are none.
        const QString missing = QStringLiteral("Select _index From %1 Where %2 Is Null").arg(table, key);
        {
            Query probe(db, QStringLiteral("SearchKeysProbe"));
            probe.setSql(missing);
            probe.open();
            if (probe.isEmpty()) continue;
        }
        // Joins the caller's transaction when there is one, leaving the commit to the caller.
        // Otherwise each table gets its own, committed after its last row.
        std::optional<Database::Transaction> own;
        if (!db.inTransaction()) own.emplace(db);
        Query rows(db, QStringLiteral("SearchKeysRows"));
        rows.setSql(QStringLiteral("Select _index, %1%2 From %3 Where %4 Is Null")
                        .arg(name, telephone.isEmpty() ? QString() : QStringLiteral(", ") + telephone,
                             table, key));
        rows.open();
        struct Row {
            qint64 index;
            QString key;
        };
        // The keys are gathered and the reading query closed before any update, because the
        // updates change the very column the reading query selects on.
        std::vector<Row> made;
        for (rows.first(); !rows.eof(); rows.next())
            made.push_back({rows.integer(QStringLiteral("_index")),
                            keyOf(rows.text(name), telephone.isEmpty() ? QString() : rows.text(telephone))});
        rows.close();
        Query write(db, QStringLiteral("SearchKeysWrite"));
        // Repeating the Is Null test leaves alone a row that has received a key since it was read;
        // such a row affects nothing and is not counted.
        write.setSql(QStringLiteral("Update %1 Set %2=:_%2 Where _index=:__index And %2 Is Null")
                         .arg(table, key));
        for (const Row& row : made) {
            write.bindText(QStringLiteral("_") + key, row.key);
            write.bindInt(QStringLiteral("__index"), row.index);
            write.execSql();
            keyed += write.rowsAffected();
        }
        if (own) own->commit();
    }
    return keyed;
}

}  // namespace pd::searchkeys
