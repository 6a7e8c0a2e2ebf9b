#pragma once
// Prints each measured case beside its anchor with the ratio, after the usual console report.
// A benchmark program names its pairs with pairUp(own, anchor, note) and runs through run().
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratios
{

struct Pair {
    std::string own;
    std::string anchor;
    std::string note; // what differs in the work the two do, if anything
};

inline std::vector<Pair> &pairs()
{
    static std::vector<Pair> registered;
    return registered;
}

inline void pairUp(std::string own, std::string anchor, std::string note = {})
{
    pairs().push_back({std::move(own), std::move(anchor), std::move(note)});
}

// Keeps the time per iteration of every run (manual time where the benchmark sets it).
class Reporter : public benchmark::ConsoleReporter
{
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred) {
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime() /
                                                  benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const
    {
        std::printf("\n%-44s %12s %12s %8s\n", "case", "own ms", "anchor ms", "ratio");
        for (const Pair &pair : pairs()) {
            const auto own = m_seconds.find(pair.own);
            const auto anchor = m_seconds.find(pair.anchor);
            if (own == m_seconds.end() || anchor == m_seconds.end() || anchor->second <= 0) {
                std::printf("%-44s %12s %12s %8s\n", pair.own.c_str(), "-", "-", "-");
                continue;
            }
            std::printf("%-44s %12.3f %12.3f %7.2fx%s%s\n", pair.own.c_str(), own->second * 1e3,
                        anchor->second * 1e3, own->second / anchor->second, pair.note.empty() ? "" : "  ",
                        pair.note.c_str());
        }
    }

  private:
    std::map<std::string, double> m_seconds;
};

inline int run(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchratios
