#pragma once
// The generated shop as it stands in memory before it is written: who the customers are, what
// the catalogue holds, and every job with what happened to it over the five years. Lines are not
// kept: each job regenerates its own from its seed, so a million jobs fit in little memory.
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shop/ShopGenerator.h"

namespace pd::bench::plan {

// splitmix64: small, fast and the same sequence with every compiler and library.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return int((static_cast<unsigned __int128>(next()) * uint64_t(n)) >> 64); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }  // both ends included
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    // Low indexes far more often than high ones: the regulars, the best-selling items.
    int skewed(int n) {
        const double u = unit();
        return std::min(n - 1, int(u * u * n));
    }
    template <size_t N>
    int weighted(const std::array<int, N>& weights) {
        int total = 0;
        for (int w : weights) total += w;
        int r = below(total);
        for (size_t i = 0; i < N; ++i) {
            if (r < weights[i]) return int(i);
            r -= weights[i];
        }
        return int(N) - 1;
    }

private:
    uint64_t state_;
};

constexpr int64_t kDay = 86400;
constexpr int64_t kYuan = 10000;             // money in ten-thousandths of a yuan
constexpr int64_t kFirstSerial = 100000001;  // nine digits: text order is number order

// The six price types in the order of the six sale-price columns.
extern const char* const kPriceTypes[6];
extern const char* const kLetters;  // "TDRCS"
int letterIndex(char letter);

struct Operator {
    const char* user;
    const char* name;
    const char* code;
    int grade;
};
extern const Operator kOperators[6];

struct Customer {
    std::string code, name, company, address, postCode, phone, email, memo;
    QDate birthday;  // invalid: none given
    int priceType = 0;
    bool credit = false;
    double discount = 10;
    int64_t addUpMoney = 0;
};

struct Item {
    std::string code, name, unit, memo;
    char letter = 'T';
    int64_t cost = 0;
    std::array<int64_t, 6> prices{};
    bool decimal = false, modifyPrice = false;
    int press = 0;  // urgent surcharge, whole percent
    int stock = 0, minStock = 0;
};

struct Line {
    int item;
    int quantityTenths;  // bNumber * 10
    int64_t price, money;
    bool urgent;
    int remark;  // index into words::lineRemarks(), -1 for none
};

enum class Place : uint8_t { Open, Archived, Returned };
enum class Kind : uint8_t {
    Waiting,        // open: not picked up yet
    PaidAtIntake,   // collected at once, archived at intake
    Paid,           // paid at pickup
    LeftOwing,      // handed out unpaid, still owed
    Repaid,         // handed out unpaid, repaid later
    Credit,         // a credit customer's job, not settled yet
    CreditSettled,  // settled in a monthly settlement
};

struct Job {
    int64_t intake = 0;      // seconds from the first day's midnight
    int64_t archivedAt = 0;  // when the row reached the archive (or the return)
    int64_t pickedUpAt = 0;  // when the customer took the job
    int64_t getTime_ = 0;    // bGetTime_ as stored: the pickup, repayment or settlement moment
    uint64_t seed = 0;       // of its lines
    int64_t total = 0, beforePay = 0, pay = 0, returnMoney = 0;
    int customer = -1;  // -1: a walk-in customer
    Place place = Place::Archived;
    Kind kind = Kind::Waiting;
    uint8_t pickupChoice = 0;
    uint8_t op = 1, op_ = 1;
    int8_t cj = -1, jf = -1, dn = -1, sy = -1;  // staff, -1 for none
    int8_t remark = -1;
    bool hint = false, invoiceN = false, invoiceA = false;
};

struct MoneyRecord {
    int64_t at;
    int job;
    int64_t amount;
};
struct MonthPayment {
    int64_t at;
    int customer;
    int64_t amount;
    uint8_t op;
};
struct StockIn {
    int64_t at;
    int item;
    int quantity;
    uint8_t op;
};
struct Run {  // one login-log row
    int day;
    int login, logout;  // seconds of the day
    uint8_t op;
};

struct Plan {
    ShopRecipe recipe;
    QDate firstDay;
    int days = 0;
    int64_t now = 0;            // seconds from the first day's midnight
    QStringList pickupChoices;  // the intake page's seven texts
    std::vector<Customer> customers;
    std::vector<Item> items;
    std::array<std::vector<int>, 5> itemsByLetter;
    std::array<std::vector<int>, 4> staff;  // indexes into words::staffNames(): cj, jf, dn, sy
    std::vector<Job> jobs;                  // in intake order; job i has serial kFirstSerial + i
    std::vector<MoneyRecord> money;
    std::vector<MonthPayment> monthPays;
    std::vector<StockIn> stockIns;
    std::vector<Run> runs;

    // The job's lines, the same every time they are asked for.
    void linesOf(const Job& job, std::vector<Line>& out) const;
    QDateTime moment(int64_t seconds) const;
};

Plan makePlan(const ShopRecipe& recipe);

}  // namespace pd::bench::plan
