// WRITE FLASH of a 60 KiB F149 image (0x1100-0xFFFF) through the debug
// library beside the programs and the emulated adapter on a
// pseudo-terminal paced at 460800 baud, on a board erased before each run,
// the window headless. Every block written is checked in the part by the
// adapter's compare; counters: the seconds of the run and check_pct, the
// share of them spent in that compare (goal 10 or less). Reported, not
// asserted.

#include "core/debug_api.h"
#include "platform/prompt.h"
#include "tests/gui/bench_quillbay.h"
#include "tests/support/compare_time.h"
#include "ui/test_session.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::CompareTime;

constexpr uint32_t kBaud = 460800;

void BM_WriteFlash(benchmark::State& state) {
    guitest::BenchQuillbay quillbay(kBaud);
    ui::TestSession& session = quillbay.session();
    double wall = 0;
    double compare = 0;
    int32_t runs = 0;
    bool passed = true;
    const bool ran = quillbay.Run(state, [&](ui::Driver& d) {
        // In front of the binding's own table: the window's link watch goes
        // in front of this one at the next connect.
        core::DebugApiUse(nullptr);
        CompareTime::InFrontOf(core::DebugApiInUse());
        for (auto _ : state) {
            state.PauseTiming();
            session.Boxes().Answer(platform::IDYES); // erase all memory
            d.Click(1003);
            session.Boxes().Clear();
            CompareTime::seconds = 0;
            state.ResumeTiming();
            const Clock::time_point t0 = Clock::now();
            d.Click(1005);
            wall += std::chrono::duration<double>(Clock::now() - t0).count();
            compare += CompareTime::seconds;
            ++runs;
            passed = passed && d.Target().GetItemText(1026).find(" -------- D O N E ---") !=
                                   std::string::npos;
        }
        core::DebugApiUse(nullptr);
    });
    if (!ran) {
        return;
    }
    if (!passed) {
        state.SkipWithError("a run did not pass");
        return;
    }
    testsupport::SetCompareCounters(state, wall, compare, runs);
}

BENCHMARK(BM_WriteFlash)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
