// The text viewer tells its handler what became of each viewer: a program
// that could not be started, one that started and failed (at once or
// later), one that runs on; the viewer's program and the file come with it.

#include "platform/process.h"
#include "platform/services.h"
#include "platform/text_viewer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

namespace {

// Starts nothing: each start gives the next of its results, and late
// failures are handed out as the test puts them in.
class ScriptedLauncher final : public platform::ProcessLauncher {
public:
    int StartDetached(const std::vector<std::string>&) override { return 0; }
    platform::RunResult RunAndWait(const std::vector<std::string>&, const std::string&) override {
        return {};
    }
    int StartWatchedLonger(const std::vector<std::string>& argv, int, int) override {
        started.push_back(argv);
        return results.at(started.size() - 1);
    }
    std::vector<std::vector<std::string>> LateFailures() override {
        return std::exchange(failing, {});
    }
    std::vector<int> results;
    std::vector<std::vector<std::string>> started;
    std::vector<std::vector<std::string>> failing;
};

struct Told {
    platform::ViewerOutcome outcome;
    std::string viewer;
    std::string path;
    bool operator==(const Told&) const = default;
};
std::vector<Told> told;

void Record(platform::ViewerOutcome outcome, const std::string& viewer, const std::string& path) {
    told.push_back({outcome, viewer, path});
}

TEST(TextViewerTest, TellsWhatBecameOfEachViewer) {
    using platform::ViewerOutcome;
    ScriptedLauncher launcher;
    launcher.results = {ENOENT, -1, 0, 0};
    platform::SetProcessLauncher(&launcher);
    platform::SetTextViewer({"my-viewer", "--new-window"});
    platform::SetViewerHandler(&Record);
    told.clear();

    EXPECT_FALSE(platform::TextViewerShow("/w/a.txt"));
    EXPECT_FALSE(platform::TextViewerShow("/w/b.txt"));
    EXPECT_TRUE(platform::TextViewerShow("/w/c.txt"));
    EXPECT_TRUE(platform::TextViewerShow("/w/d.txt"));
    platform::TextViewerLateFailuresReport(); // nothing failed yet
    launcher.failing = {launcher.started[3]};
    platform::TextViewerLateFailuresReport();
    platform::TextViewerLateFailuresReport(); // each failure once

    EXPECT_EQ(launcher.started[0],
              (std::vector<std::string>{"my-viewer", "--new-window", "/w/a.txt"}));
    EXPECT_EQ(told, (std::vector<Told>{
                        {ViewerOutcome::NotStarted, "my-viewer", "/w/a.txt"},
                        {ViewerOutcome::Failed, "my-viewer", "/w/b.txt"},
                        {ViewerOutcome::RunsOn, "my-viewer", "/w/c.txt"},
                        {ViewerOutcome::RunsOn, "my-viewer", "/w/d.txt"},
                        {ViewerOutcome::Failed, "my-viewer", "/w/d.txt"},
                    }));
    platform::SetViewerHandler(nullptr);
    platform::ResetServices();
}

} // namespace
