// Finding a customer or an item as the clerk types, one key after another, over 100,000
// customers and 20,000 items: each keystroke is one search (data/Search.h), as the lists and
// pickers run it (the dataset reopened with the search, every matching row's rowid known in the
// order of the codes, the first screen of rows read), and the card box and the item code box
// (the lookups after the code: telephone, whole initials, initials beginning the text, the first
// two codes each). The reference is the raw SQLite query doing the same search with the best
// index SQLite offers: an FTS5 trigram index over the same keys for a text of three characters
// or more, the covering index of code and key below that (a trigram index cannot look up
// shorter texts); the first screen read by rowid, every column where it lies. Both sides must
// find the same rows.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <memory>
#include <string>
#include <vector>

#include "data/DataModule.h"
#include "data/Search.h"
#include "data/SearchKeys.h"
#include "support/Harness.h"
#include "support/Raw.h"

using namespace pd;
using namespace pd::bench;

namespace {

constexpr int kCustomers = 100000;
constexpr int kItems = 20000;
constexpr int kScreenRows = 30;  // what a picker's or list's first screen shows

enum class Box { CustomerName, CardBox, ItemName, ItemCodeBox };

struct Subject {
    const char* table;
    const char* code;
    const char* keys;
};
const Subject kCustomerSide{"Customer", "cCode", "cKeys"};
const Subject kItemSide{"Service", "sCode", "sKeys"};
const Subject& subjectOf(Box box) {
    return box == Box::CustomerName || box == Box::CardBox ? kCustomerSide : kItemSide;
}

// The words a clerk types, each key a search.
std::vector<QString> keystrokes(const std::vector<QString>& words) {
    std::vector<QString> out;
    for (const QString& word : words)
        for (qsizetype n = 1; n <= word.size(); ++n) out.push_back(word.left(n));
    return out;
}

struct Shop {
    QString folder;
    QString aTelephone;  // a customer's number as the shop wrote it
};

Shop shopOf(Harness& h, int jobs) {
    ShopRecipe recipe = h.recipe(jobs);
    recipe.customers = kCustomers;
    recipe.items = kItems;
    Shop shop{ensureShop(recipe), {}};
    raw::Connection db(QDir(shop.folder).filePath(QStringLiteral("DSDB.mdb")));
    raw::Statement st(db, "SELECT cTelephone FROM Customer WHERE cTelephone <> '' ORDER BY cCode LIMIT 1 OFFSET 4321");
    if (st.step())
        shop.aTelephone = QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return shop;
}

// --- ours ---------------------------------------------------------------------------------

struct Desk {
    std::unique_ptr<TDM> dm;
    explicit Desk(const QString& folder) : dm(std::make_unique<TDM>(folder)) {}
};

// A list's search: what the window's reopen does, then every rowid and the first screen.
int64_t listSearch(TDM& dm, Box box, const QString& typed, uint64_t& checksum) {
    Query& list = box == Box::CustomerName ? dm.SelectCustomer : dm.SelectService;
    const search::Search s =
        box == Box::CustomerName ? search::customersByName(typed) : search::itemsByName(typed);
    s.applyTo(list);
    list.open();
    const int rows = list.recordCount();
    for (int r = 0; r < std::min(rows, kScreenRows); ++r)
        for (int c = 0; c < list.fieldCount(); ++c) checksum += uint64_t(list.textAt(r, c).size());
    return rows;
}

// The card box or the item code box once no code is the text: the first lookup that finds.
int64_t boxLookup(TDM& dm, Box box, const QString& typed, QStringList& codes) {
    Query& q = dm.Temp;
    q.close();
    q.setSql(box == Box::CardBox ? QStringLiteral("Select * From Customer Where cCode=:_cCode")
                                 : QStringLiteral("Select * From Service Where sCode=:_sCode"));
    q.bindText(box == Box::CardBox ? QStringLiteral("_cCode") : QStringLiteral("_sCode"), typed);
    q.open();
    const bool isCode = !q.isEmpty();
    q.close();
    if (isCode) fatal(QStringLiteral("ours: %1 is a code").arg(typed));
    const auto found = search::lookUp(
        dm.DSDB, box == Box::CardBox ? search::customerLookups(typed) : search::itemLookups(typed));
    codes = found ? found->codes : QStringList();
    return codes.size();
}

// --- the reference ------------------------------------------------------------------------

struct Reference {
    std::shared_ptr<raw::Connection> db;
    std::unique_ptr<raw::Statement> trigramRows[2], scanRows[2], screen[2], trigramCodes[2],
        scanCodes[2], code[2];

    explicit Reference(const QString& folder) {
        TDM like(folder);
        db = std::make_shared<raw::Connection>(like.DSDB.path(), like.DSDB.handle());
        // The best index SQLite has for a piece of text anywhere: trigrams of the same keys.
        db->exec("PRAGMA temp_store=MEMORY");
        for (const Subject* s : {&kCustomerSide, &kItemSide}) {
            const std::string t = std::string("temp.") + s->table + "_trigrams";
            db->exec(("CREATE VIRTUAL TABLE " + t + " USING fts5(keys, tokenize='trigram')").c_str());
            db->exec(("INSERT INTO " + t + "(rowid, keys) SELECT rowid, " + s->keys + " FROM " +
                      s->table)
                         .c_str());
        }
        for (int i = 0; i < 2; ++i) {
            const Subject& s = i == 0 ? kCustomerSide : kItemSide;
            const std::string table = s.table, codeColumn = s.code, keys = s.keys;
            const std::string trigrams = table + "_trigrams";
            trigramRows[i] = std::make_unique<raw::Statement>(
                *db, ("SELECT c.rowid FROM " + trigrams + " t JOIN " + table +
                      " c ON c.rowid = t.rowid WHERE t.keys LIKE ?1 ORDER BY c." + codeColumn)
                         .c_str());
            scanRows[i] = std::make_unique<raw::Statement>(
                *db, ("SELECT rowid FROM " + table + " WHERE instr(" + keys + ", ?1) > 0 ORDER BY " +
                      codeColumn)
                         .c_str());
            screen[i] = std::make_unique<raw::Statement>(
                *db, ("SELECT * FROM " + table + " WHERE rowid = ?1").c_str());
            trigramCodes[i] = std::make_unique<raw::Statement>(
                *db, ("SELECT c." + codeColumn + " FROM " + trigrams + " t JOIN " + table +
                      " c ON c.rowid = t.rowid WHERE t.keys LIKE ?1 ORDER BY c." + codeColumn +
                      " LIMIT 2")
                         .c_str());
            scanCodes[i] = std::make_unique<raw::Statement>(
                *db, ("SELECT " + codeColumn + " FROM " + table + " WHERE instr(" + keys +
                      ", ?1) > 0 ORDER BY " + codeColumn + " LIMIT 2")
                         .c_str());
            code[i] = std::make_unique<raw::Statement>(
                *db, ("SELECT * FROM " + table + " WHERE " + codeColumn + " = ?1").c_str());
        }
    }

    static int side(Box box) { return subjectOf(box).table == kCustomerSide.table ? 0 : 1; }

    int64_t listSearch(Box box, const QString& typed, uint64_t& checksum) {
        const int i = side(box);
        const std::string text = searchkeys::normalized(typed).toStdString();
        const bool trigram = QString::fromStdString(text).size() >= 3;
        raw::Statement& rows = trigram ? *trigramRows[i] : *scanRows[i];
        const std::string bound = trigram ? "%" + text + "%" : text;
        rows.bindText(1, bound);
        std::vector<int64_t> rowids;
        while (rows.step()) rowids.push_back(sqlite3_column_int64(rows.get(), 0));
        rows.reset();
        for (size_t r = 0; r < std::min(rowids.size(), size_t(kScreenRows)); ++r) {
            screen[i]->bindInt(1, rowids[r]);
            if (screen[i]->step()) {
                const int n = sqlite3_column_count(screen[i]->get());
                for (int c = 0; c < n; ++c) checksum += uint64_t(sqlite3_column_bytes(screen[i]->get(), c));
            }
            screen[i]->reset();
        }
        return int64_t(rowids.size());
    }

    QStringList firstCodes(int i, const std::string& piece) {
        raw::Statement& st = piece.size() >= 3 ? *trigramCodes[i] : *scanCodes[i];
        const std::string bound = piece.size() >= 3 ? "%" + piece + "%" : piece;
        st.bindText(1, bound);
        QStringList codes;
        while (st.step())
            codes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        st.reset();
        return codes;
    }

    int64_t boxLookup(Box box, const QString& typed, QStringList& codes) {
        const int i = side(box);
        const std::string asTyped = typed.toStdString();
        code[i]->bindText(1, asTyped);
        const bool isCode = code[i]->step();
        code[i]->reset();
        if (isCode) fatal(QStringLiteral("reference: %1 is a code").arg(typed));
        std::vector<std::string> pieces;
        if (box == Box::CardBox) {
            const QString digits = searchkeys::telephoneDigits(typed);
            if (digits.size() >= 4) pieces.push_back(searchkeys::numberEnding(digits).toStdString());
        }
        const QString text = searchkeys::normalized(typed);
        pieces.push_back(searchkeys::wholeInitials(text).toStdString());
        pieces.push_back(searchkeys::initialsBeginning(text).toStdString());
        codes.clear();
        for (const std::string& piece : pieces) {
            codes = firstCodes(i, piece);
            if (!codes.isEmpty()) break;
        }
        return codes.size();
    }
};

// --- the cases ------------------------------------------------------------------------------

struct Figure {
    const char* name;
    Box box;
    std::vector<QString> typed;  // one search each
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Harness h(argc, argv, "finding customers and items");
    h.describe("customer_search",
               "a list's or picker's name box over 100,000 customers, one search per key "
               "(rowids of every match, first screen read)",
               "raw query: FTS5 trigram index (3 characters or more) or covering index scan");
    h.describe("card_box", "the card box after the card number: telephone, initials (first two codes)",
               "raw queries on the FTS5 trigram index");
    h.describe("item_search", "a list's or picker's name box over 20,000 items, one search per key",
               "raw query: FTS5 trigram index (3 characters or more) or covering index scan");
    h.describe("item_code_box", "the item code box after the code: initials (first two codes)",
               "raw queries on the FTS5 trigram index");
    for (int jobs : h.sizes()) {
        const auto shop = std::make_shared<Shop>(shopOf(h, jobs));
        const std::vector<Figure> figures{
            {"customer_search", Box::CustomerName, keystrokes({"WJG", "1380", QStringLiteral("张伟")})},
            {"card_box", Box::CardBox,
             {shop->aTelephone.right(4), shop->aTelephone, QStringLiteral("WJG"), QStringLiteral("Z")}},
            {"item_search", Box::ItemName, keystrokes({"XJB", QStringLiteral("电池")})},
            {"item_code_box", Box::ItemCodeBox, {QStringLiteral("DC"), QStringLiteral("XK")}},
        };
        auto desk = std::make_shared<std::unique_ptr<Desk>>();
        auto reference = std::make_shared<std::unique_ptr<Reference>>();
        for (const Figure& f : figures) {
            for (const QString& typed : f.typed) {
                const std::string variant = typed.toStdString();
                const Box box = f.box;
                const bool list = box == Box::CustomerName || box == Box::ItemName;
                h.add({f.name, variant, jobs, Side::Ours, 30, false, [=] {
                           if (!*desk) *desk = std::make_unique<Desk>(shop->folder);
                           TDM* dm = (*desk)->dm.get();
                           return Body([=](Probe& p) {
                               uint64_t checksum = 0;
                               QStringList codes;
                               p.start();
                               const int64_t n = list ? listSearch(*dm, box, typed, checksum)
                                                      : boxLookup(*dm, box, typed, codes);
                               p.stop();
                               // The list read on as the window's event loop would have it (its
                               // rowids hold the file for reading until then): the reference
                               // opens the file as another desk, which writes its desk row.
                               for (Query* l : {&dm->SelectCustomer, &dm->SelectService})
                                   while (l->isOpen() && !l->allRowsLoaded())
                                       QCoreApplication::processEvents();
                               if (!*reference) *reference = std::make_unique<Reference>(shop->folder);
                               QStringList theirCodes;
                               uint64_t theirs = 0;
                               const int64_t expected =
                                   list ? (*reference)->listSearch(box, typed, theirs)
                                        : (*reference)->boxLookup(box, typed, theirCodes);
                               if (n != expected || codes != theirCodes)
                                   fatal(QStringLiteral("ours: %1 found %2 rows (%3), the reference %4 (%5)")
                                             .arg(typed)
                                             .arg(n)
                                             .arg(codes.join(u','))
                                             .arg(expected)
                                             .arg(theirCodes.join(u',')));
                           });
                       }});
                h.add({f.name, variant, jobs, Side::Reference, 30, false, [=] {
                           if (!*reference) *reference = std::make_unique<Reference>(shop->folder);
                           Reference* r = reference->get();
                           return Body([=](Probe& p) {
                               uint64_t checksum = 0;
                               QStringList codes;
                               p.start();
                               const int64_t n = list ? r->listSearch(box, typed, checksum)
                                                      : r->boxLookup(box, typed, codes);
                               p.stop();
                               if (n == 0 && box != Box::CardBox)
                                   fatal(QStringLiteral("reference: %1 finds nothing").arg(typed));
                           });
                       }});
            }
        }
    }
    return h.run();
}
