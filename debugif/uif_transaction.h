#pragma once
// One exchange with the adapter: the request in UifLink.RequestBlock goes
// out framed, with up to three tries, and the verified reply lands in
// UifLink.ResponseBlock. The caller holds the debug lock throughout.

#include <cstddef>
#include <cstdint>

namespace debugif {

// 0 success (LastErrorNumber 0); -1 failure with LastErrorNumber set: 35
// when the interface is not open, no valid answer came in three tries (the
// connection is then closed in the library's view), the answer came for a
// command not sent, or a block-write command (15, 44, serial) or a run
// (17) went out and was not answered beyond doubt (neither is ever sent
// twice); the adapter's error byte when its status is not 0 (63 for status
// '?', 35 when the byte is 0); 3 when the request cannot be framed at all
// (nothing is sent).
// An answer is never taken for another request's: a try that waited out
// its time-out is owed its answer (UifLinkState.OwedAnswers), and the line
// is read until quiet before the next frame; an answer that a late one of
// an earlier request could stand for counts only when enough others of the
// same bytes agree; answers to other commands that are owed are read past.
// tries: how many tries at most (a lost link's last close makes one).
inline constexpr int32_t kUifTries = 3;
int32_t UifTransaction(int32_t tries = kUifTries);

// An answer of this command may still come for a try that went out.
bool UifAnswerOwed(uint8_t command_id);
// The R reply bytes (after the length) read outside a transaction are a
// late answer an earlier try is owed: that entry goes, and true.
bool UifTakeOwedAnswer(const uint8_t* reply, uint32_t length);

} // namespace debugif
