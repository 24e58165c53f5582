// AUTO PROGRAM of a 60 KiB F149 image (0x1100-0xFFFF) through the debug
// library beside the programs and the emulated adapter on a
// pseudo-terminal paced at 460800 baud (the link-rate model), Fast (checksum) and Standard
// (read-back) verify, the window headless. Reported per run: wall time, wire bytes both ways and
// per image byte, the floor (wire bytes at 460800 baud 8N1, 46,080 bytes/s, plus the fixed waits of
// a run), wall / floor (goal 1.10 or less) and the host CPU of the procedure's thread against the
// wall (goal under 2%).

#include "core/settings.h"
#include "tests/gui/bench_quillbay.h"
#include "tests/support/link_bench.h"
#include "ui/test_session.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kBaud = 460800;
constexpr double kFixedWaitsSeconds = 0.100; // the connect step's supply settling

void BM_AutoProgram(benchmark::State& state) {
    guitest::BenchQuillbay quillbay(kBaud);
    guitest::EmulatedF149& emulated = quillbay.emulated();
    testsupport::LinkRunTotals totals;
    bool passed = true;
    const bool ran = quillbay.Run(state, [&](ui::Driver& d) {
        core::Settings.VerifyModeIndex = static_cast<int32_t>(state.range(0));
        for (auto _ : state) {
            emulated.adapter().ClearTrace();
            const Clock::time_point start = Clock::now();
            const double cpuStart = testsupport::ThreadCpuSeconds();
            d.Click(1001);
            const double cpu = testsupport::ThreadCpuSeconds() - cpuStart;
            totals.Add(std::chrono::duration<double>(Clock::now() - start).count(), cpu,
                       emulated.adapter().trace());
            passed = passed && d.Target().GetItemText(1026).find(" -------- D O N E ---") !=
                                   std::string::npos;
        }
    });
    if (!ran) {
        return;
    }
    if (!passed) {
        state.SkipWithError("a run did not pass");
        return;
    }
    testsupport::SetLinkCounters(state, totals, guitest::kBenchImageBytes, kBaud,
                                 kFixedWaitsSeconds);
}

BENCHMARK(BM_AutoProgram)
    ->Arg(2)
    ->Arg(1)
    ->ArgName("verify")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
