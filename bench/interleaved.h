#pragma once

// Comparisons measured in turns: ours, peer, ours, peer ... Each turn is a Google
// Benchmark run of its own (so --benchmark_filter and --benchmark_min_time apply),
// and a machine that gets busier or quieter halfway through touches both sides
// alike. At the end each comparison prints, per side, the median time per pass
// with the spread of its turns, then the ratio of the medians, the range of the
// ratios of single turns, and the goal this project holds it to.
//
// A side may also be measured once in a process of its own ("first"): the pass a
// user meets first in a session, on memory the process has never touched.
#include "platform/db/row_set.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vesk::bench {

// True for the short pass scripts/test makes (--benchmark_min_time below 0.5 s):
// benchmarks then measure smaller sizes so that the pass stays quick.
inline bool IsShortPass(int argc, char **argv)
{
    const char *prefix = "--benchmark_min_time=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
            return std::atof(argv[i] + std::strlen(prefix)) < 0.5;
    }
    return false;
}

// The one reason a measure may be missing without failing the benchmark: the run
// was given no PostgreSQL cluster.
inline constexpr const char *kNoPostgres = "VESK_TEST_PG not set";

// Before a pass on fresh memory: what the process freed goes back to the system,
// so the pass lands on pages touched for the first time, as a program does that
// meets the memory of others that freed theirs. Both sides alike: malloc's free
// heap, and the row chunks the database layer keeps lent for the next query.
inline void GiveHeapBack(benchmark::State &state)
{
    state.PauseTiming();
    malloc_trim(0);
    platform::db::RowSet::unmapLentChunks();
    state.ResumeTiming();
}

// Keeps the heap a process frees, for the passes measured on a warm heap. Large
// blocks too: glibc maps a block above its mapping threshold apart from the heap
// and unmaps it when freed, and raises that threshold no further than 32 MiB
// (and not at all once the trim threshold is set), so no block is mapped apart.
inline void KeepFreedMemory()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

using Body = std::function<void(benchmark::State &)>;
using Configure = std::function<void(benchmark::internal::Benchmark *)>;

struct Side {
    std::string id{};   // its Google Benchmark name, without the turn
    std::string text{}; // what it is, as printed
    Body body{};
    double items = 1;  // items per pass: the figures are per item when above 1
};

struct Goal {
    enum Kind { AtMost, AtLeast } kind = AtMost;
    double limit = 0; // 0: no bound on the ratio
    // Throughput ratio: the peer's time over ours (ours' speed against the peer's).
    bool throughput = false;
    // A bound on ours' own median time per pass (seconds), besides the ratio.
    double oursAtMostSeconds = 0;
};

struct Comparison {
    std::string label{};
    Side ours{};
    Side peer{};
    std::optional<Goal> goal{};
    // The peer is this project's own code; the output says so.
    bool peerIsOurs = false;
    int turns = 7;
    // Each side also once in a process of its own, `firstRuns` times.
    int firstRuns = 0;
    Configure configure{}; // unit, real or manual time, iterations of every turn
    // Also the ratio of the processor time of the measuring thread, which a busy
    // machine changes less than the time on the clock; off where the work runs
    // elsewhere (other threads, other processes).
    bool cpuRatio = true;
};

struct TurnTimes {
    std::vector<double> real; // seconds per item of each turn
    std::vector<double> cpu;
    bool failed = false;
    std::string error;
};

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string Duration(double seconds)
{
    char text[64];
    if (seconds >= 1)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    else if (seconds >= 1e-6)
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f ns", seconds * 1e9);
    return text;
}

class Interleaved {
public:
    // Call before anything else in main: a process started to measure one side's
    // first pass runs it here and exits.
    Interleaved(int &argc, char **argv) : argc_(argc), argv_(argv)
    {
        shortPass_ = IsShortPass(argc, argv);
        const char *prefix = "--vesk_first=";
        for (int i = 1; i < argc; ++i) {
            if (std::strncmp(argv[i], "--benchmark_color=", 18) == 0)
                colorAsked_ = argv[i] + 18;
            if (std::strncmp(argv[i], prefix, std::strlen(prefix)) == 0)
                firstOf_ = argv[i] + std::strlen(prefix);
            else
                arguments_ << QString::fromLocal8Bit(argv[i]); // the measuring process sets up as this one
        }
    }

    bool shortPass() const { return shortPass_; }
    // In a process measuring one first pass, the benchmarks to compare need not be set up.
    bool measuringFirstPass() const { return !firstOf_.empty(); }

    void Add(Comparison c)
    {
        // A short pass only shows that each side runs.
        if (shortPass_) {
            c.turns = std::min(c.turns, 2);
            c.firstRuns = std::min(c.firstRuns, 1);
        }
        // A side measured in two comparisons is two sides: its turns are kept apart.
        for (Side *side : {&c.ours, &c.peer}) {
            const std::string id = side->id;
            for (int n = 2; !ids_.insert(side->id).second; ++n)
                side->id = id + "_" + std::to_string(n);
        }
        const size_t index = comparisons_.size();
        if (c.firstRuns > 0 && !measuringFirstPass()) {
            for (const Side *side : {&c.ours, &c.peer})
                Register(side->id + "/first", [this, id = side->id](benchmark::State &state) { RunFirsts(state, id); },
                         [](benchmark::internal::Benchmark *b) { b->UseManualTime()->Iterations(1); })
                    ->Repetitions(c.firstRuns);
        }
        if (!measuringFirstPass()) {
            for (int turn = 1; turn <= c.turns; ++turn) {
                for (const Side *side : {&c.ours, &c.peer}) {
                    const std::string name = side->id + "/turn:" + std::to_string(turn);
                    turnOf_[name] = {index, side == &c.ours};
                    Register(name, side->body, c.configure);
                }
            }
        }
        comparisons_.push_back(std::move(c));
    }

    // A lone measure (a size of a scaling series, a figure without a peer); its time
    // per pass is kept under `id` for Seconds().
    void AddSingle(const std::string &id, Body body, const Configure &configure = {})
    {
        if (!measuringFirstPass())
            Register(id, std::move(body), configure);
    }

    // Runs the benchmarks and prints the comparisons; the process's exit code.
    int Run()
    {
        if (measuringFirstPass())
            return RunFirstPassHere();
        benchmark::Initialize(&argc_, argv_);
        if (benchmark::ReportUnrecognizedArguments(argc_, argv_))
            return 1;
        // As Google Benchmark's own reporter: colours on a terminal unless told otherwise.
        color_ = colorAsked_ == "auto" ? isatty(STDOUT_FILENO) != 0
                                       : colorAsked_ == "true" || colorAsked_ == "yes" || colorAsked_ == "1";
        Reporter reporter(*this, color_);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        PrintComparisons();
        // A figure that could not be made fails the benchmark, whatever else it printed.
        int missing = 0;
        for (const auto &[id, times] : times_) {
            if (times.failed && times.error != kNoPostgres) {
                std::fprintf(stderr, "%s: no figure: %s\n", id.c_str(), times.error.c_str());
                ++missing;
            }
        }
        return missing == 0 ? 0 : 1;
    }

    // The median seconds per item of a comparison's side, or of a lone measure; 0 if not measured.
    double Seconds(const std::string &id) const
    {
        const auto found = times_.find(id);
        return found == times_.end() || found->second.failed ? 0 : Median(found->second.real);
    }
    const TurnTimes *Times(const std::string &id) const
    {
        const auto found = times_.find(id);
        return found == times_.end() ? nullptr : &found->second;
    }

private:
    struct Reporter : benchmark::ConsoleReporter {
        Reporter(Interleaved &owner, bool color)
            : ConsoleReporter(color ? OO_ColorTabular : OO_Tabular), owner(owner)
        {
        }
        void ReportRuns(const std::vector<Run> &runs) override
        {
            for (const Run &run : runs) {
                if (run.run_type == Run::RT_Iteration)
                    owner.Keep(run);
            }
            ConsoleReporter::ReportRuns(runs);
        }
        Interleaved &owner;
    };

    benchmark::internal::Benchmark *Register(const std::string &name, Body body, const Configure &configure)
    {
        benchmark::internal::Benchmark *b = benchmark::RegisterBenchmark(name.c_str(), std::move(body));
        if (configure)
            configure(b);
        return b;
    }

    void Keep(const benchmark::BenchmarkReporter::Run &run)
    {
        std::string name = run.run_name.function_name;
        const size_t turn = name.find("/turn:");
        double items = 1;
        if (turn != std::string::npos) {
            const auto owner = turnOf_.find(name);
            if (owner != turnOf_.end()) {
                const Comparison &c = comparisons_[owner->second.first];
                items = owner->second.second ? c.ours.items : c.peer.items;
            }
            name.resize(turn);
        }
        TurnTimes &times = times_[name];
        if (run.error_occurred) {
            times.failed = true;
            times.error = run.error_message;
            return;
        }
        const double iterations = run.iterations > 0 ? double(run.iterations) : 1;
        times.real.push_back(run.real_accumulated_time / iterations / items);
        times.cpu.push_back(run.cpu_accumulated_time / iterations / items);
    }

    // One repetition of a side's first pass: a process of its own runs it once.
    void RunFirsts(benchmark::State &state, const std::string &id)
    {
        for (auto _ : state) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        arguments_ + QStringList{QStringLiteral("--vesk_first=%1").arg(QString::fromStdString(id))});
            if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
                state.SkipWithError(("the process measuring " + id + " failed: "
                                     + child.readAllStandardError().right(300).toStdString())
                                        .c_str());
                return;
            }
            const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
            bool ok = false;
            const double seconds = lines.value(lines.size() - 1).toDouble(&ok);
            if (!ok) {
                state.SkipWithError("the measuring process printed no time");
                return;
            }
            state.SetIterationTime(seconds);
        }
    }

    // In the measuring process: the side's body, one pass, through Google Benchmark.
    int RunFirstPassHere()
    {
        const Side *side = nullptr;
        const Comparison *comparison = nullptr;
        for (const Comparison &c : comparisons_) {
            if (c.ours.id == firstOf_ || c.peer.id == firstOf_) {
                side = c.ours.id == firstOf_ ? &c.ours : &c.peer;
                comparison = &c;
            }
        }
        if (!side) {
            std::fprintf(stderr, "no side %s\n", firstOf_.c_str());
            return 2;
        }
        benchmark::internal::Benchmark *once = benchmark::RegisterBenchmark((side->id + "/once").c_str(), side->body);
        if (comparison->configure)
            comparison->configure(once);
        once->Iterations(1);
        int argc = 1;
        benchmark::Initialize(&argc, argv_);
        struct Quiet : benchmark::BenchmarkReporter {
            bool ReportContext(const Context &) override { return true; }
            void ReportRuns(const std::vector<Run> &runs) override
            {
                for (const Run &run : runs) {
                    failed = failed || run.error_occurred;
                    seconds = run.real_accumulated_time;
                }
            }
            double seconds = 0;
            bool failed = false;
        } quiet;
        benchmark::RunSpecifiedBenchmarks(&quiet);
        if (quiet.failed)
            return 1;
        std::printf("%.9f\n", quiet.seconds);
        return 0;
    }

    static std::string Spread(const std::vector<double> &values)
    {
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        return Duration(*low) + " to " + Duration(*high);
    }

    void PrintComparisons() const
    {
        std::printf("\nmedians of turns taken in turn (ours, peer, ours, peer ...):\n");
        for (const Comparison &c : comparisons_) {
            std::printf("\n%s\n", c.label.c_str());
            const TurnTimes *ours = Times(c.ours.id), *peer = Times(c.peer.id);
            const char *per = c.ours.items > 1 ? " per item" : "";
            for (const auto &[side, times] : {std::pair{&c.ours, ours}, std::pair{&c.peer, peer}}) {
                if (c.firstRuns > 0) {
                    if (const TurnTimes *first = Times(side->id + "/first"); first && !first->failed && !first->real.empty())
                        std::printf("  %-44s first pass in a process of its own: median %s (%s), %zu processes\n",
                                    side->text.c_str(), Duration(Median(first->real)).c_str(),
                                    Spread(first->real).c_str(), first->real.size());
                }
                if (c.turns == 0)
                    continue;
                if (!times || times->failed || times->real.empty()) {
                    std::printf("  %-44s not measured%s%s\n", side->text.c_str(), times ? ": " : "",
                                times ? times->error.c_str() : "");
                    continue;
                }
                std::printf("  %-44s median %s%s (%s over %zu turns)\n", side->text.c_str(),
                            Duration(Median(times->real)).c_str(), per, Spread(times->real).c_str(), times->real.size());
            }
            if (c.peerIsOurs)
                std::printf("  (the peer is this project's own code)\n");
            const TurnTimes *oursFirst = Times(c.ours.id + "/first"), *peerFirst = Times(c.peer.id + "/first");
            if (c.turns == 0) {
                // Only first passes: they are the comparison.
                ours = oursFirst;
                peer = peerFirst;
            } else if (c.firstRuns > 0 && oursFirst && peerFirst && !oursFirst->failed && !peerFirst->failed
                       && !oursFirst->real.empty() && !peerFirst->real.empty()) {
                std::printf("  first passes: ratio of the medians %.2f\n",
                            Median(oursFirst->real) / Median(peerFirst->real));
            }
            if (!ours || !peer || ours->failed || peer->failed || ours->real.empty() || peer->real.empty())
                continue;
            PrintRatio(c, *ours, *peer);
        }
    }

    void PrintRatio(const Comparison &c, const TurnTimes &ours, const TurnTimes &peer) const
    {
        const bool throughput = c.goal && c.goal->throughput;
        const auto ratioOf = [throughput](double a, double b) { return throughput ? b / a : a / b; };
        const double ratio = ratioOf(Median(ours.real), Median(peer.real));
        std::vector<double> singles;
        for (size_t i = 0; i < std::min(ours.real.size(), peer.real.size()); ++i)
            singles.push_back(ratioOf(ours.real[i], peer.real[i]));
        const auto [low, high] = std::minmax_element(singles.begin(), singles.end());
        std::printf("  %s %.2f (single turns %.2f to %.2f)", throughput ? "throughput ratio" : "ratio", ratio, *low,
                    *high);
        if (c.goal) {
            const Goal &g = *c.goal;
            bool met = true;
            std::printf(", goal");
            if (g.limit > 0) {
                met = g.kind == Goal::AtMost ? ratio <= g.limit : ratio >= g.limit;
                std::printf(" %s %.2f", g.kind == Goal::AtMost ? "<=" : ">=", g.limit);
            }
            if (g.oursAtMostSeconds > 0) {
                std::printf("%s%s under %s", g.limit > 0 ? " and " : " ", c.ours.text.c_str(),
                            Duration(g.oursAtMostSeconds).c_str());
                met = met && Median(ours.real) < g.oursAtMostSeconds;
            }
            std::printf(": %s", met ? "met" : "NOT MET");
        }
        std::printf("\n");
        if (c.cpuRatio)
            std::printf("  by CPU time of the measuring thread: %s / %s, ratio %.2f\n", Duration(Median(ours.cpu)).c_str(),
                        Duration(Median(peer.cpu)).c_str(), ratioOf(Median(ours.cpu), Median(peer.cpu)));
    }

    int &argc_;
    char **argv_;
    bool shortPass_ = false;
    std::string firstOf_;
    std::string colorAsked_ = "auto";
    bool color_ = false;
    QStringList arguments_;
    std::vector<Comparison> comparisons_;
    std::map<std::string, std::pair<size_t, bool>> turnOf_; // turn name: comparison, ours
    std::map<std::string, TurnTimes> times_;
    std::set<std::string> ids_;
};

} // namespace vesk::bench
