// WRITE FLASH of a 60 KiB F149 image (0x1100-0xFFFF) through the debug
// library beside the programs and the emulated adapter on a
// pseudo-terminal paced at 460800 baud, on a board erased before each run,
// the window headless. Every block written is checked in the part by the
// adapter's compare; counters: the seconds of the run and check_pct, the
// share of them spent in that compare (goal 10 or less). Reported, not
// asserted.

#include "core/core_state.h"
#include "core/debug_api.h"
#include "core/settings.h"
#include "debugif/debugif_reset.h"
#include "gui/artwork.h"
#include "gui/code_file_actions.h"
#include "gui/command_line.h"
#include "gui/gui_state.h"
#include "gui/main_dialog.h"
#include "gui/procedure_frame.h"
#include "platform/prompt.h"
#include "platform/services.h"
#include "platform/sound.h"
#include "tests/gui/emulated_f149.h"
#include "ui/test_session.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kBaud = 460800;
constexpr int32_t kImageBytes = 0x10000 - 0x1100;

class SilentSound final : public platform::SoundService {
public:
    bool PlayWave(const std::string&) override { return true; }
    void Beep(uint32_t, uint32_t) override {}
};

// The time spent in the adapter's compare.
struct CompareTime {
    static inline int32_t (*inner)(int32_t, int32_t, char*) = nullptr;
    static inline double seconds = 0;
    static int32_t Timed(int32_t address, int32_t length, char* buffer) {
        const Clock::time_point t0 = Clock::now();
        const int32_t r = inner(address, length, buffer);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        return r;
    }
};

std::string Image() {
    std::string text = "@1100\n";
    char b[4];
    for (int32_t i = 0; i < kImageBytes; ++i) {
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>((i * 13 + 7) & 0x7F));
        text += b;
        text += (i % 16 == 15) ? '\n' : ' ';
    }
    return text + "\nq\n";
}

void BM_WriteFlash(benchmark::State& state) {
    guitest::EmulatedF149 emulated(kBaud);
    if (!emulated.started()) {
        state.SkipWithError(emulated.error().c_str());
        return;
    }
    core::CoreStateReset();
    gui::GuiStateReset();
    platform::ResetServices();
    debugif::ResetDebugifState();
    gui::ArtworkRegister();
    SilentSound silent;
    platform::SetSoundService(&silent);
    testsupport::WriteFile(emulated.work().File("image.txt"), Image());
    ui::TestSession session(false); // the real clock: the waits are part of the run
    gui::CommandLine.CommandLineText = "-nf";
    double wall = 0;
    double compare = 0;
    int32_t runs = 0;
    bool passed = true;
    session.OnDialog(107, [&](ui::Driver& d) {
        gui::Frame.FirmwareUpdateOffer = 0;
        core::Settings.FlashEraseModeIndex = 1;
        if (gui::CodeFileReadAndReport(0, emulated.work().File("image.txt")) != 1) {
            state.SkipWithError("image not loaded");
            d.Close();
            return;
        }
        // In front of the binding's own table: the window's link watch goes
        // in front of this one at the next connect.
        core::DebugApiUse(nullptr);
        static core::DebugApi timed;
        timed = core::DebugApiInUse();
        CompareTime::inner = timed.VerifyMem;
        timed.VerifyMem = &CompareTime::Timed;
        core::DebugApiUse(&timed);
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
        d.Close();
    });
    {
        gui::MainDialog dialog;
        dialog.DoModal();
    }
    platform::SetSoundService(nullptr);
    if (!passed) {
        state.SkipWithError("a run did not pass");
        return;
    }
    if (runs > 0) {
        state.counters["wall_s"] = wall / runs;
        state.counters["check_pct"] = wall > 0 ? 100.0 * compare / wall : 0.0;
    }
}

BENCHMARK(BM_WriteFlash)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
