// The debug library as the programs load it, for tests: its link's
// time-outs come from QUILL_TEST_LINK_TIMING ("read total, interval, quiet
// gap, quiet limit, late-answer limit", in ms), so that a sweep through the
// binding waits milliseconds where the product waits seconds. Everything
// else is the product's own code.

#include "debugif/link_timing.h"

#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void ShortenLinkTiming() {
    const char* text = std::getenv("QUILL_TEST_LINK_TIMING");
    unsigned total = 0;
    unsigned interval = 0;
    unsigned gap = 0;
    unsigned limit = 0;
    unsigned late = 0;
    if (text == nullptr ||
        std::sscanf(text, "%u,%u,%u,%u,%u", &total, &interval, &gap, &limit, &late) != 5) {
        return;
    }
    debugif::LinkTimingState& t = debugif::LinkTiming;
    t.serial_read_total_ms = total;
    t.serial_read_interval_ms = interval;
    t.quiet_gap_ms = gap;
    t.quiet_limit_ms = limit;
    t.late_answer_limit_ms = late;
    t.bootloader_probe_delay_ms = 1;
}

} // namespace
