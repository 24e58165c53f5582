#include "core/byte_account.h"
#include "core/code_image.h"
#include "core/flash_state.h"
#include "core/flash_verify.h"
#include "core/segment_table.h"
#include "steps/steps.h"

#include <cstdio>

namespace steps {

namespace {

// No segment to compare while the image holds bytes to be written (as a
// preparation that failed leaves it): a compare of nothing must not pass
// for a compare of them. first: the first such byte.
bool NothingComparedOfTheCode(int32_t& first) {
    const core::SegmentTableState& table = core::SegmentTable;
    for (int32_t i = 0; i < table.count; ++i) {
        if (table.segments[i].needsCheck != 0) {
            return false;
        }
    }
    int32_t last = 0;
    return core::ByteAccountBuild().FirstUnchecked(first, last);
}

} // namespace

StepResult VerifyChecksum(StepPort& port, const StepOptions& options, core::ByteAccount* account) {
    port.Report(options.checksumLine);
    int32_t first = 0;
    const StepResult result =
        PassedIf(core::TargetVerifyChecksum() == 1 && !NothingComparedOfTheCode(first));
    if (result == StepResult::Passed && account != nullptr) {
        account->Checked(core::kImageStart, core::FlashEndAddress() - core::kImageStart + 1);
    }
    ReportOkFailedBlown(port, result);
    return result;
}

VerifyOutcome VerifySegments(StepPort& port, const StepOptions& options,
                             core::ByteAccount* account) {
    port.Report("Verifying Flash Memory ................");
    const core::SegmentTableState& table = core::SegmentTable;
    int32_t total = options.verifyCountsOneMore ? 1 : 0;
    for (int32_t i = 0; i < table.count; ++i) {
        total += table.segments[i].needsCheck != 0 ? 1 : 0;
    }
    if (options.verifyBarFromZero) {
        port.Progress(0);
    }
    // Nothing of an earlier read may pass for this one's.
    core::ReadImageClear();
    VerifyOutcome outcome;
    int32_t done = 0;
    for (int32_t i = 0; i < table.count; ++i) {
        const core::MemorySegment& s = table.segments[i];
        if (s.needsCheck == 0) {
            continue;
        }
        outcome.result = PassedIf(core::TargetVerifyRange(s.start, s.length) == 1);
        if (outcome.result != StepResult::Passed) {
            outcome.failedAt = s.start;
            if (!options.verifyCountsOneMore) {
                port.Progress((done + 1) * 100 / total + 1);
            }
            break;
        }
        if (account != nullptr) {
            account->Checked(s.start, s.length);
        }
        ++done;
        port.Progress(done * 100 / total + 1);
    }
    if (outcome.result == StepResult::Passed && NothingComparedOfTheCode(outcome.failedAt)) {
        outcome.result = StepResult::Failed;
    }
    ReportOkFailedBlown(port, outcome.result);
    if (outcome.result != StepResult::Passed && options.verifyNamesFailedSegment) {
        char line[64];
        std::snprintf(line, sizeof line, " Verification error - sector addr 0x%4.4X\r\n:",
                      static_cast<unsigned>(outcome.failedAt));
        port.Report(line);
    }
    return outcome;
}

} // namespace steps
