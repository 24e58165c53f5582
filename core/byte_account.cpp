#include "core/byte_account.h"

#include "core/code_image.h"

#include <algorithm>
#include <cstring>

namespace core {

void ByteAccount::Checked(int64_t first, int64_t length) {
    const int64_t lo = std::max<int64_t>(first & ~int64_t{1}, kImageStart);
    const int64_t hi = std::min<int64_t>(first + length - 1, kImageEnd);
    if (unchecked.empty() || lo > hi) {
        return;
    }
    std::memset(unchecked.data() + WordIndex(lo), 0,
                static_cast<size_t>(WordIndex(hi) - WordIndex(lo) + 1));
}

bool ByteAccount::FirstUnchecked(int32_t& first, int32_t& last) const {
    const auto begin = unchecked.begin();
    const auto at = std::find(begin, unchecked.end(), uint8_t{1});
    if (at == unchecked.end()) {
        return false;
    }
    const auto end = std::find(at, unchecked.end(), uint8_t{0});
    first = kImageStart + 2 * static_cast<int32_t>(at - begin);
    last = kImageStart + 2 * static_cast<int32_t>(end - begin) - 1;
    return true;
}

ByteAccount ByteAccountBuild() {
    ByteAccount account;
    account.unchecked.assign(kMaskSize, 0);
    const ImageBytes& program = Images.ProgramImage;
    // The range a left-out byte may join: none once a byte to be written
    // came after it.
    bool open = false;
    for (int32_t w = 0; w < kMaskSize; ++w) {
        // Long runs of undefined bytes go eight at a time.
        if (w + 4 <= kMaskSize && (w & 3) == 0) {
            uint64_t used = 0;
            std::memcpy(&used, &program.used[2 * w], sizeof used);
            if (used == 0) {
                w += 3;
                continue;
            }
        }
        const int32_t defined =
            (program.used[2 * w] != 0 ? 1 : 0) + (program.used[2 * w + 1] != 0 ? 1 : 0);
        if (defined == 0) {
            continue;
        }
        const int64_t address = kImageStart + 2 * static_cast<int64_t>(w);
        const LeftOut reason = Images.WriteMask[w] != 0 ? LeftOut::None : LeftOutOf(address);
        if (reason == LeftOut::None) {
            account.unchecked[static_cast<size_t>(w)] = 1;
            open = false;
            continue;
        }
        const int32_t first =
            static_cast<int32_t>(program.used[2 * w] != 0 ? address : address + 1);
        const int32_t last =
            static_cast<int32_t>(program.used[2 * w + 1] != 0 ? address + 1 : address);
        if (open && account.leftOut.back().reason == reason) {
            account.leftOut.back().last = last;
            account.leftOut.back().bytes += defined;
            continue;
        }
        account.leftOut.push_back({first, last, defined, reason});
        open = true;
    }
    return account;
}

} // namespace core
