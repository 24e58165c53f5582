// The registry of process state against what the compiler built: every
// object with static storage in a writable section of a product target's
// object files (at namespace scope, a class's static or a function's) is
// either in its folder's table or named below with the reason it is no
// state a reset owes. A new state struct left out of its table fails here,
// before a test or a library load finds it still holding the last run's
// values; so does a folder or a target the registry does not know yet.

#include "api/api_state.h"
#include "api/library_start.h"
#include "core/core_state.h"
#include "core/settings.h"
#include "core/state_registry.h"
#include "debugif/api_state.h"
#include "debugif/debugif_reset.h"
#include "debugif/link_timing.h"
#include "gui/gui_state.h"
#include "gui/project/project_state.h"
#include "gui/serial/serial_number.h"
#include "gui/sn_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Folder {
    const char* path; // a product target's folder, below the source tree
    std::vector<core::StateTable (*)()> tables;
};

const Folder kFolders[] = {
    {"core", {&core::CoreStateObjects}},
    {"debugif", {&debugif::DebugifStateObjects}},
    {"gui/project", {&gui::ProjectStateObjects}},
    {"gui/serial", {&gui::SerialStateObjects}},
    {"gui", {&gui::GuiStateObjects}},
    {"api", {&api::ApiStateObjects}},
    // Folders that keep no state a reset owes: every mutable object there
    // is below, with its reason, and a new one fails.
    {"platform", {}},
    {"ubrof", {}},
    {"steps", {}},
    {"ui", {}},
};

// Folders of the build's targets whose state is none of the deliverables':
// sim/ is the tests' simulator, not part of either deliverable; its state
// is reset by its own fixtures.
const char* const kNoStateFolders[] = {"sim"};

// File-local objects that are no entry of their own. `coveredBy` names the
// entry whose reset puts them back; nullptr means no reset owes them
// anything, for the reason given.
struct NotAnEntry {
    const char* file;
    const char* name;
    const char* coveredBy;
    const char* why;
};

// A seam: a pointer to the service in use (the system's, or the one the
// program or a test installed), or the system's service itself.
constexpr const char* kSeam = "a service seam, installed by the program or tests";
// Built at run time, so the compiler gives it writable storage, and never
// changed after.
constexpr const char* kMadeOnce = "a constant, built on first use";
constexpr const char* kStepPort = "the steps' port over the deliverable's state, none of its own";
constexpr const char* kUnload =
    "made when an interface opens; its destructor closes it at the end of the process or "
    "library, and it holds nothing";
constexpr const char* kQtArguments = "the arguments Qt keeps for its application's life";

const NotAnEntry kNotEntries[] = {
    {"platform/clock.cpp", "systemClock", nullptr, kSeam},
    {"platform/clock.cpp", "current", nullptr, kSeam},
    {"platform/process.cpp", "systemLauncher", nullptr, kSeam},
    {"platform/process.cpp", "current", nullptr, kSeam},
    {"platform/prompt.cpp", "headless", nullptr, kSeam},
    {"platform/prompt.cpp", "current", nullptr, kSeam},
    {"platform/sound.cpp", "gService", nullptr, kSeam},
    {"platform/sound.cpp", "gDeviceOverride", nullptr, kSeam},
    {"platform/volume_id.cpp", "systemVolumes", nullptr, kSeam},
    {"platform/volume_id.cpp", "current", nullptr, kSeam},
    {"platform/sysfs_discovery.cpp", "DeviceSetupInUse", nullptr, kSeam},
    {"platform/text_viewer.cpp", "viewer", nullptr, kSeam},
    {"platform/text_viewer.cpp", "handler", nullptr, kSeam},
    {"platform/module_path.cpp", "directoryOverride", nullptr, kSeam},
    {"platform/append_file.cpp", "g_appendHook", nullptr, kSeam},
    {"platform/atomic_file.cpp", "g_commitHook", nullptr, kSeam},
    {"platform/file_lock.cpp", "g_locksSkipped", nullptr, kSeam},
    {"platform/file_lock.cpp", "g_waitCapMs", nullptr, kSeam},
    {"platform/prompt.cpp", "openMs", nullptr,
     "only ever counts up: a run takes the difference from its start"},
    {"platform/os_error.cpp", "SystemError", nullptr,
     "the last OS error, read right after the call that set it, as errno is"},
    {"ubrof/code_map.cpp", "ubrofCodeMap", nullptr, "emptied at the start of every conversion"},
    {"ui/termination.cpp", "g_requested", nullptr,
     "a termination signal's flag: it ends the process's dialogs for good"},
    {"ui/termination.cpp", "g_wake", nullptr, "the signal handler's wake pipe, for the process"},
    {"ui/qt_app.cpp", "g_previousHandler", nullptr,
     "Qt's message handler before ours, put back when ours goes"},
    {"ui/qt_backend.cpp", "g_backend", nullptr, "the Qt back end while one exists"},
    {"ui/qt_backend.cpp", "g_prompts", nullptr, kSeam},
    {"ui/qt_backend.cpp", "g_modalStack", nullptr,
     "the boxes and dialogs on the screen, empty once they are closed"},
    {"core/debug_api.cpp", "apiInUse", "DebugApiInUse", "the debug table in use"},
    {"core/project_line_write.cpp", "InstalledFilter", nullptr,
     "the project files' line filter, installed by the program at start"},
    {"core/target_connect.cpp", "OpenRule", nullptr,
     "the deliverable's open rule, installed at start or load"},
    {"gui/link_watch.cpp", "Watch", "LinkWatch", "the watch's own table"},
    {"gui/link_watch.cpp", "Inner", "LinkWatch", "the table the watch stands in front of"},
    {"gui/sn_hooks.cpp", "g_hooks", "SerializationHooks", "the serialization table in use"},
    {"gui/serial/sn_history.cpp", "g_index", nullptr,
     "a cache of the history text, rebuilt when the text's generation changes"},
    {"gui/serial/sn_history.cpp", "g_historyGeneration", nullptr,
     "only ever counts up, so a cache is never taken for a newer text"},
    {"gui/programmer_app.cpp", "TheApp", nullptr, "the application object itself"},
    {"gui/project/project_fingerprint.cpp", "InstalledSource", nullptr, kSeam},
    {"debugif/lpt_primitives.cpp", "nullPrimitives", nullptr, "the stand-in port, stateless"},
    {"debugif/lpt_primitives.cpp", "installed", nullptr, kSeam},
    {"debugif/debug_attach.cpp", "ApiAttachHooks", nullptr,
     "the library's attach hooks, installed at load"},
    {"api/exports.cpp", "ExportGuard", nullptr, "the export guard's hooks, installed by tests"},
    {"api/lib_target.cpp", "Lower", nullptr, "the debug table under the library's, set at load"},
    {"api/lib_target.cpp", "Table", nullptr, "the library's debug table, set at load"},
    {"api/presenter_choice.cpp", "Installed", nullptr,
     "the progress presenter, installed by the host or tests"},
    {"api/qt_presenter.cpp", "OperatorWatching", nullptr,
     "whether the progress window is on screen, kept by the window"},
    {"api/qt_presenter.cpp", "ApplicationMadeHook", nullptr,
     "the library's hook, installed at load"},
    {"api/qt_presenter.cpp", "RepaintObserver", nullptr, "a test seam of the Qt window"},
    {"core/code_image.cpp", "kImagesStartUp", "Images",
     "runs the images' reset at start-up and holds nothing (folded away when optimised)"},
    {"platform/local_time.cpp", "g_source", nullptr, kSeam},
    {"platform/hidraw.cpp", "SystemHidOs()::os", nullptr, kSeam},
    {"platform/sound.cpp", "SystemSound()::sound", nullptr, kSeam},
    {"platform/sysfs_discovery.cpp", "ActiveDeviceSetup()::system", nullptr, kSeam},
    {"platform/atomic_file.cpp", "AtomicFile()::serial", nullptr,
     "only ever counts up: a name for a new file, tried with O_EXCL"},
    {"platform/c_locale.cpp", "CLocale()::c", nullptr, kMadeOnce},
    {"platform/sound.cpp", "PlaybackDeviceExists()::found", nullptr,
     "whether the machine has a sound device, found once for the process"},
    {"platform/text_viewer.cpp", "DefaultViewer()::viewer", nullptr, kMadeOnce},
    {"debugif/in_process_api.cpp", "InProcessDebugApi()::api", nullptr, kMadeOnce},
    {"debugif/debug_library.cpp", "ArmUnload()::unload", nullptr, kUnload},
    {"ui/globals.cpp", "Globals()::globals", nullptr,
     "the dialog layer's own for the process: the back end and the dialogs open on it (none "
     "once they close), the bitmaps and font the program registers at start, and a test "
     "session's transcript, which the session keeps"},
    {"ui/backend.cpp", "Headless()::headless", nullptr,
     "the headless back end, which keeps nothing of its own"},
    {"ui/qt_app.cpp", "State()::state", nullptr,
     "the Qt application and back end while they exist"},
    {"ui/qt_backend.cpp", "BitmapPixmap()::cache", nullptr,
     "a cache of the registered bitmaps' pixmaps, drawn anew for each registration"},
    {"gui/main_layout.cpp", "MainDialogTemplate()::t", nullptr, kMadeOnce},
    {"gui/main_layout.cpp", "MainMenuTemplate()::m", nullptr, kMadeOnce},
    {"gui/run_port.cpp", "ThePort()::port", nullptr, kStepPort},
    {"gui/project/project_read.cpp", "Spare()::spare", nullptr,
     "a spare snapshot buffer, filled anew at the start of each read"},
    {"api/procedures.cpp", "ThePort()::port", nullptr, kStepPort},
    {"api/library_load.cpp", "ArmUnload()::unload", nullptr, kUnload},
    {"api/qt_presenter.cpp", "MakeApplication()::app", nullptr,
     "the Qt application the library makes when the host has none, for the process"},
    {"api/qt_presenter.cpp", "MakeApplication()::argc", nullptr, kQtArguments},
    {"api/qt_presenter.cpp", "MakeApplication()::argv", nullptr, kQtArguments},
    {"api/qt_presenter.cpp", "MakeApplication()::name", nullptr, kQtArguments},
    {"api/qt_presenter.cpp", "ProgressTemplate()::t", nullptr, kMadeOnce},
    {"api/qt_presenter.cpp", "RegisterLamps()::done", nullptr,
     "the lamps' bitmaps are registered with the dialog layer once, and it keeps them"},
};

fs::path SourceDir() {
    const char* dir = std::getenv("QUILL_SOURCE_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path(".");
}

// What the build declares of the product: each target's folder and the
// object files it compiles (quill_product_targets).
struct ProductTarget {
    std::string name;
    std::string folder;
    std::vector<std::string> objects;
};

std::vector<ProductTarget> ReadProductTargets() {
    std::vector<ProductTarget> targets;
    std::ifstream in(QUILL_PRODUCT_TARGETS);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "target") {
            ProductTarget t;
            words >> t.name >> t.folder;
            targets.push_back(t);
        } else if (kind == "object" && !targets.empty()) {
            targets.back().objects.push_back(line.substr(7));
        }
    }
    return targets;
}

// An object with static storage in a writable section of an object file,
// as the compiler laid it out: namespace scope, class statics and
// function-local statics alike, whatever the source's spelling.
struct DataObject {
    std::string file;   // the source it was compiled from ("ui/globals.cpp")
    std::string name;   // as declared: "Settings"; a function's: "Globals()::globals"
    std::string symbol; // the compiler's name, demangled
    bool everyUser;     // defined in every object file that uses it
};

// Splits a demangled name at the "::" outside brackets of any kind.
std::vector<std::string> NameParts(const std::string& symbol) {
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    for (size_t i = 0; i < symbol.size(); ++i) {
        const char c = symbol[i];
        if (c == '(' || c == '<' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == '>' || c == ']' || c == '}') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < symbol.size() && symbol[i + 1] == ':') {
            parts.push_back(part);
            part.clear();
            ++i;
            continue;
        }
        part += c;
    }
    parts.push_back(part);
    return parts;
}

// The name a registry entry or a listed reason gives the object: its own
// for namespace scope and class statics, "Function()::name" for a
// function's static.
std::string DeclaredName(const std::string& symbol) {
    const std::vector<std::string> parts = NameParts(symbol);
    for (size_t i = parts.size() - 1; i-- > 0;) {
        const std::string& p = parts[i];
        const size_t open = p.find('(');
        if (open != std::string::npos && open > 0) {
            return p.substr(0, open) + "()::" + parts.back();
        }
    }
    return parts.back();
}

// "…/CMakeFiles/<target>.dir/./x.cpp.o" of a target in folder f: "f/x.cpp".
std::string SourceOfObject(const std::string& object, const std::string& folder) {
    const size_t dir = object.find(".dir/");
    std::string tail = dir == std::string::npos ? object : object.substr(dir + 5);
    tail = fs::path(tail).lexically_normal().string();
    if (tail.size() > 2 && tail.ends_with(".o")) {
        tail.resize(tail.size() - 2);
    }
    return folder + "/" + tail;
}

bool WritableDataSection(const std::string& section) {
    for (const char* prefix : {".bss", ".data", ".tbss", ".tdata"}) {
        const size_t n = std::strlen(prefix);
        if (section.compare(0, n, prefix) == 0 && (section.size() == n || section[n] == '.')) {
            return section.rfind(".data.rel.ro", 0) != 0; // constant once relocated
        }
    }
    return false;
}

// Names the compiler and the libraries lay down in every object file:
// they are no state of ours.
bool NotOurs(const std::string& name) {
    for (const char* prefix : {"__", "DW.ref.", "std::", "._"}) {
        if (name.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

struct Scan {
    std::vector<DataObject> objects;
    std::string error; // why the scan could not be made
};

// Reads the symbol tables of the object files (objdump -t); the objects of
// a folder's target are that folder's.
Scan ScanObjects(const std::vector<std::string>& objects, const std::string& folder) {
    Scan scan;
    if (objects.empty()) {
        scan.error = "no object files to read";
        return scan;
    }
    std::string command = "objdump -t -C -w --";
    for (const std::string& o : objects) {
        if (!fs::exists(o)) {
            scan.error = o + " is missing: build every target of the tree first";
            return scan;
        }
        command += " '" + o + "'";
    }
    command += " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        scan.error = "objdump could not be started";
        return scan;
    }
    std::string file;
    std::string last;
    char buffer[4096];
    size_t symbols = 0;
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        last = line;
        const size_t format = line.find(":     file format ");
        if (format != std::string::npos) {
            file = SourceOfObject(line.substr(0, format), folder);
            continue;
        }
        // "<16 hex> <7 flags> <section>\t<size> <name>"
        if (line.size() < 27 || line[16] != ' ' || line[24] != ' ' ||
            line.find_first_not_of("0123456789abcdef") != 16) {
            continue;
        }
        ++symbols;
        const std::string flags = line.substr(17, 7);
        const size_t tab = line.find('\t', 25);
        const size_t space = line.find(' ', tab);
        if (tab == std::string::npos || space == std::string::npos) {
            continue;
        }
        const std::string section = line.substr(25, tab - 25);
        const bool tls = section.rfind(".tbss", 0) == 0 || section.rfind(".tdata", 0) == 0;
        if (flags[5] == 'd' || !WritableDataSection(section) || (flags[6] != 'O' && !tls)) {
            continue;
        }
        std::string symbol = line.substr(space + 1);
        for (const char* visibility : {".hidden ", ".protected ", ".internal "}) {
            if (symbol.rfind(visibility, 0) == 0) {
                symbol.erase(0, std::strlen(visibility));
            }
        }
        static const std::regex kAbiTag(R"(\[abi:[A-Za-z0-9_]+\])");
        symbol = std::regex_replace(symbol, kAbiTag, "");
        // A function's static built at run time has a guard, which stays
        // when the optimiser drops an object nobody reads: the guard
        // stands for it.
        static const std::string kGuard = "guard variable for ";
        if (symbol.rfind(kGuard, 0) == 0) {
            symbol.erase(0, kGuard.size());
        }
        if (NotOurs(symbol)) {
            continue;
        }
        const bool everyUser = flags[0] == 'u' || flags[0] == '!' || flags[1] == 'w';
        DataObject object{file, DeclaredName(symbol), symbol, everyUser};
        const bool known =
            std::any_of(scan.objects.begin(), scan.objects.end(), [&](const DataObject& o) {
                return o.file == object.file && o.symbol == object.symbol;
            });
        if (!known) {
            scan.objects.push_back(object);
        }
    }
    const int status = ::pclose(pipe);
    if (status != 0) {
        scan.error = "objdump failed (status " + std::to_string(status) + "): " + last;
    } else if (symbols == 0) {
        scan.error = "objdump listed no symbols";
    }
    return scan;
}

// The data objects of every product target, by folder, read once.
const std::map<std::string, std::vector<DataObject>>& ProductObjects(std::string& error) {
    static std::string scanError;
    static const std::map<std::string, std::vector<DataObject>> byFolder = [] {
        std::map<std::string, std::vector<DataObject>> out;
        const std::vector<ProductTarget> targets = ReadProductTargets();
        if (targets.empty()) {
            scanError = std::string("no targets in ") + QUILL_PRODUCT_TARGETS;
        }
        for (const ProductTarget& t : targets) {
            if (t.objects.empty()) {
                continue; // a target of no sources of its own
            }
            Scan scan = ScanObjects(t.objects, t.folder);
            if (!scan.error.empty()) {
                scanError = t.name + ": " + scan.error;
                break;
            }
            auto& objects = out[t.folder];
            objects.insert(objects.end(), scan.objects.begin(), scan.objects.end());
        }
        return out;
    }();
    error = scanError;
    return byFolder;
}

std::set<std::string> TableNames(core::StateTable table) {
    std::set<std::string> names;
    for (const core::StateObject& o : table) {
        names.insert(o.name);
    }
    return names;
}

TEST(StateRegistry, TheScanFindsEveryShapeOfStateAndNoConstant) {
    // The fixture is compiled as product code is, by the same compiler.
    const Scan scan = ScanObjects({QUILL_STATE_FIXTURE}, "tests/core");
    ASSERT_EQ(scan.error, "");
    const struct {
        const char* name;
        bool everyUser;
    } expected[] = {
        {"g_writeCache", false},          // struct WriteCache {...} g_writeCache;
        {"a", false},                     // static std::string a, b;
        {"b", false},                     // its second name
        {"g_openDialogs", false},         // a template of pointers
        {"g_lastName", false},            // a pointer to constant text, itself mutable
        {"g_hook", false},                // a function pointer
        {"t_depth", false},               // thread_local
        {"count", false},                 // a class's static member
        {"g_hidden", false},              // in an unnamed namespace
        {"Transcript()::lines", false},   // a function's static
        {"MakeOnce()::made", false},      // one the optimiser drops, its guard kept
        {"gInlineTable", true},           // an inline variable in a header
        {"InlineCounter()::count", true}, // a static of a function in a header
        {"kBuiltAtStart", false}, // a constant built at run time: found, listed with its reason
    };
    std::map<std::string, bool> found;
    for (const DataObject& o : scan.objects) {
        EXPECT_EQ(o.file, "tests/core/state_scan_fixture.cpp") << o.symbol;
        EXPECT_TRUE(found.emplace(o.name, o.everyUser).second) << "twice: " << o.symbol;
    }
    for (const auto& e : expected) {
        const auto it = found.find(e.name);
        if (it == found.end()) {
            ADD_FAILURE() << "not found: " << e.name;
            continue;
        }
        EXPECT_EQ(it->second, e.everyUser) << e.name;
        found.erase(it);
    }
    // Constants, constexpr or not, and the compiler's guard variables.
    for (const auto& [name, everyUser] : found) {
        ADD_FAILURE() << "taken for state: " << name;
    }
}

TEST(StateRegistry, TheScanSeesTheKnownObjects) {
    // Guards the scan of the product itself: a scan that saw nothing would
    // pass below.
    std::string error;
    const auto& byFolder = ProductObjects(error);
    ASSERT_EQ(error, "");
    const std::set<std::pair<std::string, std::string>> known = {
        {"core/settings.cpp", "Settings"},
        {"core/debug_api.cpp", "apiInUse"},
        {"debugif/api_state.cpp", "Api"},
        {"gui/ser_stat_dlg.cpp", "SnDialogs"},
        {"gui/project/project_state.cpp", "Project"},
        {"gui/serial/serial_number.cpp", "SerialNumber"},
        {"api/api_state.cpp", "LibSettings"},
        {"debugif/link_timing.cpp", "LinkTiming"},
        {"platform/prompt.cpp", "openMs"},
        {"ui/termination.cpp", "g_requested"},
        {"ui/globals.cpp", "Globals()::globals"},
    };
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& [folder, objects] : byFolder) {
        for (const DataObject& o : objects) {
            if (known.count({o.file, o.name})) {
                seen.insert({o.file, o.name});
            }
        }
    }
    for (const auto& k : known) {
        EXPECT_TRUE(seen.count(k)) << k.first << " " << k.second;
    }
}

TEST(StateRegistry, EveryStateObjectOfEveryFolderIsInItsTable) {
    std::string error;
    const auto& byFolder = ProductObjects(error);
    ASSERT_EQ(error, "");
    const fs::path root = SourceDir();
    std::set<std::pair<std::string, std::string>> seenNotEntries;
    for (const auto& [folderPath, objects] : byFolder) {
        if (std::find(std::begin(kNoStateFolders), std::end(kNoStateFolders), folderPath) !=
            std::end(kNoStateFolders)) {
            continue;
        }
        const Folder* folder = nullptr;
        for (const Folder& f : kFolders) {
            if (folderPath == f.path) {
                folder = &f;
            }
        }
        if (folder == nullptr) {
            ADD_FAILURE() << "the folder " << folderPath
                          << " is new to the state registry: add it to kFolders here, with its "
                             "table, or with none when it keeps no state a reset owes";
            continue;
        }
        std::set<std::string> table;
        size_t listed = 0;
        for (const auto tableOf : folder->tables) {
            const std::set<std::string> names = TableNames(tableOf());
            table.insert(names.begin(), names.end());
            listed += tableOf().size();
        }
        std::set<std::string> defined;
        for (const DataObject& o : objects) {
            defined.insert(o.name);
            if (o.everyUser) {
                ADD_FAILURE() << o.file << ": " << o.symbol
                              << " is defined in every object file that uses it (an inline "
                                 "variable, or a static of a function or template defined in a "
                                 "header): define it in one source file of "
                              << folderPath << ", where the state registry finds it";
                continue;
            }
            const NotAnEntry* not_entry = nullptr;
            for (const NotAnEntry& n : kNotEntries) {
                if (o.file == n.file && o.name == n.name) {
                    not_entry = &n;
                }
            }
            if (not_entry != nullptr) {
                seenNotEntries.insert({o.file, o.name});
                if (not_entry->coveredBy != nullptr) {
                    EXPECT_TRUE(table.count(not_entry->coveredBy))
                        << o.file << ": " << o.name << " is reset by " << not_entry->coveredBy
                        << ", which is not in the table of " << folderPath;
                    defined.insert(not_entry->coveredBy);
                }
                continue;
            }
            EXPECT_TRUE(table.count(o.name))
                << o.file << " defines the state object " << o.name << " (" << o.symbol
                << "), which is in no table of the state registry (" << folderPath
                << "): list it in the folder's table with its reset, or in kNotEntries of "
                   "tests/core/state_registry_test.cpp with the reason no reset owes it";
        }
        for (const std::string& name : table) {
            EXPECT_TRUE(defined.count(name)) << "the table of " << folderPath << " lists " << name
                                             << ", which no file of the folder defines";
        }
        EXPECT_EQ(table.size(), listed) << folderPath << " lists a name twice";
    }
    for (const Folder& f : kFolders) {
        EXPECT_TRUE(byFolder.count(f.path)) << f.path << " is no folder of the product's targets";
    }
    // An object the optimiser folds away is missing from one build and not
    // another: an entry goes only once its source no longer names it.
    for (const NotAnEntry& n : kNotEntries) {
        if (seenNotEntries.count({n.file, n.name})) {
            continue;
        }
        std::ifstream in(root / n.file);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        const std::string own = NameParts(n.name).back();
        const std::regex word("\\b" + own + "\\b");
        EXPECT_TRUE(in.good() || !text.empty()) << n.file << " is gone: drop " << n.name;
        EXPECT_TRUE(std::regex_search(text, word))
            << n.file << " no longer defines " << n.name << ": drop it from kNotEntries";
    }
}

// The state the resets used to leave behind, and more: one field of an
// object of each table, set away from its start-up value.
struct Field {
    const char* what;
    const char* folder;
    std::function<void()> dirty;
    std::function<bool()> atStart;
};

const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        {"core::Settings.SNFileGiven", "core", [] { core::Settings.SNFileGiven = 1; },
         [] { return core::Settings.SNFileGiven == 0; }},
        {"gui::Project.ProjectPassword", "gui/project",
         [] { gui::Project.ProjectPassword = "secret"; },
         [] { return gui::Project.ProjectPassword.empty(); }},
        {"gui::Project.ProjectScrambleOn", "gui/project",
         [] { gui::Project.ProjectScrambleOn = 1; },
         [] { return gui::Project.ProjectScrambleOn == 0; }},
        {"gui::SerialNumber.SnStatus", "gui/serial", [] { gui::SerialNumber.SnStatus = 8; },
         [] { return gui::SerialNumber.SnStatus == gui::kSnStatusNew; }},
        {"gui::SnDialogs.ReportFilter", "gui", [] { gui::SnDialogs.ReportFilter = 3; },
         [] { return gui::SnDialogs.ReportFilter == 15; }},
        {"debugif::Api.LastErrorNumber", "debugif", [] { debugif::Api.LastErrorNumber = 35; },
         [] { return debugif::Api.LastErrorNumber == 0; }},
        {"debugif::LinkTiming.serial_read_total_ms", "debugif",
         [] { debugif::LinkTiming.serial_read_total_ms = 40; },
         [] { return debugif::LinkTiming.serial_read_total_ms == 7000; }},
        {"api::LibSettings.BeepEnable", "api", [] { api::LibSettings.BeepEnable = 1; },
         [] { return api::LibSettings.BeepEnable == 0; }},
    };
    return fields;
}

struct ResetCase {
    const char* name;
    void (*reset)();
    std::set<std::string> folders; // the tables it runs
};

TEST(StateRegistry, EachResetPutsBackTheStateOfItsTables) {
    const ResetCase cases[] = {
        {"QuillbayStateReset",
         &gui::QuillbayStateReset,
         {"core", "gui/project", "gui/serial", "gui"}},
        {"QuillcoreStateReset", &api::QuillcoreStateReset, {"core", "debugif", "api"}},
        {"CoreStateReset", &core::CoreStateReset, {"core"}},
        {"GuiStateReset", &gui::GuiStateReset, {"gui/project", "gui/serial", "gui"}},
        {"ProjectStateReset", &gui::ProjectStateReset, {"gui/project"}},
        {"ResetDebugifState", &debugif::ResetDebugifState, {"debugif"}},
        {"LibraryStateReset", &api::LibraryStateReset, {"api"}},
    };
    for (const ResetCase& c : cases) {
        for (const Field& f : Fields()) {
            f.dirty();
        }
        c.reset();
        for (const Field& f : Fields()) {
            EXPECT_EQ(f.atStart(), c.folders.count(f.folder) == 1) << c.name << ": " << f.what;
        }
    }
    gui::QuillbayStateReset();
    api::QuillcoreStateReset();
    debugif::ResetDebugifState();
    for (const Field& f : Fields()) {
        EXPECT_TRUE(f.atStart()) << f.what;
    }
}

} // namespace
