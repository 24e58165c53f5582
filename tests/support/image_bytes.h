#pragma once
// An image's defined bytes as an address map, so tests compare what was
// loaded or written with what they expect, address by address.

#include "core/code_image.h"

#include <cstdint>
#include <cstring>
#include <map>

namespace testsupport {

using ByteMap = std::map<uint32_t, uint8_t>;

inline ByteMap Defined(const core::ImageBytes& image) {
    ByteMap m;
    // A word of used flags at a time: the sweeps look at tens of thousands
    // of loads, most of them over a few hundred bytes.
    for (int32_t i = 0; i < core::kImageSize; i += 8) {
        uint64_t word;
        std::memcpy(&word, image.used + i, sizeof word);
        if (word == 0) {
            continue;
        }
        for (int32_t j = i; j < i + 8; ++j) {
            if (image.used[j]) {
                m[static_cast<uint32_t>(core::kImageStart + j)] = image.data[j];
            }
        }
    }
    return m;
}

} // namespace testsupport
