#pragma once
// Quillbay on the emulated F149 as its benches run it: a fresh program with
// silent sounds, a 60 KiB image (0x1100-0xFFFF) beside the adapter, "-nf"
// on the command line and the window headless on the real clock (the waits
// are part of the run).

#include "core/core_state.h"
#include "core/settings.h"
#include "debugif/debugif_reset.h"
#include "gui/artwork.h"
#include "gui/code_file_actions.h"
#include "gui/command_line.h"
#include "gui/gui_state.h"
#include "gui/main_dialog.h"
#include "gui/procedure_frame.h"
#include "platform/services.h"
#include "platform/sound.h"
#include "tests/gui/emulated_f149.h"
#include "tests/support/silent_sound.h"
#include "ui/test_session.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace guitest {

inline constexpr int32_t kBenchImageBytes = 0x10000 - 0x1100;

class BenchQuillbay {
public:
    explicit BenchQuillbay(uint32_t baud) : emulated_(baud) {
        core::CoreStateReset();
        gui::GuiStateReset();
        platform::ResetServices();
        debugif::ResetDebugifState();
        gui::ArtworkRegister();
        platform::SetSoundService(&silent_);
        testsupport::WriteFile(emulated_.work().File("image.txt"), Image());
        session_.emplace(false);
        gui::CommandLine.CommandLineText = "-nf";
    }
    ~BenchQuillbay() { platform::SetSoundService(nullptr); }
    BenchQuillbay(const BenchQuillbay&) = delete;
    BenchQuillbay& operator=(const BenchQuillbay&) = delete;

    EmulatedF149& emulated() { return emulated_; }
    ui::TestSession& session() { return *session_; }

    // Opens the main window and, once it shows with the image loaded and
    // the whole memory to be erased, calls runs. False, the bench skipped,
    // when the adapter did not start or the image did not load.
    bool Run(benchmark::State& state, const std::function<void(ui::Driver&)>& runs) {
        if (!emulated_.started()) {
            state.SkipWithError(emulated_.error().c_str());
            return false;
        }
        bool loaded = false;
        session_->OnDialog(107, [&](ui::Driver& d) {
            gui::Frame.FirmwareUpdateOffer = 0;
            core::Settings.FlashEraseModeIndex = 1;
            loaded = gui::CodeFileReadAndReport(0, emulated_.work().File("image.txt")) == 1;
            if (loaded) {
                runs(d);
            } else {
                state.SkipWithError("image not loaded");
            }
            d.Close();
        });
        gui::MainDialog dialog;
        dialog.DoModal();
        return loaded;
    }

private:
    static std::string Image() {
        std::string text = "@1100\n";
        char b[4];
        for (int32_t i = 0; i < kBenchImageBytes; ++i) {
            std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>((i * 13 + 7) & 0x7F));
            text += b;
            text += (i % 16 == 15) ? '\n' : ' ';
        }
        return text + "\nq\n";
    }

    EmulatedF149 emulated_;
    testsupport::SilentSound silent_;
    std::optional<ui::TestSession> session_;
};

} // namespace guitest
