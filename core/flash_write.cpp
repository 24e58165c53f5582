#include "core/flash_write.h"

#include "core/code_image.h"
#include "core/debug_api.h"
#include "core/device_select.h"
#include "core/flash_access.h"
#include "core/flash_state.h"
#include "core/memory_map.h"
#include "core/target_result.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace core {

namespace {

inline constexpr int32_t kDataPiece = 256;
// A block from this address up may hold the early F5xx bytes.
inline constexpr int32_t kEarlyF5xxBlockLimit = 0xFF80;
// The read-back that finds where a compare failed goes in pieces of this.
inline constexpr int32_t kReadBackPiece = 512;

// Reads the part at address..address + count - 1 and compares it with
// bytes, piece by piece: 1 equal, kWriteMismatch at the first byte that
// differs, kWriteFailed when a read failed.
int32_t CompareReadBack(int32_t address, int32_t count, const uint8_t* bytes) {
    for (int64_t at = address; at < static_cast<int64_t>(address) + count;) {
        const int64_t end = std::min<int64_t>(at + kReadBackPiece, int64_t{address} + count);
        const int64_t even = at & ~int64_t{1};
        const int64_t evenEnd = end + (end & 1);
        const int32_t n = static_cast<int32_t>(evenEnd - even);
        uint8_t* part = TransferBuffer(n);
        if (TargetResultMap(Debug_Memory(static_cast<int32_t>(even), reinterpret_cast<char*>(part),
                                         n, kMemoryRead)) != 1) {
            return kWriteFailed;
        }
        for (int64_t a = at; a < end; ++a) {
            const uint8_t held = part[a - even];
            const uint8_t wanted = bytes[a - address];
            if (held != wanted) {
                FlashOps.mismatch = {static_cast<int32_t>(a), held, wanted};
                return kWriteMismatch;
            }
        }
        at = end;
    }
    return kWriteOk;
}

} // namespace

int32_t TargetWrittenCheck(int32_t address, int32_t count, const uint8_t* bytes) {
    FlashOps.mismatch = WriteMismatch{};
    if (count < 1) {
        return kWriteOk;
    }
    // The adapter's compare costs one round trip whatever the length, and
    // reads nothing a later read could be served from. It reports a
    // difference and a failed link alike: the read-back tells them apart,
    // and finds where the part differs. The library only reads the bytes
    // it compares with.
    const DebugStatus status =
        Debug_VerifyMem(address, count, const_cast<char*>(reinterpret_cast<const char*>(bytes)));
    if (status == kDebugOk) {
        return kWriteOk;
    }
    if (LinkLost(status)) {
        // A read-back on the closed link would only put its own reason
        // in place of this one.
        TargetResultMap(status);
        return kWriteFailed;
    }
    return CompareReadBack(address, count, bytes);
}

namespace {

// The even start and the whole-word count of address..address + length - 1.
void WordSpan(int32_t address, int32_t length, int32_t& even, int64_t& count) {
    even = address & ~1;
    count = static_cast<int64_t>(address) + length - even;
    count += count & 1;
}

} // namespace

int32_t TargetSendImageBlock(int32_t address, int32_t length) {
    if (length < 1) {
        return kWriteOk;
    }
    int32_t even = 0;
    int64_t count = 0;
    WordSpan(address, length, even, count);
    if (even < kImageStart || even + count - 1 > FlashEndAddress()) {
        return kWriteOutside;
    }
    const int32_t n = static_cast<int32_t>(count);
    uint8_t* buffer = TransferBuffer(n);
    const ImageBytes& program = Images.ProgramImage;
    bool anything = false;
    for (int32_t i = 0; i < n; i += 2) {
        const int32_t at = ImageIndex(even + i);
        if (Images.WriteMask[WordIndex(even + i)] != 0) {
            buffer[i] = program.data[at];
            buffer[i + 1] = program.data[at + 1];
            anything = anything || buffer[i] != 0xFF || buffer[i + 1] != 0xFF;
        } else {
            buffer[i] = 0xFF;
            buffer[i + 1] = 0xFF;
        }
    }
    if (!anything) {
        return kWriteOk;
    }
    LockedFlashAccess bracket(even, n);
    return TargetResultMap(Debug_Memory(even, reinterpret_cast<char*>(buffer), n, kMemoryWrite)) ==
                   1
               ? kWriteOk
               : kWriteFailed;
}

int32_t TargetImageCheck(int32_t address, int32_t length) {
    FlashOps.mismatch = WriteMismatch{};
    if (length < 1) {
        return kWriteOk;
    }
    int32_t even = 0;
    int64_t count = 0;
    WordSpan(address, length, even, count);
    if (even < kImageStart || even + count - 1 > kImageEnd) {
        return kWriteOutside;
    }
    // Every run of words the mask writes, as the image has them (also where
    // they are all 0xFF and nothing was sent: the part must hold them all
    // the same).
    const int64_t end = even + count;
    int64_t first = 0;
    for (int64_t stop = even; MaskRun(Images.WriteMask, stop, end, first, stop);) {
        const int32_t r =
            TargetWrittenCheck(static_cast<int32_t>(first), static_cast<int32_t>(stop - first),
                               &Images.ProgramImage.data[ImageIndex(first)]);
        if (r != kWriteOk) {
            return r;
        }
    }
    return kWriteOk;
}

int32_t TargetWriteImageBlock(int32_t address, int32_t length) {
    FlashOps.mismatch = WriteMismatch{};
    const int32_t r = TargetSendImageBlock(address, length);
    return r == kWriteOk ? TargetImageCheck(address, length) : r;
}

int32_t TargetWriteBlock(int32_t address, int32_t length, const uint8_t* bytes) {
    if (length < 1 || bytes == nullptr || MemoryRangeCheck(1, address, length) != 1) {
        return 0;
    }
    uint8_t* buffer = TransferBuffer(length);
    std::memcpy(buffer, bytes, static_cast<size_t>(length));
    const int64_t last = static_cast<int64_t>(address) + length - 1;
    if (EarlyF5xxProtected() && address < kEarlyF5xxBlockLimit && last > kEarlyF5xxFirst - 1) {
        const int64_t from = std::max<int64_t>(address, kEarlyF5xxFirst);
        const int64_t to = std::min<int64_t>(last, kEarlyF5xxLast);
        for (int64_t a = from; a <= to; ++a) {
            buffer[a - address] = 0xFF;
        }
    }
    LockedFlashAccess bracket(address, length);
    return TargetResultMap(
        Debug_Memory(address, reinterpret_cast<char*>(buffer), length, kMemoryWrite));
}

int32_t TargetSendData(int32_t address, int32_t length, const uint8_t* bytes) {
    if (length < 1) {
        return 1;
    }
    if (bytes == nullptr) {
        return 0;
    }
    const int64_t even = address & ~1;
    const int64_t end = static_cast<int64_t>(address) + length; // exclusive
    const int64_t evenEnd = end + (end & 1);
    if (even < kImageStart || evenEnd - 1 > FlashEndAddress()) {
        return 0;
    }
    // Whole words, the caller's bytes where they belong and 0xFF around them.
    std::vector<uint8_t> words(static_cast<size_t>(evenEnd - even), 0xFF);
    std::memcpy(words.data() + (address - even), bytes, static_cast<size_t>(length));
    for (int64_t at = even; at < evenEnd;) {
        const int64_t pieceEnd =
            std::min<int64_t>((at & ~int64_t{kDataPiece - 1}) + kDataPiece, evenEnd);
        if (TargetWriteBlock(static_cast<int32_t>(at), static_cast<int32_t>(pieceEnd - at),
                             words.data() + (at - even)) != 1) {
            return 0;
        }
        at = pieceEnd;
    }
    return 1;
}

int32_t TargetWriteData(int32_t address, int32_t length, const uint8_t* bytes) {
    FlashOps.mismatch = WriteMismatch{};
    if (TargetSendData(address, length, bytes) != 1) {
        return 0;
    }
    return TargetWrittenCheck(address, length, bytes) == kWriteOk ? 1 : 0;
}

} // namespace core
