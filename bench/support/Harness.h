#pragma once
// What every benchmark program shares: the shop sizes it runs at, one registered Google
// Benchmark per case (a figure measured on our side or on the reference side at one size), the
// samples of each iteration, peak memory measured in a fresh process, and the closing table
// that puts ours beside the reference with their ratio.
//
//     Harness h(argc, argv, "business query");     // --sizes=20k,200k,1m  --no-memory
//     for (int jobs : h.sizes())
//         h.add({"business_query", "", jobs, Side::Ours, 5, true, [&, jobs] {
//             auto state = std::make_shared<...>(h.shopFolder(jobs));
//             return [state](Probe& p) { ...untimed...; p.start(); ...; p.stop(); };
//         }});
//     return h.run();
//
// Every repetition is kept (--benchmark_repetitions=N; with
// --benchmark_enable_random_interleaving=true the repetitions of every case are run in a random
// order, ours and the reference's mixed, so that the load of a shared machine falls on both): a
// case is set up for each repetition, and the closing table gives the minimum, the median and
// the maximum of all its samples. With --smoke every case runs once on a small shop
// (support/Smoke.h). A case that fails (an exception, a memory run that does not finish) makes
// the program end with 1.
#include <QString>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shop/ShopGenerator.h"

namespace pd::bench {

// One run of a case: the timed part lies between start() and stop(); memory is counted from
// baseline() (or from start() when the body does not call it).
class Probe {
public:
    explicit Probe(bool countMemory) : countMemory_(countMemory) {}
    void baseline();
    void start();
    void stop();
    // A figure that is not the time from start() to stop(), in seconds (the longest wait of a
    // desk while the work ran): it is what the iteration reports.
    void record(double seconds) { seconds_ = seconds; }

    double seconds() const { return seconds_; }
    long memoryAfterKb() const { return afterKb_; }  // resident growth at stop()
    long memoryPeakKb() const { return peakKb_; }    // highest growth up to stop(); -1 unknown

private:
    bool countMemory_;
    bool haveBaseline_ = false;
    bool peakReset_ = false;
    long baseKb_ = 0, afterKb_ = 0, peakKb_ = -1;
    long long startNs_ = 0;
    double seconds_ = 0;
};

enum class Side { Ours, Reference };

using Body = std::function<void(Probe&)>;

struct Case {
    std::string figure;   // e.g. "business_query": the benchmarks of one row of the table
    std::string variant;  // e.g. "sync_off"; may be empty
    int jobs = 0;
    Side side = Side::Ours;
    int iterations = 5;
    bool memory = false;  // also measure memory, once, in a fresh process
    // Sets the case up (untimed) and returns what one iteration does.
    std::function<Body()> prepare;

    std::string name() const;  // "business_query/ours/200k", "commit/sync_off/raw/20k"
};

class Harness {
public:
    // Takes the options it knows out of argv (the rest goes to Google Benchmark): --sizes=...,
    // --no-memory, --smoke, and --memory-child=NAME (one memory measurement, for the parent).
    Harness(int& argc, char** argv, std::string title);

    const std::vector<int>& sizes() const { return sizes_; }
    // A smoke run: one iteration of every case, on a small shop unless --sizes says otherwise.
    bool smoke() const { return smoke_; }
    ShopRecipe recipe(int jobs) const;
    // The folder of the generated shop of that size (made once, then cached).
    QString shopFolder(int jobs) const;

    // Titles of a figure in the closing table: what it is, and what the reference is.
    void describe(const std::string& figure, const std::string& title,
                  const std::string& reference);
    void add(Case c);
    int run();

private:
    void runTimed(size_t index, void* state);
    int runMemoryChild(const std::string& name);
    void measureMemory();
    void printTable() const;

    struct Result {
        std::vector<double> seconds;
        long afterKb = -1, peakKb = -1;
        bool memoryMeasured = false;
    };
    const Result& resultOf(Case c, Side side) const;
    std::pair<std::string, std::string> titlesOf(const Case& c) const;
    static QString memoryText(const Result& r);

    std::string title_;
    int* argc_;
    char** argv_;
    std::vector<int> sizes_;
    bool memory_ = true;
    std::string memoryChild_;
    std::string sizesArgument_;
    std::vector<Case> cases_;
    std::map<std::string, std::pair<std::string, std::string>> titles_;
    std::map<std::string, Result> results_;
    bool smoke_ = false;
    bool failed_ = false;
};

// Stops the program with a message: a benchmark that measured the wrong thing must not print a
// figure.
[[noreturn]] void fatal(const QString& why);

}  // namespace pd::bench
