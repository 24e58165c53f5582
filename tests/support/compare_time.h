#pragma once
// The share of a writing road's time spent checking in the part what it
// wrote: the adapter's compare (the debug table's VerifyMem), timed in a
// copy of the table put in front of the one in use. The benches of the
// writing roads report it as check_pct beside the road's seconds, wall_s.

#include "core/debug_api.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace testsupport {

struct CompareTime {
    using Clock = std::chrono::steady_clock;
    static inline int32_t (*inner)(int32_t, int32_t, char*) = nullptr;
    static inline double seconds = 0;
    static int32_t Timed(int32_t address, int32_t length, char* buffer) {
        const Clock::time_point t0 = Clock::now();
        const int32_t r = inner(address, length, buffer);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        return r;
    }
    // A copy of table, its compare timed, in use.
    static void InFrontOf(const core::DebugApi& table) {
        static core::DebugApi timed;
        timed = table;
        inner = timed.VerifyMem;
        timed.VerifyMem = &Timed;
        core::DebugApiUse(&timed);
    }
};

// wall_s and check_pct of runs that took wall seconds in all, compare of
// them in the compare.
inline void SetCompareCounters(benchmark::State& state, double wall, double compare, int32_t runs) {
    if (runs > 0) {
        state.counters["wall_s"] = wall / runs;
        state.counters["check_pct"] = wall > 0 ? 100.0 * compare / wall : 0.0;
    }
}

} // namespace testsupport
