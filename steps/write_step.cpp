#include "core/flash_state.h"
#include "core/flash_write.h"
#include "core/memory_map.h"
#include "core/segment_table.h"
#include "steps/step_texts.h"
#include "steps/steps.h"

#include <algorithm>
#include <cstdio>

namespace steps {

namespace {

// Blocks written one after the other are checked in the part together, up
// to this many bytes: one compare costs a round trip whatever its length.
constexpr int32_t kCheckSpan = 8192;

// Writes the blocks of the programming image and checks them in the part;
// the error box names where a failed one starts (for a check, the segment
// where the part differs). An empty block passes untouched.
class BlockWriter {
public:
    BlockWriter(StepPort& port, const StepOptions& options, int32_t total,
                core::ByteAccount* account)
        : port_(port), options_(options), total_(total), account_(account) {}

    // covered: the segments the block spans, for the bar.
    bool WriteBlock(int32_t start, int32_t length, int32_t covered) {
        covered_ += covered;
        if (length <= 0) {
            return true;
        }
        attempted_ = true;
        // A gap ends what is checked together.
        if (pendingLength_ > 0 && start != pendingStart_ + pendingLength_ && !Check()) {
            return false;
        }
        const int32_t r = core::TargetSendImageBlock(start, length);
        if (r != core::kWriteOk) {
            Failed(start);
            return false;
        }
        if (pendingLength_ == 0) {
            pendingStart_ = start;
        }
        pendingLength_ += length;
        if (pendingLength_ >= kCheckSpan && !Check()) {
            return false;
        }
        ++blocks_;
        if (options_.supplyRecheckEvery > 0 && blocks_ % options_.supplyRecheckEvery == 0) {
            port_.SupplyRead();
        }
        port_.Progress(covered_ * 100 / total_ + 1);
        return true;
    }

    // The blocks written since the last check, checked in the part.
    bool Check() {
        if (pendingLength_ == 0) {
            return true;
        }
        const int32_t start = pendingStart_;
        const int32_t length = pendingLength_;
        pendingLength_ = 0;
        const int32_t r = core::TargetImageCheck(start, length);
        if (r != core::kWriteOk) {
            mismatch_ = r == core::kWriteMismatch;
            Failed(mismatch_ ? SegmentStartOf(core::FlashOps.mismatch.at, start) : start);
            return false;
        }
        // The part was found to hold the blocks.
        if (account_ != nullptr) {
            account_->Checked(start, length);
        }
        return true;
    }

    bool attempted() const { return attempted_; }
    // The write failed as the part holds other data than written.
    bool mismatch() const { return mismatch_; }

private:
    void Failed(int32_t address) {
        char text[96];
        std::snprintf(text, sizeof text,
                      " Flash Write Error !!! \r\n\r\n Segment Address - 0x%4.4X   ",
                      static_cast<unsigned>(address));
        port_.Message("Error", text, MessageStyle::Error);
    }
    // The start of the segment that holds address (else otherwise).
    static int32_t SegmentStartOf(int32_t address, int32_t otherwise) {
        const core::SegmentTableState& table = core::SegmentTable;
        for (int32_t i = 0; i < table.count; ++i) {
            const core::MemorySegment& seg = table.segments[i];
            if (address >= seg.start && address <= seg.end) {
                return seg.start;
            }
        }
        return otherwise;
    }

    StepPort& port_;
    const StepOptions& options_;
    int32_t total_;
    int32_t covered_ = 0;
    core::ByteAccount* account_;
    int32_t pendingStart_ = 0;
    int32_t pendingLength_ = 0;
    int32_t blocks_ = 0;
    bool attempted_ = false;
    bool mismatch_ = false;
};

} // namespace

WriteOutcome WriteSegments(StepPort& port, const StepOptions& options, core::ByteAccount* account) {
    port.Report(kWriteLine);
    const core::SegmentTableState& table = core::SegmentTable;
    const int32_t count = table.count;
    int32_t total = 1;
    for (int32_t i = 0; i < count; ++i) {
        total += table.segments[i].needsWrite != 0 ? 1 : 0;
    }
    BlockWriter writer(port, options, total, account);
    // The information segments always go one by one.
    const int32_t single =
        options.groupMainSegments ? std::min(core::MemoryMap.active.infoSegments, count) : count;
    bool ok = true;
    for (int32_t i = 0; i < single && ok; ++i) {
        const core::MemorySegment& s = table.segments[i];
        if (s.needsWrite != 0) {
            ok = writer.WriteBlock(s.start, s.length, 1);
        }
    }
    const int32_t group = std::max(total / 10, 4);
    for (int32_t first = single; first < count && ok; first += group) {
        const int32_t last = std::min(first + group, count);
        bool whole = true;
        int32_t length = 0;
        for (int32_t i = first; i < last; ++i) {
            whole = whole && table.segments[i].needsWrite != 0;
            length += table.segments[i].length;
        }
        if (whole) {
            ok = writer.WriteBlock(table.segments[first].start, length, last - first);
            continue;
        }
        for (int32_t i = first; i < last && ok; ++i) {
            const core::MemorySegment& s = table.segments[i];
            if (s.needsWrite != 0) {
                ok = writer.WriteBlock(s.start, s.length, 1);
            }
        }
    }
    ok = ok && writer.Check();
    WriteOutcome outcome;
    outcome.result = PassedIf(ok);
    outcome.attempted = writer.attempted();
    if (ok && options.writeFullBeforeVerdict) {
        port.Progress(100);
    }
    ReportDoneFailed(port, outcome.result);
    if (writer.mismatch()) {
        ReportWriteMismatch(port);
    }
    return outcome;
}

} // namespace steps
