#pragma once
// The port a whole procedure runs over: the step port, and what only the
// deliverable around the sequence has. The sequences (procedures.h) are the
// same for both; each deliverable implements this once, Quillbay over its
// main window (frame, lamps, window facts, the serial number), Quillcore
// over its procedure frame and presenter. Hooks a deliverable has nothing
// for do nothing.

#include "steps/retain_step.h"
#include "steps/step_port.h"
#include "steps/step_result.h"

#include <cstdint>
#include <optional>

namespace steps {

// The status lamps of a run, by what they show.
enum class Lamp {
    AutoProgram,
    Connect,
    Erase,
    BlankCheck,
    Write,
    SerialNumber,
    Verify,
    Read,
    Checksum,
    Fuse
};
enum class LampLook {
    Pending,
    Ready,
    Passed,
    Failed,
    FailedUnlessStopped, // failed, unless the lamp shows the run stopped at the connect
    Stopped,
    PassedKept, // the blank check passed with kept areas
};

// What the operator answered in the current run: every later preparation
// of the image and every later step of the run keeps to it. Held by the
// deliverable (its image preparation reads it too), reset at each run's
// start.
struct RunAnswers {
    // Yes to the serial data over the code: every preparation places it
    // over the code, without the overlap check (the write does not ask
    // again).
    bool serialOverCode = false;
    // Yes to the code in the retained location, to the code in a locked
    // Info-A: the write step does not ask again.
    bool retainOverlapAccepted = false;
    bool infoAAccepted = false;

    void Reset() { *this = RunAnswers{}; }
    // The core's preparation of the image (place, options as it takes
    // them) as these answers have it. Its result.
    int32_t Prepare(int32_t place, int32_t options) const;
};

// The code of an AUTO PROGRAM run once the target is open.
enum class RunCode {
    None,    // nothing loaded (the run fails)
    Loaded,  // as it was when the run's checks looked at it
    Changed, // loaded or read again since: the checks look again
};

class ProcedurePort : public StepPort {
public:
    // --- The frame of a run.
    // Opens the interface and the target: Passed, or the result the run
    // ends with (a single action then ends without its finish).
    virtual StepResult Open() = 0;
    // Every step's connect: the target identified unless it is, its checks
    // once per run, the image prepared again. Passed, Failed, Stopped (the
    // operator's No), FuseBlown.
    virtual StepResult Connect() = 0;
    // The finish: the verdict line, power, the application start, the
    // status picture.
    virtual void Finish(StepResult result, FinalAction action) = 0;
    // A step's result as the run goes on from it (a termination signal
    // turns a passed step into the run's end).
    virtual StepResult GoesOn(StepResult result) { return result; }
    // The programming image and its masks prepared again (the serial data
    // placed while AUTO PROGRAM runs, over the code where the operator said
    // so); options as the core's preparation takes them. Its result.
    virtual int32_t PrepareImage(int32_t options) = 0;
    virtual RunAnswers& Answers() = 0;
    // The copies of the kept areas a failed restore left.
    virtual PendingRetained& Retained() = 0;

    // --- AUTO PROGRAM's start and end (before its finish).
    virtual void AutoProgramStarts() {}
    virtual void AutoProgramEnds() {}

    // --- The code.
    // AUTO PROGRAM's code once the target is open (loaded, or read again).
    virtual RunCode AutoProgramCode() = 0;
    // The code a write or a verify runs over: true when there is code
    // (Quillbay offers its Open Code File dialog first).
    virtual bool WriteCode() = 0;
    // The load told the host of code outside the device (so the write may
    // go on past it with nobody to ask).
    virtual bool CodeOutsideNamedAtLoad() const { return false; }

    // --- The display.
    virtual void LampSet(Lamp /*lamp*/, LampLook /*look*/) {}
    virtual void LampsPaint() {}
    // The board's checksum shown for an earlier run no longer holds.
    virtual void MemoryForget() {}
    virtual void SourceSum(uint32_t /*sum*/) {}
    virtual void MemorySum(uint32_t /*sum*/) {}
    // An erase starts (nothing is written since), a block went to the board.
    virtual void EraseStarts() {}
    virtual void FlashWritten() {}

    // --- The serial number and label.
    virtual bool SerialOrModelOn() const { return false; }
    // AUTO PROGRAM's serial-number step before the erase.
    virtual StepResult SerialNumberStep() { return StepResult::Passed; }
    // After the write: the serial number went to the board with it.
    virtual void SerialNumberWritten(StepResult /*write*/) {}
    // After the verify: the serial number and label read back.
    virtual StepResult SerialNumberVerify() { return StepResult::Passed; }
    virtual void LabelRead() {}
    // A passed AUTO PROGRAM run recorded (the serial-number history).
    virtual StepResult RunRecord() { return StepResult::Passed; }
    // WRITE SN / Model: the serial number and model text written to the
    // board at once, read back and recorded.
    virtual StepResult SerialNumberWrite() { return StepResult::Failed; }

    // --- The DCO step.
    // The DCO calibration where enabled: its result, or nothing to
    // calibrate (the constants are checked instead).
    virtual std::optional<StepResult> DcoCalibration() { return std::nullopt; }
    // The DCO constants failed their check.
    virtual void DcoConstantsFailed() {}

    // --- The fuse.
    // The fuse is to be blown: in AUTO PROGRAM, or by the single action.
    virtual bool FuseBlowWanted(bool autoProgram) const = 0;
};

} // namespace steps
