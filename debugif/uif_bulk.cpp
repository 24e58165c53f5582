#include "debugif/uif_bulk.h"

#include "core/le_block.h"
#include "debugif/api_state.h"
#include "debugif/error_numbers.h"
#include "debugif/serial_transport.h"
#include "debugif/transport_ops.h"
#include "debugif/uif_command_state.h"
#include "debugif/uif_link_state.h"
#include "debugif/uif_reply.h"
#include "debugif/uif_request.h"
#include "debugif/uif_serial_read.h"
#include "debugif/uif_transaction.h"

#include <array>
#include <cstring>

namespace debugif {

namespace {

constexpr uint8_t kAckStatus = 0; // kind 0: a status and an error byte
constexpr uint8_t kAckBlock = 6;  // kind 6: the number of the block taken
constexpr size_t kFillerSize = kUifBulkFillerSize;
constexpr uint8_t kFiller = 0xFF;

int32_t Fail(int32_t error) {
    Api.LastErrorNumber = error;
    return -1;
}

// A block's header; its length on the wire.
uint32_t StageHeader(uint8_t* block, uint16_t number, uint32_t address, uint32_t count) {
    core::StoreU16(block, number);
    core::StoreU32(block + 2, address);
    core::StoreU32(block + 6, count);
    return static_cast<uint32_t>(kUifBulkHeaderSize) + count;
}

// Puts block n's header and data into block (UifFrameBuffer unless said);
// its length on the wire.
uint32_t StageBlock(const UifBulkWrite& w, uint32_t n, uint8_t* block = UifLink.UifFrameBuffer) {
    const uint32_t offset = (n - 1) * kUifBulkBlockSize;
    const uint32_t count = n == w.Blocks() ? w.LastSize() : kUifBulkBlockSize;
    std::memcpy(block + kUifBulkHeaderSize, w.bytes + offset, count);
    return StageHeader(block, static_cast<uint16_t>(n), w.address + offset, count);
}

// 8 bytes that begin a framed reply (a late answer an earlier request is
// owed, come ahead of the acknowledgement): the rest of it is read, and
// true when it was one.
bool OwedReplyRead(const uint8_t* head) {
    const uint16_t length = core::LoadU16(head);
    if (!UifReplyLengthValid(length)) {
        return false;
    }
    uint8_t* reply = UifLink.UifReplyBuffer;
    const uint32_t have = kUifBulkAckSize - 2;
    std::memcpy(reply, head + 2, have);
    uint32_t got = 0;
    if (length > have &&
        (!UifSerialRead(reply + have, length - have, &got) || got != length - have)) {
        return false;
    }
    return UifTakeOwedAnswer(reply, length);
}

// How a block's answer ended.
enum class AckEnd {
    kTaken,   // the acknowledgement of this block
    kRefused, // the adapter refused it: its error byte
    kUnknown, // anything else: what the adapter did is not known
};

// Reads the answer to block `number`, which went out from the start of
// UifFrameBuffer with `length` bytes; the answer lands behind it.
AckEnd ReadAck(uint32_t number, uint32_t length) {
    uint8_t* ack = UifLink.UifFrameBuffer + length;
    for (;;) {
        uint32_t got = 0;
        if (!UifSerialRead(ack, kUifBulkAckSize, &got) || got != kUifBulkAckSize) {
            Fail(kErrorCommunication);
            return AckEnd::kUnknown;
        }
        if (ack[3] == kAckBlock && core::LoadU32(ack + 4) == number) {
            Api.LastErrorNumber = kErrorNone;
            return AckEnd::kTaken;
        }
        if (OwedReplyRead(ack)) {
            continue;
        }
        if (ack[3] == kAckStatus && ack[4] != 0) {
            Fail(ack[5] != kErrorNone ? ack[5] : kErrorCommunication);
            return AckEnd::kRefused;
        }
        // Another block named, or no acknowledgement at all (a kind 0
        // without a failure says nothing of which block was taken).
        Fail(ack[3] == kAckBlock ? kErrorWriteMemory : kErrorCommunication);
        return AckEnd::kUnknown;
    }
}

// Sends the block staged at the start of UifFrameBuffer, length bytes on
// the wire, and reads its answer. A late answer an earlier request is owed
// that comes ahead of the acknowledgement is read as such. *written: the
// bytes that went out.
AckEnd SendStagedBlock(uint32_t number, uint32_t length, uint32_t* written) {
    *written = 0;
    SerialWrite(UifLink.UifFrameBuffer, length, written);
    if (*written != length) {
        Fail(kErrorCommunication);
        return AckEnd::kUnknown;
    }
    return ReadAck(number, length);
}

} // namespace

uint32_t UifBulkWrite::Blocks() const {
    return (count + kUifBulkBlockSize - 1) / kUifBulkBlockSize;
}

uint32_t UifBulkWrite::LastSize() const {
    const uint32_t last = count % kUifBulkBlockSize;
    return last == 0 && count > 0 ? kUifBulkBlockSize : last;
}

bool UifBulkBlocksFormNoFrame(const UifBulkWrite& w) {
    uint8_t block[kUifBulkHeaderSize + kUifBulkBlockSize];
    for (uint32_t n = 1; n <= w.Blocks(); ++n) {
        const uint32_t length = StageBlock(w, n, block);
        if (UifBytesFormFrame(block, length, kFillerSize)) {
            return false;
        }
    }
    return true;
}

int32_t UifSendBulkBlock(uint16_t block_number, uint32_t address, uint32_t count) {
    if (Transport.kind != kTransportSerial) {
        return Fail(kErrorNotSupported);
    }
    if (count > kUifBulkMaxCount) {
        return Fail(kErrorInvalidParameter);
    }
    const uint32_t length = StageHeader(UifLink.UifFrameBuffer, block_number, address, count);
    uint32_t done = 0;
    return SendStagedBlock(block_number, length, &done) == AckEnd::kTaken ? 0 : -1;
}

int32_t UifBulkPhase(const UifBulkWrite& w, bool* untouched) {
    *untouched = true;
    if (Transport.kind != kTransportSerial) {
        return Fail(kErrorNotSupported);
    }
    for (uint32_t n = 1; n <= w.Blocks(); ++n) {
        // Nothing is due from the adapter now: what came unasked (a copy of
        // an answer, a request it took twice, a late answer) says that its
        // state may not be the one the host counts on.
        if (UifSerialInputPending()) {
            Fail(kErrorCommunication);
            UifBulkEnd();
            return -1;
        }
        uint32_t done = 0;
        const AckEnd end = SendStagedBlock(n, StageBlock(w, n), &done);
        if (done > 0) {
            *untouched = false;
        }
        if (end != AckEnd::kTaken) {
            UifBulkEnd();
            return -1;
        }
    }
    Api.LastErrorNumber = kErrorNone;
    return 0;
}

void UifBulkEnd() {
    if (Transport.kind != kTransportSerial) {
        return;
    }
    const int32_t error = Api.LastErrorNumber;
    static const auto filler = [] {
        std::array<uint8_t, kFillerSize + 1> f{};
        f.fill(kFiller);
        f[kFillerSize] = kUifFlag; // ends any part of a frame held
        return f;
    }();
    uint32_t done = 0;
    SerialWrite(filler.data(), static_cast<uint32_t>(filler.size()), &done);
    UifLink.flag_due = done == filler.size() ? 0 : 1;
    // What the filler drew (an acknowledgement of a block it completed, the
    // refusal of its header) and any late answer go unread.
    UifSerialSettle();
    Api.LastErrorNumber = error;
}

} // namespace debugif
