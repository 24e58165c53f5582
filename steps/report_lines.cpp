#include "core/flash_state.h"
#include "steps/step_texts.h"
#include "steps/steps.h"

#include <cstdio>

namespace steps {

void ReportDoneFailed(StepPort& port, StepResult result) {
    port.Report(result == StepResult::Failed ? kFailedLine : kDoneLine);
}

void ReportOkFailedBlown(StepPort& port, StepResult result) {
    port.Report(result == StepResult::Failed      ? kFailedLine
                : result == StepResult::FuseBlown ? kBlownLine
                                                  : kOkLine);
}

namespace {

const char* ReasonText(core::LeftOut reason) {
    switch (reason) {
    case core::LeftOut::OutsidePart:
        return "outside the target's flash memory";
    case core::LeftOut::EraseSetting:
        return "kept by the erase setting";
    case core::LeftOut::LockedInfoA:
        return "locked Info-A segment";
    case core::LeftOut::KeptCalibration:
        return "DCO calibration data kept";
    case core::LeftOut::KeptRetain:
        return "Retain Data kept";
    case core::LeftOut::PartRevision:
        return "not writable on this part revision";
    case core::LeftOut::None:
        break;
    }
    return "not written";
}

} // namespace

void ReportWriteMismatch(StepPort& port) {
    ReportWriteMismatch(port, core::FlashOps.mismatch);
}

void ReportWriteMismatch(StepPort& port, const core::WriteMismatch& found) {
    if (found.at < 0) {
        return;
    }
    char line[96];
    std::snprintf(line, sizeof line,
                  "  Write check failed at 0x%4.4X: holds 0x%2.2X, not 0x%2.2X\r\n",
                  static_cast<unsigned>(found.at), found.held, found.wanted);
    port.Report(line);
}

void ReportLeftOut(StepPort& port, core::ByteAccount& account) {
    if (account.reported) {
        return;
    }
    account.reported = true;
    char line[128];
    for (const core::LeftOutRange& r : account.leftOut) {
        if (r.first == r.last) {
            std::snprintf(line, sizeof line, "  Left out: %d byte%s at 0x%4.4X, %s\r\n", r.bytes,
                          r.bytes == 1 ? "" : "s", static_cast<unsigned>(r.first),
                          ReasonText(r.reason));
        } else {
            std::snprintf(line, sizeof line, "  Left out: %d byte%s at 0x%4.4X - 0x%4.4X, %s\r\n",
                          r.bytes, r.bytes == 1 ? "" : "s", static_cast<unsigned>(r.first),
                          static_cast<unsigned>(r.last), ReasonText(r.reason));
        }
        port.Report(line);
    }
}

bool ReportUnchecked(StepPort& port, const core::ByteAccount& account) {
    int32_t first = 0;
    int32_t last = 0;
    if (!account.FirstUnchecked(first, last)) {
        return false;
    }
    char line[96];
    std::snprintf(line, sizeof line, "  Not checked in the part: 0x%4.4X - 0x%4.4X\r\n",
                  static_cast<unsigned>(first), static_cast<unsigned>(last));
    port.Report(line);
    return true;
}

} // namespace steps
