#pragma once

// Helpers of the benchmarks that compare a figure with an anchor measured in the same run: the
// time per iteration of a benchmark as it ends, the ratio to its anchor, and the peak memory of
// one call (Linux's peak resident set size, reset before the call). A program runs its benchmarks
// through run(), which prints the table of every figure beside its anchor after the usual report.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace anchored
{

struct Row {
    std::string name;
    std::string anchor;
    double ms = 0;
    double peakMB = -1;
    double pictureMB = -1; // one decoded picture in the final 32-bit format, when it applies
    std::string note;      // what differs in the work the figure and its anchor do, if anything
};

inline std::map<std::string, Row> &rows()
{
    static std::map<std::string, Row> theRows;
    return theRows;
}

inline std::vector<std::string> &order()
{
    static std::vector<std::string> theOrder;
    return theOrder;
}

// Records ms as the time per iteration of the figure name, measured beside the figure anchor when
// one is named: for benchmarks that time their work (or their anchor) themselves.
inline void figure(const std::string &name, double ms, const std::string &anchor = {},
                   const std::string &note = {})
{
    Row &row = rows()[name];
    if (row.name.empty()) {
        order().push_back(name);
    }
    row.name = name;
    row.anchor = anchor;
    row.ms = ms;
    row.note = note;
}

// Times the loop of a benchmark; at its end the time per iteration is recorded under name and,
// when an anchor is named and already measured, set beside it in the benchmark's own line with the
// ratio.
class Timer
{
  public:
    Timer(benchmark::State &state, std::string name, std::string anchor = {}, std::string note = {})
        : m_state(state), m_name(std::move(name)), m_anchor(std::move(anchor)), m_note(std::move(note)),
          m_start(std::chrono::steady_clock::now())
    {
    }
    ~Timer()
    {
        if (m_state.iterations() == 0 || m_state.error_occurred()) {
            return;
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_start).count() /
            double(m_state.iterations());
        figure(m_name, ms, m_anchor, m_note);
        const auto anchor = rows().find(m_anchor);
        if (!m_anchor.empty() && anchor != rows().end() && anchor->second.ms > 0) {
            m_state.counters["anchor_ms"] = anchor->second.ms;
            m_state.counters["x_anchor"] = ms / anchor->second.ms;
        }
    }
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

  private:
    benchmark::State &m_state;
    std::string m_name;
    std::string m_anchor;
    std::string m_note;
    std::chrono::steady_clock::time_point m_start;
};

inline long statusKB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = -1;
    std::string unit;
    while (status >> key) {
        if (key == field) {
            status >> value;
            return value;
        }
        std::getline(status, unit);
    }
    return -1;
}

// How far above the resident set size before the call its peak went during the call, in MB.
template <typename F> double peakMB(F &&call)
{
    malloc_trim(0);
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const long before = statusKB("VmRSS:");
    call();
    const long peak = statusKB("VmHWM:");
    return before < 0 || peak < 0 ? -1 : double(peak - before) / 1024.0;
}

inline void setPeak(benchmark::State &state, const std::string &name, double mb, double pictureMB = -1)
{
    rows()[name].peakMB = mb;
    rows()[name].pictureMB = pictureMB;
    state.counters["peak_MB"] = mb;
    if (pictureMB > 0) {
        state.counters["x_picture"] = mb / pictureMB;
    }
}

// The table of every figure beside its anchor, printed after the run; a figure whose anchor was
// not measured (skipped, or filtered out) shows dashes.
inline void printTable()
{
    std::printf("\n%-44s %10s %10s %7s %8s %9s %6s %8s %6s\n", "figure", "ms", "anchor ms", "ratio",
                "peak MB", "anchor MB", "ratio", "picture", "ratio");
    for (const std::string &name : order()) {
        const Row &row = rows()[name];
        if (row.anchor.empty()) {
            continue;
        }
        const auto measured = rows().find(row.anchor);
        if (measured == rows().end() || measured->second.ms <= 0) {
            std::printf("%-44s %10.4g %10s %7s   (anchor: %s)\n", name.c_str(), row.ms, "-", "-",
                        row.anchor.c_str());
            continue;
        }
        const Row &anchor = measured->second;
        std::printf("%-44s %10.4g %10.4g %6.3gx", name.c_str(), row.ms, anchor.ms, row.ms / anchor.ms);
        if (row.peakMB >= 0 && anchor.peakMB > 0) {
            std::printf(" %8.0f %9.0f %6.2f", row.peakMB, anchor.peakMB, row.peakMB / anchor.peakMB);
        }
        if (row.peakMB >= 0 && row.pictureMB > 0) {
            std::printf(" %8.0f %6.2f", row.pictureMB, row.peakMB / row.pictureMB);
        }
        std::printf("   (anchor: %s)%s%s\n", row.anchor.c_str(), row.note.empty() ? "" : "  ",
                    row.note.c_str());
    }
}

// Runs the benchmarks named on the command line and prints the table after them.
inline int run(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}

} // namespace anchored
