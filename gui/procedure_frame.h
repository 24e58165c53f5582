#pragma once
// The frame every procedure of the main window runs in: a start step that
// opens a new report and connects the target, the identification with its
// once-per-run fuse and device-type check, and a finish step that writes the
// result line, performs the final target action, sets the status picture and
// keeps the report in the history; the run time, without the time boxes
// stayed open. The report text, the progress bar and the boxes it writes
// are run_report.h; the shared steps it runs go through the window's port
// (run_port.h).

#include "gui/run_report.h"
#include "steps/step_port.h"
#include "steps/step_result.h"
#include "steps/step_texts.h"

#include <cstdint>
#include <string>

namespace gui {

// The finish step looks at the low 14 bits of a procedure's result
// (run_report.h).
inline constexpr int32_t kResultCodeMask = 0x3FFF;
inline constexpr int32_t kFinalActionAllowed = 0x4000; // AUTO PROGRAM only

inline constexpr uint32_t kElapsedMaxMs = 999999; // the DONE line never shows more

inline constexpr const char* kReportSeparator = steps::kSeparatorLine;

struct FrameState {
    std::string ReportText;          // the current run
    std::string ReportHistoryText;   // earlier runs, while ReportHistory is 1
    int32_t PortOpenResult = 0;      // result of the last interface open (1 = open)
    int32_t AutoProgramActive = 0;   // 1 while AUTO PROGRAM runs
    uint32_t ProcedureStartTick = 0; // tick count when the connect step succeeded
    int32_t PromptTime = 0;          // ms boxes stayed open since the connect step
    int32_t FuseCheckedThisRun = 0;
    int32_t FuseBlownFound = 0;
    int32_t FirmwareUpdateOffer = 1; // 0 once the operator declined the update
    int32_t PowerButtonOn = 0;       // the POWER ON/OFF button's state
    // 1 from the start of a procedure until its finish (or its start
    // failed): the lamps are the run's.
    int32_t runActive = 0;
    // PromptOpenMilliseconds at the connect step: PromptTime counts from there.
    uint32_t promptBase = 0;

    void Reset() { *this = FrameState{}; }
};

extern FrameState Frame;

// New report, then TargetConnect. 1 connected, 0 not.
int32_t ProcedureStart();
// Opens the interface, offers a firmware update, powers the target and
// starts the run clock. 1 or 0 (the "Fail" picture and one error box).
int32_t TargetConnect();
// The firmware-update offer of the connect step. Returns 1.
int32_t AdapterFirmwareCheck();
// Closes the interface, runs the adapter firmware update and opens the
// interface again; returns the open result.
int32_t AdapterFirmwareUpdateRun();
// The connect's part after the run's first request: where that found the
// link dead, the interface closed and opened again (the open's result
// kept as the connect's), and the lost link's reason kept for the report
// where no adapter opens now.
steps::FirstRequestLink LostLinkReopen();
// Vcc display, TargetJtagInit(0) and the programming image; returns the
// identification result.
int32_t TargetPrepare();
// Identifies the target once per connection; checks fuse and device type
// once per run. 1 ready, 0 not.
int32_t TargetJtagInit(int32_t forceDeviceCheck);
// Compares the identified device with the selection (question during AUTO
// PROGRAM), shows its name and version, colours the pending lamps.
int32_t DeviceTypeCheck(int32_t ok, int32_t stopPending);
// The "Selected Device Information" line.
void DeviceInfoShow();
// Result line, final target action, status picture, history. Returns 1.
// Once a termination signal arrived, a run the operator's answer would
// have stopped (15) ends as terminated (31): the answer was the signal's.
int32_t ProcedureFinish(int32_t code, steps::FinalAction action);
// The same with the final action as the kFinalActionAllowed bit of code.
int32_t ProcedureFinish(int32_t code);
// A step's result as a run goes on from it: a step that passed after a
// termination signal arrived ends the run there, terminated (31), as an
// operator's stop between two steps would; anything else as it is.
int32_t RunGoesOn(int32_t stepResult);

// Rows 3-9 that wait in this run (yellow) take bitmap.
void PendingLampsSet(int32_t bitmap);

// The run time of the current procedure: ms since the connect step less the
// time boxes stayed open, across the tick wrap, at most 999999.
uint32_t ProcedureElapsedMs();

} // namespace gui
