#include "debugif/uif_transaction.h"

#include "core/le_block.h"
#include "debugif/api_state.h"
#include "debugif/error_numbers.h"
#include "debugif/hid_device.h"
#include "debugif/hid_features.h"
#include "debugif/hid_reports.h"
#include "debugif/link_timing.h"
#include "debugif/serial_transport.h"
#include "debugif/transport_ops.h"
#include "debugif/transport_status.h"
#include "debugif/uif_command.h"
#include "debugif/uif_link_state.h"
#include "debugif/uif_serial_read.h"
#include "platform/clock.h"

#include <algorithm>
#include <vector>

namespace debugif {

namespace {

constexpr uint8_t kCommandRun = 17;
constexpr uint8_t kStatusUnknown = 0x3F; // '?': the adapter did not know the request
constexpr int kHidLengthRereads = 3;

int32_t Fail(int32_t error) {
    Api.LastErrorNumber = error;
    return -1;
}

// A failure the adapter reports with error byte 0 still failed: it must
// not read "No error".
int32_t FailByAdapter(uint8_t error) {
    return Fail(error != kErrorNone ? error : kErrorCommunication);
}

// The request's data go ahead of the message in pre-send blocks: the
// message announces their length as one more parameter and carries no data
// itself. *data and *length: what goes ahead of each copy of the frame.
bool AnnounceHidPresend(UifRequest& request, const uint8_t** data, uint32_t* length) {
    if (request.parameter_count >= kUifMaxParameters || request.data_length > 0xFFFF ||
        (request.data_length > 0 && request.data == nullptr)) {
        return false;
    }
    request.parameters[request.parameter_count++] = request.data_length;
    request.message_type = kUifTypeParams;
    *data = request.data;
    *length = request.data_length;
    request.data_length = 0;
    return true;
}

bool SendHidPresend(const uint8_t* data, uint32_t length) {
    uint8_t block[kHidPresendBlockMax];
    uint16_t offset = 0;
    while (length > 0) {
        uint32_t chunk = 0;
        const size_t n = CutHidPresendBlock(data, length, offset, block, &chunk);
        if (WriteHidReports(HidTransport.device, block, static_cast<uint32_t>(n)) != kHidOk) {
            return false;
        }
        offset = static_cast<uint16_t>(offset + chunk);
        data += chunk;
        length -= chunk;
    }
    return true;
}

// What reading one reply gave.
enum class ReplyRead {
    kReply,   // a reply that passed its length and FCS checks is in ResponseBlock
    kNothing, // nothing came in time, or the read failed
    kGarbage, // bytes came that are no reply: the line is out of step
};

// The reply bytes in UifReplyBuffer passed their length and FCS checks and
// parse into ResponseBlock, or they are garbage.
ReplyRead TakeReply(uint32_t length) {
    return ParseUifReply(UifLink.UifReplyBuffer, length, &UifLink.ResponseBlock) ==
                   UifReplyCheck::kOk
               ? ReplyRead::kReply
               : ReplyRead::kGarbage;
}

// Reads count bytes; how many came. A read that brought nothing waited out
// its whole time-out.
uint32_t SerialReadSome(uint8_t* buffer, uint32_t count) {
    uint32_t done = 0;
    UifSerialRead(buffer, count, &done);
    return done;
}

// --- Answers the adapter still owes ----------------------------------
//
// A try that times out may still be answered, and its answer may come
// after the answers to later requests (a reply held up on its way), so no
// answer proves another one lost. Every try that went out is owed an
// answer until one is read that may be its own. An answer that an earlier
// request's owed entry could account for (the same command, a read of the
// same length) cannot be told from that late one: it counts only once as
// many more answers of the same bytes came as such entries were owed, so
// that at least one of them is this request's own. Answers to earlier
// tries of the same request are the same answer and count at once. An
// answer of another command is a late one when an entry owes it, and read
// past.

uint32_t OwedLengthOf(const UifRequest& request) {
    return request.command_id == kUifReadMemory && request.parameter_count >= 2
               ? request.parameters[1]
               : kUifAnyLength;
}

// reply may be the answer the entry is owed.
bool OwedMayAnswer(const UifOwedAnswer& e, const UifResponse& reply) {
    return e.command_id == reply.command_id &&
           (e.data_length == kUifAnyLength || reply.status != 0 ||
            e.data_length == reply.data_length);
}

void OwedDrop(size_t i) {
    UifLinkState& l = UifLink;
    std::move(l.OwedAnswers + i + 1, l.OwedAnswers + l.owed_count, l.OwedAnswers + i);
    --l.owed_count;
}

// Answers owed longer than the limit are lost for good.
void OwedExpire() {
    UifLinkState& l = UifLink;
    const uint32_t now = platform::TickCountMs();
    size_t kept = 0;
    for (size_t i = 0; i < l.owed_count; ++i) {
        if (now - l.OwedAnswers[i].sent_ms <= LinkTiming.late_answer_limit_ms) {
            l.OwedAnswers[kept++] = l.OwedAnswers[i];
        }
    }
    l.owed_count = kept;
}

void OwedNoteTry(const UifRequest& request) {
    UifLinkState& l = UifLink;
    if (l.owed_count == kUifOwedAnswersMax) {
        OwedDrop(0);
    }
    l.OwedAnswers[l.owed_count++] = UifOwedAnswer{request.command_id, OwedLengthOf(request),
                                                  l.request_serial, platform::TickCountMs()};
}

// The oldest entry reply could answer, or -1.
int32_t OwedOldest(const UifResponse& reply) {
    const UifLinkState& l = UifLink;
    const UifOwedAnswer* end = l.OwedAnswers + l.owed_count;
    const UifOwedAnswer* e = std::find_if(
        l.OwedAnswers, end, [&](const UifOwedAnswer& o) { return OwedMayAnswer(o, reply); });
    return e == end ? -1 : static_cast<int32_t>(e - l.OwedAnswers);
}

// Entries of earlier requests that the reply in ResponseBlock could answer.
uint32_t OwedEarlierCount() {
    const UifLinkState& l = UifLink;
    return static_cast<uint32_t>(
        std::count_if(l.OwedAnswers, l.OwedAnswers + l.owed_count, [&](const UifOwedAnswer& o) {
            return o.request != l.request_serial && OwedMayAnswer(o, l.ResponseBlock);
        }));
}

void OwedDropNewestOwn() {
    const UifLinkState& l = UifLink;
    for (size_t i = l.owed_count; i > 0; --i) {
        if (l.OwedAnswers[i - 1].request == l.request_serial) {
            OwedDrop(i - 1);
            return;
        }
    }
}

// What one request has seen of its answers.
struct Exchange {
    // Answers of the same bytes that make one count; 0 until the first
    // answer came.
    uint32_t need = 0;
    struct Vote {
        uint64_t digest = 0;
        uint32_t count = 0;
    };
    static constexpr size_t kKinds = 4;
    Vote votes[kKinds];
    size_t kinds = 0;
    // When its tries went out, for the earlier requests' entries that
    // answers of this request took off the list.
    uint32_t taken_sent_ms[kUifOwedAnswersMax] = {};
    size_t taken = 0;
};

uint64_t Digest(const uint8_t* bytes, uint32_t count) {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t i = 0; i < count; ++i) {
        h = (h ^ bytes[i]) * 1099511628211ull;
    }
    return h;
}

// What an answer read is to the request under way.
enum class Verdict {
    kTake,    // its answer, in ResponseBlock
    kStale,   // a late answer to something else: read on
    kVote,    // may be its answer; another try must agree
    kForeign, // an answer to no request sent
    kGarbage, // not to be trusted: discarded
};

Verdict Judge(Exchange& x, uint32_t length) {
    const UifResponse& reply = UifLink.ResponseBlock;
    const UifRequest& request = UifLink.RequestBlock;
    OwedExpire();
    const bool other_read = request.command_id == kUifReadMemory && reply.status == 0 &&
                            reply.data_length != OwedLengthOf(request);
    const bool other_id = reply.command_id != request.command_id;
    // Not an answer to any try of this request (none of which could match
    // another id or read length, and none went out yet when !sent): a late
    // one when an entry owes it, else an answer to nothing sent.
    const bool sent = UifLink.sent != 0;
    if (other_id || other_read || !sent) {
        if (const int32_t i = OwedOldest(reply); i >= 0) {
            OwedDrop(static_cast<size_t>(i));
            return Verdict::kStale;
        }
        return other_id && sent ? Verdict::kForeign : Verdict::kGarbage;
    }
    if (x.need == 0) {
        x.need = 1 + OwedEarlierCount();
    }
    // It answers one owed try: the oldest it may be.
    if (const int32_t i = OwedOldest(reply); i >= 0) {
        const UifOwedAnswer& e = UifLink.OwedAnswers[i];
        if (e.request != UifLink.request_serial && x.taken < kUifOwedAnswersMax) {
            x.taken_sent_ms[x.taken++] = e.sent_ms;
        }
        OwedDrop(static_cast<size_t>(i));
    }
    if (x.need == 1) {
        return Verdict::kTake;
    }
    const uint64_t d = Digest(UifLink.UifReplyBuffer, length);
    Exchange::Vote* v = std::find_if(x.votes, x.votes + x.kinds,
                                     [d](const Exchange::Vote& e) { return e.digest == d; });
    if (v == x.votes + x.kinds) {
        if (x.kinds == Exchange::kKinds) {
            return Verdict::kVote;
        }
        *v = Exchange::Vote{d, 0};
        ++x.kinds;
    }
    return ++v->count >= x.need ? Verdict::kTake : Verdict::kVote;
}

// An answer that took an earlier request's entry off the list may as well
// have been this request's own, the earlier one still to come: which of
// them is owed cannot be told. So the entries this request leaves owed
// stand for those earlier ones, oldest for oldest, and go when they would
// have gone. Were they owed from their own tries, every later request of
// the kind would meet one fresh entry and be asked twice, and hand on a
// fresh one in turn: one lost answer would cost for as long as such
// requests keep coming.
void OwedTakeOverTimes(Exchange& x) {
    UifLinkState& l = UifLink;
    const uint32_t now = platform::TickCountMs();
    const auto older = [now](uint32_t a, uint32_t b) { return now - a > now - b; };
    std::sort(x.taken_sent_ms, x.taken_sent_ms + x.taken, older);
    size_t k = 0;
    for (size_t i = 0; i < l.owed_count && k < x.taken; ++i) {
        UifOwedAnswer& e = l.OwedAnswers[i];
        if (e.request == l.request_serial) {
            e.sent_ms = std::min(e.sent_ms, x.taken_sent_ms[k++], older);
        }
    }
}

// After garbage: discards input until the line has been quiet for the gap.
// The owed entries stay: what was discarded may not have been theirs.
void SerialSettle() {
    const uint32_t start = platform::TickCountMs();
    while (SerialWaitInput(1, static_cast<int32_t>(LinkTiming.quiet_gap_ms)) > 0 &&
           platform::ElapsedMilliseconds(start) < LinkTiming.quiet_limit_ms) {
        SerialPurge(platform::kPurgeRxAbort | platform::kPurgeRxClear);
    }
    SerialPurge(platform::kPurgeRxAbort | platform::kPurgeRxClear);
}

// Serial: one reply, with an announced verify's interim pairs ahead of it
// (the command id and a count, until a pair that is not, which goes too).
// A retried verify goes out without its announcement and is answered
// without pairs: two bytes that are a reply's length and not one of the
// pairs are read as such. *length: the reply's R.
ReplyRead SerialReadReply(bool pairs, uint32_t* length) {
    uint8_t b[2];
    uint32_t got = SerialReadSome(b, 2);
    if (got != 2) {
        return got == 0 ? ReplyRead::kNothing : ReplyRead::kGarbage;
    }
    const uint8_t id = UifLink.RequestBlock.command_id;
    if (pairs && !(b[0] != id && UifReplyLengthValid(core::LoadU16(b)))) {
        while (b[0] == id && b[1] != 0xFF) {
            if (SerialReadSome(b, 2) != 2) {
                return ReplyRead::kGarbage;
            }
        }
        if (SerialReadSome(b, 2) != 2) {
            return ReplyRead::kGarbage;
        }
    }
    *length = core::LoadU16(b);
    if (!UifReplyLengthValid(*length)) {
        return ReplyRead::kGarbage;
    }
    if (SerialReadSome(UifLink.UifReplyBuffer, *length) != *length) {
        return ReplyRead::kGarbage;
    }
    return TakeReply(*length);
}

ReplyRead HidReadReply(uint32_t* length) {
    HidDevice& device = HidTransport.device;
    uint8_t pair[2];
    uint32_t got = 0;
    int32_t status = ReadHidReports(device, pair, 2, &got);
    // A length split across reports: the re-reads ask only for what is
    // still missing.
    for (int i = 0; i < kHidLengthRereads && status == kHidTimeout; ++i) {
        uint32_t more = 0;
        status = ReadHidReports(device, pair + got, 2 - got, &more);
        got += more;
    }
    if (status != kHidOk || got != 2) {
        return ReplyRead::kNothing;
    }
    *length = core::LoadU16(pair);
    if (!UifReplyLengthValid(*length)) {
        return ReplyRead::kGarbage;
    }
    if (ReadHidReports(device, UifLink.UifReplyBuffer, *length, &got) != kHidOk || got != *length) {
        return ReplyRead::kGarbage;
    }
    return TakeReply(*length);
}

// What came of reading for an answer.
enum class Got {
    kTake,    // the request's answer is in ResponseBlock
    kForeign, // an answer to no request sent
    kVote,    // an answer that needs another to agree
    kStale,   // a late answer to something else, read past
    kNothing, // nothing came
    kGarbage, // damaged bytes, discarded (serial: until the line was quiet)
};

// Reads one answer and judges it.
Got ReadAnswer(Exchange& x, bool hid) {
    uint32_t length = 0;
    const ReplyRead r =
        hid ? HidReadReply(&length) : SerialReadReply(UifLink.ExpectInterimPairs != 0, &length);
    if (r == ReplyRead::kNothing) {
        return Got::kNothing;
    }
    if (r == ReplyRead::kReply) {
        switch (Judge(x, length)) {
        case Verdict::kTake:
            return Got::kTake;
        case Verdict::kStale:
            return Got::kStale;
        case Verdict::kVote:
            return Got::kVote;
        case Verdict::kForeign:
            // Most likely its own answer with a damaged id: counted so.
            OwedDropNewestOwn();
            return Got::kForeign;
        case Verdict::kGarbage:
            break;
        }
    }
    if (r == ReplyRead::kGarbage) {
        // A damaged answer answered something: counted as one of this
        // request's own tries, every earlier request's entry stays owed
        // (the cautious way to count).
        OwedDropNewestOwn();
    }
    if (!hid) {
        SerialSettle();
    }
    return Got::kGarbage;
}

// Input is waiting, or comes within ms.
bool InputWithin(uint32_t ms) {
    if (ms == 0) {
        return SerialReadStatus() && Transport.port_status.in_queue > 0;
    }
    return SerialWaitInput(1, static_cast<int32_t>(ms)) > 0;
}

// Serial: the answers that came while none was read (before a try, or
// after a time-out), until the line is quiet for wait_ms (0: only what is
// there). A late answer to this request's own earlier try counts: nothing
// else was sent since.
Got SerialReadWaiting(Exchange& x, uint32_t wait_ms) {
    const uint32_t start = platform::TickCountMs();
    for (;;) {
        if (!InputWithin(wait_ms)) {
            return Got::kNothing;
        }
        if (platform::ElapsedMilliseconds(start) >= LinkTiming.quiet_limit_ms) {
            SerialSettle();
            return Got::kGarbage;
        }
        const Got g = ReadAnswer(x, false);
        if (g != Got::kStale) {
            return g;
        }
    }
}

// One try's answer: reads past late answers to other requests. A try that
// waited out its time-out on serial waits for the line to be quiet, and
// takes an answer of its own that comes meanwhile.
Got ReadTryAnswer(Exchange& x, bool hid) {
    for (;;) {
        const Got g = ReadAnswer(x, hid);
        if (g == Got::kStale) {
            continue;
        }
        if (g == Got::kNothing && !hid) {
            return SerialReadWaiting(x, LinkTiming.quiet_gap_ms);
        }
        return g;
    }
}

// A block-write command: the adapter that carried it out takes the bytes
// that follow it as the blocks of its bulk phase, so a second copy could
// land there as block bytes. On serial it goes out once.
bool OpensBulkPhase(uint8_t command_id) {
    return command_id == kUifBlockWrite89 || command_id == kUifBlockWrite91;
}

int32_t Accept() {
    UifResponse& reply = UifLink.ResponseBlock;
    if (reply.command_id != UifLink.RequestBlock.command_id) {
        return Fail(kErrorCommunication);
    }
    if (reply.status != 0) {
        UifLink.refused = 1;
        if (reply.status == kStatusUnknown) {
            reply.error_number = kErrorInvalidErrorNumber;
        }
        return FailByAdapter(reply.error_number);
    }
    Api.LastErrorNumber = kErrorNone;
    return 0;
}

// Every try spent: the library no longer counts the interface as open.
int32_t GiveUp() {
    UifLink.gave_up = 1;
    UifLink.supply_off_confirmed = 0;
    Api.InterfaceOpen = 0;
    Api.InterfaceKind = kInterfaceNone;
    if (Transport.kind == kTransportHid) {
        FlushHidDevice(HidTransport.device);
    } else {
        SerialPurge(platform::kPurgeTxAbort | platform::kPurgeTxClear);
        SerialPurge(platform::kPurgeRxAbort | platform::kPurgeRxClear);
    }
    return Fail(kErrorCommunication);
}

} // namespace

bool UifSerialRead(uint8_t* buffer, uint32_t count, uint32_t* done) {
    const bool ok = SerialRead(buffer, count, done);
    if (count > 0 && *done == 0) {
        ++UifLink.read_timeouts;
    }
    return ok;
}

bool UifSerialInputPending() {
    return InputWithin(0);
}

void UifSerialSettle() {
    SerialSettle();
}

bool UifAnswerOwed(uint8_t command_id) {
    OwedExpire();
    const UifLinkState& l = UifLink;
    return std::any_of(l.OwedAnswers, l.OwedAnswers + l.owed_count,
                       [command_id](const UifOwedAnswer& e) { return e.command_id == command_id; });
}

bool UifTakeOwedAnswer(const uint8_t* reply, uint32_t length) {
    UifResponse r;
    if (ParseUifReply(reply, length, &r) != UifReplyCheck::kOk) {
        return false;
    }
    OwedExpire();
    const int32_t i = OwedOldest(r);
    if (i < 0) {
        return false;
    }
    OwedDrop(static_cast<size_t>(i));
    return true;
}

namespace {

int32_t RunTransaction(Exchange& x, int32_t tries) {
    UifLink.ResponseBlock = UifResponse{};
    UifLink.sent = 0;
    UifLink.refused = 0;
    ++UifLink.request_serial;
    if (Api.InterfaceOpen == 0) {
        return Fail(kErrorCommunication);
    }
    UifRequest& request = UifLink.RequestBlock;
    const bool hid = Transport.kind == kTransportHid;
    const bool presend = hid && UifNeedsHidPresend(request);
    // A copy: the data may be staged in UifFrameBuffer, where the frame goes.
    std::vector<uint8_t> presend_data;
    if (presend) {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        if (!AnnounceHidPresend(request, &data, &length)) {
            return Fail(kErrorCommunication);
        }
        presend_data.assign(data, data + length);
    }
    const size_t message_length = BuildUifMessage(request, UifLink.message, kUifMessageBufferSize);
    if (message_length == 0) {
        return Fail(kErrorInvalidParameter);
    }
    const size_t frame_length = FrameUifMessage(UifLink.message, message_length,
                                                UifLink.UifFrameBuffer, kUifFrameBufferSize);
    if (frame_length == 0) {
        return Fail(kErrorInvalidParameter);
    }
    const size_t send_length =
        hid ? PadHidFrame(UifLink.UifFrameBuffer, frame_length, kUifFrameBufferSize) : frame_length;

    // Sent once, and never again for an answer to agree with: a block-write
    // command on serial (a second copy could land in the bulk phase the
    // first one opened) and a run (it may have started the target).
    const bool once =
        (!hid && OpensBulkPhase(request.command_id)) || request.command_id == kCommandRun;
    int32_t sends = 0;
    int32_t limit = tries;
    for (;;) {
        // What came while nothing was read: late answers and stray copies
        // are read past; after a try, its own late answer counts.
        Got g = hid ? Got::kNothing : SerialReadWaiting(x, 0);
        if (g == Got::kNothing || g == Got::kGarbage) {
            if (sends >= limit) {
                break;
            }
            if (sends > 0 && once) {
                return Fail(kErrorCommunication);
            }
            if (hid) {
                // Every copy of the frame goes with its data ahead of it.
                if (presend && !SendHidPresend(presend_data.data(),
                                               static_cast<uint32_t>(presend_data.size()))) {
                    return Fail(kErrorCommunication);
                }
                // A lost write shows as a missing reply.
                WriteHidReports(HidTransport.device, UifLink.UifFrameBuffer,
                                static_cast<uint32_t>(send_length));
            } else {
                uint32_t done = 0;
                if (UifLink.flag_due != 0) {
                    // A lone flag ends whatever part of a frame the adapter
                    // holds from before, so that this frame stands apart.
                    const uint8_t flag = kUifFlag;
                    SerialWrite(&flag, 1, &done);
                    UifLink.flag_due = 0;
                }
                // Reads and writes complete within their call under the
                // port time-outs: a write that did not take every byte has
                // run out of time.
                const bool written =
                    SerialWrite(UifLink.UifFrameBuffer, static_cast<uint32_t>(frame_length), &done);
                if (done == 0) {
                    ++sends;
                    continue;
                }
                if (!written || done != frame_length) {
                    UifLink.sent = 1;
                    UifLink.flag_due = 1;
                    ++sends;
                    OwedNoteTry(request);
                    continue;
                }
            }
            ++sends;
            UifLink.sent = 1;
            OwedNoteTry(request);
            g = ReadTryAnswer(x, hid);
        }
        switch (g) {
        case Got::kTake:
            return Accept();
        case Got::kForeign:
            return Fail(kErrorCommunication);
        case Got::kVote:
            if (once) {
                return Fail(kErrorCommunication);
            }
            // Room for the answers that must agree, each of which may meet
            // a late one first.
            limit = std::max(limit, tries + 2 * static_cast<int32_t>(x.need - 1));
            continue;
        default:
            // Nothing usable came (late answers to others were read past).
            break;
        }
        if (hid) {
            // On HID a try that brought nothing usable is the last one.
            break;
        }
        UifLink.flag_due = 1;
    }
    return GiveUp();
}

} // namespace

int32_t UifTransaction(int32_t tries) {
    Exchange x;
    const int32_t result = RunTransaction(x, tries);
    OwedTakeOverTimes(x);
    return result;
}

} // namespace debugif
