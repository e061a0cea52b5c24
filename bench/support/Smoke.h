#pragma once
// `--smoke`: a benchmark program runs each of its cases once, on a small shop, to show that it
// still runs from start to end and that both sides still do the same work (ctest runs every
// program so, see bench/CMakeLists.txt). The figures of such a run mean nothing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace pd::bench {

// The archived jobs of the shop a smoke run works on.
inline constexpr int kSmokeJobs = 2000;

// Takes --smoke out of argv; true when it was there.
inline bool takeSmokeOption(int& argc, char** argv) {
    bool smoke = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            smoke = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return smoke;
}

// For the programs that register their benchmarks with Google Benchmark themselves: in a smoke
// run each of them runs for a moment only. Returns what RunSpecifiedBenchmarks gives (how many
// ran), after the unrecognised arguments have been refused.
inline size_t runGoogleBenchmarks(int argc, char** argv, bool smoke) {
    std::vector<char*> args(argv, argv + argc);
    static char shortRuns[] = "--benchmark_min_time=0.001";
    if (smoke) args.push_back(shortRuns);
    int n = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&n, args.data());
    if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 0;
    const size_t ran = benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ran;
}

}  // namespace pd::bench
