#pragma once
// The SN history file: one CR LF-ended record per board that passed with
// an SN, appended and synced under the history's lock before the run may
// pass. Stations that share it read what the others appended each time
// they look, and the next SN is derived from it and from the claims of
// every station (sn_claims.h); every SN about to be written is looked up in
// both. The file is only ever appended to.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

// The tokens of a history or list line (separated by blanks, TABs, ',' and
// '='), at most max of them.
std::vector<std::string_view> SnLineTokens(std::string_view line, size_t max = SIZE_MAX);

// Reads the next line of an in-memory text at pos (at most 5 line ends
// skipped before it, at most 1024 characters); a last line without a line
// end is not returned.
bool SnTextLineRead(std::string_view text, size_t& pos, std::string& line);

// Brings SnHistoryText and the claims up to date with the files: the whole
// lines appended since the last look (everything again when SnHistoryText
// was emptied, or a file was replaced, shortened or rewritten), so that a
// look costs what was appended, not what the files hold. The history's last
// line without its line end is read at every look as SnHistoryLast and
// counts like any other line: a record's number is taken, a line that is
// no record stops the history with its number; only this station's own
// torn record counts for nothing (SnTornWrite). A claims line without its
// line end waits: its writer failed, or is not done. listing 1 builds
// SnHistoryListing instead (and leaves SnHistoryText alone). 0 when
// serialization is off or the history cannot be read (SnHistoryUnreadable),
// else 1; a line that is neither a record nor blank sets SnHistoryBadLine.
int32_t SnHistoryLoad(int32_t listing);

// The decimal value at the front of a text (blanks, a sign, digits), as the
// history compares numbers; saturates instead of overflowing.
int64_t SnDecimalValue(std::string_view s);

// What the next SN of a number type (0..5) is derived from: the SN's group
// (the type digit and the date prefix of this century's length: "02026"
// for 2026..., "3" for a counter) and the number after the prefix. False
// for other types and an SN shorter than its prefix.
bool SnNumberGroup(int32_t type, std::string_view sn, std::string& group, int64_t& value);

// Date parts, the next SN's number, or the next entry of the list, above
// every number the history and the claims hold; a number whose bytes
// would read as blank is passed over. 0 when serialization is off, when
// the history cannot tell (SnComing unknown), when the coming SN is over
// the capacity of its type and byte mode (SnComing exhausted), or when a
// list has no entry left.
int32_t SerialNumberComputeNext();

// The coming SN as the main window shows it: SerialNumberFormat, or
// "exhausted" when it cannot be written, "----" when the history cannot
// tell it.
std::string SnComingText();

// The history's problem that leaves the current type's next SN unknown,
// as report lines (" SN history file PATH, line N:\r\n REASON\r\n"); ""
// when there is none.
std::string SnHistoryProblemLines();

// Packs the coming SN into the SN bytes. 0 (count 0) when it cannot be
// written: over capacity, or no custom SN.
int32_t SerialNumberPackNext();

// 1 when a record of the current type, or a station's claim, holds this SN
// (custom types: the text, ignoring case; others: its decimal value).
int32_t SnHistoryContains(std::string_view text);

// Only the history's records (no claims): 1 when one of the current type
// holds this SN.
int32_t SnHistoryRecordsContain(std::string_view text);

// The record of the SN just written (SerialNumberText, SnStatus), with the
// local time and the current code file's name.
std::string SnHistoryRecord();

// The status letter of SnStatus without its "new" bit: 'u', 'm', 'o', 'n' or '.'.
char SnStatusLetter(int32_t status);

// What other stations may append to the history or its claims file
// between this station's room check and its own lines: the room checked is
// reserved beyond theirs, for hundreds of their records.
inline constexpr uint64_t kSnRoomForOthers = 64 * 1024;

// 1 when the history and its claims file could take all that the run of
// the SN just packed (SerialNumberText, SnStatus) still writes there, found
// out without writing to them (platform::FileAppendRoomCheck, with
// kSnRoomForOthers): the record with the line end or torn mark before it,
// the claim and its release with the line end before them. Run before the
// claim, so that a run either has room for all of them before its SN goes
// to the board, or stops before. why (when given) receives the report lines
// of a file that has no room.
int32_t SnHistoryCanRecord(std::string* why = nullptr);

// What must go before the next record so that it starts a line of its own:
// behind this station's own torn record (a record write of it that stopped
// half way, its claim still open) the torn mark and a line end; behind any
// other line without its CR LF a line end (an LF after a bare CR), which
// ends that line as it stands: another writer's text is never marked or
// changed. "" when the file ends with LF. Under the history's lock.
std::string SnHistoryUnfinishedLineFix();

// The same for the claims file: the line end its last line lacks.
std::string SnClaimsLineEnd();

// Marks this station's own torn record, when the history ends with it
// (SnHistoryLast.ownTorn). 1 when done or
// nothing is to be marked, 0 when the mark could not be written (errno);
// a mark cut short is this station's torn record still. Under the
// history's lock.
int32_t SnHistoryTornMark();

// Appends the record to the history file under its lock and, once it is
// synced, returns 1: this station's claim of the SN ends there. Whatever
// the file does, the record goes into SnHistoryText and a list entry of the
// SN is retired, so the SN is never offered again (and the claim stays). A
// failed append shows the "SN history file write error" box and returns 0;
// the bytes of it that reached the file stay, to be marked torn by this
// station (SnTornWrite).
int32_t SnHistoryAppend();

// The in-memory half of SnHistoryAppend: the SN just written goes into
// SnHistoryText and its list entry is retired, so this session never offers
// it again, and this station's claim of it stays for good; the history file
// is not touched. For a board that may carry the SN although its run
// failed.
void SnHistoryKeepUsed();

} // namespace gui
