#include "steps/procedures.h"

namespace steps {

namespace {

// Opens the target, runs step and finishes with its result; a failed open
// is the action's result.
template <typename Step> StepResult OpenStepFinish(ProcedurePort& port, Step step) {
    const StepResult open = OpenRun(port);
    if (open != StepResult::Passed) {
        return open;
    }
    const StepResult result = step();
    port.Finish(result, FinalAction::None);
    return result;
}

// A single action's own run: no answer of an earlier run stands.
void ActionStarts(ProcedurePort& port) {
    port.Answers().Reset();
}

} // namespace

StepResult OpenRun(ProcedurePort& port) {
    const StepResult open = port.Open();
    if (open != StepResult::Passed) {
        // The report of a run that never reached the target ends with its
        // verdict as well: the host or the operator reading it finds the
        // run over, and why, not a report that stops at the open.
        port.Finish(open, FinalAction::None);
    }
    return open;
}

StepResult EraseAction(ProcedurePort& port, const StepOptions& options, EraseScope scope) {
    ActionStarts(port);
    port.PrepareImage(0);
    return OpenStepFinish(port, [&] { return EraseStep(port, options, scope); });
}

StepResult BlankCheckAction(ProcedurePort& port, const StepOptions& options) {
    ActionStarts(port);
    port.PrepareImage(0);
    return OpenStepFinish(port, [&] { return BlankCheckStep(port, options); });
}

StepResult WriteAction(ProcedurePort& port, const StepOptions& options) {
    ActionStarts(port);
    port.PrepareImage(0);
    core::ByteAccount account;
    return OpenStepFinish(port, [&] { return WriteStep(port, options, account); });
}

StepResult VerifyAction(ProcedurePort& port, const StepOptions& options) {
    ActionStarts(port);
    port.PrepareImage(0);
    core::ByteAccount account;
    return OpenStepFinish(port, [&] {
        // A board compared with no code would pass having been compared
        // with nothing.
        if (!port.WriteCode()) {
            port.Report(options.noCodeLine);
            return StepResult::Failed;
        }
        return VerifyStep(port, options, true, account);
    });
}

StepResult ReadAction(ProcedurePort& port, const StepOptions& options, bool all) {
    ActionStarts(port);
    return OpenStepFinish(port, [&] { return ReadStep(port, options, all); });
}

StepResult BlowFuseAction(ProcedurePort& port, const StepOptions& options) {
    ActionStarts(port);
    return OpenStepFinish(port, [&] { return FuseBlowStep(port, options, false); });
}

StepResult SerialNumberAction(ProcedurePort& port, const StepOptions& /*options*/) {
    ActionStarts(port);
    return OpenStepFinish(port, [&] { return port.SerialNumberWrite(); });
}

} // namespace steps
