/*
 * Runs the registered cases through Google Benchmark, then sets our samples beside the reference's
 * in a table. The constructor strips its own options and settles the sizes and the clock; cases
 * must be added before run(), which times them, starts this same program again for the memory
 * figures, and prints. results_, keyed by the case name, ties the steps together: runTimed fills
 * the seconds, measureMemory adds the kilobytes, printTable reads both. In the child process run()
 * takes a short way that measures one case and prints one line for the parent.
 */
#include "support/Harness.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "data/Clock.h"
#include "support/Memory.h"
#include "support/Smoke.h"

namespace pd::bench {
namespace {

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* sideName(Side s) { return s == Side::Ours ? "ours" : "raw"; }

double minimum(std::vector<double> v) {
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
double median(std::vector<double> v) {
    // The vector is a copy, so sorting leaves the caller's samples in order. An even count
    // averages the middle two: 1, 2, 4, 9 gives 3.
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One decimal is kept in the low part of a unit's range: 0.00005 s reads 50.0 µs, 0.0005 s reads
// 500 µs.
QString duration(double seconds) {
    if (seconds < 1e-3)
        return QStringLiteral("%1 µs").arg(seconds * 1e6, 0, 'f', seconds < 1e-4 ? 1 : 0);
    if (seconds < 1)
        return QStringLiteral("%1 ms").arg(seconds * 1e3, 0, 'f', seconds < 0.1 ? 1 : 0);
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
}

QString megabytes(long kb) {
    // Below zero covers both an unknown peak (-1) and a process that shrank under its baseline.
    if (kb < 0) return QStringLiteral("n/a");
    return QStringLiteral("+%1 MB").arg(kb / 1024.0, 0, 'f', 1);
}

// 2.05×, 0.01×, 0.0021×: small ratios keep two significant digits.
QString factor(double ratio) {
    return (ratio >= 0.1 ? QString::number(ratio, 'f', 2) : QString::number(ratio, 'g', 2)) +
           QStringLiteral("×");
}

double maximum(std::vector<double> v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// min / median / max: the spread of every sample of every repetition.
QString times(const std::vector<double>& s) {
    if (s.empty()) return QStringLiteral("—");
    return duration(minimum(s)) + QStringLiteral(" / ") + duration(median(s)) +
           QStringLiteral(" / ") + duration(maximum(s));
}

}  // namespace

QString Harness::memoryText(const Result& r) {
    if (!r.memoryMeasured) return QStringLiteral("—");
    return megabytes(r.afterKb) + QStringLiteral(" / ") + megabytes(r.peakKb);
}

// --- Probe ---

void Probe::baseline() {
    if (!countMemory_) return;
    haveBaseline_ = true;
    baseKb_ = memory::residentKb();
    // The kernel lowers the peak to the present size; a peak still above it means it did not.
    peakReset_ = memory::resetPeak() && memory::peakKb() <= memory::residentKb() + 64;
}

void Probe::start() {
    // A body that did not call baseline() gets it here, before the clock is read, so that reading
    // the memory is not timed.
    if (countMemory_ && !haveBaseline_) baseline();
    startNs_ = nowNs();
}

void Probe::stop() {
    // The clock is read first, to keep the memory reads below out of the sample.
    seconds_ = double(nowNs() - startNs_) / 1e9;
    if (!countMemory_) return;
    afterKb_ = memory::residentKb() - baseKb_;
    // A peak that could not be reset may date from the set-up, so it is reported as unknown.
    peakKb_ = peakReset_ ? memory::peakKb() - baseKb_ : -1;
}

// --- Case ---

std::string Case::name() const {
    // The name is also the key in results_, the benchmark's name and the memory child's argument,
    // so two cases must not share one.
    std::string n = figure + "/";
    if (!variant.empty()) n += variant + "/";
    return n + sideName(side) + "/" + jobCountLabel(jobs).toStdString();
}

// --- Harness ---

Harness::Harness(int& argc, char** argv, std::string title)
    : title_(std::move(title)), argc_(&argc), argv_(argv) {
    // Smoke is settled first because it sets the default size; a --sizes option read below still
    // replaces it.
    smoke_ = takeSmokeOption(argc, argv);
    sizesArgument_ = smoke_ ? std::to_string(kSmokeJobs) : "20k,200k";
    // Known options drop out and the rest move down over the gaps, argv[0] staying put: "prog
    // --no-memory --x" leaves "prog --x" and argc 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--sizes=", 8) == 0)
            sizesArgument_ = a + 8;
        else if (std::strcmp(a, "--no-memory") == 0)
            memory_ = false;
        else if (std::strncmp(a, "--memory-child=", 15) == 0)
            memoryChild_ = a + 15;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    for (const QString& s :
         QString::fromStdString(sizesArgument_).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int jobs = parseJobCount(s);
        if (jobs <= 0)
            fatal(QStringLiteral("not a shop size: %1 (try --sizes=20k,200k,1m)").arg(s));
        sizes_.push_back(jobs);
    }
    // The desk works the morning after the generated five years; SQL Date() reads this too.
    clock::setFixed(ShopRecipe().now());
}

ShopRecipe Harness::recipe(int jobs) const {
    ShopRecipe s;
    s.archivedJobs = jobs;
    return s;
}

QString Harness::shopFolder(int jobs) const { return ensureShop(recipe(jobs)); }

void Harness::describe(const std::string& figure, const std::string& title,
                       const std::string& reference) {
    titles_[figure] = {title, reference};
}

void Harness::add(Case c) {
    if (smoke_) c.iterations = 1;
    cases_.push_back(std::move(c));
}

void Harness::runTimed(size_t index, void* statePointer) {
    auto& state = *static_cast<benchmark::State*>(statePointer);
    const Case& c = cases_[index];
    Result& r = results_[c.name()];
    std::vector<double> samples;  // of this repetition; r.seconds keeps those of all of them
    try {
        // Set up afresh for each repetition, and gone at its end: a case may hold the desk's
        // windows, its data module and its scripted answers, which are one per program.
        const Body body = c.prepare();
        Probe warmUp(false);  // caches filled, statements prepared: not counted
        body(warmUp);
        for (auto _ : state) {
            Probe p(false);
            body(p);
            // UseManualTime in run() makes this the iteration's time, so the untimed parts of the
            // body do not count.
            state.SetIterationTime(p.seconds());
            samples.push_back(p.seconds());
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        std::fprintf(stderr, "%s: %s\n", c.name().c_str(), e.what());
        failed_ = true;
        return;
    }
    // Samples join the result at the end of a repetition, so one that throws midway adds none of
    // its own, while those of earlier repetitions stay.
    r.seconds.insert(r.seconds.end(), samples.begin(), samples.end());
    state.counters["min_ms"] = minimum(samples) * 1e3;
    state.counters["median_ms"] = median(samples) * 1e3;
}

int Harness::runMemoryChild(const std::string& name) {
    for (const Case& c : cases_) {
        if (c.name() != name) continue;
        try {
            // There is no warm-up here: the growth counted is that of a first run, on top of what
            // prepare() has already taken.
            const Body body = c.prepare();
            Probe p(true);
            body(p);
            // measureMemory scans the child's output for this exact form, so the two must change
            // together.
            std::printf("PDMEM %ld %ld\n", p.memoryAfterKb(), p.memoryPeakKb());
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "no case %s\n", name.c_str());
    return 2;
}

void Harness::measureMemory() {
    for (const Case& c : cases_) {
        if (!c.memory) continue;
        Result& r = results_[c.name()];
        if (r.seconds.empty()) continue;  // filtered out or failed
        std::fprintf(stderr, "memory of %s in a fresh process ...\n", c.name().c_str());
        QProcess child;
        // The child's errors go straight to our stderr, while its stdout stays captured for the
        // PDMEM line.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child must build the same list of cases to find the name, so it gets the same sizes
        // and smoke setting.
        QStringList arguments{
            QStringLiteral("--memory-child=%1").arg(QString::fromStdString(c.name())),
            QStringLiteral("--sizes=%1").arg(QString::fromStdString(sizesArgument_))};
        if (smoke_) arguments << QStringLiteral("--smoke");
        child.start(QCoreApplication::applicationFilePath(), arguments);
        // waitForFinished is also false when the child could not start or ran past 30 minutes; the
        // continue then destroys the QProcess, which kills a child still running.
        if (!child.waitForFinished(30 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            std::fprintf(stderr, "  failed\n");
            failed_ = true;
            continue;
        }
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            long after = 0, peak = 0;
            if (std::sscanf(line.constData(), "PDMEM %ld %ld", &after, &peak) == 2) {
                r.afterKb = after;
                r.peakKb = peak;
                r.memoryMeasured = true;
            }
        }
    }
}

const Harness::Result& Harness::resultOf(Case c, Side side) const {
    // A shared empty result gives a missing side something to refer to; its empty seconds print as
    // a dash.
    static const Result none;
    c.side = side;
    const auto found = results_.find(c.name());
    return found == results_.end() ? none : found->second;
}

std::pair<std::string, std::string> Harness::titlesOf(const Case& c) const {
    // Titles described for one variant win over those of the whole figure: "commit/sync_off" is
    // looked up before "commit".
    for (const std::string& key : {c.figure + "/" + c.variant, c.figure}) {
        const auto t = titles_.find(key);
        if (t != titles_.end()) return t->second;
    }
    return {c.name(), "reference"};
}

// One table per figure, one row per shop size: ours beside the reference.
void Harness::printTable() const {
    std::printf(
        "\n## %s (%s)\n", title_.c_str(),
        qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    auto figureOf = [](const Case& c) { return c.figure + "/" + c.variant; };
    std::vector<std::string> figuresDone;
    // The first case of a figure and variant opens its table and gathers the others wherever they
    // stand in cases_, so they need not be added side by side.
    for (const Case& first : cases_) {
        const std::string figure = figureOf(first);
        if (std::find(figuresDone.begin(), figuresDone.end(), figure) != figuresDone.end())
            continue;
        figuresDone.push_back(figure);
        const bool withMemory =
            memory_ && std::any_of(cases_.begin(), cases_.end(), [&](const Case& c) {
                return c.memory && figureOf(c) == figure;
            });
        bool headed = false;
        std::vector<int> sizesDone;
        for (const Case& c : cases_) {
            if (figureOf(c) != figure ||
                std::find(sizesDone.begin(), sizesDone.end(), c.jobs) != sizesDone.end())
                continue;
            sizesDone.push_back(c.jobs);
            const Result& ours = resultOf(c, Side::Ours);
            const Result& ref = resultOf(c, Side::Reference);
            if (ours.seconds.empty() && ref.seconds.empty()) continue;
            // The heading waits for the first row with samples, so a figure that was filtered out
            // leaves no empty table.
            if (!headed) {
                headed = true;
                const auto [title, reference] = titlesOf(c);
                std::printf("\n%s\nreference: %s\n\n", title.c_str(), reference.c_str());
                std::printf(
                    "| Jobs | Ours min / median / max | Reference min / median / max | Ratio min "
                    "/ median | Samples |%s\n",
                    withMemory ? " Ours memory after / peak | Reference memory after / peak |"
                               : "");
                std::printf("|---|---|---|---|---|%s\n", withMemory ? "---|---|" : "");
            }
            QString ratio = QStringLiteral("—");
            // Below 1 ours is the faster: 10 ms against 20 ms gives 0.50×.
            if (!ours.seconds.empty() && !ref.seconds.empty())
                ratio = factor(minimum(ours.seconds) / minimum(ref.seconds)) +
                        QStringLiteral(" / ") + factor(median(ours.seconds) / median(ref.seconds));
            std::printf("| %s | %s | %s | %s | %zu / %zu |", qPrintable(jobCountLabel(c.jobs)),
                        qPrintable(times(ours.seconds)), qPrintable(times(ref.seconds)),
                        qPrintable(ratio), ours.seconds.size(), ref.seconds.size());
            if (withMemory)
                std::printf(" %s | %s |", qPrintable(memoryText(ours)),
                            qPrintable(memoryText(ref)));
            std::printf("\n");
        }
    }
    std::fflush(stdout);
}

int Harness::run() {
    if (!memoryChild_.empty()) return runMemoryChild(memoryChild_);
    // Google Benchmark sees what the constructor left: the options above are gone.
    benchmark::Initialize(argc_, argv_);
    if (benchmark::ReportUnrecognizedArguments(*argc_, argv_)) return 1;
    for (size_t i = 0; i < cases_.size(); ++i) {
        const Case& c = cases_[i];
        // The index is captured by value because the function runs later, in
        // RunSpecifiedBenchmarks, when i is gone; cases_ must keep its order until then.
        benchmark::RegisterBenchmark(c.name().c_str(),
                                     [this, i](benchmark::State& s) { runTimed(i, &s); })
            ->UseManualTime()
            ->Iterations(c.iterations)
            ->Unit(benchmark::kMillisecond);
    }
    const size_t ran = benchmark::RunSpecifiedBenchmarks();
    if (memory_) measureMemory();
    printTable();
    benchmark::Shutdown();
    if (ran == 0) std::fprintf(stderr, "no case ran\n");
    // A filter that matches nothing counts as a failure too, so that an empty run does not pass
    // for a good one.
    return failed_ || ran == 0 ? 1 : 0;
}

void fatal(const QString& why) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    // std::exit does not unwind the stack, so the destructors of the callers' local objects do not
    // run.
    std::exit(3);
}

}  // namespace pd::bench
