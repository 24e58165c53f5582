// What the library's reports say of the adapter link itself, over its own
// debug interface and a pseudo-terminal: a target supply that a run's
// finish or the unload could not switch off, and an adapter that runs
// only its bootloader, named at the connect. And what one lost or damaged
// message costs a run: one of the link's time-outs at most.

#include "core/settings.h"
#include "debugif/link_timing.h"
#include "debugif/uif_link_state.h"
#include "tests/api/procedure_paths.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace api_test {
namespace {

const std::string kSupplyLine =
    "Target supply could not be switched off - disconnect the target.\r\n";
const std::string kBootloaderText = "MSP-FET430UIF Firmware erased - Bootloader active.";

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

class AdapterLinkTest : public RoadFixture<int> {
protected:
    void SetUp() override {
        Up(Road::Pty);
        // A missing answer costs a tenth of a second.
        debugif::LinkTiming.serial_read_total_ms = 150;
        debugif::LinkTiming.serial_read_interval_ms = 50;
        debugif::LinkTiming.quiet_gap_ms = 30;
        debugif::LinkTiming.quiet_limit_ms = 400;
        debugif::LinkTiming.bootloader_probe_delay_ms = 1;
    }
    void TearDown() override {
        // An adapter still holding what it got answers it first.
        while (pty->adapter().StallMs() != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        RoadFixture<int>::TearDown();
        debugif::LinkTiming.Reset();
    }
    void LoadCode() {
        F_Clr_Code_Buffer();
        for (int32_t a = 0xE000; a < 0xE800; ++a) {
            F_Put_Byte_to_Code_Buffer(a, static_cast<uint8_t>(a * 5));
        }
    }
    int32_t Supply() {
        return pty->adapter().Locked([&] { return pty->target().AdapterSupply(); });
    }
    // A new board of the same type: its flash erased.
    void Blank() {
        pty->adapter().Locked([&] { return sim::EmuSelectDeviceNamed(pty->target(), "149"); });
    }
    // The board holds LoadCode's bytes, read back from the emulated target.
    bool BoardHoldsCode() {
        const std::vector<uint8_t> board =
            pty->adapter().Locked([&] { return pty->target().PeekRange(0xE000, 0x800); });
        for (int32_t a = 0xE000; a < 0xE800; ++a) {
            if (board[static_cast<size_t>(a - 0xE000)] != static_cast<uint8_t>(a * 5)) {
                return false;
            }
        }
        return true;
    }
};

// An adapter that stalls for good in the middle of AUTO PROGRAM: the finish
// cannot switch the supply off, and says so once; so does the unload. A
// run that ends cleanly, and the unload after it, say nothing of it.
TEST_F(AdapterLinkTest, ASupplyThatCouldNotBeSwitchedOffIsReported) {
    Ready("149");
    LoadCode();
    pty->adapter().ClearTrace();
    ASSERT_EQ(F_AutoProgram(0), 1);
    const std::string clean = TakeReport();
    EXPECT_EQ(Count(clean, kSupplyLine), 0u) << clean;
    EXPECT_EQ(Supply(), 0);
    const size_t requests = pty->adapter().RequestCount();
    ASSERT_GT(requests, 10u);

    sim::EmuFaults stall;
    // Far past every try, and past the connect the finish makes to switch
    // the supply off.
    stall.stall_ms = 5000;
    stall.stall_at = static_cast<uint32_t>(requests / 2);
    pty->adapter().SetFaults(stall);
    EXPECT_EQ(F_AutoProgram(0), 0);
    const std::string lost = TakeReport();
    EXPECT_EQ(Count(lost, kSupplyLine), 1u) << lost;
    EXPECT_LT(lost.find(kSupplyLine), lost.find(" --------------- FAILED !!! ------")) << lost;
    EXPECT_NE(Supply(), 0) << "the board is still powered: the line is true";

    LIB_Init(nullptr, 0);
    EXPECT_EQ(TakeReport(), kSupplyLine);
}

TEST_F(AdapterLinkTest, AnUnloadThatSwitchedTheSupplyOffSaysNothing) {
    Ready("149");
    ASSERT_EQ(F_Power_Target(1), 1);
    TakeReport();
    ASSERT_NE(Supply(), 0);
    LIB_Init(nullptr, 0);
    EXPECT_EQ(TakeReport(), "");
    EXPECT_EQ(Supply(), 0);
}

// Only the adapter's bootloader answers: selecting it fails, and the
// start-up names the reason; a host that never selects by ID finds its
// procedures failing at the open with the same words, each report ending
// with its verdict.
TEST_F(AdapterLinkTest, AnAdapterInItsBootloaderIsNamedAtTheConnect) {
    testsupport::WriteFile(dir.File("config.ini"), "VccIndex 4\r\n");
    sim::EmuFaults bootloader;
    bootloader.bootloader = true;
    pty->adapter().SetFaults(bootloader);
    ASSERT_GE(F_Check_KVU_access(0), 1);
    const int32_t id = F_Check_KVU_access(1);
    ASSERT_EQ(id, 20010107);
    EXPECT_EQ(F_Check_KVU_access(id), 0);
    EXPECT_EQ(F_Initialization(), 4);
    EXPECT_EQ(TakeReport(),
              "Connecting Programming Adapter ......\t failed\r\n" + kBootloaderText + "\r\n");
    EXPECT_EQ(core::Target.TargetErrorLog, kBootloaderText + "\r\n");
}

TEST_F(AdapterLinkTest, AHostThatNeverSelectsFindsTheBootloaderAtTheOpen) {
    testsupport::WriteFile(dir.File("config.ini"), "VccIndex 4\r\n");
    sim::EmuFaults bootloader;
    bootloader.bootloader = true;
    pty->adapter().SetFaults(bootloader);
    EXPECT_EQ(F_Initialization(), 4);
    TakeReport();
    core::Settings.Selected_UIF = "COM7";
    ASSERT_EQ(F_SetConfig(30, 2), 1);
    LoadCode();
    const std::string failed = " --------------- FAILED !!! -----------------\r\n";
    for (const auto& run : {+[] { return F_AutoProgram(0); }, +[] { return F_Memory_Erase(1); }}) {
        EXPECT_EQ(run(), 0);
        const std::string report = TakeReport();
        EXPECT_NE(
            report.find("=====================================\r\n" + kBootloaderText + "\r\n"),
            std::string::npos)
            << report;
        EXPECT_EQ(report.find("Programming adapter is not present."), std::string::npos) << report;
        EXPECT_TRUE(EndsWithOnly(report, failed)) << report;
    }
}

// The adapter unplugged and plugged in again between two procedures: the
// library keeps the interface open, so the next procedure's first request
// (the supply switched on, or, where the board has its own supply, the
// supply read) finds the link dead. The procedure opens the adapter again
// and passes, AUTO PROGRAM and a single step alike. With the cable still
// out it fails at the open as a missing adapter does, with no word of a
// low supply it never measured, the verdict last; once the adapter is back
// the next one passes.
TEST_F(AdapterLinkTest, TheFirstProcedureAfterAReplugPasses) {
    const std::string failed = " --------------- FAILED !!! -----------------\r\n";
    struct Case {
        const char* name;
        bool adapterPowers;
        bool autoProgram; // else the verify of the board programmed
    };
    const Case cases[] = {
        {"AUTO PROGRAM, the adapter powers", true, true},
        {"verify, the adapter powers", true, false},
        {"AUTO PROGRAM, the board's own supply", false, true},
        {"verify, the board's own supply", false, false},
    };
    Ready("149");
    LoadCode();
    pty->adapter().Locked([&] {
        pty->target().SetExternalSupply(3300);
        return 0;
    });
    const auto run = [](const Case& c) {
        return c.autoProgram ? F_AutoProgram(0) : F_Memory_Verify(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(F_SetConfig(2, c.adapterPowers ? 1 : 0), 1);
        ASSERT_EQ(F_AutoProgram(0), 1);
        TakeReport();
        ASSERT_EQ(core::Target.TargetInterfaceOpen, 1);

        pty->Stop();
        std::string error;
        ASSERT_TRUE(pty->Start(&error)) << error;
        if (c.autoProgram) {
            Blank();
            ASSERT_FALSE(BoardHoldsCode());
        }
        EXPECT_EQ(run(c), 1);
        const std::string first = TakeReport();
        EXPECT_NE(first.find(" -------- D O N E ---"), std::string::npos) << first;
        EXPECT_TRUE(BoardHoldsCode());

        pty->Stop();
        EXPECT_EQ(run(c), 0);
        const std::string out = TakeReport();
        EXPECT_NE(out.find("=====================================\r\n"
                           "Error\r\nProgramming adapter is not present.\r\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("Vcc"), std::string::npos) << out;
        EXPECT_EQ(out.find("JTAG communication"), std::string::npos) << out;
        EXPECT_TRUE(EndsWithOnly(out, failed)) << out;

        ASSERT_TRUE(pty->Start(&error)) << error;
        EXPECT_EQ(run(c), 1);
        const std::string back = TakeReport();
        EXPECT_NE(back.find(" -------- D O N E ---"), std::string::npos) << back;
    }
}

// One lost or damaged message at the places where the link's recovery
// differs: the first supply read's answer, a block-write command's answer
// and its bulk block, a verify's and a read's answer. Each costs at most one
// of the link's read time-outs; the run passes (the request asked again,
// or the segment written once more), or fails and says so. An answer that
// comes after the time-out, while nothing else was sent, is taken.
TEST_F(AdapterLinkTest, ALostOrDamagedMessageCostsOneTimeOutAtMost) {
    Ready("149");
    LoadCode();
    core::Settings.VerifyModeIndex = 1; // checksum and read back
    pty->adapter().SetFaults({});
    pty->adapter().ClearTrace();
    ASSERT_EQ(F_AutoProgram(0), 1);
    TakeReport();
    const sim::EmuTrace clean = pty->adapter().trace();
    auto first = [](const std::vector<uint16_t>& m, uint16_t what) {
        return static_cast<uint32_t>(std::find(m.begin(), m.end(), what) - m.begin());
    };
    auto last = [](const std::vector<uint16_t>& m, uint16_t what) {
        return static_cast<uint32_t>(m.rend() - std::find(m.rbegin(), m.rend(), what) - 1);
    };
    struct Place {
        const char* what;
        bool reply;
        uint32_t at;
    };
    const std::vector<uint16_t>& replies = clean.reply_messages;
    const std::vector<uint16_t>& requests = clean.request_messages;
    const Place places[] = {
        {"the first supply read's answer", true, first(replies, 29)},
        {"a block-write command's answer", true, first(replies, 15)},
        {"a bulk acknowledgement", true, first(replies, sim::kEmuBulkMessage)},
        {"the last verify's answer", true, last(replies, 20)},
        {"the last read's answer", true, last(replies, 13)},
        {"the first supply read", false, first(requests, 29)},
        {"a block-write command", false, first(requests, 15)},
        {"a bulk block", false, first(requests, sim::kEmuBulkMessage)},
        {"the last verify", false, last(requests, 20)},
    };
    for (const Place& p : places) {
        ASSERT_LT(p.at, p.reply ? replies.size() : requests.size()) << p.what;
        for (const sim::EmuSpoil spoil : {sim::EmuSpoil::kDrop, sim::EmuSpoil::kCut,
                                          sim::EmuSpoil::kFlip, sim::EmuSpoil::kDelay}) {
            SCOPED_TRACE(std::string(p.what) + ", spoil " +
                         std::to_string(static_cast<int>(spoil)));
            sim::EmuFaults f;
            // After the read's time-out (150 ms and 10 ms a byte), before
            // the next try's.
            f.late_ms = 260;
            (p.reply ? f.reply_faults : f.request_faults).push_back({spoil, p.at});
            // A run that took a second time-out, or ended before its fault,
            // is asked again: on a loaded machine the emulated adapter's own
            // answers can come late. Every try must end honestly.
            uint32_t timeouts = 0;
            bool landed = false;
            std::string report;
            for (int t = 0; t < 3; ++t) {
                const uint32_t before = debugif::UifLink.read_timeouts;
                pty->adapter().SetFaults(f);
                const int32_t r = F_AutoProgram(0);
                report = TakeReport();
                timeouts = debugif::UifLink.read_timeouts - before;
                EXPECT_TRUE(r == 1 ||
                            report.find(" --------------- FAILED !!! ") != std::string::npos)
                    << r << "\n"
                    << report;
                landed = pty->adapter().faults().reply_faults.empty() &&
                         pty->adapter().faults().request_faults.empty();
                if (p.at == first(replies, 29) && p.reply && spoil == sim::EmuSpoil::kDrop &&
                    timeouts <= 1) {
                    EXPECT_EQ(r, 1) << report;
                }
                while (!pty->Quiet()) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                pty->adapter().SetFaults({});
                // What the run left owed is let go, as the time between two
                // boards does.
                platform::SleepMilliseconds(debugif::LinkTiming.late_answer_limit_ms + 1);
                if (timeouts <= 1 && landed) {
                    break;
                }
            }
            EXPECT_LE(timeouts, 1u) << report;
            EXPECT_TRUE(landed) << "the spoil did not land\n" << report;
        }
    }
}

} // namespace
} // namespace api_test
