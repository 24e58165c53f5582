#pragma once
// The procedures both deliverables run, each once: AUTO PROGRAM and the
// single actions, over a procedure port (procedure_port.h) and the
// deliverable's options. Every check of the code before it is written is a
// step these sequences call, so no road can be without one. The
// deliverable prepares what only it has (lamps, the serial number, the
// frame, the presenter), calls the sequence and shows its result.

#include "steps/procedure_port.h"
#include "steps/step_options.h"
#include "steps/step_result.h"
#include "steps/steps.h"

namespace steps {

// --- The sequences. Each single action prepares the image, opens the
// target (a failed open is its result, the run finished with it), runs its
// step and finishes with the step's result, which it returns.

// The open of a run: Passed, or the open's result once the finish has
// ended the run with it (every run's report ends with its verdict line).
StepResult OpenRun(ProcedurePort& port);

// AUTO PROGRAM: the checks of the code, the open, the run's code and serial
// number, erase, blank check, write, verify, DCO, label, fuse, the record,
// the finish with the application start. Its result.
StepResult AutoProgram(ProcedurePort& port, const StepOptions& options);
StepResult EraseAction(ProcedurePort& port, const StepOptions& options, EraseScope scope);
StepResult BlankCheckAction(ProcedurePort& port, const StepOptions& options);
StepResult WriteAction(ProcedurePort& port, const StepOptions& options);
// Every segment read back, whatever the verify mode.
StepResult VerifyAction(ProcedurePort& port, const StepOptions& options);
// all: all memory, else the read options' space.
StepResult ReadAction(ProcedurePort& port, const StepOptions& options, bool all);
StepResult BlowFuseAction(ProcedurePort& port, const StepOptions& options);
// WRITE SN / Model.
StepResult SerialNumberAction(ProcedurePort& port, const StepOptions& options);

// --- The checks of the code before it is written. Each reports its lines
// and asks its question; Passed to go on, Stopped on the operator's No,
// Failed where nobody can be asked (a host's run never goes on past code
// it did not agree to leave out).

// The serial number or model text on defined code (the image prepared with
// the overlap check): Yes places them over the code for the rest of the run
// (Passed), No gives Stopped. The check before a run and the write's word
// where the data lies differently ("in", "on").
StepResult SerialOverlapAsk(ProcedurePort& port, const char* where);
StepResult SerialOverlapCheck(ProcedurePort& port, const StepOptions& options);
// Code in the location the erase keeps.
StepResult RetainOverlapCheck(ProcedurePort& port, const StepOptions& options);
// Code in a locked Info-A segment that stays unerased.
StepResult InfoACheck(ProcedurePort& port, const StepOptions& options);

// --- The steps of a run on an open target.

// The kept areas read, the erase, the kept areas written back.
StepResult EraseStep(ProcedurePort& port, const StepOptions& options, EraseScope scope);
StepResult BlankCheckStep(ProcedurePort& port, const StepOptions& options);
// The checks of the code (its size, the serial data on it, code where the
// erase keeps data or in a locked Info-A, each unless the run's operator
// answered it), the run's account built from the image as it is then,
// every marked segment written, and the account's left-out lines.
StepResult WriteStep(ProcedurePort& port, const StepOptions& options, core::ByteAccount& account);
// full: every segment read back whatever the verify mode, no serial-number
// check (VERIFY FLASH); else by the verify mode (AUTO PROGRAM). What it
// finds equal goes into the account (built here when the run has none
// yet), whose left-out lines follow.
StepResult VerifyStep(ProcedurePort& port, const StepOptions& options, bool full,
                      core::ByteAccount& account);
StepResult ReadStep(ProcedurePort& port, const StepOptions& options, bool all);
// The DCO calibration where the deliverable has one enabled, else the DCO
// constants checked where the setting asks for it on a series-2 part.
StepResult DcoStep(ProcedurePort& port, const StepOptions& options);
// The fuse blown where it is wanted (autoProgram: by AUTO PROGRAM's rule).
StepResult FuseBlowStep(ProcedurePort& port, const StepOptions& options, bool autoProgram);

} // namespace steps
