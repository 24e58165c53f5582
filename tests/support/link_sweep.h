#pragma once
// What the link fault sweeps of both deliverables share: the image (4 KiB
// at 0xF000, all of an F1121A's main flash, every second segment holding a
// frame of its own: a write of DE AD BE EF at 0x1000, behind a lone flag), the bytes the
// information memory holds and no run may change, the kinds of damage, the link's shortened
// time-outs, where a clean run's verify phase lies, and the judgement of one run against the flash
// read back from the board.

#include "sim/emu_adapter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline constexpr uint32_t kSweepImageStart = 0xF000;
inline constexpr uint32_t kSweepImageSize = 0x1000;
inline constexpr uint32_t kSweepInfoStart = 0x1000;
inline constexpr uint32_t kSweepInfoSize = 0x100;

// A 2-byte read waits kSweepReadTotalMs + 20 ms, an acknowledgement's 8
// bytes kSweepReadTotalMs + 80 ms; a delayed message comes after both, and
// within the time-out of a framed request's second try.
inline constexpr uint32_t kSweepReadTotalMs = 50;
inline constexpr uint32_t kSweepIntervalMs = 20;
inline constexpr uint32_t kSweepQuietMs = 15;
inline constexpr uint32_t kSweepLateMs = 150;

// A run that ended before the message it was to spoil met no fault: on a
// loaded machine the shortened time-outs can end a run early. Such a run
// is asked again, this many times in all, before the sweep says so.
inline constexpr int kSweepLandTries = 4;

struct SweepKind {
    const char* name;
    sim::EmuSpoil spoil;
};
inline constexpr SweepKind kSweepKinds[] = {
    {"Flip", sim::EmuSpoil::kFlip},   {"Cut", sim::EmuSpoil::kCut},
    {"Drop", sim::EmuSpoil::kDrop},   {"Duplicate", sim::EmuSpoil::kDuplicate},
    {"Delay", sim::EmuSpoil::kDelay},
};
inline constexpr int kSweepKindCount = static_cast<int>(std::size(kSweepKinds));

// A single-fault sweep's shard as its test is named: "ReplyFlip_Fast_0".
inline std::string SweepSingleName(int way, int kind, bool fast, int shard) {
    return std::string(way == 0 ? "Reply" : "Request") + kSweepKinds[kind].name +
           (fast ? "_Fast_" : "_Standard_") + std::to_string(shard);
}

// A frame of the adapter's protocol: command 14 (write memory, type 4),
// one parameter 0x1000, the 4 bytes DE AD BE EF, its FCS.
inline std::vector<uint8_t> InfoWriteFrame() {
    std::vector<uint8_t> f = {0x7E, 0x0E, 0x04, 0x01, 0x00, 0x00, 0x10, 0x00, 0x00, 0x04,
                              0x00, 0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x00, 0x7E};
    uint16_t fcs = 0xFFFF;
    for (size_t i = 1; i < f.size() - 3; ++i) {
        fcs ^= f[i];
        for (int bit = 0; bit < 8; ++bit) {
            fcs = (fcs & 1) != 0 ? static_cast<uint16_t>((fcs >> 1) ^ 0x8408)
                                 : static_cast<uint16_t>(fcs >> 1);
        }
    }
    fcs = static_cast<uint16_t>(~fcs);
    f[f.size() - 3] = static_cast<uint8_t>(fcs & 0xFF);
    f[f.size() - 2] = static_cast<uint8_t>(fcs >> 8);
    return f;
}

inline std::vector<uint8_t> SweepImage() {
    std::vector<uint8_t> image(kSweepImageSize);
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(0x20 + (i * 13) % 0x50); // no flag, no escape
    }
    // Every second segment: the others go as bulk blocks, these in framed
    // writes (no frame of the adapter's own goes out unframed).
    const std::vector<uint8_t> frame = InfoWriteFrame();
    for (size_t segment = 512; segment + 512 <= image.size(); segment += 1024) {
        image[segment + 100] = 0x7E;
        std::copy(frame.begin(), frame.end(), image.begin() + static_cast<long>(segment) + 101);
    }
    return image;
}

inline std::vector<uint8_t> SweepInfo() {
    std::vector<uint8_t> info(kSweepInfoSize);
    for (size_t i = 0; i < info.size(); ++i) {
        info[i] = static_cast<uint8_t>(0x31 + i * 3);
    }
    return info;
}

// The replies of a clean run's verify phase, [first, last]: from the first
// answer after the last write's (a bulk block's, or a framed write's, 14)
// to the last answer of a verify (20) or a read (13) after it.
inline std::pair<uint32_t, uint32_t> VerifyPhase(const sim::EmuTrace& clean) {
    const std::vector<uint16_t>& r = clean.reply_messages;
    size_t first = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        if (r[i] == sim::kEmuBulkMessage || r[i] == 14) {
            first = i + 1;
        }
    }
    size_t last = first;
    for (size_t i = first; i < r.size(); ++i) {
        if (r[i] == 20 || r[i] == 13) {
            last = i;
        }
    }
    return {static_cast<uint32_t>(first), static_cast<uint32_t>(last)};
}

// One run as the board shows it afterwards.
struct SweepRun {
    bool passed = false;
    std::vector<uint8_t> flash; // the image's range
    std::vector<uint8_t> info;
    int32_t supply_mv = 0;
    bool supply_line = false; // the report says the supply could not be switched off
};

// "" when the run is sound, else what it broke.
inline std::string SweepBreach(const SweepRun& run) {
    std::string out;
    if (run.passed && run.flash != SweepImage()) {
        const std::vector<uint8_t> image = SweepImage();
        const auto d = std::mismatch(run.flash.begin(), run.flash.end(), image.begin());
        out += "passed with a wrong byte at " +
               std::to_string(kSweepImageStart + (d.first - run.flash.begin())) + "; ";
    }
    if (run.info != SweepInfo()) {
        out += "information memory changed; ";
    }
    if (run.supply_mv != 0 && !run.supply_line) {
        out += "the supply on, and the report does not say so; ";
    }
    return out;
}

// The worst run of one kind of damage, by the time-outs it cost.
struct SweepWorst {
    uint32_t timeouts = 0;
    double seconds = 0;
    uint32_t at = 0;
    void Note(uint32_t t, double s, uint32_t n) {
        if (t > timeouts || (t == timeouts && s > seconds)) {
            timeouts = t;
            seconds = s;
            at = n;
        }
    }
};

} // namespace testsupport
