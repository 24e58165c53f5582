// Quillbay's AUTO PROGRAM through its binding of the debug library, built
// with the link's time-outs cut short, over a pseudo-terminal to the
// emulated adapter with an F1121A. Every message of a clean cycle, each way
// (the adapter's answers, the host's requests), is flipped, cut, dropped,
// duplicated or delayed past the host's time-out in turn, under Fast and
// Standard verify; then, with a bit of the last bulk block flipped on its
// way to the flash, every pair of a late answer and a lost one over the
// verify phase. The board read back afterwards is the judge: no run passes
// with a byte other than the image's, none changes the information memory,
// and each leaves the supply off or says in its report that it could not
// switch it off.

#include "core/debug_lib.h"
#include "core/target_connect.h"
#include "platform/module_path.h"
#include "sim/emu_adapter.h"
#include "sim/emu_board.h"
#include "sim/emu_pty.h"
#include "sim/emu_target_handler.h"
#include "tests/gui/actions_fixture.h"
#include "tests/support/link_sweep.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace guitest {
namespace {

using testsupport::kSweepImageSize;
using testsupport::kSweepImageStart;
using testsupport::kSweepInfoSize;
using testsupport::kSweepInfoStart;

const char* const kSupplyLine = "Target supply could not be switched off - disconnect the target.";
const char* const kBoard = "1121A";

enum class Verify { kFast, kStandard };

// The target's handler, which can leave one bit of the last segment
// unprogrammed (0xFEFB): once armed, at the first verify or read after a
// write into that segment.
class WrongByteHandler final : public sim::EmuCommandHandler {
public:
    WrongByteHandler(sim::EmuCommandHandler& inner, sim::SimTarget& board)
        : inner_(inner), board_(board) {}
    sim::EmuReply OnCommand(const sim::EmuRequest& request) override {
        if (armed && request.id == 14 && !request.params.empty() &&
            request.params[0] >= kLastSegment) {
            written_ = true;
        }
        if (armed && written_ && (request.id == 20 || request.id == 13)) {
            board_.PokeRange(kWrong, {static_cast<uint8_t>(board_.Peek(kWrong) ^ 0x01)});
            armed = false;
            written_ = false;
        }
        return inner_.OnCommand(request);
    }
    sim::EmuBulkAck OnBulkBlock(const sim::EmuBulkBlock& block) override {
        if (armed && block.address >= kLastSegment) {
            written_ = true;
        }
        return inner_.OnBulkBlock(block);
    }

    // Read and set under the adapter's lock.
    bool armed = false;

private:
    static constexpr uint32_t kLastSegment = 0xFE00;
    static constexpr uint32_t kWrong = 0xFEFB;
    sim::EmuCommandHandler& inner_;
    sim::SimTarget& board_;
    bool written_ = false;
};

class LinkSweepTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        std::filesystem::create_directory(adapters_.path() / "adapters");
        ::setenv("QUILL_EMULATED_ADAPTERS", adapters_.File("adapters").c_str(), 1);
        // The library's own time-outs: read total, interval, quiet gap,
        // quiet limit, how long an answer may still come.
        char timing[80];
        std::snprintf(timing, sizeof timing, "%u,%u,%u,%u,%u", testsupport::kSweepReadTotalMs,
                      testsupport::kSweepIntervalMs, testsupport::kSweepQuietMs, 1000u, 800u);
        ::setenv("QUILL_TEST_LINK_TIMING", timing, 1);
        sim::EmuSelectDeviceNamed(board_, kBoard);
        std::string error;
        ASSERT_TRUE(server_.Start(adapters_.File("adapters"), "COM251", &error)) << error;
        core::DebugApiUse(nullptr);
    }
    void TearDown() override {
        server_.Stop();
        ::unsetenv("QUILL_EMULATED_ADAPTERS");
        ActionsTest::TearDown();
        ::unsetenv("QUILL_TEST_LINK_TIMING");
    }

    void Configure(Verify verify) {
        Config(std::string("CommPortIndex 3\r\nSelected_UIF\t\tCOM251\r\nAdapterIndex 1\r\n") +
               "MSP430DLL1 " + SHORT_LINK_LIBRARY + "\r\nFlashEraseModeIndex 2\r\n" +
               "VerifyModeIndex " + (verify == Verify::kFast ? "2" : "1") + "\r\n");
    }

    // Inside the window: the device selected, the image loaded, one clean
    // cycle traced.
    void Prepare(ui::Driver& d) {
        core::Settings.SelectedProcessorIndex = DeviceRowNamed(kBoard);
        core::DeviceSelectByIndex();
        const std::vector<uint8_t> image = testsupport::SweepImage();
        std::string text;
        char line[16];
        for (uint32_t i = 0; i < kSweepImageSize; ++i) {
            if (i % 16 == 0) {
                std::snprintf(line, sizeof line, "@%04X\n", kSweepImageStart + i);
                text += line;
            }
            std::snprintf(line, sizeof line, "%02X%s", image[i], i % 16 == 15 ? "\n" : " ");
            text += line;
        }
        text += "q\n";
        ASSERT_EQ(gui::CodeFileReadAndReport(0, CodeFile("sweep.txt", text)), 1);
        Fresh();
        adapter_.SetFaults({});
        adapter_.ClearTrace();
        d.Click(1001);
        const std::string report = d.Target().GetItemText(1026);
        ASSERT_TRUE(Done(report)) << report;
        ASSERT_EQ(core::DebugLib.loadedPath, SHORT_LINK_LIBRARY);
        clean_ = adapter_.trace();
    }

    // One faulted AUTO PROGRAM; "" when it is sound, else what it broke.
    std::string FaultedRun(ui::Driver& d, const sim::EmuFaults& faults, bool* landed) {
        Fresh();
        adapter_.SetFaults(faults);
        for (int i = 0; i < 8; ++i) {
            session().Boxes().Answer(platform::IDNO);
        }
        d.Click(1001);
        session().Boxes().Clear();
        const std::string report = d.Target().GetItemText(1026);
        last_report_ = report;
        const sim::EmuFaults left = adapter_.faults();
        *landed = left.reply_faults.empty() && left.request_faults.empty();
        while (!server_.Quiet()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        adapter_.SetFaults({});
        testsupport::SweepRun run;
        run.passed = Done(report);
        adapter_.Locked([&] {
            run.flash = board_.PeekRange(kSweepImageStart, kSweepImageSize);
            run.info = board_.PeekRange(kSweepInfoStart, kSweepInfoSize);
            run.supply_mv = board_.AdapterSupply();
            return 0;
        });
        run.supply_line = report.find(kSupplyLine) != std::string::npos;
        std::string breach = testsupport::SweepBreach(run);
        if (!breach.empty()) {
            breach += "\n" + report;
        }
        return breach;
    }

    // The board as before any run: other bytes where the image goes, the
    // information memory's own bytes.
    void Fresh() {
        adapter_.Locked([&] {
            board_.PokeRange(kSweepImageStart, std::vector<uint8_t>(kSweepImageSize, 0x00));
            board_.PokeRange(kSweepInfoStart, testsupport::SweepInfo());
            return 0;
        });
    }

    testsupport::TempDir adapters_;
    sim::SimTarget board_;
    sim::EmuTargetHandler target_{board_};
    WrongByteHandler handler_{target_, board_};
    sim::EmuAdapter adapter_{handler_, sim::EmuLink::kSerial};
    sim::EmuPtyServer server_{adapter_};
    sim::EmuTrace clean_;
    std::string last_report_;
};

// Parameters: reply (0) or request (1), the kind, the verify mode, the shard.
using SingleParam = std::tuple<int, int, Verify, int>;
constexpr int kSingleShards = 2;

class SingleLinkSweepTest : public LinkSweepTest,
                            public ::testing::WithParamInterface<SingleParam> {};

TEST_P(SingleLinkSweepTest, NoRunPassesWrongOrChangesTheInformationMemory) {
    const auto [way, kind, verify, shard] = GetParam();
    const testsupport::SweepKind& k = testsupport::kSweepKinds[kind];
    Configure(verify);
    Run([&](ui::Driver& d) {
        ASSERT_NO_FATAL_FAILURE(Prepare(d));
        const size_t count =
            way == 0 ? clean_.reply_messages.size() : clean_.request_messages.size();
        ASSERT_GT(count, 20u);
        for (uint32_t n = static_cast<uint32_t>(shard); n < count; n += kSingleShards) {
            sim::EmuFaults f;
            f.late_ms = testsupport::kSweepLateMs;
            (way == 0 ? f.reply_faults : f.request_faults).push_back({k.spoil, n});
            bool landed = false;
            for (int t = 0; t < testsupport::kSweepLandTries && !landed; ++t) {
                EXPECT_EQ(FaultedRun(d, f, &landed), "")
                    << k.name << (way == 0 ? " reply " : " request ") << n;
            }
            EXPECT_TRUE(landed) << k.name << " at " << n << "\n" << last_report_;
        }
    });
}

std::string SingleName(const ::testing::TestParamInfo<SingleParam>& info) {
    const auto [way, kind, verify, shard] = info.param;
    return testsupport::SweepSingleName(way, kind, verify == Verify::kFast, shard);
}

INSTANTIATE_TEST_SUITE_P(Messages, SingleLinkSweepTest,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Range(0, testsupport::kSweepKindCount),
                                            ::testing::Values(Verify::kFast, Verify::kStandard),
                                            ::testing::Range(0, kSingleShards)),
                         SingleName);

// Parameters: the verify mode, the shard of late answers.
using PairParam = std::tuple<Verify, int>;
constexpr int kPairShards = 6;

class PairLinkSweepTest : public LinkSweepTest, public ::testing::WithParamInterface<PairParam> {};

// One bit of the last segment left unprogrammed, so that it holds a wrong
// byte: every cycle must fail, whichever answer of the verify phase comes
// late and whichever is lost.
TEST_P(PairLinkSweepTest, ALateAnswerAndALostOneNeverPassAWrongByte) {
    const auto [verify, shard] = GetParam();
    Configure(verify);
    Run([&](ui::Driver& d) {
        ASSERT_NO_FATAL_FAILURE(Prepare(d));
        const auto [first, last] = testsupport::VerifyPhase(clean_);
        ASSERT_GT(last, first + 8);
        for (uint32_t late = first + static_cast<uint32_t>(shard); late <= last;
             late += kPairShards) {
            for (uint32_t lost = first; lost <= last + 3; ++lost) {
                if (lost == late) {
                    continue;
                }
                sim::EmuFaults f;
                f.late_ms = testsupport::kSweepLateMs;
                f.reply_faults.push_back({sim::EmuSpoil::kDelay, late});
                f.reply_faults.push_back({sim::EmuSpoil::kDrop, lost});
                adapter_.Locked([&] { return handler_.armed = true; });
                bool landed = false;
                EXPECT_EQ(FaultedRun(d, f, &landed), "") << "late " << late << ", lost " << lost;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(VerifyPhase, PairLinkSweepTest,
                         ::testing::Combine(::testing::Values(Verify::kFast, Verify::kStandard),
                                            ::testing::Range(0, kPairShards)),
                         [](const ::testing::TestParamInfo<PairParam>& info) {
                             return std::string(std::get<0>(info.param) == Verify::kFast
                                                    ? "Fast_"
                                                    : "Standard_") +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
} // namespace guitest
