#include "core/code_image.h"
#include "core/device_select.h"
#include "core/flash_state.h"
#include "core/memory_map.h"
#include "core/program_image.h"
#include "core/settings.h"
#include "core/target_identify.h"
#include "steps/procedures.h"
#include "steps/retain_step.h"
#include "steps/step_texts.h"

namespace steps {

namespace {

constexpr int32_t kSeries2 = 2;

// A connect that did not pass ends the step: stopped where the operator
// stopped it, else failed.
StepResult NotConnected(StepResult connect) {
    return connect == StepResult::Stopped ? StepResult::Stopped : StepResult::Failed;
}

LampLook PassedOrFailed(StepResult r) {
    return r == StepResult::Passed ? LampLook::Passed : LampLook::Failed;
}

// The code-size check and its question, before anything is written:
// Passed to write, else the write's result.
StepResult CodeSizeGate(ProcedurePort& port, const StepOptions& options) {
    const CodeSize size = CodeSizeCheck(port, options, port.CodeOutsideNamedAtLoad());
    if (size == CodeSize::Fits) {
        return StepResult::Passed;
    }
    const auto warn = [&] {
        port.Report(options.codeSizeWarning);
        port.Report(kCodeSize.flashSpace);
    };
    if (options.codeSizeWarnsFirst) {
        warn();
        port.LampSet(Lamp::Write, LampLook::Failed);
        port.LampsPaint();
    }
    if (size == CodeSize::Ask) {
        if (port.Message("Error", options.codeSizeQuestion, MessageStyle::YesNo) !=
            MessageAnswer::Yes) {
            port.Report(kCodeSize.stopped);
            ReportDoneFailed(port, StepResult::Failed);
            return StepResult::Stopped;
        }
        port.Report(kCodeSize.anyway);
    }
    if (!options.codeSizeWarnsFirst) {
        warn();
    }
    if (size == CodeSize::Refuse) {
        port.Report(kCodeSize.stopped);
        ReportDoneFailed(port, StepResult::Failed);
        return StepResult::Failed;
    }
    return StepResult::Passed;
}

// The serial number or model text on defined code, asked in the write
// unless the run's operator accepted it already (its preparation then has
// no overlap check).
StepResult SerialOverlapGate(ProcedurePort& port) {
    if (SerialOverlapAsk(port, "on") == StepResult::Passed) {
        return StepResult::Passed;
    }
    port.Report(kWriteStoppedLine);
    ReportDoneFailed(port, StepResult::Failed);
    return StepResult::Failed;
}

// A check in the write that did not pass ends it, and the write's line
// says so.
StepResult WriteEnds(ProcedurePort& port, StepResult check) {
    if (check != StepResult::Passed) {
        port.Report(kWriteStoppedLine);
        ReportDoneFailed(port, StepResult::Failed);
    }
    return check;
}

} // namespace

StepResult EraseStep(ProcedurePort& port, const StepOptions& options, EraseScope scope) {
    if (options.barSpansEachStep) {
        port.Progress(0);
    }
    // Only what this run reads is ever written back.
    core::FlashOps.dcoCopyValid = 0;
    core::FlashOps.retainCopyLength = 0;
    StepResult ready = port.Connect();
    if (ready == StepResult::Passed && RetainWanted(core::MemoryMap.active.series)) {
        ready = ReadRetained(port, options, port.Retained()).result;
    }
    if (!options.barSpansEachStep) {
        port.Progress(0);
    }
    port.EraseStarts();
    if (ready != StepResult::Passed) {
        core::TargetClearIdentified();
        port.LampSet(Lamp::Erase, LampLook::FailedUnlessStopped);
        return NotConnected(ready);
    }
    port.LampSet(Lamp::Erase, LampLook::Ready);
    port.LampsPaint();
    port.Caption("Erasing Memory");
    const StepResult erased = Erase(port, options, scope);
    port.LampSet(Lamp::Erase,
                 erased == StepResult::Passed ? LampLook::Passed : LampLook::FailedUnlessStopped);
    if (!options.barSpansEachStep) {
        port.Progress(100);
    }
    port.LampsPaint();
    StepResult restored = StepResult::Passed;
    if (RetainWanted(core::MemoryMap.active.series) || RetainWanted(core::SelectedDevice.series)) {
        restored = RestoreRetained(port, options, port.Retained());
    }
    if (restored != StepResult::Passed) {
        port.LampSet(Lamp::Erase, LampLook::Failed);
    }
    // The next step identifies again.
    core::TargetClearIdentified();
    if (options.barSpansEachStep) {
        port.Progress(100);
    }
    return erased == StepResult::Passed && restored == StepResult::Passed ? StepResult::Passed
                                                                          : StepResult::Failed;
}

StepResult BlankCheckStep(ProcedurePort& port, const StepOptions& options) {
    if (options.barSpansEachStep) {
        port.Progress(0);
    }
    const StepResult ready = port.Connect();
    if (ready != StepResult::Passed) {
        return NotConnected(ready);
    }
    port.Caption("Memory Blank checking");
    const BlankOutcome blank = BlankCheck(port, options);
    StepResult result = StepResult::Passed;
    if (blank == BlankOutcome::Blank) {
        port.LampSet(Lamp::BlankCheck, LampLook::Passed);
    } else if (blank == BlankOutcome::SelectedBlank) {
        port.LampSet(Lamp::BlankCheck, LampLook::PassedKept);
    } else {
        port.LampSet(Lamp::BlankCheck, LampLook::Failed);
        result = StepResult::Failed;
    }
    if (result == StepResult::Passed || options.barSpansEachStep) {
        port.Progress(100);
    }
    port.LampsPaint();
    return result;
}

StepResult WriteStep(ProcedurePort& port, const StepOptions& options, core::ByteAccount& account) {
    if (!port.WriteCode()) {
        port.Report(options.noCodeLine);
        return StepResult::Failed;
    }
    const StepResult ready = port.Connect();
    if (ready != StepResult::Passed) {
        return NotConnected(ready);
    }
    port.MemoryForget();
    port.PrepareImage(0);
    StepResult gate = CodeSizeGate(port, options);
    if (gate == StepResult::Passed) {
        gate = SerialOverlapGate(port);
    }
    const RunAnswers& answers = port.Answers();
    if (gate == StepResult::Passed && !answers.retainOverlapAccepted &&
        core::RetainedDataCheck() == 0) {
        gate = WriteEnds(port, RetainOverlapCheck(port, options));
    }
    if (gate == StepResult::Passed && !answers.infoAAccepted) {
        gate = WriteEnds(port, InfoACheck(port, options));
    }
    if (gate != StepResult::Passed) {
        return gate;
    }

    // What is written and checked, and what is left out, as the image
    // stands now.
    account = core::ByteAccountBuild();
    port.Progress(0);
    port.Caption("Flash programming");
    const WriteOutcome written = WriteSegments(port, options, &account);
    if (written.attempted) {
        port.FlashWritten();
    }
    // Passed only once the part was found to hold every byte to be written.
    StepResult result = written.result;
    if (result == StepResult::Passed && ReportUnchecked(port, account)) {
        result = StepResult::Failed;
    }
    port.LampSet(Lamp::Write, PassedOrFailed(result));
    if (result == StepResult::Passed && !options.writeFullBeforeVerdict) {
        port.Progress(100);
    }
    ReportLeftOut(port, account);
    port.SerialNumberWritten(result);
    port.LampsPaint();
    return result;
}

StepResult VerifyStep(ProcedurePort& port, const StepOptions& options, bool full,
                      core::ByteAccount& account) {
    if (options.barSpansEachStep) {
        port.Progress(0);
    }
    const StepResult ready = port.Connect();
    if (ready != StepResult::Passed) {
        return NotConnected(ready);
    }
    if (!account.Built()) {
        account = core::ByteAccountBuild();
    }
    const int32_t mode = core::Settings.VerifyModeIndex;
    core::ProgramImageChecksum();
    const uint32_t imageSum = core::Images.ImageChecksum;
    core::FlashOps.checksumTotal = 0;
    port.SourceSum(imageSum);
    port.MemoryForget();
    StepResult result = StepResult::Passed;
    if (options.verifyChecksumAlways || (!full && mode == 2)) {
        port.Caption("Verifying check sum");
        result = VerifyChecksum(port, options, &account);
        port.MemorySum(core::FlashOps.checksumTotal);
        port.LampSet(Lamp::Checksum, PassedOrFailed(result));
    }
    if (result == StepResult::Passed && (full || mode == 1)) {
        port.Caption("Verifying Flash Memory");
        // The compare sums the same words again: its sum alone is the
        // memory's.
        core::FlashOps.checksumTotal = 0;
        result = VerifySegments(port, options, &account).result;
    }
    // Passed only once the part was found to hold every byte to be written
    // (the run's write may have found them, the verify mode none).
    if (result == StepResult::Passed && ReportUnchecked(port, account)) {
        result = StepResult::Failed;
    }
    port.LampSet(Lamp::Verify, PassedOrFailed(result));
    if (result == StepResult::Passed && !options.barSpansEachStep) {
        port.Progress(100);
    }
    if (mode != 0 || full) {
        port.MemorySum(core::FlashOps.checksumTotal);
        port.LampSet(Lamp::Checksum, core::FlashOps.checksumTotal == imageSum ? LampLook::Passed
                                                                              : LampLook::Failed);
    }
    ReportLeftOut(port, account);
    if (!full && result == StepResult::Passed) {
        result = port.SerialNumberVerify();
        if (result != StepResult::Passed) {
            port.LampSet(Lamp::Checksum, LampLook::Failed);
        }
    }
    port.LampsPaint();
    if (options.barSpansEachStep) {
        port.Progress(100);
    }
    return result;
}

StepResult ReadStep(ProcedurePort& port, const StepOptions& options, bool all) {
    if (options.barSpansEachStep) {
        port.Progress(0);
    }
    // Nothing of an earlier read may pass for this one's, not even when the
    // target cannot be reached.
    core::ReadImageClear();
    const StepResult ready = port.Connect();
    if (ready != StepResult::Passed) {
        return NotConnected(ready);
    }
    port.LampSet(Lamp::Read, LampLook::Ready);
    port.LampsPaint();
    port.LabelRead();
    core::ReadMaskBuild(all ? 1 : 0);
    // The label's bytes are not this read's.
    core::ReadImageClear();
    if (!options.barSpansEachStep) {
        port.Progress(0);
    }
    const StepResult result = ReadMemory(port, options);
    port.LampSet(Lamp::Read, PassedOrFailed(result));
    if (result == StepResult::Passed || options.barSpansEachStep) {
        port.Progress(100);
    }
    port.LampsPaint();
    return result;
}

StepResult DcoStep(ProcedurePort& port, const StepOptions& /*options*/) {
    if (const std::optional<StepResult> calibrated = port.DcoCalibration()) {
        return *calibrated;
    }
    if (core::Settings.CheckDCOconstants_F2xx != 1) {
        return StepResult::Passed;
    }
    const StepResult ready = port.Connect();
    if (ready != StepResult::Passed) {
        return StepResult::Failed;
    }
    if (core::MemoryMap.active.series != kSeries2) {
        return StepResult::Passed;
    }
    port.Caption("DCO constants verification");
    const StepResult result = DcoConstantsCheck(port);
    if (result != StepResult::Passed) {
        port.DcoConstantsFailed();
    }
    return result;
}

StepResult FuseBlowStep(ProcedurePort& port, const StepOptions& /*options*/, bool autoProgram) {
    if (autoProgram && !port.FuseBlowWanted(true)) {
        return StepResult::Passed;
    }
    if (port.Connect() != StepResult::Passed) {
        return StepResult::Failed;
    }
    if (!autoProgram && !port.FuseBlowWanted(false)) {
        return StepResult::Passed; // nothing to do
    }
    port.Progress(0);
    const StepResult result = BlowFuse(port);
    port.Progress(100);
    port.LampSet(Lamp::Fuse, PassedOrFailed(result));
    port.LampsPaint();
    return result;
}

} // namespace steps
