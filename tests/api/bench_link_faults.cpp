// What one lost or damaged message costs an AUTO PROGRAM run at the link's
// real time-outs (7000 ms and 10 ms a byte for a read, 100 ms of quiet):
// Quillcore through its own debug interface to the emulated adapter with
// an F1121A on a link paced at 460800 baud, the sweeps' 4 KiB image, Fast
// verify. A clean run, then each kind of damage, each way, at the places
// where the link's recovery differs. Counters: the run's seconds, whether
// it passed, the read time-outs it cost. Reported, not asserted; each case
// runs once, most of them wait out a whole time-out.

#include "api/api_state.h"
#include "api/library_start.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "debugif/debugif_reset.h"
#include "debugif/uif_link_state.h"
#include "platform/module_path.h"
#include "platform/services.h"
#include "quillcore.h"
#include "tests/api/procedure_paths.h"
#include "tests/support/link_sweep.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace {

constexpr uint32_t kBaud = 460800;

struct Place {
    const char* name;
    bool reply;
    uint16_t what; // command id or sim::kEmuBulkMessage
    bool last;     // the last of them in a clean run, else the first
};

const Place kPlaces[] = {
    {"SupplyReadAnswer", true, 29, false},
    {"BlockWriteAnswer", true, 15, false},
    {"BulkAcknowledgement", true, sim::kEmuBulkMessage, false},
    {"VerifyAnswer", true, 20, true},
    {"SupplyRead", false, 29, false},
    {"BlockWriteCommand", false, 15, false},
    {"BulkBlock", false, sim::kEmuBulkMessage, false},
    {"Verify", false, 20, true},
};

uint32_t Index(const std::vector<uint16_t>& m, uint16_t what, bool last) {
    if (last) {
        return static_cast<uint32_t>(m.rend() - std::find(m.rbegin(), m.rend(), what) - 1);
    }
    return static_cast<uint32_t>(std::find(m.begin(), m.end(), what) - m.begin());
}

// One run with the fault (none when place is null).
void Run(benchmark::State& state, const Place* place, sim::EmuSpoil spoil) {
    api_test::PtyAdapter pty;
    std::string error;
    if (!pty.Start(&error, kBaud)) {
        state.SkipWithError(error.c_str());
        return;
    }
    testsupport::TempDir dir;
    core::CoreStateReset();
    platform::ResetServices();
    debugif::ResetDebugifState();
    api::LibraryStateReset();
    platform::SetProgramDirectoryOverride(dir.path().string());
    api::LibraryLoad();
    const int32_t row = sim::EmuSelectDeviceNamed(pty.target(), "1121A");
    F_Check_KVU_access(0);
    F_Check_KVU_access(20010107);
    F_Initialization();
    F_SetConfig(1, static_cast<uint32_t>(row));
    F_SetConfig(2, 1);  // the adapter powers the target
    F_SetConfig(30, 2); // direct
    core::Settings.FlashEraseModeIndex = 2;
    core::Settings.VerifyModeIndex = 2;
    F_Clr_Code_Buffer();
    const std::vector<uint8_t> image = testsupport::SweepImage();
    for (uint32_t i = 0; i < testsupport::kSweepImageSize; ++i) {
        F_Put_Byte_to_Code_Buffer(static_cast<int32_t>(testsupport::kSweepImageStart + i),
                                  image[i]);
    }
    // A clean run finds the places.
    pty.adapter().ClearTrace();
    if (F_AutoProgram(0) != 1) {
        state.SkipWithError("the clean run failed");
        return;
    }
    api_test::TakeReport();
    const sim::EmuTrace clean = pty.adapter().trace();
    for (auto _ : state) {
        sim::EmuFaults f;
        // After the read's time-out, within the next try's.
        f.late_ms = 9000;
        if (place != nullptr) {
            const std::vector<uint16_t>& m =
                place->reply ? clean.reply_messages : clean.request_messages;
            (place->reply ? f.reply_faults : f.request_faults)
                .push_back({spoil, Index(m, place->what, place->last)});
        }
        pty.adapter().Locked([&] {
            pty.target().PokeRange(testsupport::kSweepImageStart,
                                   std::vector<uint8_t>(testsupport::kSweepImageSize, 0));
            return 0;
        });
        const uint32_t timeouts = debugif::UifLink.read_timeouts;
        pty.adapter().SetFaults(f);
        const auto t0 = std::chrono::steady_clock::now();
        const int32_t r = F_AutoProgram(0);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        api_test::TakeReport();
        state.counters["wall_s"] = seconds;
        state.counters["passed"] = r == 1 ? 1 : 0;
        state.counters["timeouts"] = debugif::UifLink.read_timeouts - timeouts;
        while (!pty.Quiet()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    F_Close_All();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("BM_LinkFault/Clean",
                                 [](benchmark::State& s) { Run(s, nullptr, sim::EmuSpoil::kDrop); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    for (const testsupport::SweepKind& kind : testsupport::kSweepKinds) {
        for (const Place& place : kPlaces) {
            const std::string name = std::string("BM_LinkFault/") +
                                     (place.reply ? "Reply" : "Request") + kind.name + "/" +
                                     place.name;
            const sim::EmuSpoil spoil = kind.spoil;
            const Place* p = &place;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [p, spoil](benchmark::State& s) { Run(s, p, spoil); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
