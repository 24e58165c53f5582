// Quillcore's AUTO PROGRAM over its own debug interface, a pseudo-terminal
// and the emulated adapter with an F1121A, the link's time-outs cut short.
// Every message of a clean cycle, each way (the adapter's answers, the
// host's requests), is flipped, cut, dropped, duplicated or delayed past
// the host's time-out in turn, under Fast and Standard verify. Then, with a
// bit of the last segment flipped on its way to the flash, every pair of a
// late answer and a lost one over the verify phase. The board read back
// afterwards is the judge: no run passes with a byte other than the
// image's, none changes the information memory, and each leaves the supply
// off or says in its report that it could not switch it off.

#include "core/settings.h"
#include "debugif/link_timing.h"
#include "debugif/uif_link_state.h"
#include "tests/api/procedure_paths.h"
#include "tests/support/link_sweep.h"

#include <chrono>
#include <thread>

namespace api_test {
namespace {

using testsupport::kSweepImageSize;
using testsupport::kSweepImageStart;
using testsupport::kSweepInfoSize;
using testsupport::kSweepInfoStart;

const char* const kSupplyLine = "Target supply could not be switched off - disconnect the target.";

enum class Verify { kFast, kStandard };

class LinkFaultSweep {
public:
    LinkFaultSweep(PtyAdapter& pty, Verify verify) : pty_(pty), verify_(verify) {}

    // The link's time-outs cut short; before the port opens, which takes
    // them.
    static void ShortenTimeouts() {
        debugif::LinkTiming.serial_read_total_ms = testsupport::kSweepReadTotalMs;
        debugif::LinkTiming.serial_read_interval_ms = testsupport::kSweepIntervalMs;
        debugif::LinkTiming.quiet_gap_ms = testsupport::kSweepQuietMs;
        debugif::LinkTiming.quiet_limit_ms = 1000;
        debugif::LinkTiming.bootloader_probe_delay_ms = 1;
    }

    // On the pseudo-terminal, ready, with the image loaded; one clean cycle.
    void Start() {
        core::Settings.FlashEraseModeIndex = 2; // main memory
        core::Settings.VerifyModeIndex = verify_ == Verify::kFast ? 2 : 1;
        F_Clr_Code_Buffer();
        const std::vector<uint8_t> image = testsupport::SweepImage();
        for (uint32_t i = 0; i < kSweepImageSize; ++i) {
            F_Put_Byte_to_Code_Buffer(static_cast<int32_t>(kSweepImageStart + i), image[i]);
        }
        Fresh();
        Adapter().SetFaults({});
        Adapter().ClearTrace();
        ASSERT_EQ(F_AutoProgram(0), 1) << TakeReport();
        TakeReport();
        clean_ = Adapter().trace();
    }

    const sim::EmuTrace& clean() const { return clean_; }
    const std::string& last_report() const { return last_report_; }
    sim::EmuAdapter& Adapter() { return pty_.adapter(); }
    sim::SimTarget& Board() { return pty_.target(); }

    // One faulted cycle; "" when it is sound, else what it broke. Notes the
    // time-outs it cost and its time.
    std::string Run(const sim::EmuFaults& faults, uint32_t* timeouts, double* seconds,
                    bool* landed) {
        Fresh();
        const uint32_t before = debugif::UifLink.read_timeouts;
        const auto start = std::chrono::steady_clock::now();
        Adapter().SetFaults(faults);
        testsupport::SweepRun run;
        run.passed = F_AutoProgram(0) == 1;
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        *timeouts = debugif::UifLink.read_timeouts - before;
        const std::string report = TakeReport();
        last_report_ = report;
        const sim::EmuFaults left = Adapter().faults();
        *landed = left.reply_faults.empty() && left.request_faults.empty();
        // What is held back arrives, before the board is looked at.
        while (!pty_.Quiet()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Adapter().SetFaults({});
        Adapter().Locked([&] {
            run.flash = Board().PeekRange(kSweepImageStart, kSweepImageSize);
            run.info = Board().PeekRange(kSweepInfoStart, kSweepInfoSize);
            run.supply_mv = Board().AdapterSupply();
            return 0;
        });
        run.supply_line = report.find(kSupplyLine) != std::string::npos;
        std::string breach = testsupport::SweepBreach(run);
        if (!breach.empty()) {
            breach += "\n" + report;
        }
        return breach;
    }

private:
    // The board as before any run: other bytes where the image goes, so
    // that a pass must have written; the information memory's own bytes;
    // no supply. Owed answers of the last run are let go, as the time
    // between two boards does.
    void Fresh() {
        Adapter().Locked([&] {
            Board().PokeRange(kSweepImageStart, std::vector<uint8_t>(kSweepImageSize, 0x00));
            Board().PokeRange(kSweepInfoStart, testsupport::SweepInfo());
            return 0;
        });
        platform::SleepMilliseconds(debugif::LinkTiming.late_answer_limit_ms + 1);
    }

    PtyAdapter& pty_;
    Verify verify_;
    sim::EmuTrace clean_;
    std::string last_report_;
};

// Parameters: reply (0) or request (1), the kind, the verify mode, the shard.
using SingleParam = std::tuple<int, int, Verify, int>;
constexpr int kSingleShards = 2;

class SingleFaultSweepTest : public RoadFixture<SingleParam> {
protected:
    void TearDown() override {
        RoadFixture<SingleParam>::TearDown();
        debugif::LinkTiming.Reset();
    }
};

TEST_P(SingleFaultSweepTest, NoRunPassesWrongOrChangesTheInformationMemory) {
    const auto [way, kind, verify, shard] = GetParam();
    Up(Road::Pty);
    LinkFaultSweep::ShortenTimeouts();
    Ready("1121A");
    LinkFaultSweep sweep(*pty, verify);
    ASSERT_NO_FATAL_FAILURE(sweep.Start());
    const testsupport::SweepKind& k = testsupport::kSweepKinds[kind];
    const size_t count =
        way == 0 ? sweep.clean().reply_messages.size() : sweep.clean().request_messages.size();
    ASSERT_GT(count, 20u);
    testsupport::SweepWorst worst;
    for (uint32_t n = static_cast<uint32_t>(shard); n < count; n += kSingleShards) {
        sim::EmuFaults f;
        f.late_ms = testsupport::kSweepLateMs;
        (way == 0 ? f.reply_faults : f.request_faults).push_back({k.spoil, n});
        uint32_t timeouts = 0;
        double seconds = 0;
        bool landed = false;
        for (int t = 0; t < testsupport::kSweepLandTries && !landed; ++t) {
            const std::string breach = sweep.Run(f, &timeouts, &seconds, &landed);
            EXPECT_EQ(breach, "") << k.name << (way == 0 ? " reply " : " request ") << n;
        }
        EXPECT_TRUE(landed) << k.name << " at " << n << "\n" << sweep.last_report();
        worst.Note(timeouts, seconds, n);
    }
    RecordProperty("worst_timeouts", static_cast<int>(worst.timeouts));
    RecordProperty("worst_ms", static_cast<int>(worst.seconds * 1000));
    RecordProperty("worst_at", static_cast<int>(worst.at));
}

std::string SingleName(const ::testing::TestParamInfo<SingleParam>& info) {
    const auto [way, kind, verify, shard] = info.param;
    return testsupport::SweepSingleName(way, kind, verify == Verify::kFast, shard);
}

INSTANTIATE_TEST_SUITE_P(Messages, SingleFaultSweepTest,
                         ::testing::Combine(::testing::Values(0, 1),
                                            ::testing::Range(0, testsupport::kSweepKindCount),
                                            ::testing::Values(Verify::kFast, Verify::kStandard),
                                            ::testing::Range(0, kSingleShards)),
                         SingleName);

// Parameters: the verify mode, the shard of late answers.
using PairParam = std::tuple<Verify, int>;
constexpr int kPairShards = 6;

class PairFaultSweepTest : public RoadFixture<PairParam> {
protected:
    void TearDown() override {
        RoadFixture<PairParam>::TearDown();
        debugif::LinkTiming.Reset();
    }
};

// A bit of the last bulk block flipped on its way, so that its segment
// holds a wrong byte: every cycle must fail, whichever answer of the
// verify phase comes late and whichever is lost.
TEST_P(PairFaultSweepTest, ALateAnswerAndALostOneNeverPassAWrongByte) {
    const auto [verify, shard] = GetParam();
    Up(Road::Pty);
    LinkFaultSweep::ShortenTimeouts();
    Ready("1121A");
    LinkFaultSweep sweep(*pty, verify);
    ASSERT_NO_FATAL_FAILURE(sweep.Start());
    const auto [first, last] = testsupport::VerifyPhase(sweep.clean());
    ASSERT_GT(last, first + 8);
    const std::vector<uint16_t>& requests = sweep.clean().request_messages;
    const auto block = std::find(requests.rbegin(), requests.rend(), sim::kEmuBulkMessage);
    ASSERT_NE(block, requests.rend());
    const uint32_t flip = static_cast<uint32_t>(requests.rend() - block - 1);
    int32_t runs = 0;
    for (uint32_t late = first + static_cast<uint32_t>(shard); late <= last; late += kPairShards) {
        // The lost answer anywhere in the phase, which the retries the
        // late one costs push a few answers on.
        for (uint32_t lost = first; lost <= last + 3; ++lost) {
            if (lost == late) {
                continue;
            }
            sim::EmuFaults f;
            f.late_ms = testsupport::kSweepLateMs;
            f.request_faults.push_back({sim::EmuSpoil::kFlip, flip});
            f.reply_faults.push_back({sim::EmuSpoil::kDelay, late});
            f.reply_faults.push_back({sim::EmuSpoil::kDrop, lost});
            uint32_t timeouts = 0;
            double seconds = 0;
            bool landed = false;
            EXPECT_EQ(sweep.Run(f, &timeouts, &seconds, &landed), "")
                << "late " << late << ", lost " << lost;
            ++runs;
        }
    }
    RecordProperty("runs", runs);
}

INSTANTIATE_TEST_SUITE_P(VerifyPhase, PairFaultSweepTest,
                         ::testing::Combine(::testing::Values(Verify::kFast, Verify::kStandard),
                                            ::testing::Range(0, kPairShards)),
                         [](const ::testing::TestParamInfo<PairParam>& info) {
                             return std::string(std::get<0>(info.param) == Verify::kFast
                                                    ? "Fast_"
                                                    : "Standard_") +
                                    std::to_string(std::get<1>(info.param));
                         });

} // namespace
} // namespace api_test
