#pragma once
// The part read back as the oracle of a programming run: an image for a
// device row that reaches everywhere a run may leave bytes out (the whole
// information memory with a locked Info-A and the DCO bytes, the row's
// flash start, the top of the 64 KiB window and past it), the board's bytes
// there before a run, and the judgement of a run's report against the
// board after it. A run that ends DONE must have every image byte on the
// board, or inside a range one of its "Left out" lines names (those bytes
// then as the board held them before, unless no memory holds them).

#include "sim/sim_library.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace testsupport {

struct OracleImage {
    std::map<uint32_t, uint8_t> bytes; // address -> byte
    std::string tiTxt;
};

// The image for a row whose flash starts at flashStart.
inline OracleImage OracleImageOf(uint32_t flashStart) {
    OracleImage image;
    auto put = [&](uint32_t start, uint32_t count, uint8_t seed) {
        for (uint32_t i = 0; i < count; ++i) {
            // Never 0xFF, so an unwritten byte never passes for a written one.
            image.bytes[start + i] = static_cast<uint8_t>((i * 13 + seed) % 0xFF);
        }
    };
    put(0x1000, 0x100, 1);     // information memory of series 1, 2 and 4
    put(0x1800, 0x200, 2);     // information memory of series 5
    put(flashStart, 0x200, 3); // the row's flash start
    put(0xFF00, 0x100, 4);     // the top of the 64 KiB window, vectors included
    put(0x10000, 0x40, 5);     // past it
    uint32_t next = 0;
    int32_t column = 0;
    char text[16];
    for (const auto& [address, byte] : image.bytes) {
        if (address != next) {
            std::snprintf(text, sizeof text, "%s@%04X\n", column != 0 ? "\n" : "",
                          static_cast<unsigned>(address));
            image.tiTxt += text;
            column = 0;
        }
        std::snprintf(text, sizeof text, "%02X%s", byte, column == 15 ? "\n" : " ");
        image.tiTxt += text;
        column = (column + 1) % 16;
        next = address + 1;
    }
    image.tiTxt += column != 0 ? "\nq\n" : "q\n";
    return image;
}

// The board's bytes at the image's addresses.
inline std::map<uint32_t, uint8_t> BoardAt(const OracleImage& image) {
    std::map<uint32_t, uint8_t> board;
    for (const auto& entry : image.bytes) {
        board[entry.first] = sim::Sim().Peek(entry.first);
    }
    return board;
}

struct LeftOutLine {
    uint32_t first = 0;
    uint32_t last = 0;
    std::string reason;
};

// The report's "Left out" lines.
inline std::vector<LeftOutLine> LeftOutLines(const std::string& report) {
    static const std::regex line(
        R"(  Left out: [0-9]+ bytes? at 0x([0-9A-F]+)(?: - 0x([0-9A-F]+))?, ([^\r\n]+)\r\n)");
    std::vector<LeftOutLine> out;
    for (std::sregex_iterator it(report.begin(), report.end(), line), end; it != end; ++it) {
        LeftOutLine l;
        l.first = static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16));
        l.last = (*it)[2].matched ? static_cast<uint32_t>(std::stoul((*it)[2].str(), nullptr, 16))
                                  : l.first;
        l.reason = (*it)[3].str();
        out.push_back(l);
    }
    return out;
}

inline bool Done(const std::string& report) {
    return report.find(" -------- D O N E ---") != std::string::npos;
}

// The run ended with a verdict line: DONE, FAILED or one of the
// terminated lines.
inline bool Ended(const std::string& report) {
    return Done(report) || report.find(" --------------- FAILED !!! ---") != std::string::npos ||
           report.find("  ---------- TERMINATED") != std::string::npos ||
           report.find("  ------------ TERMINATED") != std::string::npos ||
           report.find("  ------- TERMINATED") != std::string::npos;
}

// What a run's report claims against the board: "" when the report says
// no DONE, or when every image byte is on the board or inside a named range
// (kept as before); else the first byte that breaks the claim.
inline std::string DoneBreaks(const OracleImage& image, const std::string& report,
                              const std::map<uint32_t, uint8_t>& before) {
    if (!Done(report)) {
        return "";
    }
    const std::vector<LeftOutLine> lines = LeftOutLines(report);
    char text[160];
    for (const auto& [address, byte] : image.bytes) {
        const uint8_t now = sim::Sim().Peek(address);
        const LeftOutLine* named = nullptr;
        for (const LeftOutLine& l : lines) {
            if (address >= l.first && address <= l.last) {
                named = &l;
                break;
            }
        }
        if (named == nullptr) {
            if (now != byte) {
                std::snprintf(text, sizeof text, "DONE, yet 0x%05X holds 0x%02X, not 0x%02X",
                              static_cast<unsigned>(address), now, byte);
                return text;
            }
            continue;
        }
        // No memory holds it: nothing to keep.
        if (named->reason.find("outside") != std::string::npos) {
            continue;
        }
        const uint8_t was = before.at(address);
        if (now != was) {
            std::snprintf(text, sizeof text,
                          "0x%05X left out (%s), yet it holds 0x%02X, not the 0x%02X it held",
                          static_cast<unsigned>(address), named->reason.c_str(), now, was);
            return text;
        }
    }
    return "";
}

} // namespace testsupport
