#pragma once
// What a run of the main window writes and shows: its report text (the
// frame's, kept in Frame), the progress bar and the message boxes, and the
// results its steps return. The frame, the window's own steps and the
// shared steps' port (run_port.h) all write through these.

#include "steps/step_result.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gui {

// Procedure results: the shared steps' numbers.
inline constexpr int32_t kResultFailed = steps::Code(steps::StepResult::Failed);
inline constexpr int32_t kResultPassed = steps::Code(steps::StepResult::Passed);
inline constexpr int32_t kResultStopped = steps::Code(steps::StepResult::Stopped);
inline constexpr int32_t kResultTerminated = steps::Code(steps::StepResult::Terminated);

inline constexpr size_t kReportKeep = 2000;        // characters of ReportText kept
inline constexpr size_t kReportHistoryKeep = 6000; // characters of ReportHistoryText kept

// Appends to ReportText (last 2000 characters kept) and shows it at once,
// scrolled to its end.
void ReportAppend(const std::string& text);
// Appends to the history and shows it while ReportHistory is 1; else
// clears the history.
void ReportHistoryAppend(const std::string& text);
// "...\t done" (non-zero) or "...\t failed" (0).
void ReportDoneFailed(int32_t result);
// The progress bar (1024) at percent, shown at once; nothing while the main
// window does not exist. Installed as the core's progress operation.
void ProgressBarSetPos(int32_t percent);
// A box owned by the main window; its open time is kept out of the run time
// (every box is: the prompt service counts it).
int TimedMessageBox(const std::string& text, const std::string& caption, uint32_t flags);

} // namespace gui
