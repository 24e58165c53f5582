#pragma once
// The account of a run's image: every byte the programming image defines is
// either to be written and then checked in the part, or left out for a
// reason (left_out ranges). Built by one function from the programming
// image and the masks, so that every road gets the same answer; the run
// marks what it found equal in the part, and passes only once nothing to
// be written is left unchecked.

#include "core/program_image.h"

#include <cstdint>
#include <vector>

namespace core {

// Defined bytes left out for one reason, from first to last (inclusive);
// the range may hold undefined bytes between them, never a byte of another
// fate.
struct LeftOutRange {
    int32_t first = 0;
    int32_t last = 0;
    int32_t bytes = 0; // defined bytes in it
    LeftOut reason = LeftOut::None;
};

struct ByteAccount {
    std::vector<LeftOutRange> leftOut; // in address order
    // One entry per word of the masks: 1 while a word to be written has not
    // been found equal in the part. Empty until the account is built.
    std::vector<uint8_t> unchecked;
    bool reported = false; // its left-out lines are in the run's report

    bool Built() const { return !unchecked.empty(); }

    // The part holds the programming image's words of the write mask in
    // first..first + length - 1: those are checked.
    void Checked(int64_t first, int64_t length);
    // The first run of words still unchecked: false when there is none.
    bool FirstUnchecked(int32_t& first, int32_t& last) const;
};

// The account of the programming image and masks as they stand. A defined
// word out of the write mask for which no rule gives a reason counts as to
// be written: nothing checks it, so no run with it passes.
ByteAccount ByteAccountBuild();

} // namespace core
