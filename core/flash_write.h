#pragma once
// Writing target flash: blocks of the programming image, and caller data
// (serial number, model text, retained data).

#include <cstdint>

namespace core {

// Results of TargetWriteImageBlock.
inline constexpr int32_t kWriteOk = 1;
inline constexpr int32_t kWriteFailed = 4;
inline constexpr int32_t kWriteMismatch = 8; // written, yet the part holds other data
inline constexpr int32_t kWriteOutside = 16;

// Flash only clears bits: a write over data the part holds may leave other
// bytes than were written, and the debug library reports it done. So every
// write is checked: the part must hold what was asked, which data written
// over itself and bits cleared on purpose do.

// Writes address..address + length - 1 (from the even address below an
// odd one, to a whole word) from ProgramImage in one transfer, words whose
// WriteMask is 0 sent as 0xFF; a block that is then all 0xFF is not sent.
// Then the part's words of the write mask are compared with the image
// (the adapter's checksum compare, a read-back where it differs). 1 the
// part holds them; 16 when it starts below 0x1000 or ends past the flash
// end; 4 when the write or the read-back failed; 8 when the part holds
// other data (FlashOps.mismatch.at and the bytes say where and what).
int32_t TargetWriteImageBlock(int32_t address, int32_t length);
// Its two halves, for a caller that checks several blocks written one after
// the other in one compare: the write (1, 4 or 16) and the check (1, 4, 8,
// or 16 for a range outside the images).
int32_t TargetSendImageBlock(int32_t address, int32_t length);
int32_t TargetImageCheck(int32_t address, int32_t length);

// Writes length bytes at address. An odd start or an odd end is padded to
// whole words with 0xFF, which leaves flash as it is, and more than 256
// bytes go in pieces at 256-byte boundaries, each by TargetWriteBlock;
// then the part is checked to hold the bytes (the adapter's compare, a
// read-back where it differs). 1 written and held (also for length 0); 0 when a
// piece fails, the part holds other data (FlashOps.mismatch.at set), the
// range starts below 0x1000 or passes the flash end, or bytes is null.
int32_t TargetWriteData(int32_t address, int32_t length, const uint8_t* bytes);
// The write alone, for a caller that checks what it wrote itself (1 / 0).
int32_t TargetSendData(int32_t address, int32_t length, const uint8_t* bytes);

// Whether the part holds bytes at address..address + count - 1: 1 yes; 8
// where it does not (FlashOps.mismatch.at set at the first byte that
// differs); 4 when it could not be read. The adapter's compare first, a
// read-back only where it reports a difference.
int32_t TargetWrittenCheck(int32_t address, int32_t count, const uint8_t* bytes);

// Writes one block inside the locked-access bracket when it lies in the
// information memory or the device's main flash (else 0). On an early
// F5xx part a block starting below 0xFF80 and reaching past 0xFF7B sends
// 0xFF for its bytes in 0xFF7C..0xFF7F. Mapped status.
int32_t TargetWriteBlock(int32_t address, int32_t length, const uint8_t* bytes);

} // namespace core
