/*
 * Builds a whole simulated shop in memory from a recipe. makePlan draws the customers, the
 * catalogue and the jobs, decides which jobs are open, archived or returned, gives each its later
 * history, and then adds settlements, stock-ins and logins. One generator seeded from the recipe
 * feeds these steps in turn, so an added, dropped or reordered draw changes what comes after it.
 * The lines of a job come from a second generator seeded by that job, so linesOf can be repeated
 * without disturbing the shared sequence. Moments are seconds from the first day's midnight, and
 * money is in ten-thousandths of a yuan.
 */
#include "shop/ShopPlan.h"

#include <cstdio>

#include "data/Money.h"
#include "intake/PickupTime.h"
#include "shop/ShopWords.h"

namespace pd::bench::plan {

// The position carries meaning: Customer::priceType indexes both this list and Item::prices.
// makeCustomers also relies on 2 and 5 being the trade types and on 3 to 5 being the VIP ones.
const char* const kPriceTypes[6] = {"门市价",    "会员价",    "行业价",
                                    "门市VIP价", "会员VIP价", "行业VIP价"};
// A letter's position here is its index in itemsByLetter, in the shares of makeItems and in the
// letter weights of linesOf, so these must be reordered together.
const char* const kLetters = "TDRCS";

// Jobs and log rows store an index into this table, and anOperator holds one weight per row in the
// same order.
const Operator kOperators[6] = {{"admin", "店长", "01", 1}, {"wangf", "王芳", "02", 0},
                                {"lina", "李娜", "03", 0},  {"zhangm", "张敏", "04", 2},
                                {"liuy", "刘洋", "05", 0},  {"chenj", "陈静", "06", 2}};

// A letter that is not in kLetters is treated as S, index 4, the same fallback as the default
// branches in the word tables.
int letterIndex(char letter) {
    for (int i = 0; i < 5; ++i)
        if (kLetters[i] == letter) return i;
    return 4;
}

namespace {

constexpr int kOpens = 8 * 3600 + 30 * 60;    // 08:30
constexpr int kCloses = 20 * 3600 + 30 * 60;  // 20:30

// Takes exactly one draw. The list must not be empty: below(0) returns 0, which would read past
// its end.
template <class T>
const T& pick(Rng& rng, std::span<const T> list) {
    return list[size_t(rng.below(int(list.size())))];
}

// Builds text rather than a number so that leading zeros survive, as in a phone number ending in
// 000000042.
std::string digits(Rng& rng, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += char('0' + rng.below(10));
    return s;
}

// Rounded to a multiple of `step` units, halves to even.
int64_t roundTo(int64_t units, int64_t step) { return roundHalfEven(units, step) * step; }

// --- customers ---

std::vector<Customer> makeCustomers(const ShopRecipe& recipe, Rng& rng) {
    std::vector<Customer> customers(size_t(recipe.customers));
    // Padding to at least six digits keeps text order equal to number order: 10,000 customers run
    // from HY000001 to HY010000, and a million need seven digits.
    const int width = std::max(6, int(std::to_string(recipe.customers).size()));
    for (int i = 0; i < recipe.customers; ++i) {
        Customer& c = customers[size_t(i)];
        char code[32];
        std::snprintf(code, sizeof code, "HY%0*d", width, i + 1);
        c.code = code;
        c.name = pick(rng, words::familyNames());
        c.name += pick(rng, words::givenNames());
        if (rng.chance(0.6)) c.name += pick(rng, words::givenNames());
        // The weights add up to 100, so they read as percentages.
        c.priceType = rng.weighted(std::array<int, 6>{28, 36, 12, 8, 11, 5});
        const bool trade = c.priceType == 2 || c.priceType == 5;
        // With 17% trade customers expected, about 0.17 * 0.3 + 0.83 * 0.005 = 5.5% of members get
        // credit, some 550 of 10,000.
        c.credit = rng.chance(trade ? 0.3 : 0.005);
        // One draw per statement: the order in which a compiler evaluates the operands of one
        // expression is its own, and the same seed must give the same shop with every compiler.
        if (trade || rng.chance(0.25)) {
            // The chosen company name is itself the format string and takes the place name as its
            // single argument.
            const char* format = pick(rng, words::companies());
            const char* place = pick(rng, words::places());
            char company[128];
            std::snprintf(company, sizeof company, format, place);
            c.company = company;
        }
        if (rng.chance(0.8)) {
            c.address = pick(rng, words::places());
            c.address += pick(rng, words::streets());
            c.address += std::to_string(rng.between(1, 388)) + "号";
            c.postCode = "5" + digits(rng, 5);
        }
        if (rng.chance(0.9)) {
            c.phone = rng.chance(0.5) ? "13" : "15";
            c.phone += digits(rng, 9);
        }
        if (rng.chance(0.25))
            c.email = "user" + std::to_string(i + 1) + (rng.chance(0.5) ? "@163.com" : "@qq.com");
        if (rng.chance(0.75)) {
            const int year = rng.between(1945, 2012);
            // Starting from the first of the month and adding fewer days than it has gives a valid
            // date, including 29 February in leap years.
            const QDate day(year, rng.between(1, 12), 1);
            c.birthday = day.addDays(rng.below(day.daysInMonth()));
        }
        // Entry 0 is not drawn, because between starts at 1: VIP types get 9.5, 9 or 8.5 and the
        // others stay at 10.
        const double discounts[4] = {10, 9.5, 9, 8.5};
        c.discount = c.priceType >= 3 ? discounts[rng.between(1, 3)] : 10;
        if (rng.chance(0.03)) c.memo = pick(rng, words::jobRemarks());
    }
    return customers;
}

// --- the catalogue ---

std::vector<Item> makeItems(const ShopRecipe& recipe, Rng& rng,
                            std::array<std::vector<int>, 5>& byLetter) {
    // Retail goods 40%, digital prints 25%, services 20%, film 10%, reversal film 5%.
    const int share[5] = {10, 25, 5, 40, 20};  // in the order of kLetters
    int counts[5];
    int given = 0;
    for (int l = 0; l < 5; ++l) {
        // The minimum of one item per letter matters to linesOf, which picks from the list of
        // whichever letter it draws and cannot handle an empty one.
        counts[l] = std::max(1, recipe.items * share[l] / 100);
        given += counts[l];
    }
    // Services absorb what integer division lost. For 7 items the first pass gives 1, 1, 1, 2, 1,
    // and services rise to 2. For 3 items the minimum of one each wins and the catalogue holds 5.
    counts[4] = std::max(1, counts[4] + recipe.items - given);
    std::vector<Item> items;
    items.reserve(size_t(recipe.items));
    for (int l = 0; l < 5; ++l) {
        const char letter = kLetters[l];
        const auto kinds = words::itemKinds(letter);
        const auto variants = words::itemVariants(letter);
        const int width = std::max(4, int(std::to_string(counts[l]).size()));
        for (int j = 0; j < counts[l]; ++j) {
            Item it;
            it.letter = letter;
            char code[32];
            std::snprintf(code, sizeof code, "%c%0*d", letter, width, j + 1);
            it.code = code;
            const words::ItemKind& kind = kinds[size_t(j) % kinds.size()];
            // The kinds are walked through once per variant, and a number is added once the
            // variants run out. With 8 film kinds and 4 variants, item 8 is the first kind with
            // the second variant, and item 32 is the first kind again, plain, with number 1.
            const size_t round = size_t(j) / kinds.size();
            it.name = kind.name;
            it.name += variants[round % variants.size()];
            if (round >= variants.size())
                it.name += " " + std::to_string(round / variants.size()) + "号";
            it.unit = kind.unit;
            it.decimal = kind.decimal;
            // Prices in fen, on steps of five fen above a yuan; some prints cost part of a fen.
            const bool subFen = letter == 'D' && rng.chance(0.2);
            // One fen is 100 units, so step is half a fen for the sub-fen prints and a whole fen
            // otherwise. A 45-fen print that draws 37 extra units goes from 4537 to 4550, and its
            // 90% price from 4095 to 4100.
            const int64_t step = subFen ? 50 : 100;
            int64_t normal = int64_t(rng.between(kind.minFen, kind.maxFen)) * 100;
            if (subFen)
                normal += rng.below(100);
            else if (normal > 10000)
                normal = roundTo(normal, 500);
            normal = std::max(step, roundTo(normal, step));
            // Percentages of the normal price, in the order of kPriceTypes. The lower bound of one
            // step below keeps a price from rounding to zero.
            const int percent[6] = {100, 90, 80, 95, 85, 75};
            for (int p = 0; p < 6; ++p)
                it.prices[size_t(p)] = std::max(step, roundTo(normal * percent[p] / 100, step));
            // At most 70% of the normal price, while the cheapest sale column is 75%, so the sale
            // prices stay above cost.
            it.cost = roundTo(normal * rng.between(55, 70) / 100, 100);
            it.modifyPrice = rng.chance(letter == 'S' ? 0.4 : 0.1);
            if (letter == 'T' || letter == 'D' || letter == 'R')
                it.press = std::array<int, 4>{
                    0, 20, 50, 100}[size_t(rng.weighted(std::array<int, 4>{40, 20, 30, 10}))];
            else if (letter == 'S')
                it.press = rng.chance(0.5) ? 30 : 0;
            // Stock exists for retail goods alone. One in ten is at or below its minimum; the rest
            // start at 20 or more, which no minimum exceeds.
            if (letter == 'C') {
                it.minStock = rng.between(5, 20);
                it.stock = rng.chance(0.1) ? rng.between(0, it.minStock) : rng.between(20, 300);
            }
            if (rng.chance(0.02)) it.memo = "季节性商品";
            // Must come before the push_back, while the current size is still the index the new
            // item will get.
            byLetter[size_t(l)].push_back(int(items.size()));
            items.push_back(std::move(it));
        }
    }
    return items;
}

// --- the timeline ---

// How busy a day is: weekends, holidays and school months bring more, and the shop grows.
double dayWeight(const QDate& day, int index) {
    // Monday first, as dayOfWeek counts from 1. Only the ratios matter, since makePlan divides by
    // the sum: early on, a Saturday in February weighs 1.6 * 1.25 = 2.0 and a Tuesday in November
    // 0.95 * 0.9 = 0.855. Growth adds 8% of the starting level per 365 days.
    static const double weekday[7] = {1.0, 0.95, 0.95, 1.0, 1.15, 1.6, 1.45};
    static const double month[12] = {1.1,  1.25, 0.95, 1.0, 1.1, 1.15,
                                     1.25, 1.2,  1.0,  1.2, 0.9, 1.05};
    return weekday[day.dayOfWeek() - 1] * month[day.month() - 1] * (1.0 + 0.08 * index / 365.0);
}

// When a customer comes for the job, from the pickup time chosen at intake.
int64_t pickupMoment(Rng& rng, int64_t intake, const QString& choice) {
    const int64_t day = intake / kDay;
    int delay;
    // One draw selects the band and a second may select the day in it. For a pickup promised
    // tomorrow, 65% come the next day, 25% after 2 to 7 days and 10% after 8 to 45.
    const double r = rng.unit();
    const bool tomorrow = choice.startsWith(QStringLiteral("明天"));
    const bool dayAfter = choice == QStringLiteral("隔天");
    if (tomorrow)
        delay = r < 0.65 ? 1 : r < 0.9 ? rng.between(2, 7) : rng.between(8, 45);
    else if (dayAfter)
        delay = r < 0.6 ? 2 : r < 0.9 ? rng.between(3, 10) : rng.between(11, 60);
    else
        delay = r < 0.6 ? 0 : r < 0.9 ? rng.between(1, 3) : rng.between(4, 30);
    if (delay == 0) {
        const int64_t at = intake + rng.between(3600, 5 * 3600);
        if (at % kDay < 21 * 3600) return at;
        delay = 1;
    }
    // The half-day choices narrow the hours even when the customer comes days later than promised.
    int from = kOpens, to = kCloses;
    if (choice == QStringLiteral("明天上午"))
        to = 12 * 3600;
    else if (choice == QStringLiteral("明天下午"))
        from = 13 * 3600;
    return (day + delay) * kDay + rng.between(from, to);
}

int64_t duringHours(Rng& rng, int64_t day) { return day * kDay + rng.between(kOpens, kCloses); }

// Returns an index into kOperators. The weights total 100: the first operator gets 10% of the work
// and the others 18% each.
uint8_t anOperator(Rng& rng) {
    return uint8_t(rng.weighted(std::array<int, 6>{10, 18, 18, 18, 18, 18}));
}

// Which jobs stay open, which were returned: the newest jobs are still waiting, a few old ones
// were never collected, some were brought back.
void placeJobs(Plan& p, Rng& rng, int open, int stale, int returned) {
    const int total = int(p.jobs.size());
    // Jobs are in intake order, so the tail of the list is the newest work. For 200,000 archived
    // jobs there are 500 open, of which the last 400 are marked here and 100 stale ones are chosen
    // further back.
    for (int i = total - (open - stale); i < total; ++i) p.jobs[size_t(i)].place = Place::Open;
    auto chooseAmongOlder = [&](int count, Place place) {
        const int older = total - (open - stale);
        for (int chosen = 0; chosen < count;) {
            Job& j = p.jobs[size_t(rng.below(older))];
            // Drawing again on a job already taken keeps the counts exact. The loop can end
            // because makePlan adds open and returned jobs on top of the archived ones, leaving
            // exactly recipe.archivedJobs untouched.
            if (j.place != Place::Archived) continue;
            j.place = place;
            ++chosen;
        }
    };
    chooseAmongOlder(stale, Place::Open);
    chooseAmongOlder(returned, Place::Returned);
}

// Turns archived credit jobs into settled ones, month by month for each customer. It reads
// pickedUpAt and the final place, so it must run after makePlan has given the jobs their history.
// Jobs that no settlement reaches stay Credit with nothing paid.
void settleCreditCustomers(Plan& p, Rng& rng) {
    std::vector<std::vector<int>> byCustomer(p.customers.size());
    for (int i = 0; i < int(p.jobs.size()); ++i) {
        const Job& j = p.jobs[size_t(i)];
        if (j.kind == Kind::Credit && j.place == Place::Archived)
            byCustomer[size_t(j.customer)].push_back(i);
    }
    // Month boundaries, in seconds from the first day's midnight.
    std::vector<int64_t> monthEnds;
    const QDate lastMonth(p.recipe.lastDay.year(), p.recipe.lastDay.month(), 1);
    // Collects the midnight that closes each month before the last one. For the default recipe
    // that is 1 April 2021, 15 days in, through 1 March 2026: 60 boundaries.
    for (QDate m(p.firstDay.year(), p.firstDay.month(), 1); m < lastMonth; m = m.addMonths(1))
        monthEnds.push_back(p.firstDay.daysTo(m.addMonths(1)) * kDay);
    for (size_t c = 0; c < byCustomer.size(); ++c) {
        std::vector<int>& jobs = byCustomer[c];
        if (jobs.empty()) continue;
        // The walk below moves forward once through the list, so it needs the jobs in pickup
        // order.
        std::sort(jobs.begin(), jobs.end(), [&](int a, int b) {
            return p.jobs[size_t(a)].pickedUpAt < p.jobs[size_t(b)].pickedUpAt;
        });
        size_t next = 0;
        for (int64_t end : monthEnds) {
            if (next == jobs.size()) break;
            // next is left where it is, so the following settlement also takes the jobs of this
            // month.
            if (rng.chance(0.1)) continue;  // this month's account waits for the next one
            // A settlement falls in opening hours on the 1st to the 5th of the following month.
            const int64_t at = duringHours(rng, end / kDay + rng.between(0, 4));
            if (at > p.now) break;
            MonthPayment pay{at, int(c), 0, uint8_t(rng.chance(0.7) ? 0 : anOperator(rng))};
            const size_t first = next;
            while (next < jobs.size() && p.jobs[size_t(jobs[next])].pickedUpAt < end) {
                Job& j = p.jobs[size_t(jobs[next++])];
                j.kind = Kind::CreditSettled;
                // The prepayment was already received, so the settlement covers the remainder. The
                // payments of the jobs add up to pay.amount, and the jobs also take over its
                // moment and operator.
                j.pay = j.total - j.beforePay;
                j.getTime_ = at;
                j.op_ = pay.op;
                pay.amount += j.pay;
            }
            // A month in which the customer picked up nothing gets no payment record.
            if (next > first) p.monthPays.push_back(pay);
        }
    }
}

void makeStockIns(Plan& p, Rng& rng) {
    for (int item : p.itemsByLetter[size_t(letterIndex('C'))]) {
        // Each retail item gets its first record within the first 60 days and further ones 45 to
        // 180 days apart. About one in twenty has a small negative quantity; the others are 10 to
        // 200 in tens.
        for (int64_t day = rng.below(60); day * kDay < p.now; day += rng.between(45, 180)) {
            const int quantity = rng.chance(0.05) ? -rng.between(1, 5) : rng.between(1, 20) * 10;
            // Inside braces the language evaluates the values from left to right, so the time is
            // drawn before the operator with every compiler.
            p.stockIns.push_back(
                {day * kDay + rng.between(9 * 3600, 18 * 3600), item, quantity, anOperator(rng)});
        }
    }
}

void makeRuns(Plan& p, Rng& rng) {
    for (int day = 0; day < p.days; ++day) {
        // On 70% of days one login spans the whole day. Otherwise the log has two rows that do not
        // overlap: the first ends between 12:30 and 13:30 and the second starts 1 to 15 minutes
        // later.
        if (rng.chance(0.7)) {
            p.runs.push_back({day, rng.between(8 * 3600 + 1200, 9 * 3600),
                              rng.between(20 * 3600 + 1800, 21 * 3600 + 600), anOperator(rng)});
        } else {
            const int change = rng.between(12 * 3600 + 1800, 13 * 3600 + 1800);
            p.runs.push_back(
                {day, rng.between(8 * 3600 + 1200, 9 * 3600), change, anOperator(rng)});
            p.runs.push_back({day, change + rng.between(60, 900),
                              rng.between(20 * 3600 + 1800, 21 * 3600 + 600), anOperator(rng)});
        }
    }
}

}  // namespace

// Division gives the day and the remainder gives the time: 207000 is 2 days and 34200 seconds, so
// the third day at 09:30.
QDateTime Plan::moment(int64_t seconds) const {
    return QDateTime(firstDay.addDays(seconds / kDay), QTime(0, 0)).addSecs(seconds % kDay);
}

// Replaces the contents of out, so a caller can reuse one vector. The result depends on the job's
// seed, its customer's price type and the catalogue; changing any of these after makePlan has
// summed the lines would leave Job::total out of step.
void Plan::linesOf(const Job& job, std::vector<Line>& out) const {
    out.clear();
    Rng rng(job.seed);
    const int count = 1 + rng.weighted(std::array<int, 6>{20, 25, 20, 15, 12, 8});
    const int priceColumn = job.customer < 0 ? 0 : customers[size_t(job.customer)].priceType;
    const std::array<int, 5> letterWeights{22, 38, 8, 20, 12};  // T D R C S
    const int firstLetter = rng.weighted(letterWeights);
    for (int n = 0; n < count; ++n) {
        // The first line sets the main category. Later lines keep it 60% of the time and otherwise
        // draw afresh, which may give the same category again.
        const int l = n == 0 || rng.chance(0.6) ? firstLetter : rng.weighted(letterWeights);
        const std::vector<int>& choices = itemsByLetter[size_t(l)];
        // Squaring the draw favours the front of the list: the first tenth of a category gets
        // about 32% of its lines.
        const int itemIndex = choices[size_t(rng.skewed(int(choices.size())))];
        const Item& item = items[size_t(itemIndex)];
        int tenths;
        // Quantities are in tenths: measured goods range from 0.5 to 12.0, and the rest are whole
        // numbers times ten. Prints sold by the sheet come in 1 to 10, or in batches of 24, 36 or
        // 48.
        if (item.decimal)
            tenths = rng.between(5, 120);
        else if (item.letter == 'D' && item.unit == "张")
            tenths = 10 * (rng.chance(0.5) ? rng.between(1, 10)
                                           : std::array<int, 3>{24, 36, 48}[size_t(rng.below(3))]);
        else if (item.letter == 'S')
            tenths = 10 * rng.between(1, 2);
        else
            tenths = 10 * (rng.chance(0.7) ? 1 : rng.between(2, 3));
        const bool urgent = rng.chance(item.press > 0 ? 0.08 : 0.01);
        const Money price = Money::fromUnits(item.prices[size_t(priceColumn)]);
        const Decimal quantity{tenths, 1};
        const Money money =
            urgent ? price.timesWithSurcharge(quantity, item.press) : price.times(quantity);
        const int remark = rng.chance(0.03) ? rng.below(int(words::lineRemarks().size())) : -1;
        out.push_back({itemIndex, tenths, price.units(), money.units(), urgent, remark});
    }
}

Plan makePlan(const ShopRecipe& recipe) {
    Plan p;
    p.recipe = recipe;
    // The period ends on lastDay inclusive. For the default recipe it runs from 17 March 2021 to
    // 16 March 2026, which is 1826 days with the leap day of 2024.
    p.firstDay = recipe.lastDay.addYears(-recipe.years).addDays(1);
    p.days = int(p.firstDay.daysTo(recipe.lastDay)) + 1;
    p.now = p.firstDay.daysTo(recipe.now().date()) * kDay +
            recipe.now().time().msecsSinceStartOfDay() / 1000;
    p.pickupChoices = intake::pickupTimeChoices();

    Rng rng(recipe.seed);
    p.customers = makeCustomers(recipe, rng);
    p.items = makeItems(recipe, rng, p.itemsByLetter);
    // Each of the four lists gets three people of its own, indexes 0 to 11, which must all exist
    // in words::staffNames().
    for (size_t list = 0; list < 4; ++list)
        for (int s = 0; s < 3; ++s) p.staff[list].push_back(int(list) * 3 + s);

    // Open jobs: about four days of work waiting, a fifth of them never collected; one job in
    // 250 comes back as a return.
    const int open = std::max(20, recipe.archivedJobs / 400);
    const int stale = open / 5;
    const int returned = std::max(5, recipe.archivedJobs / 250);
    // For 200,000 archived jobs this is 200,000 + 500 + 800 = 201,300.
    const int total = recipe.archivedJobs + open + returned;

    // Jobs spread over the days by how busy each is, taken in during opening hours.
    std::vector<double> weights(size_t(p.days));
    double sum = 0;
    for (int d = 0; d < p.days; ++d)
        sum += weights[size_t(d)] = dayWeight(p.firstDay.addDays(d), d);
    p.jobs.resize(size_t(total));
    double cumulative = 0;
    int64_t placed = 0;
    std::vector<int> times;
    for (int d = 0; d < p.days; ++d) {
        cumulative += weights[size_t(d)];
        // Rounding the running total rather than each day's share stops errors from piling up: 10
        // jobs over three equal days give 3, 4 and 3. The last day takes whatever is left, so the
        // count is exact despite floating-point sums.
        const int64_t until = d == p.days - 1 ? total : std::llround(cumulative / sum * total);
        times.clear();
        for (int64_t i = placed; i < until; ++i) times.push_back(rng.between(kOpens, kCloses));
        // Sorting within the day keeps the whole list in intake order, on which the serial numbers
        // and placeJobs depend.
        std::sort(times.begin(), times.end());
        for (int t : times) p.jobs[size_t(placed++)].intake = int64_t(d) * kDay + t;
    }

    // One weight per entry of pickupChoices, in the same order.
    const std::array<int, 7> choiceWeights{8, 8, 10, 30, 25, 5, 14};
    std::vector<Line> lines;
    for (Job& j : p.jobs) {
        j.seed = rng.next();
        // Low customer indexes come back most often. If the recipe has no customers, skewed(0)
        // gives -1, which already means a walk-in.
        j.customer = rng.chance(0.62) ? rng.skewed(recipe.customers) : -1;
        j.pickupChoice = uint8_t(rng.weighted(choiceWeights));
        j.op = anOperator(rng);
        j.op_ = anOperator(rng);
        j.hint = rng.chance(0.6);
        j.remark = int8_t(rng.chance(0.02) ? rng.below(int(words::jobRemarks().size())) : -1);
        // The seed and customer must be set by now, because linesOf reads both.
        p.linesOf(j, lines);
        bool film = false, prints = false, service = false, retailOnly = true;
        for (const Line& l : lines) {
            j.total += l.money;
            const char letter = p.items[size_t(l.item)].letter;
            film |= letter == 'T' || letter == 'R';
            prints |= letter == 'D';
            service |= letter == 'S';
            retailOnly &= letter == 'C';
        }
        // When the work is not wanted no draw is taken, so the categories of a job affect the
        // shared sequence that follows.
        auto staffOf = [&](size_t list, bool wanted, double chance) {
            return int8_t(wanted && rng.chance(chance)
                              ? p.staff[list][size_t(rng.below(int(p.staff[list].size())))]
                              : -1);
        };
        j.cj = staffOf(0, film, 0.85);
        j.jf = staffOf(1, prints, 0.7);
        j.dn = staffOf(2, prints, 0.45);
        j.sy = staffOf(3, service, 0.3);
        const bool credit = j.customer >= 0 && p.customers[size_t(j.customer)].credit;
        if (credit)
            j.kind = Kind::Credit;
        else if (rng.chance(retailOnly ? 0.9 : 0.08))
            j.kind = Kind::PaidAtIntake;
        else
            j.kind = rng.chance(0.04) ? Kind::LeftOwing : Kind::Paid;
        if (j.kind == Kind::LeftOwing || j.kind == Kind::Paid) {
            // A prepayment is half the total cut down to whole yuan, but at least one: 27.50 yuan
            // gives 13, and 1.20 gives 1. Requiring a total of one yuan keeps it from exceeding
            // the total.
            if (rng.chance(0.25) && j.total >= kYuan)
                j.beforePay = std::max(kYuan, j.total / 2 / kYuan * kYuan);
        }
        // One draw decides both flags, so they exclude each other: 8% get the first and 4% the
        // second.
        const double invoice = rng.unit();
        j.invoiceN = invoice < 0.08;
        j.invoiceA = !j.invoiceN && invoice < 0.12;
    }
    // Needs the full list of jobs. The kinds chosen above are provisional until the places are
    // known.
    placeJobs(p, rng, open, stale, returned);

    // What happened to each job after intake.
    for (int i = 0; i < total; ++i) {
        Job& j = p.jobs[size_t(i)];
        const QString& choice = p.pickupChoices[j.pickupChoice];
        if (j.place == Place::Open) {
            // Replaces the kind drawn earlier, since an uncollected job is not paid or owed yet.
            // It leaves the loop without a payment or a money record.
            j.kind = Kind::Waiting;
            j.archivedAt = j.intake;
            if (j.beforePay == 0 && j.total >= kYuan && rng.chance(0.3))
                j.beforePay = std::max(kYuan, j.total / 2 / kYuan * kYuan);
            continue;
        }
        if (j.kind == Kind::PaidAtIntake) {
            j.hint = false;
            j.pickedUpAt = j.intake;
            j.op_ = j.op;
        } else {
            const int64_t planned = pickupMoment(rng, j.intake, choice);
            const int64_t latest = p.now - rng.between(600, 7200);
            // Holds the pickup between a minute after intake and a moment 10 minutes to 2 hours
            // before now, so that long delays near the end do not reach into the future.
            j.pickedUpAt = std::max(j.intake + 60, std::min(planned, latest));
        }
        j.archivedAt = j.pickedUpAt;
        j.getTime_ = j.pickedUpAt;
        if (j.place == Place::Returned) {
            // Brought back: half before pickup (the prepayment back), half after (the whole).
            if (rng.chance(0.5)) {
                j.archivedAt = std::min(p.now - 60, j.intake + rng.between(1, 3) * kDay);
                j.returnMoney = j.beforePay;
            } else {
                j.archivedAt = std::min(p.now - 60, j.pickedUpAt + rng.between(0, 10) * kDay);
                j.returnMoney = j.total;
            }
            // Returned jobs get no final payment, no money record and no share in the customer's
            // running total.
            continue;
        }
        switch (j.kind) {
            case Kind::PaidAtIntake:
                j.pay = j.total;
                p.money.push_back({j.intake, i, j.total});
                break;
            case Kind::Paid:
                // Only the remainder is recorded: 27.50 yuan with 13 prepaid gives a record of
                // 14.50. Records are appended in job order, so their times are not sorted.
                j.pay = j.total - j.beforePay;
                p.money.push_back({j.pickedUpAt, i, j.pay});
                break;
            // The braces give repaid its own scope; without them the jump to default would cross
            // its initialisation and not compile.
            case Kind::LeftOwing: {
                const int64_t repaid = duringHours(rng, j.pickedUpAt / kDay + rng.between(1, 60));
                // Otherwise the job stays LeftOwing with pay at zero. A repayment date that falls
                // after now counts as not repaid yet.
                if (rng.chance(0.7) && repaid < p.now) {
                    j.kind = Kind::Repaid;
                    j.pay = j.total - j.beforePay;
                    j.getTime_ = repaid;
                    p.money.push_back({repaid, i, j.pay});
                }
                break;
            }
            default:
                break;
        }
        if (j.kind == Kind::PaidAtIntake || j.kind == Kind::Paid || j.kind == Kind::Repaid ||
            j.kind == Kind::LeftOwing || j.kind == Kind::Credit) {
            // The running total counts the value of the work, including jobs still owed or on
            // credit, so the settlements do not add to it again.
            if (j.customer >= 0) p.customers[size_t(j.customer)].addUpMoney += j.total;
        }
    }
    // Settlement has to follow the loop above, which sets the pickup times it sorts by. These
    // three calls share the generator, so their order is part of the recipe.
    settleCreditCustomers(p, rng);
    makeStockIns(p, rng);
    makeRuns(p, rng);
    return p;
}

}  // namespace pd::bench::plan
