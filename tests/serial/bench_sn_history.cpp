// The history with 100,000 records: loading it and deriving the next SN
// (alone, and with the claims file beside it),
// appending to it, and reading a 10,000-entry SN list against it (each
// entry looked up without walking the history again); and one station's
// AUTO PROGRAM through the main window with a serial number, on a history
// that starts empty or with 100,000 records of the year before, and on
// shared files that start empty or with 60,000 records and 160,000 claims
// lines that all count (a claim costs what the others appended since the
// station last looked, not what the files hold).

#include "core/core_state.h"
#include "core/settings.h"
#include "gui/serial/serial_number.h"
#include "gui/serial/sn_format.h"
#include "gui/serial/sn_history.h"
#include "gui/serial/sn_list.h"
#include "platform/local_time.h"
#include "tests/serial/sn_station.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

struct Files {
    testsupport::TempDir dir;
    std::string history = dir.File("history.sn");
    std::string list = dir.File("list.txt");
    Files() {
        std::string h;
        char line[128];
        for (int i = 0; i < 100000; ++i) {
            std::snprintf(line, sizeof line,
                          "F7 \t%08x \t. \t( Thu, Dec 10,2026, 11:14 ) \tblink.txt\r\n", i * 2);
            h += line;
        }
        testsupport::WriteFile(history, h);
        std::string l = "#SN_LIST\r\n#SN_SIZE 8\r\n";
        for (int i = 0; i < 10000; ++i) {
            std::snprintf(line, sizeof line, "%08x\r\n", i * 3); // every other one already used
            l += line;
        }
        testsupport::WriteFile(list, l);
    }
};

void Setup(const Files& f, int type) {
    core::CoreStateReset();
    gui::SerialNumber.Reset();
    core::Settings.Reset();
    core::Settings.SerializationEnable = 1;
    core::Settings.SNDispFormatIndex = type;
    core::Settings.SNMemFormatIndex = 0;
    core::Settings.Custom_SN_size = 8;
    core::Settings.SNFilePathAndName = f.history;
    sn_station::FixedLocalTime();
}

void BM_HistoryLoadAndNext(benchmark::State& state) {
    Files f;
    Setup(f, 6);
    for (auto _ : state) {
        gui::SerialNumberPrepareNext();
        benchmark::DoNotOptimize(gui::SerialNumber.SnCustomText);
    }
}
BENCHMARK(BM_HistoryLoadAndNext)->Unit(benchmark::kMillisecond);

// The same with the claims file such a history leaves beside it: one claim
// per record (each ended by its record), and a few of failed boards.
void BM_HistoryAndClaimsLoadAndNext(benchmark::State& state) {
    Files f;
    std::string claims;
    char line[96];
    for (int i = 0; i < 100100; ++i) {
        std::snprintf(line, sizeof line, "claim \tF7 \t%08x \tbench-1:4711\r\n", i * 2);
        claims += line;
    }
    testsupport::WriteFile(f.history + ".claims", claims);
    Setup(f, 6);
    for (auto _ : state) {
        gui::SerialNumberPrepareNext();
        benchmark::DoNotOptimize(gui::SerialNumber.SnCustomText);
    }
}
BENCHMARK(BM_HistoryAndClaimsLoadAndNext)->Unit(benchmark::kMillisecond);

void BM_ListReadAgainstHistory(benchmark::State& state) {
    Files f;
    Setup(f, 7);
    for (auto _ : state) {
        gui::SerialNumber.SnHistoryText.clear();
        benchmark::DoNotOptimize(gui::SnListLoad(f.list));
    }
    state.counters["accepted"] = gui::SerialNumber.SnPendingList.accepted;
}
BENCHMARK(BM_ListReadAgainstHistory)->Unit(benchmark::kMillisecond);

void BM_Append(benchmark::State& state) {
    Files f;
    Setup(f, 6);
    gui::SerialNumberPrepareNext();
    gui::SerialNumber.SerialNumberText = "0badc0de";
    for (auto _ : state) {
        benchmark::DoNotOptimize(gui::SnHistoryAppend());
    }
}
BENCHMARK(BM_Append)->Unit(benchmark::kMicrosecond);

// AUTO PROGRAM on a station of the given SN type (byte mode 0) over the
// history, once per iteration, each on a fresh board; the working
// directory is put back after.
void StationRuns(benchmark::State& state, const testsupport::TempDir& dir,
                 const std::string& history, int32_t type) {
    const std::filesystem::path before = std::filesystem::current_path();
    bool passed = true;
    {
        sn_station::Station station(dir.File("work"), history, type, 0);
        sn_station::FixedLocalTime();
        const bool ran = station.Run([&](ui::Driver& d) {
            for (auto _ : state) {
                sn_station::Station::FreshBoard();
                passed = sn_station::Station::AutoProgram(d).passed && passed;
            }
        });
        passed = passed && ran;
    }
    std::filesystem::current_path(before);
    if (!passed) {
        state.SkipWithError("a run did not pass");
    }
}

void BM_StationAutoProgram(benchmark::State& state) {
    testsupport::TempDir dir;
    const std::string history = dir.File("history.sn");
    std::string h;
    char line[128];
    for (int64_t i = 0; i < state.range(0); ++i) {
        std::snprintf(line, sizeof line,
                      "F0 \t2025%05d \t. \t( Wed, Dec 10,2025, 11:14 ) \ta.txt\r\n",
                      static_cast<int>(i % 65536));
        h += line;
    }
    testsupport::WriteFile(history, h);
    StationRuns(state, dir, history, gui::kSnTypeYear);
}
BENCHMARK(BM_StationAutoProgram)
    ->Arg(0)
    ->Arg(100000)
    ->ArgName("records")
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

// Files as years of stations leave them, for type 2: per record its claim
// (ended by the record), runs that ended before the SN reached the board
// (claim and release), and boards that failed with their SN on them (a
// claim for good).
void SharedFilesWrite(const std::string& history, int64_t records, int64_t claimLines) {
    std::string h;
    std::string c;
    char line[128];
    uint32_t n = 0;
    int64_t lines = 0;
    for (int64_t i = 0; i < records; ++i) {
        ++n;
        if (lines < claimLines) {
            std::snprintf(line, sizeof line, "claim \tF2 \t%10.10u \tbench-1:4711\r\n", n);
            c += line;
            ++lines;
        }
        std::snprintf(line, sizeof line,
                      "F2 \t%10.10u \t. \t( Thu, Dec 10,2026, 11:14 ) \ta.txt\r\n", n);
        h += line;
        // Every 30th board failed with its SN on it.
        if (i % 30 == 29 && lines < claimLines) {
            ++n;
            std::snprintf(line, sizeof line, "claim \tF2 \t%10.10u \tbench-2:815\r\n", n);
            c += line;
            ++lines;
        }
    }
    // The rest: runs that gave their number back, on the numbers to come.
    for (uint32_t k = 0; lines + 2 <= claimLines; ++k) {
        for (const char* kind : {"claim", "release"}) {
            std::snprintf(line, sizeof line, "%s \tF2 \t%10.10u \tbench-2:815\r\n", kind,
                          n + 1 + k % 64);
            c += line;
            ++lines;
        }
    }
    testsupport::WriteFile(history, h);
    testsupport::WriteFile(history + ".claims", c);
}

void BM_StationSharedFiles(benchmark::State& state) {
    testsupport::TempDir dir;
    const std::string history = dir.File("history.sn");
    SharedFilesWrite(history, state.range(0), state.range(1));
    StationRuns(state, dir, history, gui::kSnTypeNumber);
}
BENCHMARK(BM_StationSharedFiles)
    ->Args({0, 0})
    ->Args({60000, 0})
    ->Args({60000, 160000})
    ->ArgNames({"records", "claim_lines"})
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
