#include "gui/serial/sn_claims.h"
#include "platform/ascii.h"

#include "core/settings.h"
#include "gui/serial/serial_number.h"
#include "gui/serial/sn_format.h"
#include "gui/serial/sn_history.h"
#include "gui/serial/sn_history_line.h"
#include "gui/serial/sn_list.h"
#include "platform/append_file.h"
#include "platform/file_lock.h"
#include "platform/file_tail.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gui {
namespace {

using core::Settings;

bool IsCustomToken(std::string_view typeToken) {
    return typeToken.size() >= 2 && (typeToken[1] == '6' || typeToken[1] == '7');
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// Appends one claims line of kind ("claim" or "release") for the type token
// and SN, on a line of its own even behind a torn one.
bool ClaimsAppend(const char* kind, std::string_view typeToken, std::string_view sn, int& error) {
    const std::string path = SnClaimsPath(Settings.SNFilePathAndName);
    const std::string text = SnClaimsLineEnd() + SnClaimsLine(kind, typeToken, sn);
    size_t written = 0;
    const bool ok = platform::FileAppendDurableUnhooked(path, text, &written);
    error = ok ? 0 : errno;
    return ok;
}

std::string HistoryLines(const std::string& why) {
    return " SN history file " + Settings.SNFilePathAndName + ":\r\n " + why + "\r\n";
}

// The station named host:pid (the holder names of the lock and the claims
// file) as the operator reads it.
std::string StationNamed(std::string_view name) {
    const size_t colon = name.rfind(':');
    return "host " + std::string(name.substr(0, colon)) + ", process " +
           std::string(name.substr(colon + 1));
}

// The last claims line of process pid ends with its name (host:pid): the
// holder of the lock when the lock file names a holder before it.
std::string ClaimsNameOf(long pid) {
    platform::FileIdentity id;
    uint64_t size = 0;
    std::string data;
    const std::string path = SnClaimsPath(Settings.SNFilePathAndName);
    if (platform::FileReadLast(path, 65536, id, size, data) != 0) {
        return "";
    }
    const std::string suffix = ":" + std::to_string(pid);
    int32_t none = 0;
    std::string found;
    SnFileLines(data, false, none, [&](std::string_view line, int32_t, size_t) {
        const auto tokens = SnLineTokens(line);
        const std::string_view last = tokens.empty() ? std::string_view() : tokens.back();
        if (tokens.size() >= 4 && last.size() > suffix.size() &&
            last.substr(last.size() - suffix.size()) == suffix) {
            found = std::string(last);
        }
    });
    return found;
}

// Who held the lock that this station waited for in vain: " (host H,
// process P)", " (process P)", or "" when nothing tells.
std::string LockHolder(const platform::FileLock& lock) {
    const std::string& name = lock.HolderName();
    const long pid = lock.HolderPid();
    const size_t colon = name.rfind(':');
    if (colon != std::string::npos && colon > 0 && colon + 1 < name.size() &&
        (pid == 0 || name.substr(colon + 1) == std::to_string(pid))) {
        return " (" + StationNamed(name) + ")";
    }
    if (pid == 0) {
        return "";
    }
    const std::string claimed = ClaimsNameOf(pid);
    return claimed.empty() ? " (process " + std::to_string(pid) + ")"
                           : " (" + StationNamed(claimed) + ")";
}

std::string LockWhy(const platform::FileLock& lock) {
    const std::string path = SnLockPath(Settings.SNFilePathAndName);
    switch (lock.Error()) {
    case ETIMEDOUT:
        return " SN history lock " + path + ":\r\n another station held it for " +
               std::to_string(kSnLockWaitMs / 1000) + " s" + LockHolder(lock) + ".\r\n";
    case ENOLCK:
    case EINVAL:
    case EOPNOTSUPP:
        return " SN history lock " + path + ":\r\n its folder keeps no file locks.\r\n";
    default:
        return " SN history lock " + path + ":\r\n it cannot be opened (" +
               ErrnoText(lock.Error()) + ").\r\n";
    }
}

// Takes the next coming SN instead of a taken one. kSnClaimed when one is
// packed.
int32_t MoveOn() {
    SerialNumberState& s = SerialNumber;
    const int32_t type = Settings.SNDispFormatIndex;
    if (type == kSnTypeCustom) {
        return kSnClaimTaken; // a custom SN has no next one of its own
    }
    if (type == kSnTypeFromFile) {
        SnListRetireEntry(s.SerialNumberText);
    }
    const int32_t computed = SerialNumberComputeNext();
    if (s.SnComing == kSnComingExhausted) {
        return kSnClaimExhausted;
    }
    if (computed != 1) {
        s.SnClaimWhy = type == kSnTypeFromFile
                           ? std::string(" The SN list has no entry left that no station took.\r\n")
                           : SnHistoryProblemLines();
        return kSnClaimFailed;
    }
    SerialNumberPackNext();
    const std::string coming = SerialNumberFormat();
    if (SerialNumberFromText(coming) != 1) {
        s.SnClaimWhy = "SN " + coming + SnRefusalText(s.SnRefusal) + "\r\n";
        return kSnClaimFailed;
    }
    return kSnClaimed;
}

} // namespace

std::string SnLockPath(const std::string& history) {
    return history + ".lock";
}

std::string SnClaimsPath(const std::string& history) {
    return history + ".claims";
}

std::string SnTypeToken() {
    char t[8];
    std::snprintf(t, sizeof t, "F%1.1i", std::clamp(Settings.SNDispFormatIndex, 0, 9));
    return t;
}

std::string SnClaimKey(std::string_view typeToken, std::string_view sn) {
    std::string key;
    key += typeToken.size() >= 2 ? typeToken[1] : '?';
    key += ':';
    if (IsCustomToken(typeToken)) {
        for (char c : sn.substr(0, 257)) {
            key += static_cast<char>(platform::AsciiLower(c));
        }
    } else {
        key += std::to_string(SnDecimalValue(sn));
    }
    return key;
}

std::string SnClaimsLine(std::string_view kind, std::string_view typeToken, std::string_view sn) {
    std::string text(kind);
    text += " \t";
    text += typeToken;
    text += " \t";
    text += sn;
    text += " \t";
    text += platform::LockHolderName();
    text += "\r\n";
    return text;
}

namespace {

// The group and number of a claim's record text, for SnClaims.numbers.
bool ClaimNumber(std::string_view record, std::pair<std::string, int64_t>& number) {
    const auto tokens = SnLineTokens(record, 2);
    return tokens.size() >= 2 && tokens[0].size() >= 2 &&
           SnNumberGroup(tokens[0][1] - '0', tokens[1], number.first, number.second);
}

void ClaimNumberDrop(std::string_view record) {
    auto& numbers = SerialNumber.SnClaims.numbers;
    std::pair<std::string, int64_t> number;
    if (ClaimNumber(record, number)) {
        if (const auto at = numbers.find(number); at != numbers.end()) {
            numbers.erase(at);
        }
    }
}

} // namespace

void SnClaimLive(const std::string& key, std::string record) {
    SnClaimsState& c = SerialNumber.SnClaims;
    std::pair<std::string, int64_t> number;
    if (ClaimNumber(record, number)) {
        c.numbers.insert(std::move(number));
    }
    auto [at, added] = c.live.try_emplace(key, std::string());
    if (!added) {
        ClaimNumberDrop(at->second);
    }
    at->second = std::move(record);
}

void SnClaimGone(const std::string& key) {
    SnClaimsState& c = SerialNumber.SnClaims;
    if (const auto at = c.live.find(key); at != c.live.end()) {
        ClaimNumberDrop(at->second);
        c.live.erase(at);
    }
}

int64_t SnClaimsHighest(const std::string& group) {
    const auto& numbers = SerialNumber.SnClaims.numbers;
    auto at = numbers.upper_bound({group, INT64_MAX});
    if (at == numbers.begin()) {
        return -1;
    }
    --at;
    return at->first == group ? at->second : -1;
}

void SnClaimsLineTake(std::string_view line, bool ended) {
    if (SnLineIsTorn(line)) {
        return;
    }
    const auto tokens = SnLineTokens(line, 4);
    if (tokens.size() < 3 || tokens[1].size() != 2 ||
        (tokens[1][0] != 'F' && tokens[1][0] != 'f') || tokens[1][1] < '0' || tokens[1][1] > '7') {
        return;
    }
    const std::string key = SnClaimKey(tokens[1], tokens[2]);
    if (tokens[0] == "claim") {
        std::string record(tokens[1]);
        record += " \t";
        record += tokens[2];
        SnClaimLive(key, std::move(record));
    } else if (tokens[0] == "release" && ended && tokens.size() >= 4) {
        SnClaimGone(key);
    }
}

int32_t SnClaimsContain(std::string_view text) {
    const auto& live = SerialNumber.SnClaims.live;
    if (live.empty()) {
        return 0;
    }
    const std::string type = SnTypeToken();
    if (live.count(SnClaimKey(type, text)) != 0) {
        return 1;
    }
    return IsCustomToken(type) ? 0 : (live.count(SnClaimKey(type, SnCanonicalText(text))) != 0);
}

int32_t SnClaim(int32_t mayMoveOn) {
    SerialNumberState& s = SerialNumber;
    s.SnClaimWhy.clear();
    SnClaimEnd(); // a claim left from an earlier run stays for good
    const std::string& path = Settings.SNFilePathAndName;
    if (path.empty()) {
        s.SnClaimWhy = " No SN history file is set.\r\n";
        return kSnClaimFailed;
    }
    platform::FileLock lock(SnLockPath(path), kSnLockWaitMs);
    if (!lock.Held()) {
        s.SnClaimWhy = LockWhy(lock);
        return kSnClaimFailed;
    }
    // This station's own torn record is marked first, so that nobody
    // reads it as a line; a history that cannot tell its numbers then
    // stops the claim, with the line that hides them.
    int32_t loaded = SnHistoryLoad(0);
    if (loaded == 1 && s.SnHistoryLast.ownTorn) {
        if (SnHistoryTornMark() != 1) {
            s.SnClaimWhy = HistoryLines("it cannot be written (" + ErrnoText(errno) + ").");
            return kSnClaimFailed;
        }
        loaded = SnHistoryLoad(0);
    }
    if (loaded != 1 || !SnHistoryProblemLines().empty()) {
        s.SnClaimWhy = SnHistoryProblemLines();
        return kSnClaimFailed;
    }
    for (int32_t tries = 0; SnHistoryContains(s.SerialNumberText) == 1; ++tries) {
        const bool recorded = SnHistoryRecordsContain(s.SerialNumberText) == 1;
        if (mayMoveOn != 1 || tries > 1000) {
            s.SnClaimWhy = "SN " + s.SerialNumberText +
                           (recorded ? " is already in the SN history file.\r\n"
                                     : " is claimed already, by another station's run or by a "
                                       "run that failed after writing it.\r\n");
            return kSnClaimTaken;
        }
        const int32_t moved = MoveOn();
        if (moved != kSnClaimed) {
            if (moved == kSnClaimTaken) {
                s.SnClaimWhy =
                    "SN " + s.SerialNumberText + " is already in the SN history file.\r\n";
            }
            return moved;
        }
    }
    // The board gets a number only when its record, and its claim and
    // release, can be kept.
    if (SnHistoryCanRecord(&s.SnClaimWhy) != 1) {
        return kSnClaimFailed;
    }
    const std::string type = SnTypeToken();
    int error = 0;
    if (!ClaimsAppend("claim", type, s.SerialNumberText, error)) {
        s.SnClaimWhy = " SN claims file " + SnClaimsPath(path) + ":\r\n it cannot be written (" +
                       ErrnoText(error) + ").\r\n";
        return kSnClaimFailed;
    }
    SnClaimsState& c = s.SnClaims;
    c.heldKey = SnClaimKey(type, s.SerialNumberText);
    c.heldType = type;
    c.heldSn = s.SerialNumberText;
    SnClaimLive(c.heldKey, type + " \t" + s.SerialNumberText);
    return kSnClaimed;
}

void SnClaimRelease() {
    SnClaimsState& c = SerialNumber.SnClaims;
    if (c.heldKey.empty() || Settings.SNFilePathAndName.empty()) {
        SnClaimEnd();
        return;
    }
    platform::FileLock lock(SnLockPath(Settings.SNFilePathAndName), kSnLockWaitMs);
    int error = 0;
    if (lock.Held() && ClaimsAppend("release", c.heldType, c.heldSn, error)) {
        SnClaimGone(c.heldKey);
    }
    SnClaimEnd();
}

void SnClaimEnd() {
    SnClaimsState& c = SerialNumber.SnClaims;
    c.heldKey.clear();
    c.heldType.clear();
    c.heldSn.clear();
}

bool SnClaimsAppendRelease(std::string_view typeToken, std::string_view sn) {
    int error = 0;
    const bool ok = ClaimsAppend("release", typeToken, sn, error);
    if (ok) {
        SnClaimGone(SnClaimKey(typeToken, sn));
    }
    return ok;
}

} // namespace gui
