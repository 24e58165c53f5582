#pragma once
// The program that shows a text file to the operator.

#include <string>
#include <vector>

namespace platform {

// The viewer's command: the file's path is appended as the last argument.
// The default is {"xdg-open"}.
const std::vector<std::string>& TextViewer();

// Sets the viewer command; an empty vector restores the default.
void SetTextViewer(std::vector<std::string> command);

// How long a viewer that fails at once (xdg-open without a desktop) may
// take to say so.
inline constexpr int kViewerFailWaitMs = 1000;
// How long after its start a viewer that failed later (one that tried
// program after program first) still counts as one that did not show the
// file.
inline constexpr int kViewerLateFailMs = 20000;

// What the handler installed below is told of a viewer.
enum class ViewerOutcome {
    RunsOn,     // it started (and may still fail: TextViewerLateFailuresReport)
    NotStarted, // its program could not be started
    Failed,     // it started and ended with a failure
};

// Starts the viewer on path and tells the handler how it went (the program
// shows the operator where the file is when it is not shown); false when
// it could not be started or ended with a failure at once. A viewer still
// running then is watched on: TextViewerLateFailuresReport tells of its
// failure later.
bool TextViewerShow(const std::string& path);
// Tells the handler of every viewer that has failed since it was started
// (after kViewerFailWaitMs, within kViewerLateFailMs), each once. Never
// waits: the program calls it from a timer.
void TextViewerLateFailuresReport();
// viewer: the viewer's program; path: the file it was to show. nullptr:
// nobody is told.
using ViewerHandler = void (*)(ViewerOutcome outcome, const std::string& viewer,
                               const std::string& path);
void SetViewerHandler(ViewerHandler handler);

} // namespace platform
