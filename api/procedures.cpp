#include "api/procedures.h"

#include "api/api_state.h"
#include "api/lib_code_files.h"
#include "api/lib_target.h"
#include "api/procedure_frame.h"
#include "api/report_log.h"
#include "core/code_image.h"
#include "core/memory_map.h"
#include "core/program_image.h"
#include "core/settings.h"
#include "core/target_connect.h"
#include "core/target_state.h"
#include "platform/c_locale.h"
#include "platform/sound.h"
#include "steps/procedures.h"
#include "steps/steps.h"

namespace api {

namespace {

using steps::StepResult;

constexpr int32_t kSeries2 = 2;
constexpr int32_t kSeries2DcoKHz[4] = {1000, 8000, 12000, 16000};

int32_t ConnectedSeries() {
    return core::MemoryMap.active.series;
}

// Code loaded that defines at least one byte: an empty image is no code.
bool CodeLoaded() {
    return core::Images.CodeImageHasData != 0 && core::CodeImageUsedCount() > 0;
}

void DcoEntryLine(int32_t n, int32_t kHz) {
    ReportAppend(platform::FormatC("  DCO%1.1i-%6.3f MHz  Result=%7.4f", n, kHz * 0.001, 0.0));
    ReportAppend("...\t failed\r\n");
}

int32_t DcoEntryKHz(int32_t n) {
    if (ConnectedSeries() == kSeries2 && n <= 4) {
        return kSeries2DcoKHz[n - 1];
    }
    return LibSettings.DcoFrequency[static_cast<size_t>(n - 1)];
}

bool DcoEntryEnabled() {
    for (const int32_t e : LibSettings.DcoEnable) {
        if (e != 0) {
            return true;
        }
    }
    return false;
}

class ApiRunPort final : public steps::ProcedurePort {
public:
    // --- The step port: the report log, ProcedureMessage, the presenter.
    void Report(std::string_view text) override { ReportAppend(text); }
    void Progress(int32_t percent) override { ProcedureProgress(percent); }
    steps::MessageAnswer Message(const char* caption, const std::string& text,
                                 steps::MessageStyle style) override {
        return ProcedureMessage(caption, text, style);
    }
    void SupplyRead() override { TargetVccRead(); }
    void StatusRefresh() override {
        if (Procedure.presenter != nullptr) {
            Procedure.presenter->StatusRefresh();
        }
    }
    bool Prompts() const override { return Lib.PromptsEnabled == 1; }
    bool ShowsBoxes() const override { return Procedure.presenter != nullptr; }
    void DeviceFound(const std::string& type) override {
        if (Procedure.presenter != nullptr) {
            Procedure.presenter->DeviceFound(type);
            Procedure.presenter->Progress(100);
        }
    }
    // A link the debug interface gave up on has closed the target layer's
    // interface (lib_target.cpp): open it again.
    steps::FirstRequestLink ReopenLostLink() override {
        if (core::Target.TargetInterfaceOpen != 0) {
            return steps::FirstRequestLink::Alive;
        }
        return core::TargetOpen() == 1 ? steps::FirstRequestLink::Reopened
                                       : steps::FirstRequestLink::Gone;
    }

    // --- The frame.
    StepResult Open() override { return steps::ResultOf(OpenStep()); }
    StepResult Connect() override { return steps::ResultOf(ConnectStep(1)); }
    void Finish(StepResult result, steps::FinalAction action) override {
        FinishStep(steps::Code(result), action);
    }
    int32_t PrepareImage(int32_t options) override {
        return Procedure.answers.Prepare(Procedure.AutoRunning, options);
    }
    steps::RunAnswers& Answers() override { return Procedure.answers; }
    steps::PendingRetained& Retained() override { return Procedure.retained; }

    void AutoProgramStarts() override {
        ReportAppend(" == Auto Program ===\r\n");
        // A host's runs carry no serial number.
        core::Settings.SerializationEnable = 0;
        core::Settings.ModelTextEnable = 0;
        Procedure.AutoRunning = 1;
    }
    void AutoProgramEnds() override { Procedure.AutoRunning = 0; }

    // --- The code: the host's, never asked for.
    steps::RunCode AutoProgramCode() override {
        return CodeLoaded() ? steps::RunCode::Loaded : steps::RunCode::None;
    }
    bool WriteCode() override { return CodeLoaded(); }
    bool CodeOutsideNamedAtLoad() const override { return CodeOutsideDeviceTold(); }

    // --- The DCO step: the calibration entries are not provided here.
    std::optional<StepResult> DcoCalibration() override {
        if (!DcoEntryEnabled()) {
            return std::nullopt;
        }
        if (ConnectStep(1) != 1) {
            return StepResult::Failed;
        }
        ReportAppend("DCO calibrating ....................");
        ReportAppend("...\t failed\r\n");
        for (int32_t n = 1; n <= static_cast<int32_t>(LibSettings.DcoEnable.size()); ++n) {
            if (LibSettings.DcoEnable[static_cast<size_t>(n - 1)] != 0) {
                DcoEntryLine(n, DcoEntryKHz(n));
            }
        }
        return StepResult::Failed;
    }
    void DcoConstantsFailed() override {
        if (LibSettings.DcoRecalibration != 1) {
            return;
        }
        ReportAppend("DCO constants recalibration ...");
        ReportAppend("...\t failed\r\n");
        for (int32_t n = 1; n <= 4; ++n) {
            DcoEntryLine(n, DcoEntryKHz(n));
        }
    }

    // --- The fuse: bit 0 allows the blow, AUTO PROGRAM needs bit 1 too.
    bool FuseBlowWanted(bool autoProgram) const override {
        const int32_t bits = core::Settings.BlowFuseEnable;
        return autoProgram ? (bits & 3) == 3 : (bits & 1) != 0;
    }
};

ApiRunPort& ThePort() {
    static ApiRunPort port;
    return port;
}

const steps::StepOptions& Options() {
    return steps::kQuillcoreSteps;
}

} // namespace

steps::StepPort& StepsPort() {
    return ThePort();
}

int32_t DcoStep(int32_t argument) {
    if (argument == 1 && !DcoEntryEnabled()) {
        return kProcDone;
    }
    return steps::Code(steps::DcoStep(ThePort(), Options()));
}

int32_t AutoProgram() {
    const StepResult result = steps::AutoProgram(ThePort(), Options());
    if (LibSettings.BeepEnable != 0) {
        if (result == StepResult::Passed) {
            for (const uint32_t hz : kPassBeepsHz) {
                platform::Beep(hz, kPassBeepMs);
            }
        } else {
            platform::Beep(kFailBeepHz, kFailBeepMs);
        }
    }
    return steps::Code(result);
}

int32_t FuseCheckProcedure() {
    if (steps::OpenRun(ThePort()) != StepResult::Passed) {
        return kProcFailed;
    }
    return FinishStep(JtagStart());
}

int32_t OpenProcedure() {
    // A target that opened stays active for the host's direct access, with
    // no finish; a run that could not open it ends as every run does.
    const StepResult open = steps::OpenRun(ThePort());
    return open == StepResult::Passed ? ConnectStep(1) : steps::Code(open);
}

int32_t EraseProcedure(int32_t argument) {
    return steps::Code(steps::EraseAction(
        ThePort(), Options(), argument == 1 ? steps::EraseScope::All : steps::EraseScope::ByMode));
}

int32_t BlankCheckProcedure() {
    return steps::Code(steps::BlankCheckAction(ThePort(), Options()));
}

int32_t WriteProcedure() {
    return steps::Code(steps::WriteAction(ThePort(), Options()));
}

int32_t VerifyProcedure() {
    return steps::Code(steps::VerifyAction(ThePort(), Options()));
}

int32_t ReadProcedure() {
    return steps::Code(
        steps::ReadAction(ThePort(), Options(), core::Settings.FlashReadModeIndex == 0));
}

int32_t BlowFuseProcedure() {
    if ((core::Settings.BlowFuseEnable & 1) == 0) {
        ReportAppend("Blow Fuse Enable flag is inactive - Procedure terminated.\r\n");
        steps::FinishVerdict(ThePort(), StepResult::Failed, 0);
        return kProcFailed;
    }
    return steps::Code(steps::BlowFuseAction(ThePort(), Options()));
}

} // namespace api
