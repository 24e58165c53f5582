#pragma once
// The main window's port to the shared steps and procedures (steps/): one
// object over the frame (procedure_frame.h), the window's own steps
// (procedure_steps.h), the lamps, the window facts and the run's code (the
// Open Code File dialog when none is loaded, the file read again where the
// setup says so). The frame and the window's steps reach each other
// through it alone.

#include "steps/procedure_port.h"
#include "steps/step_port.h"

namespace gui {

// The shared procedures' port.
steps::ProcedurePort& RunPort();
// The same object as the shared steps' port: the report, the progress bar
// and the message boxes of run_report.h.
steps::StepPort& StepsPort();

} // namespace gui
