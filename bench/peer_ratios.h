#pragma once

// Runs the registered benchmarks, then prints how each of ours compares with the
// peer measured beside it in the same run (time per iteration, ours / peer).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vesk::bench {

struct RatioPair {
    std::string label;
    std::string ours;  // benchmark names as Google Benchmark prints them
    std::string peer;
};

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Repetitions also report aggregates ("..._median"), which a pair may name.
        for (const Run &run : runs) {
            if (run.iterations > 0)
                seconds[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

inline int runWithRatios(int argc, char **argv, const std::vector<RatioPair> &pairs)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\ntime ratios (ours / peer, below 1 means faster):\n");
    for (const RatioPair &p : pairs) {
        const auto ours = reporter.seconds.find(p.ours);
        const auto peer = reporter.seconds.find(p.peer);
        if (ours == reporter.seconds.end() || peer == reporter.seconds.end() || peer->second <= 0)
            continue;
        std::printf("  %-40s %8.2f\n", p.label.c_str(), ours->second / peer->second);
    }
    return 0;
}

} // namespace vesk::bench
