// The library's flash-writing roads over its own debug interface to the
// emulated adapter on a link paced at 460800 baud, the adapter powering
// the F149, 60 KiB each on an erased board: F_Memory_Write of the code
// buffer, F_Memory_Write_Data and F_Copy_Buffer_to_Flash of the same bytes
// (the latter two after F_Open_Target_Device). Every write is checked in
// the part by the adapter's compare; counters: the seconds of the road and
// check_pct, the share of them spent in that compare (goal 10 or less).
// Reported, not asserted.

#include "core/debug_api.h"
#include "core/settings.h"
#include "quillcore.h"
#include "tests/api/procedure_paths.h"
#include "tests/support/compare_time.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::CompareTime;

constexpr uint32_t kBaud = 460800;
constexpr int32_t kImageStart = 0x1100;
constexpr int32_t kImageEnd = 0x10000; // exclusive

enum Road { kMemoryWrite, kWriteData, kCopyBuffer };

void BM_ApiWriteRoad(benchmark::State& state) {
    const Road road = static_cast<Road>(state.range(0));
    api_test::PtyAdapter pty;
    testsupport::TempDir dir;
    std::string error;
    if (!api_test::BenchLibraryUp(pty, dir.path().string(), kBaud, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const core::DebugApi* library = &core::DebugApiInUse();
    CompareTime::InFrontOf(*library);

    std::vector<uint8_t> bytes(kImageEnd - kImageStart);
    F_Clr_Code_Buffer();
    for (int32_t a = kImageStart; a < kImageEnd; ++a) {
        const auto b = static_cast<uint8_t>(a * 7 + (a >> 8));
        bytes[static_cast<size_t>(a - kImageStart)] = b;
        F_Put_Byte_to_Code_Buffer(a, b);
        F_Put_Byte_to_Buffer(a, b);
    }
    double wall = 0;
    double compare = 0;
    int32_t runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        F_Memory_Erase(1);
        if (road != kMemoryWrite) {
            F_Open_Target_Device();
        }
        api_test::TakeReport();
        CompareTime::seconds = 0;
        state.ResumeTiming();
        const Clock::time_point t0 = Clock::now();
        int32_t r = 0;
        switch (road) {
        case kMemoryWrite:
            r = F_Memory_Write(0);
            break;
        case kWriteData:
            r = F_Memory_Write_Data(kImageStart, static_cast<int32_t>(bytes.size()), bytes.data());
            break;
        case kCopyBuffer:
            r = F_Copy_Buffer_to_Flash(kImageStart, static_cast<int32_t>(bytes.size()));
            break;
        }
        wall += std::chrono::duration<double>(Clock::now() - t0).count();
        compare += CompareTime::seconds;
        ++runs;
        state.PauseTiming();
        F_Close_Target_Device();
        api_test::TakeReport();
        state.ResumeTiming();
        if (r != 1) {
            state.SkipWithError("the write failed");
            break;
        }
    }
    core::DebugApiUse(library);
    F_Close_All();
    testsupport::SetCompareCounters(state, wall, compare, runs);
}
BENCHMARK(BM_ApiWriteRoad)
    ->Arg(kMemoryWrite)
    ->Arg(kWriteData)
    ->Arg(kCopyBuffer)
    ->ArgName("road")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
