#pragma once
// Reading the serial adapter link outside a transaction's own tries (the
// bulk phase), counted as the transaction counts its reads.

#include <cstdint>

namespace debugif {

// One read under the port time-outs: true when the call completed, *done
// telling how many bytes came. A read that brought nothing waited out its
// time-out, and counts in UifLinkState.read_timeouts.
bool UifSerialRead(uint8_t* buffer, uint32_t count, uint32_t* done);
// Input is waiting to be read (no wait).
bool UifSerialInputPending();
// Discards input until the line has been quiet for LinkTiming.quiet_gap_ms.
void UifSerialSettle();

} // namespace debugif
