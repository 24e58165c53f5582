// Every shape of process state the state registry's scan must find, and
// constants it must not take for state. The file is compiled as product
// code is and never linked: the test reads its object file.

#include "tests/core/state_scan_fixture.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace statefixture {

struct Dialog;

// State.
struct WriteCache {
    int lines = 0;
    std::vector<std::string> pending;
} g_writeCache;
static std::string a, b;
std::vector<Dialog*> g_openDialogs;
const char* g_lastName = "none";
void (*g_hook)() = nullptr;
thread_local int t_depth = 0;
struct Counter {
    static int count;
};
int Counter::count = 0;

namespace {
int g_hidden = 0;
} // namespace

std::vector<std::string>& Transcript() {
    static std::vector<std::string> lines;
    return lines;
}

// Made once for its side effect and never read: the optimiser drops the
// object and keeps its guard.
void MakeOnce() {
    static int* made = [] {
        ++g_hidden;
        return &g_hidden;
    }();
    (void)made;
}

// Constants.
constexpr int kLimit = 4;
const int kTable[] = {1, 2, 3};
const char* const kName = "fixture";
constexpr std::string_view kView = "view";
static const std::array<int, 3> kSteps{1, 2, 4};
// Built at run time: the compiler must give it writable storage, and the
// scan, which cannot tell it from state, finds it.
const std::string kBuiltAtStart = std::string(kName) + "!";

int TouchEverything(int n) {
    static constexpr int kLocal = 7;
    g_writeCache.lines += n;
    g_writeCache.pending.emplace_back(kName);
    a += "a";
    b += "b";
    g_openDialogs.push_back(nullptr);
    g_lastName = n > 0 ? "some" : "none";
    if (g_hook != nullptr) {
        g_hook();
    }
    t_depth += n;
    Counter::count += n;
    g_hidden += n;
    Transcript().push_back(a + kBuiltAtStart);
    MakeOnce();
    gInlineTable[n] = b;
    InlineCounter() += n;
    return kLimit + kTable[n % 3] + static_cast<int>(kView.size()) + kSteps[n % 3] + kLocal +
           static_cast<int>(a.size() + b.size()) + g_hidden;
}

} // namespace statefixture
