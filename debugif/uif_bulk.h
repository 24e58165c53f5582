#pragma once
// The bulk phase of a block write on the serial link. After a block-write
// command (15 or 44) the adapter takes the blocks the command announced,
// unframed: each a 10-byte header (u16 block number from 1, u32 address,
// u32 byte count) and its data, answered by 8 bytes. Until it has taken
// the last one it reads whatever comes as block bytes, and once back at
// frames it would read block bytes as frames. So the image goes out only
// after the adapter confirmed the command, and when anything fails between
// the command and the last acknowledgement the adapter is brought back to
// frames with filler that can form no frame and changes no erased flash.
// All of it under the caller's hold of DebugLock.

#include <cstddef>
#include <cstdint>

namespace debugif {

inline constexpr size_t kUifBulkHeaderSize = 10;
inline constexpr size_t kUifBulkAckSize = 8;
// Largest bulk block that fits UifFrameBuffer with its acknowledgement.
inline constexpr uint32_t kUifBulkMaxCount = 2048 - kUifBulkHeaderSize - kUifBulkAckSize;
// The filler that ends a bulk phase: the rest of the largest block the
// adapter takes, and a header after it whose count it refuses.
inline constexpr size_t kUifBulkFillerSize =
    kUifBulkHeaderSize + kUifBulkMaxCount + kUifBulkHeaderSize;

// Serial only, after a block-write command: sends the header (block number,
// address, count) and the count data bytes the caller placed at offset 10
// of UifFrameBuffer, unframed, and reads the 8-byte answer. 0 when it is an
// acknowledgement (kind 6) of this block; -1 with 35 when the block could
// not be written or the answer is short or of another kind, 7 when it
// acknowledged another block, the adapter's error byte when it refused the
// block (kind 0; 35 when that byte is 0), 34 on the HID transport, 3 for a
// count above kUifBulkMaxCount. A late answer an earlier request is owed
// that comes ahead of the answer is read as such (UifTakeOwedAnswer).
// Brings nothing back: the block writes do.
int32_t UifSendBulkBlock(uint16_t block_number, uint32_t address, uint32_t count);

// A block write as its command announced it: count bytes at address, in
// blocks of kUifBulkBlockSize with a shorter last one, numbered from 1.
// bytes stay the caller's and valid for the call.
struct UifBulkWrite {
    uint8_t command_id = 0; // 15 or 44
    uint32_t address = 0;
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;

    uint32_t Blocks() const;
    uint32_t LastSize() const; // kUifBulkBlockSize for a whole last block, 0 for none
};

// No block of the write, as it goes on the wire, could be taken for a frame
// (UifBytesFormFrame, with the filler of UifBulkEnd after it): a block that
// an adapter took twice, the second copy back at frames, must not carry
// anything out.
bool UifBulkBlocksFormNoFrame(const UifBulkWrite& write);

// After the adapter confirmed the block-write command: every block in
// order, each only once the one before it was acknowledged and nothing
// else came. 0; or -1 with the error of the first failure, the adapter
// brought back to frames (UifBulkEnd). *untouched: no byte of the image
// went out.
int32_t UifBulkPhase(const UifBulkWrite& write, bool* untouched);

// Ends a bulk phase whose state is unknown: the adapter may be waiting for
// a header, for the rest of a block, or be back at frames (or hold part of
// a frame). Sends 0xFF bytes, enough to complete any block the adapter
// takes and refuse the header after it (0xFF never forms a frame, and
// writing it changes no erased flash), then a lone flag, and discards what
// comes back until the line is quiet. LastErrorNumber stays.
void UifBulkEnd();

} // namespace debugif
