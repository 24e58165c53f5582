// Answers on the serial link tied to their own requests, in process over a
// pseudo-terminal with the link's time-outs cut short:
// - a verify answer that comes after its time-out, while the answer of the
//   verify after it is lost, never passes that later verify: the flash has
//   a flipped bit there, and the cycle must fail;
// - a block write whose command the adapter never took never sends the
//   image unconfirmed: an image that holds the bytes of a frame (a write of
//   DE AD BE EF at 0x1000) is never carried out by the adapter, and the
//   information memory keeps its bytes.

#include "core/settings.h"
#include "debugif/link_timing.h"
#include "debugif/uif_link_state.h"
#include "sim/emu_adapter.h"
#include "tests/debugapi/debugapi_fixture.h"
#include "tests/debugapi/program_cycle.h"
#include "tests/support/link_sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace debugapi_test {
namespace {

constexpr uint8_t kVerify = 20;
constexpr uint8_t kBlockWrite89 = 15;

// A 2-byte read waits this plus 20 ms; a late answer comes half a time-out
// after that.
constexpr uint32_t kReadTotalMs = 100;
constexpr uint32_t kLateMs = 180;

void ShortenTimeouts() {
    debugif::LinkTiming.serial_read_total_ms = kReadTotalMs;
    debugif::LinkTiming.serial_read_interval_ms = 20;
    debugif::LinkTiming.quiet_gap_ms = 20;
    debugif::LinkTiming.quiet_limit_ms = 400;
}

// Where messages of a kind stand in a trace's list.
std::vector<uint32_t> IndexesOf(const std::vector<uint16_t>& messages, uint16_t what) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < messages.size(); ++i) {
        if (messages[i] == what) {
            out.push_back(static_cast<uint32_t>(i));
        }
    }
    return out;
}

class LinkAnswerTest : public ::testing::Test {
protected:
    void TearDown() override { debugif::LinkTiming.Reset(); }
};

// The verify of the last segment but one answers after its time-out; the
// host asks again and is answered; then the last segment's verify, whose
// flash holds a flipped bit, has its answer lost. The late answer comes
// while the host waits for that one, and must not pass it. The bit flips
// after the write was checked, so that the verify alone stands between it
// and a pass.
TEST_F(LinkAnswerTest, ALateVerifyAnswerNeverPassesTheNextVerify) {
    ApiBench b(Route::kInProcessPty, kCycleBoard);
    ASSERT_TRUE(b.ok()) << b.error();
    ShortenTimeouts();
    ASSERT_TRUE(ProgramCycleSetup(b));
    b.emu().ClearTrace();
    ASSERT_EQ(ProgramCycle(VerifyMode::kFast), "");
    const sim::EmuTrace clean = b.emu().adapter.trace();
    const std::vector<uint32_t> verifies = IndexesOf(clean.reply_messages, kVerify);
    ASSERT_GE(verifies.size(), 2u);

    sim::EmuFaults f;
    f.late_ms = kLateMs;
    const uint32_t late = verifies[verifies.size() - 2];
    f.reply_faults.push_back({sim::EmuSpoil::kDelay, late});
    // After the late one: the answer to its second try, the last segment's
    // announcement, then its verify. Without the second try, the clean run
    // answered the last verify one message earlier.
    f.reply_faults.push_back({sim::EmuSpoil::kDrop, late + 3});
    ASSERT_EQ(verifies.back(), late + 2) << "the last verify follows its announcement";
    // The last segment's verify, by its address and length (the checksum
    // it asks for differs from run to run).
    std::vector<uint32_t> last;
    for (const sim::EmuRequest& r : clean.requests) {
        if (r.id == kVerify && r.params.size() >= 2) {
            last.assign(r.params.begin(), r.params.begin() + 2);
        }
    }
    ASSERT_FALSE(last.empty());
    b.emu().ClearTrace();
    const uint32_t timeouts = debugif::UifLink.read_timeouts;
    b.emu().SetFaults(f);
    const uint32_t flipped = 0xFEFB;
    const std::string result = ProgramCycle(VerifyMode::kFast, [&] {
        const Bytes held = b.Peek(flipped, 1);
        b.Poke(flipped, {static_cast<uint8_t>(held[0] ^ 0x10)});
    });
    EXPECT_EQ(result.rfind("verify checksum = ", 0), 0u) << result;
    EXPECT_NE(ProgramCycleFlashDifference(b), "") << "the flip landed in the flash";
    const sim::EmuFaults left = b.emu().adapter.faults();
    EXPECT_TRUE(left.request_faults.empty() && left.reply_faults.empty()) << "every fault landed";
    // They landed on verify answers: the late one, and the last segment's.
    const sim::EmuTrace faulted = b.emu().adapter.trace();
    ASSERT_GT(faulted.reply_messages.size(), late + 3);
    EXPECT_EQ(faulted.reply_messages[late], kVerify);
    EXPECT_EQ(faulted.reply_messages[late + 3], kVerify);
    // The late answer came after its request's time-out, and while the host
    // waited for the last verify's: the host did not take it for that one,
    // but asked again.
    EXPECT_GE(debugif::UifLink.read_timeouts - timeouts, 1u);
    const auto last_sent =
        std::count_if(faulted.requests.begin(), faulted.requests.end(), [&](const auto& r) {
            return r.id == kVerify && r.params.size() >= 2 &&
                   std::equal(last.begin(), last.end(), r.params.begin());
        });
    EXPECT_GE(last_sent, 2) << "the last verify went out once";
}

// A write of one segment whose bytes hold frames of their own: a write of
// DE AD BE EF at 0x1000, twice (the second after a lone flag, so that it
// stands whatever state the adapter's framing is in).
Bytes FramedImage() {
    Bytes data(512);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(0x20 + (i * 5) % 0x50); // never a flag or an escape
    }
    const Bytes framed = testsupport::InfoWriteFrame();
    std::copy(framed.begin(), framed.end(), data.begin() + 40);
    data[200] = 0x7E;
    std::copy(framed.begin(), framed.end(), data.begin() + 201);
    return data;
}

// The first block-write frame is spoiled on its way, so that the adapter
// never takes the command. Whatever the host does about it, no byte of the
// image reaches the adapter outside a frame of the host's own, and the
// write is made once more, framed. An image that holds a frame never goes
// unframed at all.
TEST_F(LinkAnswerTest, AnImageIsNeverSentToAnAdapterThatDidNotTakeTheBlockWrite) {
    Bytes plain(512);
    for (size_t i = 0; i < plain.size(); ++i) {
        plain[i] = static_cast<uint8_t>(i * 3);
    }
    for (const bool framed : {true, false}) {
        for (const sim::EmuSpoil spoil :
             {sim::EmuSpoil::kDrop, sim::EmuSpoil::kFlip, sim::EmuSpoil::kCut}) {
            SCOPED_TRACE(std::string(framed ? "framed image, " : "plain image, ") +
                         std::to_string(static_cast<int>(spoil)));
            ApiBench b(Route::kInProcessPty, "149");
            ASSERT_TRUE(b.ok()) << b.error();
            ShortenTimeouts();
            ASSERT_EQ(b.Connect(), 0) << b.LastError();
            const Bytes info = b.Peek(0x1000, 0x100);
            ASSERT_EQ(b.api().Erase(0, 0xF000, 2), 0) << b.LastError();
            Bytes image = framed ? FramedImage() : plain;
            b.emu().ClearTrace();
            sim::EmuFaults f;
            f.request_faults.push_back({spoil, 0});
            b.emu().SetFaults(f);
            const int32_t r = b.api().Memory(0xF000, reinterpret_cast<char*>(image.data()), 512, 0);
            EXPECT_EQ(b.Peek(0x1000, 0x100), info) << "information memory changed";
            const sim::EmuTrace t = b.emu().adapter.trace();
            for (const sim::EmuRequest& req : t.requests) {
                EXPECT_FALSE(req.id == 14 && !req.params.empty() && req.params[0] == 0x1000)
                    << "the adapter carried out a frame of the image";
            }
            EXPECT_TRUE(t.bulk_blocks.empty()) << "a block of the image went out unframed";
            // The command went out once (or not at all): the frames the
            // adapter saw from flag to flag, spoiled ones too.
            const auto commands =
                std::count_if(t.frames.begin(), t.frames.end(), [](const Bytes& raw) {
                    return raw.size() > 2 && raw[1] == kBlockWrite89 && raw[2] == 2;
                });
            EXPECT_LE(commands, framed ? 0 : 1);
            // Nothing of the image went out unframed, so the write is made
            // once more, and passes.
            EXPECT_EQ(r, 0) << b.LastError();
            EXPECT_EQ(b.Peek(0xF000, 512), image);
            b.emu().SetFaults({});
            b.api().Close(1);
        }
    }
}

} // namespace
} // namespace debugapi_test
