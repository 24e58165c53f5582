#include "gui/serial/sn_history.h"
#include "platform/ascii.h"

#include "core/code_file_names.h"
#include "core/file_util.h"
#include "core/line_reader.h"
#include "core/model_text.h"
#include "core/serial_data.h"
#include "core/settings.h"
#include "gui/serial/serial_number.h"
#include "gui/serial/sn_claims.h"
#include "gui/serial/sn_format.h"
#include "gui/serial/sn_history_line.h"
#include "gui/serial/sn_list.h"
#include "platform/append_file.h"
#include "platform/file.h"
#include "platform/file_lock.h"
#include "platform/file_tail.h"
#include "platform/local_time.h"
#include "platform/prompt.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unordered_set>

namespace gui {
namespace {

using core::Settings;

bool IsLineEnd(char c) {
    return SnIsLineEnd(c);
}

// "F" and the type digit, in either case.
bool IsRecordOfType(std::string_view token, int32_t type) {
    return token.size() >= 2 && (token[0] == 'F' || token[0] == 'f') && token[1] == '0' + type;
}

// SnHistoryText's records indexed as the text grows, so that neither a
// look-up nor the next SN walks the history again (checking a list of
// thousands of entries, or a claim on a history of years): every record's
// key (as claims are kept), the highest number of each group
// (SnNumberGroup) and the last custom SN. Rebuilt when the text was read
// again, extended by what was added to it.
struct HistoryIndex {
    size_t size = 0;
    uint64_t generation = 0;
    std::unordered_set<std::string> keys;
    std::unordered_map<std::string, int64_t> highest;
    std::string lastCustom;
};
HistoryIndex g_index;
uint64_t g_historyGeneration =
    1; // counts loads of SnHistoryText: a reload is never taken for the old text

void IndexAdd(std::string_view line) {
    const auto tokens = SnLineTokens(line, 2);
    if (tokens.size() < 2 || tokens[0].size() < 2) {
        return;
    }
    g_index.keys.insert(SnClaimKey(tokens[0], tokens[1]));
    const int32_t type = tokens[0][1] - '0';
    if (type == kSnTypeCustom) {
        g_index.lastCustom = std::string(tokens[1]);
    }
    std::string group;
    int64_t value = 0;
    if (SnNumberGroup(type, tokens[1], group, value)) {
        const auto [at, added] = g_index.highest.try_emplace(std::move(group), value);
        if (!added && value > at->second) {
            at->second = value;
        }
    }
}

void IndexRefresh() {
    const std::string& text = SerialNumber.SnHistoryText;
    size_t pos = 0;
    if (g_index.generation == g_historyGeneration && g_index.size <= text.size()) {
        if (g_index.size == text.size()) {
            return;
        }
        pos = g_index.size; // the text grew by whole lines: only they are new
    } else {
        g_index = HistoryIndex{};
        g_index.generation = g_historyGeneration;
    }
    std::string line;
    while (SnTextLineRead(text, pos, line)) {
        IndexAdd(line);
    }
    g_index.size = text.size();
}

void DatePartsCompute() {
    const platform::LocalTime now = platform::LocalTimeNow();
    int32_t* p = SerialNumber.SnDateParts;
    const int32_t month = std::clamp(now.month, 1, 12);
    static const int32_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int32_t ddd = now.day;
    for (int32_t m = 1; m < month; ++m) {
        ddd += lengths[m - 1];
    }
    if (now.year % 4 == 0 && month > 2) {
        ++ddd;
    }
    p[0] = now.year;
    p[1] = now.year - 2000;
    p[2] = month;
    p[3] = now.day;
    p[4] = ddd;
}

std::string Printf(const char* f, int32_t a, int32_t b = 0, int32_t c = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

// The number after a date prefix, when the SN starts with it.
bool PrefixedValue(std::string_view sn, const std::string& prefix, int64_t& value) {
    if (sn.size() < prefix.size() || sn.substr(0, prefix.size()) != prefix) {
        return false;
    }
    value = SnDecimalValue(sn.substr(prefix.size()));
    return true;
}

// The length of a number type's date prefix in this century.
constexpr size_t kPrefixLength[] = {4, 4, 0, 0, 5, 6};

// A number SN's record that no byte mode of its type could have written:
// its counter (after the date prefix) above 65535 (type 5: 9999), or a
// type 2 number above 32 bits.
bool RecordBeyondRange(int32_t type, std::string_view sn) {
    const size_t skip = kPrefixLength[type];
    const int64_t value = SnDecimalValue(sn.size() > skip ? sn.substr(skip) : std::string_view());
    switch (type) {
    case kSnTypeNumber:
        return value > int64_t{0xFFFFFFFF};
    case kSnTypeDate:
        return value > 9999;
    default:
        return value > 65535;
    }
}

} // namespace

std::vector<std::string_view> SnLineTokens(std::string_view line, size_t max) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size() && out.size() < max) {
        while (i < line.size() && (core::IsLineSeparator(line[i]) || line[i] == '\n')) {
            ++i;
        }
        const size_t start = i;
        while (i < line.size() && !core::IsLineSeparator(line[i]) && line[i] != '\n') {
            ++i;
        }
        if (i > start) {
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

bool SnTextLineRead(std::string_view text, size_t& pos, std::string& line) {
    line.clear();
    for (int skipped = 0; skipped < 5 && pos < text.size() && IsLineEnd(text[pos]); ++skipped) {
        ++pos;
    }
    if (pos >= text.size()) {
        return false;
    }
    size_t i = pos;
    while (i < text.size() && !IsLineEnd(text[i]) && i - pos < 1024) {
        ++i;
    }
    if (i >= text.size()) {
        pos = text.size();
        return false; // a last line without its line end
    }
    line.assign(text.substr(pos, i - pos));
    pos = IsLineEnd(text[i]) ? i + 1 : i;
    return true;
}

namespace {

// The listing of the report: every non-empty line of the file numbered, a
// record's type, SN, status and date after its number.
int32_t ListingBuild() {
    SerialNumberState& s = SerialNumber;
    std::string& out = s.SnHistoryListing;
    out.clear();
    errno = 0;
    platform::File f(Settings.SNFilePathAndName, core::kOpenReadShareDenyWrite);
    if (!f.IsOpen()) {
        return errno != ENOENT ? 0 : 1;
    }
    core::LineReaderReset();
    int32_t n = 0;
    while (core::LineReadFromFile(0, f.get()) != 0) {
        std::string_view line(core::LineReader.line);
        ++n;
        if (n == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") {
            line.remove_prefix(3);
        }
        while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            line.remove_prefix(1);
        }
        out += Printf(" %4.4i  ", n);
        // A torn record stands for no board: only its number is listed.
        if (line.empty() || (line[0] != 'F' && line[0] != 'f') || SnLineIsTorn(line)) {
            out += "\r\n"; // the number stays on its own line
            continue;
        }
        const auto tokens = SnLineTokens(line);
        out += tokens[0].substr(0, 3);
        std::string_view sn;
        if (tokens.size() > 1) {
            sn = tokens[1].substr(0, 773);
            out += " \t";
            out += sn;
        }
        out += " \t";
        if (sn.size() < 16) {
            out += "\t";
        }
        if (sn.size() < 8) {
            out += "\t";
        }
        if (tokens.size() > 2) {
            out += tokens[2].substr(0, 2);
        }
        out += "\t";
        // Month, day, year and time: what follows "(" and the weekday.
        for (size_t k = 3; k + 1 < tokens.size(); ++k) {
            if (tokens[k] == "(") {
                size_t at =
                    static_cast<size_t>(tokens[k + 1].data() - line.data()) + tokens[k + 1].size();
                while (at < line.size() && core::IsLineSeparator(line[at])) {
                    ++at;
                }
                out += line.substr(at, 18);
                break;
            }
        }
        out += "\r\n";
    }
    return std::ferror(f.get()) != 0 ? 0 : 1;
}

// The reason a file cannot be read, as the SN step reports it.
std::string ReadErrorWhy(int error) {
    switch (error) {
    case EISDIR:
        return "it is a folder, not a file.";
    case EINVAL:
        return "it is no regular file.";
    case EACCES:
    case EPERM:
        return "there is no permission to read it.";
    default:
        return std::string("it cannot be read (") + std::strerror(error) + ").";
    }
}

constexpr size_t kTailBytes = 32;

// One file's new bytes since the last look: from the start of the bytes
// kept as its tail. restart: the file is not the one taken in (another
// identity, shorter, or other bytes where its tail was).
struct FileLook {
    int error = 0;
    platform::FileIdentity id;
    uint64_t from = 0;
    uint64_t size = 0;
    std::string data;
    bool restart = false;
};

FileLook Look(const std::string& path, const SnSharedFileState& state) {
    FileLook look;
    look.from = state.taken - std::min<uint64_t>(state.taken, state.tail.size());
    look.error = platform::FileReadFrom(path, look.from, look.id, look.size, look.data);
    if (look.error == ENOENT) {
        look.restart = state.taken > 0;
        look.from = 0;
        look.data.clear();
        return look;
    }
    const size_t tailSize = static_cast<size_t>(state.taken - look.from);
    look.restart = look.error == 0 && state.taken > 0 &&
                   (look.id != state.id || look.size < state.taken ||
                    std::string_view(look.data).substr(0, tailSize) != state.tail);
    return look;
}

// Takes in the whole lines of look after what state had taken; line(text,
// number, first) for each non-empty one (first: it starts the file).
// Returns what follows the last line end: a line not ended (yet).
template <typename F>
std::string_view TakeLines(FileLook& look, SnSharedFileState& state, F&& line) {
    const size_t skip = static_cast<size_t>(state.taken - look.from);
    const std::string_view fresh =
        std::string_view(look.data).substr(std::min(skip, look.data.size()));
    const uint64_t start = state.taken;
    const size_t taken = SnFileLines(fresh, false, state.lines,
                                     [&](std::string_view text, int32_t number, size_t at) {
                                         line(text, number, start + at == 0);
                                     });
    state.id = look.id;
    state.size = look.size;
    state.taken = start + taken;
    const size_t end = skip + taken; // in look.data
    const size_t keep = std::min(end, kTailBytes);
    state.tail = look.data.substr(end - keep, keep);
    return fresh.substr(taken);
}

// The last line of a file: what follows its last line end.
std::string_view LastLine(std::string_view data) {
    size_t start = data.size();
    while (start > 0 && !IsLineEnd(data[start - 1])) {
        --start;
    }
    return data.substr(start);
}

// Whether the history, of identity id and size, ending in the unended line
// last, ends in this station's torn record: the bytes its failed write
// left, still the file's last, for a claim that is still open.
bool OwnTornRecord(const platform::FileIdentity& id, uint64_t size, std::string_view last) {
    const SerialNumberState& s = SerialNumber;
    const SnTornWrite& torn = s.SnHistoryTorn;
    if (torn.end == 0 || torn.end != size || torn.id != id || last.empty()) {
        return false;
    }
    const std::string_view tornLast = LastLine(torn.bytes);
    const bool whole = tornLast.size() < torn.bytes.size(); // the write started a line
    if (tornLast.empty() || (whole ? last != tornLast
                                   : last.size() < tornLast.size() ||
                                         last.substr(last.size() - tornLast.size()) != tornLast)) {
        return false;
    }
    return s.SnClaims.live.count(torn.key) != 0;
}

// Reads the history's last line while it has no line end (rest: the bytes
// after the last one) as SnHistoryLast: a record, or a line that is no
// record, or this station's own torn record, which counts for nothing.
void LastLineRead(std::string_view rest, const FileLook& look) {
    SerialNumberState& s = SerialNumber;
    s.SnHistoryLast = SnHistoryTail{};
    if (rest.empty()) {
        return;
    }
    if (OwnTornRecord(look.id, look.size, rest)) {
        s.SnHistoryLast.ownTorn = true;
        return;
    }
    const SnHistoryLine h = SnHistoryLineRead(rest, s.SnHistoryFile.taken == 0);
    if (h.kind == SnLineKind::Record) {
        s.SnHistoryLast.line = s.SnHistoryFile.lines + 1;
        s.SnHistoryLast.type = std::string(h.type.substr(0, 3));
        s.SnHistoryLast.sn = std::string(h.sn.substr(0, 773));
    } else if (h.kind == SnLineKind::Bad) {
        s.SnHistoryLast.line = s.SnHistoryFile.lines + 1;
        s.SnHistoryLast.why = h.why;
    }
}

// Everything of both files read again from their start.
void SharedStateRestart() {
    SerialNumberState& s = SerialNumber;
    s.SnHistoryText.clear();
    s.SnHistoryTextTaken = 0;
    ++g_historyGeneration;
    s.SnHistoryFile = SnSharedFileState{};
    s.SnHistoryLast = SnHistoryTail{};
    s.SnHistoryUnreadable = 0;
    s.SnHistoryUnreadableWhy.clear();
    s.SnHistoryBadLine = 0;
    s.SnHistoryBadWhy.clear();
    std::fill(std::begin(s.SnHistoryOutOfRange), std::end(s.SnHistoryOutOfRange), 0);
    s.SnClaims.file = SnSharedFileState{};
    s.SnClaims.live.clear();
    s.SnClaims.numbers.clear();
}

// A record into SnHistoryText: type and SN as loaded; this station's own
// record, just appended (ownRecord, its text with the line end), as an
// append keeps it, with its status.
void RecordTake(const SnHistoryLine& h, std::string_view raw, int32_t number,
                std::string* ownRecord) {
    SerialNumberState& s = SerialNumber;
    std::string& out = s.SnHistoryText;
    out += h.type.substr(0, 3);
    out += " \t";
    out += h.sn.substr(0, 773);
    if (ownRecord != nullptr && !ownRecord->empty() && raw.size() + 2 == ownRecord->size() &&
        ownRecord->compare(0, raw.size(), raw) == 0) {
        const auto tokens = SnLineTokens(raw, 3);
        if (tokens.size() > 2) {
            out += " \t";
            out += tokens[2];
        }
        ownRecord->clear();
    }
    out += "\r\n";
    for (int32_t type = 0; type < 6; ++type) {
        if (IsRecordOfType(h.type, type) && s.SnHistoryOutOfRange[type] == 0 &&
            RecordBeyondRange(type, h.sn)) {
            s.SnHistoryOutOfRange[type] = number;
        }
    }
    if (!s.SnClaims.live.empty()) {
        SnClaimGone(SnClaimKey(h.type, h.sn)); // the record holds it from here on
    }
}

// The line number of the history's first line beyond what the type can
// hold, the unended last line included; 0 for none.
int32_t OutOfRangeLine(int32_t type) {
    const SerialNumberState& s = SerialNumber;
    if (type < 0 || type >= 6) {
        return 0;
    }
    if (s.SnHistoryOutOfRange[type] != 0) {
        return s.SnHistoryOutOfRange[type];
    }
    const SnHistoryTail& last = s.SnHistoryLast;
    return !last.sn.empty() && IsRecordOfType(last.type, type) && RecordBeyondRange(type, last.sn)
               ? last.line
               : 0;
}

// A problem of the lines read for good: a fix of the file may mend it, so
// the next look reads everything again.
bool HistoryProblem(int32_t type) {
    const SerialNumberState& s = SerialNumber;
    return s.SnHistoryUnreadable != 0 || s.SnHistoryBadLine != 0 ||
           (type >= 0 && type < 6 && s.SnHistoryOutOfRange[type] != 0);
}

// Brings both files in: claims first, so that a record read after its
// claim ends it. ownRecord: see RecordTake.
int32_t CatchUp(std::string* ownRecord = nullptr) {
    SerialNumberState& s = SerialNumber;
    const std::string& path = Settings.SNFilePathAndName;
    const std::string claimsPath = SnClaimsPath(path);
    // A text emptied for a reload, another file, or a problem that a fix
    // of the file may have mended: everything is read again.
    if (s.SnHistoryText.size() < s.SnHistoryTextTaken || s.SnHistoryFile.path != path ||
        HistoryProblem(Settings.SNDispFormatIndex)) {
        SharedStateRestart();
    }
    FileLook history = Look(path, s.SnHistoryFile);
    FileLook claims = Look(claimsPath, s.SnClaims.file);
    if (history.restart || claims.restart) {
        SharedStateRestart();
        history = Look(path, s.SnHistoryFile);
        claims = Look(claimsPath, s.SnClaims.file);
    }
    s.SnHistoryLast = SnHistoryTail{};
    if (claims.error != 0 && claims.error != ENOENT) {
        s.SnHistoryUnreadable = 1;
        s.SnHistoryUnreadableWhy =
            "its claims file " + claimsPath + ": " + ReadErrorWhy(claims.error);
        return 0;
    }
    if (history.error != 0 && history.error != ENOENT) {
        s.SnHistoryUnreadable = 1;
        s.SnHistoryUnreadableWhy = ReadErrorWhy(history.error);
        s.SnHistoryText.clear();
        s.SnHistoryTextTaken = 0;
        return 0;
    }
    const std::string_view claimsRest =
        TakeLines(claims, s.SnClaims.file,
                  [](std::string_view text, int32_t, bool) { SnClaimsLineTake(text); });
    SnClaimsLineTake(claimsRest, false);
    if (history.error == 0) {
        const std::string_view rest = TakeLines(
            history, s.SnHistoryFile, [&](std::string_view text, int32_t number, bool first) {
                const SnHistoryLine h = SnHistoryLineRead(text, first);
                if (h.kind == SnLineKind::Record) {
                    RecordTake(h, text, number, ownRecord);
                } else if (h.kind == SnLineKind::Bad && s.SnHistoryBadLine == 0) {
                    s.SnHistoryBadLine = number;
                    s.SnHistoryBadWhy = h.why;
                }
            });
        LastLineRead(rest, history);
    }
    s.SnHistoryFile.path = path;
    s.SnHistoryTextTaken = s.SnHistoryText.size();
    s.SnHistoryUnreadable = 0;
    s.SnHistoryUnreadableWhy.clear();
    return 1;
}

} // namespace

int64_t SnDecimalValue(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int64_t v = 0;
    for (; i < s.size() && platform::AsciiIsDigit(s[i]); ++i) {
        const int d = s[i] - '0';
        v = v > (INT64_MAX - d) / 10 ? INT64_MAX : v * 10 + d;
    }
    return negative ? -v : v;
}

int32_t SnHistoryLoad(int32_t listing) {
    if (Settings.SerializationEnable != 1) {
        return 0;
    }
    return listing == 1 ? ListingBuild() : CatchUp();
}

bool SnNumberGroup(int32_t type, std::string_view sn, std::string& group, int64_t& value) {
    if (type < 0 || type >= 6 || sn.size() < kPrefixLength[type]) {
        return false;
    }
    const size_t n = kPrefixLength[type];
    group.assign(1, static_cast<char>('0' + type));
    group += sn.substr(0, n);
    value = SnDecimalValue(sn.substr(n));
    return true;
}

std::string SnHistoryProblemLines() {
    const SerialNumberState& s = SerialNumber;
    const std::string& path = Settings.SNFilePathAndName;
    const int32_t type = Settings.SNDispFormatIndex;
    if (s.SnHistoryUnreadable != 0) {
        return " SN history file " + path + ":\r\n " + s.SnHistoryUnreadableWhy + "\r\n";
    }
    const auto line = [&](int32_t number, const std::string& why) {
        return " SN history file " + path + ", line " + std::to_string(number) + ":\r\n " + why +
               "\r\n";
    };
    if (s.SnHistoryBadLine != 0) {
        return line(s.SnHistoryBadLine, s.SnHistoryBadWhy);
    }
    if (!s.SnHistoryLast.why.empty()) {
        return line(s.SnHistoryLast.line, s.SnHistoryLast.why);
    }
    if (const int32_t beyond = OutOfRangeLine(type); beyond != 0) {
        return line(beyond, "the SN is beyond the range of its type.");
    }
    return "";
}

namespace {

// Whether number n of the current type and mode packs, leaving the SN
// bytes as they were; refusal tells why not.
bool NumberPacks(uint32_t n, int32_t& refusal) {
    const core::SerialDataState kept = core::SerialData;
    const int32_t keptRefusal = SerialNumber.SnRefusal;
    const bool packs = SnPackNumber(n) == 1;
    refusal = SerialNumber.SnRefusal;
    core::SerialData = kept;
    SerialNumber.SnRefusal = keptRefusal;
    return packs;
}

} // namespace

int32_t SerialNumberComputeNext() {
    SerialNumberState& s = SerialNumber;
    s.SnComing = kSnComingWritable;
    if (Settings.SerializationEnable != 1) {
        s.NextSerialNumber = 0;
        return 0;
    }
    const int32_t type = Settings.SNDispFormatIndex;
    // Every type, the list too: the history is what every SN about to be
    // written is checked against.
    if (SnHistoryLoad(0) == 0 || s.SnHistoryBadLine != 0 || !s.SnHistoryLast.why.empty()) {
        s.SnComing = kSnComingUnknown;
        return 0; // the numbers used are unknown
    }
    if (type == kSnTypeFromFile) {
        return SnListTakeFirst();
    }
    if (OutOfRangeLine(type) != 0) {
        s.SnComing = kSnComingUnknown;
        return 0; // no number follows one the type cannot hold
    }
    if (s.ManualSnFlag == 1) {
        return 1;
    }
    DatePartsCompute();
    const int32_t* p = s.SnDateParts;
    std::string prefix;
    switch (type) {
    case kSnTypeYear:
        prefix = Printf("%4.4i", p[0]);
        break;
    case kSnTypeYearMonth:
        prefix = Printf("%2.2i%2.2i", p[1], p[2]);
        break;
    case kSnTypeYearDay:
        prefix = Printf("%2.2i%3.3i", p[1], p[4]);
        break;
    case kSnTypeDate:
        prefix = Printf("%2.2i%2.2i%2.2i", p[1], p[2], p[3]);
        break;
    default:
        break;
    }
    const int32_t size = std::clamp(Settings.Custom_SN_size, 0, 256);
    int64_t best = -1;
    auto consider = [&](std::string_view sn) {
        int64_t value = 0;
        bool has = false;
        switch (type) {
        case kSnTypeNumber:
        case kSnTypeCounter:
            value = SnDecimalValue(sn);
            has = true;
            break;
        case kSnTypeCustom:
            s.SnCustomText = std::string(sn.substr(0, static_cast<size_t>(size)));
            break;
        default:
            has = PrefixedValue(sn, prefix, value);
            break;
        }
        if (has && value > best) {
            best = value;
        }
    };
    const SnHistoryTail& last = s.SnHistoryLast;
    const bool lastCounts = !last.sn.empty() && IsRecordOfType(last.type, type);
    if (type == kSnTypeCustom) {
        IndexRefresh();
        if (lastCounts) {
            consider(last.sn);
        } else if (!g_index.lastCustom.empty()) {
            consider(g_index.lastCustom);
        }
        return 1;
    }
    if (type >= 0 && type < 6 && prefix.size() == kPrefixLength[type]) {
        // The highest of the group, kept as the files were read, for the
        // records and for the numbers other stations claimed or whose
        // boards failed, which count as taken as well.
        IndexRefresh();
        std::string group(1, static_cast<char>('0' + type));
        group += prefix;
        if (const auto at = g_index.highest.find(group); at != g_index.highest.end()) {
            best = at->second;
        }
        best = std::max(best, SnClaimsHighest(group));
    } else {
        // A date prefix of another length than this century's: every
        // record and claim is looked at.
        size_t pos = 0;
        std::string line;
        while (SnTextLineRead(s.SnHistoryText, pos, line)) {
            const auto tokens = SnLineTokens(line, 2);
            if (tokens.size() >= 2 && IsRecordOfType(tokens[0], type)) {
                consider(tokens[1]);
            }
        }
        for (const auto& [key, record] : s.SnClaims.live) {
            const auto tokens = SnLineTokens(record, 2);
            if (tokens.size() >= 2 && IsRecordOfType(tokens[0], type)) {
                consider(tokens[1]);
            }
        }
    }
    if (lastCounts) {
        consider(last.sn);
    }
    // A number beyond 32 bits cannot be continued: it leaves no next SN.
    const uint64_t increment = static_cast<uint32_t>(Settings.SN_increment);
    const uint64_t next = best < 0 ? increment - 1 : static_cast<uint64_t>(best) + increment;
    const uint32_t start = static_cast<uint32_t>(Settings.Starting_SN);
    uint64_t chosen = next < start ? start : next;
    // A number whose bytes would read as blank flash is passed over: such a
    // board could not be told from one without a number.
    const uint64_t max = SnNextMax();
    int32_t refusal = kSnRefusedNone;
    while (chosen <= max && !NumberPacks(static_cast<uint32_t>(chosen), refusal) &&
           refusal == kSnRefusedBlank) {
        chosen += std::max<uint64_t>(increment, 1);
    }
    if (chosen > max) {
        s.NextSerialNumber = static_cast<uint32_t>(std::min<uint64_t>(chosen, 0xFFFFFFFFu));
        s.SnComing = kSnComingExhausted;
        return 0;
    }
    s.NextSerialNumber = static_cast<uint32_t>(chosen);
    if (!NumberPacks(s.NextSerialNumber, refusal)) {
        s.SnComing = kSnComingExhausted; // its date part is beyond what the mode stores
    }
    return 1;
}

std::string SnComingText() {
    if (Settings.SerializationEnable == 1 && Settings.SNDispFormatIndex != kSnTypeFromFile &&
        Settings.SNDispFormatIndex != kSnTypeCustom && SerialNumber.ManualSnFlag != 1) {
        if (SerialNumber.SnComing == kSnComingExhausted) {
            return "exhausted";
        }
        if (SerialNumber.SnComing == kSnComingUnknown) {
            return "----";
        }
    }
    return SerialNumberFormat();
}

int32_t SerialNumberPackNext() {
    const SerialNumberState& s = SerialNumber;
    const int32_t type = Settings.SNDispFormatIndex;
    if (type == kSnTypeCustom || type == kSnTypeFromFile) {
        const std::string text = SerialNumberFormat();
        const int32_t r = SerialNumberFromText(text);
        return r;
    }
    const uint32_t n = s.NextSerialNumber;
    if (n > SnNextMax()) {
        core::SerialData.SerialNumberCount = 0;
        return 0;
    }
    return SnPackNumber(n);
}

int32_t SnHistoryRecordsContain(std::string_view text) {
    IndexRefresh();
    const int32_t type = Settings.SNDispFormatIndex;
    const std::string token = SnTypeToken();
    const SnHistoryTail& last = SerialNumber.SnHistoryLast;
    const std::string lastKey =
        !last.sn.empty() && IsRecordOfType(last.type, type) ? SnClaimKey(last.type, last.sn) : "";
    const auto holds = [&](std::string_view sn) {
        const std::string key = SnClaimKey(token, sn);
        return g_index.keys.count(key) != 0 || key == lastKey;
    };
    if (holds(text)) {
        return 1;
    }
    return type != kSnTypeCustom && type != kSnTypeFromFile && holds(SnCanonicalText(text)) ? 1 : 0;
}

int32_t SnHistoryContains(std::string_view text) {
    return SnHistoryRecordsContain(text) == 1 || SnClaimsContain(text) == 1 ? 1 : 0;
}

char SnStatusLetter(int32_t status) {
    switch (status & ~kSnStatusNew) {
    case 4:
        return 'u';
    case 2:
        return 'm';
    case 8:
        return 'o';
    case 10:
        return 'n';
    default:
        return '.';
    }
}

std::string SnHistoryRecord() {
    const SerialNumberState& s = SerialNumber;
    const platform::LocalTime t = platform::LocalTimeNow();
    char date[96];
    std::snprintf(date, sizeof date, " \t( %s, %s %2.2d,%4.4d, %2.2d:%2.2d ) \t",
                  platform::WeekdayAbbrev(t.weekday).c_str(),
                  platform::MonthAbbrev(t.month).c_str(), t.day, t.year, t.hour, t.minute);
    std::string r = SnTypeToken() + " \t";
    r += s.SerialNumberText;
    r += " \t";
    r += SnStatusLetter(s.SnStatus);
    r += date;
    r += core::CodeFileNames.CodeFile.name;
    if (Settings.SerializationEnable == 1 && Settings.ModelTextEnable == 1) {
        std::string model;
        core::BytesToText(s.ModelTextMode, Settings.ModelTextSize, core::SerialData.ModelTextBytes,
                          model);
        r += " \t" + model;
    }
    r += "\r\n";
    return r;
}

namespace {

// What must go before text appended to a file whose last bytes are data
// (its last line's at least) so that text starts a line of its own: the
// CR LF of a line without one, the LF of a line ended by a bare CR.
std::string LineEndBefore(std::string_view data) {
    if (data.empty() || data.back() == '\n') {
        return "";
    }
    return data.back() == '\r' ? "\n" : "\r\n";
}

// The claims lines a run still writes: its claim and, when the run ends
// before the SN reaches the board, the release.
std::string ClaimLinesOfRun() {
    const std::string token = SnTypeToken();
    const std::string& sn = SerialNumber.SerialNumberText;
    return SnClaimsLine("claim", token, sn) + SnClaimsLine("release", token, sn);
}

} // namespace

std::string SnHistoryUnfinishedLineFix() {
    platform::FileIdentity id;
    uint64_t size = 0;
    std::string data;
    if (platform::FileReadLast(Settings.SNFilePathAndName, 2048, id, size, data) != 0) {
        return "";
    }
    if (!data.empty() && !IsLineEnd(data.back()) && OwnTornRecord(id, size, LastLine(data))) {
        return std::string(" \t") + std::string(kSnTornMark) + "\r\n";
    }
    return LineEndBefore(data);
}

std::string SnClaimsLineEnd() {
    platform::FileIdentity id;
    uint64_t size = 0;
    std::string data;
    return platform::FileReadLast(SnClaimsPath(Settings.SNFilePathAndName), 1, id, size, data) == 0
               ? LineEndBefore(data)
               : "";
}

int32_t SnHistoryCanRecord(std::string* why) {
    const std::string& path = Settings.SNFilePathAndName;
    if (path.empty()) {
        return 0;
    }
    const auto fails = [&](const std::string& file, const std::string& text, const char* name,
                           const char* lines) {
        if (platform::FileAppendRoomCheck(file, text, kSnRoomForOthers)) {
            return false;
        }
        if (why != nullptr) {
            *why = std::string(" ") + name + " " + file + ":\r\n it cannot take " + lines + " (" +
                   std::strerror(errno) + ").\r\n";
        }
        return true;
    };
    if (fails(path, SnHistoryUnfinishedLineFix() + SnHistoryRecord(), "SN history file",
              "the record") ||
        fails(SnClaimsPath(path), SnClaimsLineEnd() + ClaimLinesOfRun(), "SN claims file",
              "the claim and its release")) {
        return 0;
    }
    return 1;
}

namespace {

// Appends text to the history, under its lock. A write that stops half way
// leaves this station's torn record: the bytes that reached the file (with
// its torn bytes before them, when text followed those), for the claim of
// key, or, while they do not reach a line of their own, for the claim of
// the torn bytes they follow.
bool HistoryAppendOwn(const std::string& text, const std::string& key) {
    SerialNumberState& s = SerialNumber;
    const std::string& path = Settings.SNFilePathAndName;
    SnTornWrite& torn = s.SnHistoryTorn;
    platform::FileIdentity id;
    uint64_t size = 0;
    std::string none;
    const bool follows = torn.end != 0 &&
                         platform::FileReadFrom(path, UINT64_MAX, id, size, none) == 0 &&
                         torn.end == size && torn.id == id;
    size_t written = 0;
    if (platform::FileAppendDurable(path, text, &written)) {
        torn = SnTornWrite{};
        return true;
    }
    const int error = errno;
    if (written > 0) {
        SnTornWrite now;
        if (platform::FileReadFrom(path, UINT64_MAX, now.id, now.end, none) == 0) {
            const std::string_view part = std::string_view(text).substr(0, written);
            const bool ownLine = std::any_of(part.begin(), part.end(), IsLineEnd);
            now.bytes = (follows ? torn.bytes : std::string()) + std::string(part);
            now.key = follows && !ownLine ? torn.key : key;
            torn = std::move(now);
        }
    }
    errno = error;
    return false;
}

} // namespace

int32_t SnHistoryTornMark() {
    SerialNumberState& s = SerialNumber;
    const std::string mark = SnHistoryUnfinishedLineFix();
    if (mark.find(kSnTornMark) == std::string::npos) {
        return 1;
    }
    return HistoryAppendOwn(mark, s.SnHistoryTorn.key) ? 1 : 0;
}

int32_t SnHistoryAppend() {
    SerialNumberState& s = SerialNumber;
    const std::string& path = Settings.SNFilePathAndName;
    bool ok = false;
    if (!path.empty()) {
        platform::FileLock lock(SnLockPath(path), kSnLockWaitMs);
        if (lock.Held()) {
            // What the others appended comes first, so that this record
            // follows a whole line.
            CatchUp();
            const std::string record = SnHistoryRecord();
            // Its bytes stay when the write stops half way: this station's
            // next claim or append marks them as torn, while they are the
            // file's last and the claim they were for is open.
            ok = HistoryAppendOwn(SnHistoryUnfinishedLineFix() + record,
                                  SnClaimKey(SnTypeToken(), s.SerialNumberText));
            const int error = errno;
            if (ok) {
                std::string own = record;
                CatchUp(&own);
            }
            errno = error;
        }
    }
    if (!ok) {
        SnHistoryKeepUsed();
        platform::ShowMessageBox("SN history file write error\r\n\r\n" + path, "Error", 0x10);
        return 0;
    }
    SnClaimEnd(); // the record holds the number from here on
    SnListRetireEntry(s.SerialNumberText);
    SnListCount();
    return 1;
}

void SnHistoryKeepUsed() {
    SerialNumberState& s = SerialNumber;
    SnClaimEnd(); // the claim stays in its file for good
    if (s.SerialNumberText.empty()) {
        return;
    }
    std::string kept = SnTypeToken() + " \t";
    kept += s.SerialNumberText;
    kept += " \t";
    kept += SnStatusLetter(s.SnStatus);
    kept += "\r\n";
    s.SnHistoryText += kept;
    SnListRetireEntry(s.SerialNumberText);
    SnListCount();
}

} // namespace gui
