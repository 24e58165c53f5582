// The claims file beside an SN history as any bytes, with a small history
// of the same type: loading both, the next SN and the used-SN lookups.
// Every live claim is kept by its own key, the lookup finds those of the
// current type, and the highest of each group is that of the live ones. Type and byte mode come
// from the first byte.

#include "sn_fuzz_setup.h"

#include "core/settings.h"
#include "gui/serial/serial_number.h"
#include "gui/serial/sn_claims.h"
#include "gui/serial/sn_format.h"
#include "gui/serial/sn_history.h"
#include "gui/serial/sn_history_line.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_sn_claims." + std::to_string(::getpid());
    if (size < 1) {
        return 0;
    }
    const int32_t type = data[0] & 7;
    sn_fuzz::Settings(data[0], type);
    core::Settings.SNFilePathAndName = path;
    const std::string history = "F" + std::to_string(type) + " \t00000012 \t.\r\n";
    if (!sn_fuzz::FileWrite(path, reinterpret_cast<const uint8_t*>(history.data()),
                            history.size()) ||
        !sn_fuzz::FileWrite(gui::SnClaimsPath(path), data + 1, size - 1)) {
        return 0;
    }
    gui::SerialNumberPrepareNext();
    // The numbers kept for the highest of each group are those of the live
    // claims, and the highest is the one a walk over them finds.
    std::multiset<std::pair<std::string, int64_t>> numbers;
    std::map<std::string, int64_t> highest;
    for (const auto& [key, record] : gui::SerialNumber.SnClaims.live) {
        const auto tokens = gui::SnLineTokens(record, 2);
        if (tokens.size() < 2 || gui::SnClaimKey(tokens[0], tokens[1]) != key) {
            __builtin_trap();
        }
        if (tokens[0][1] - '0' == type && gui::SnHistoryContains(tokens[1]) != 1) {
            __builtin_trap();
        }
        std::string group;
        int64_t value = 0;
        if (gui::SnNumberGroup(tokens[0][1] - '0', tokens[1], group, value)) {
            numbers.insert({group, value});
            const auto [at, added] = highest.try_emplace(group, value);
            at->second = std::max(at->second, value);
        }
    }
    if (numbers != gui::SerialNumber.SnClaims.numbers) {
        __builtin_trap();
    }
    for (const auto& [group, value] : highest) {
        if (gui::SnClaimsHighest(group) != value) {
            __builtin_trap();
        }
    }
    // The coming SN packs or is refused, whatever the claims hold.
    (void)gui::SerialNumberFromText(gui::SnComingText());
    std::remove(gui::SnClaimsPath(path).c_str());
    std::remove(path.c_str());
    return 0;
}
