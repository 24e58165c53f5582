#include "platform/text_viewer.h"

#include "platform/process.h"

#include <utility>

namespace platform {
namespace {

const std::vector<std::string>& DefaultViewer() {
    static const std::vector<std::string> viewer{"xdg-open"};
    return viewer;
}

std::vector<std::string> viewer = DefaultViewer();
ViewerHandler handler = nullptr;

void Tell(ViewerOutcome outcome, const std::vector<std::string>& argv) {
    // The file's path is the viewer's last argument.
    if (handler != nullptr && !argv.empty()) {
        handler(outcome, argv.front(), argv.back());
    }
}

} // namespace

const std::vector<std::string>& TextViewer() {
    return viewer;
}

void SetTextViewer(std::vector<std::string> command) {
    viewer = command.empty() ? DefaultViewer() : std::move(command);
}

bool TextViewerShow(const std::string& path) {
    std::vector<std::string> argv = viewer;
    argv.push_back(path);
    // -1: it started and failed within the wait; else the start's errno.
    const int r = StartWatchedLonger(argv, kViewerFailWaitMs, kViewerLateFailMs);
    Tell(r == 0 ? ViewerOutcome::RunsOn
                : (r == -1 ? ViewerOutcome::Failed : ViewerOutcome::NotStarted),
         argv);
    return r == 0;
}

void TextViewerLateFailuresReport() {
    for (const std::vector<std::string>& argv : LateFailures()) {
        Tell(ViewerOutcome::Failed, argv);
    }
}

void SetViewerHandler(ViewerHandler h) {
    handler = h;
}

} // namespace platform
