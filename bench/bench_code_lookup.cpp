// A code looked up as the intake page looks it up when the clerk presses Enter in a code box:
// an item code (Temp given "Select * From Service Where sCode=:_sCode", the code bound, opened,
// the name, stock, unit, the customer's price, the decimal, free-price and express fields read
// by name, closed) and a customer code ("Select * From Customer Where cCode=:_cCode": the name,
// price type, credit flag and birthday). Reference: the same SELECT prepared once with the C API,
// the code bound by position, stepped, the same columns read by their index (texts made into
// the QStrings the page shows), reset. Each iteration looks up 100 codes of the shop's own, the
// same on both sides, and both sides must find them all.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <memory>
#include <stdexcept>
#include <vector>

#include "books/Pricing.h"
#include "data/DataModule.h"
#include "support/Harness.h"
#include "support/Raw.h"

using namespace pd;
using namespace pd::bench;

namespace {

constexpr int kLookupsPerRun = 100;

enum class Box { Item, Customer };

// The codes looked up, spread over the table (every n-th code in code order).
std::vector<QString> codesOf(const QString& folder, Box box) {
    raw::Connection db(QDir(folder).filePath(QStringLiteral("DSDB.mdb")));
    raw::Statement st(db, box == Box::Item ? "SELECT sCode FROM Service ORDER BY sCode"
                                           : "SELECT cCode FROM Customer ORDER BY cCode");
    std::vector<QString> all;
    while (st.step())
        all.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0))));
    if (all.size() < size_t(kLookupsPerRun)) throw std::runtime_error("the shop has too few codes");
    std::vector<QString> picked;
    for (int i = 0; i < kLookupsPerRun; ++i) picked.push_back(all[all.size() * size_t(i) / kLookupsPerRun]);
    return picked;
}

// What the page keeps of a lookup (what it shows and decides on), summed so that no read is
// left out.
struct Seen {
    qint64 found = 0;
    qint64 textChars = 0;
    qint64 numbers = 0;
    void text(const QString& t) { textChars += t.size(); }
};

// --- ours: AcceptPage::lookUpItem and lookUpCustomer ---

void lookUpItem(TDM& dm, const QString& code, const QString& priceType, Seen& seen) {
    Query& q = dm.Temp;
    q.close();
    q.setSql(QStringLiteral("Select * From Service Where sCode=:_sCode"));
    q.bindText(QStringLiteral("_sCode"), code);
    q.open();
    if (q.isEmpty()) {
        q.close();
        return;
    }
    seen.text(q.text(QStringLiteral("sName")));
    seen.text(q.text(QStringLiteral("sNumber")));
    seen.text(q.text(QStringLiteral("sUnit")));
    seen.text(q.text(books::priceColumnFor(priceType)));
    seen.numbers += q.flag(QStringLiteral("sDecimal"));
    seen.numbers += q.flag(QStringLiteral("sModifyPrice"));
    seen.numbers += q.integer(QStringLiteral("sPress"));
    q.close();
    ++seen.found;
}

void lookUpCustomer(TDM& dm, const QString& code, Seen& seen) {
    Query& q = dm.Temp;
    q.close();
    q.setSql(QStringLiteral("Select * From Customer Where cCode=:_cCode"));
    q.bindText(QStringLiteral("_cCode"), code);
    q.open();
    if (q.isEmpty()) {
        q.close();
        return;
    }
    seen.text(q.text(QStringLiteral("cName")));
    seen.text(q.text(QStringLiteral("cPriceType")));
    seen.numbers += q.flag(QStringLiteral("cIfChalkItUp"));
    const QDate birthday = q.isNull(QStringLiteral("cBirthday")) ? QDate() : q.date(QStringLiteral("cBirthday"));
    seen.numbers += birthday.isValid() ? birthday.day() : 0;
    q.close();
    ++seen.found;
}

Body ours(const QString& folder, Box box) {
    auto dm = std::make_shared<TDM>(folder);
    const auto codes = std::make_shared<const std::vector<QString>>(codesOf(folder, box));
    return [dm, codes, box](Probe& p) {
        const QString priceType = QStringLiteral("会员价");
        Seen seen;
        p.start();
        for (const QString& code : *codes) {
            if (box == Box::Item)
                lookUpItem(*dm, code, priceType, seen);
            else
                lookUpCustomer(*dm, code, seen);
        }
        p.stop();
        if (seen.found != kLookupsPerRun) fatal(QStringLiteral("ours: %1 of %2 codes found").arg(seen.found).arg(kLookupsPerRun));
    };
}

// --- reference: the same SELECT prepared once ---

struct RawLookup {
    std::shared_ptr<raw::Connection> db;
    std::unique_ptr<raw::Statement> st;
    std::vector<int> texts;    // columns read as text
    std::vector<int> numbers;  // columns read as numbers
    int birthday = -1;
};

Body reference(const QString& folder, Box box) {
    auto r = std::make_shared<RawLookup>();
    {
        TDM like(folder);  // the engine's connection settings
        r->db = std::make_shared<raw::Connection>(like.DSDB.path(), like.DSDB.handle());
    }
    if (box == Box::Item) {
        r->st = std::make_unique<raw::Statement>(*r->db, "SELECT * FROM Service WHERE sCode=?");
        for (const char* c : {"sName", "sNumber", "sUnit", "sMemberPrice"}) r->texts.push_back(r->st->column(c));
        for (const char* c : {"sDecimal", "sModifyPrice", "sPress"}) r->numbers.push_back(r->st->column(c));
    } else {
        r->st = std::make_unique<raw::Statement>(*r->db, "SELECT * FROM Customer WHERE cCode=?");
        for (const char* c : {"cName", "cPriceType"}) r->texts.push_back(r->st->column(c));
        r->numbers.push_back(r->st->column("cIfChalkItUp"));
        r->birthday = r->st->column("cBirthday");
    }
    const auto codes = std::make_shared<std::vector<std::string>>();
    for (const QString& c : codesOf(folder, box)) codes->push_back(c.toStdString());
    return [r, codes](Probe& p) {
        Seen seen;
        sqlite3_stmt* st = r->st->get();
        p.start();
        for (const std::string& code : *codes) {
            r->st->bindText(1, code);
            if (r->st->step()) {
                for (int c : r->texts) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    seen.text(QString::fromUtf8(t, sqlite3_column_bytes(st, c)));
                }
                for (int c : r->numbers) seen.numbers += sqlite3_column_int64(st, c);
                if (r->birthday >= 0 && sqlite3_column_type(st, r->birthday) != SQLITE_NULL) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, r->birthday));
                    seen.numbers += QDate::fromString(QString::fromLatin1(t, 10), Qt::ISODate).day();
                }
                ++seen.found;
            }
            r->st->reset();
        }
        p.stop();
        if (seen.found != kLookupsPerRun) fatal(QStringLiteral("reference: %1 of %2 codes found").arg(seen.found).arg(kLookupsPerRun));
    };
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Harness h(argc, argv, "a code looked up as the intake page does");
    h.describe("item_lookup",
               "100 item codes looked up as the intake page does (Temp: Select * From Service "
               "Where sCode=:_sCode, seven fields read by name)",
               "the same SELECT prepared once with the C API, bound by position, columns by index");
    h.describe("customer_lookup",
               "100 customer codes looked up as the intake page does (Temp: Select * From "
               "Customer Where cCode=:_cCode, four fields read by name)",
               "the same SELECT prepared once with the C API, bound by position, columns by index");
    for (int jobs : h.sizes()) {
        for (const auto& [figure, box] : {std::pair{"item_lookup", Box::Item}, std::pair{"customer_lookup", Box::Customer}}) {
            h.add({figure, "", jobs, Side::Ours, 200, false,
                   [&h, jobs, box = box] { return ours(h.shopFolder(jobs), box); }});
            h.add({figure, "", jobs, Side::Reference, 200, false,
                   [&h, jobs, box = box] { return reference(h.shopFolder(jobs), box); }});
        }
    }
    return h.run();
}
