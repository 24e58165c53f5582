#include "core/byte_account.h"
#include "core/device_select.h"
#include "steps/procedures.h"

namespace steps {

namespace {

// The checks of the code before the target is touched, in their order.
StepResult CodeChecks(ProcedurePort& port, const StepOptions& options) {
    StepResult r = SerialOverlapCheck(port, options);
    if (r == StepResult::Passed) {
        r = RetainOverlapCheck(port, options);
    }
    if (r == StepResult::Passed) {
        r = InfoACheck(port, options);
    }
    return r;
}

// From the open to the DCO step: the run's code and serial number, erase,
// blank check, write, verify, DCO; each step only after the one before
// passed.
StepResult OpenAndProgram(ProcedurePort& port, const StepOptions& options,
                          core::ByteAccount& account) {
    for (const Lamp lamp : {Lamp::Connect, Lamp::Erase, Lamp::BlankCheck, Lamp::Write, Lamp::Verify,
                            Lamp::Checksum}) {
        port.LampSet(lamp, LampLook::Pending);
    }
    if (port.SerialOrModelOn()) {
        port.LampSet(Lamp::SerialNumber, LampLook::Pending);
    }
    port.LampsPaint();
    StepResult r = port.GoesOn(port.Open());
    if (r != StepResult::Passed) {
        return r;
    }
    const EraseScope scope = AutoProgramEraseScope();
    const RunCode code = port.AutoProgramCode();
    if (code == RunCode::None) {
        port.Report(options.noCodeLine);
    }
    r = port.GoesOn(code == RunCode::Changed ? CodeChecks(port, options) : StepResult::Passed);
    if (r != StepResult::Passed) {
        return r;
    }
    if (code == RunCode::None) {
        return StepResult::Failed;
    }
    r = port.GoesOn(port.SerialNumberStep());
    if (r == StepResult::Passed) {
        r = port.GoesOn(EraseStep(port, options, scope));
    }
    if (r == StepResult::Passed) {
        r = port.GoesOn(BlankCheckStep(port, options));
    }
    if (r == StepResult::Passed) {
        r = port.GoesOn(WriteStep(port, options, account));
    }
    if (r == StepResult::Passed) {
        r = port.GoesOn(VerifyStep(port, options, false, account) == StepResult::Passed
                            ? StepResult::Passed
                            : StepResult::Failed);
    }
    if (r == StepResult::Passed) {
        r = port.GoesOn(DcoStep(port, options));
    }
    return r;
}

} // namespace

StepResult AutoProgram(ProcedurePort& port, const StepOptions& options) {
    port.Answers().Reset();
    port.AutoProgramStarts();
    // The checks look at the device selected for the run.
    core::DeviceSelectByIndex();
    StepResult r = CodeChecks(port, options);
    if (r != StepResult::Passed) {
        // Stopped before the target was touched.
        port.Answers().Reset();
        port.AutoProgramEnds();
        port.Finish(r, FinalAction::StartApplication);
        return r;
    }
    core::ByteAccount account;
    r = OpenAndProgram(port, options, account);
    if (r == StepResult::Passed) {
        port.LabelRead();
        port.LampSet(Lamp::AutoProgram, LampLook::Passed);
        r = FuseBlowStep(port, options, true);
    } else {
        port.LampSet(Lamp::AutoProgram,
                     r == StepResult::Terminated ? LampLook::Stopped : LampLook::Failed);
    }
    // The run passes only once it is recorded.
    if (r == StepResult::Passed && port.RunRecord() != StepResult::Passed) {
        r = StepResult::Failed;
        port.LampSet(Lamp::SerialNumber, LampLook::Failed);
        port.LampSet(Lamp::AutoProgram, LampLook::Failed);
    }
    port.LampsPaint();
    // The answers were the run's: no later action keeps to them.
    port.Answers().Reset();
    port.AutoProgramEnds();
    port.Finish(r, FinalAction::StartApplication);
    return r;
}

} // namespace steps
