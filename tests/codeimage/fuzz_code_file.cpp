// Feeds arbitrary bytes to the code-file loader in every format and to the
// line parser, and checks what a load promises: a failed load leaves its
// store empty, and the report is always a whole one.

#include "core/code_file_load.h"
#include "core/code_image.h"
#include "core/code_line_parse.h"
#include "core/code_store.h"
#include "core/core_state.h"
#include "core/device_select.h"
#include "core/device_table.h"
#include "core/line_reader.h"
#include "core/passwords.h"
#include "core/segment_table.h"
#include "core/settings.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string UbrofPath() {
    return "/tmp/fuzz_code_file_" + std::to_string(::getpid()) + ".d43";
}

// No used flag set. One memcmp over the 281,600 flags: a loop of this
// fuzzer's own, compiled with coverage callbacks at every step, took most
// of each input's time.
bool NoneUsed(const core::ImageBytes& image) {
    static const uint8_t zeros[core::kImageSize] = {};
    return std::memcmp(image.used, zeros, sizeof zeros) == 0;
}

bool StoreEmpty(int32_t target) {
    using namespace core;
    switch (target) {
    case kStoreCodeImage:
        return NoneUsed(Images.CodeImage) && Images.CodeImageHasData == 0;
    case kStorePassword:
        for (int32_t e : Passwords.BslPassword) {
            if (e != -1) {
                return false;
            }
        }
        return true;
    case kStoreProgramImage:
        return NoneUsed(Images.ProgramImage);
    default:
        return true;
    }
}

// Loads the file; neither the loader nor the UBROF reader writes to
// standard error any more, so nothing needs to be kept out of the log.
int32_t LoadQuietly(int32_t target, int32_t format, std::FILE* file, const std::string& path) {
    return core::CodeFileLoad(target, format, file, path);
}

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The line without the separators before it and the blanks after it.
std::string Trimmed(const std::string& line) {
    size_t first = 0;
    while (first < line.size() && (core::IsLineSeparator(line[first]))) {
        ++first;
    }
    size_t end = line.size();
    while (end > first && IsBlank(line[end - 1])) {
        --end;
    }
    return line.substr(first, end - first);
}

// What a TI-TXT line that parsed must have been, read independently of the
// parser: an address line holds '@' and 1 to 8 hex digits and nothing after
// them but blanks, a data line only tokens of exactly two hex digits, one
// byte each, and no comment sign at all.
bool TiTxtLineKept(const std::string& line, uint32_t address_before, uint32_t address_after) {
    auto separator = [](char c) { return core::IsLineSeparator(c); };
    if (!line.empty() && line[0] == '@') {
        size_t digits = 0;
        while (1 + digits < line.size() && IsHex(line[1 + digits])) {
            ++digits;
        }
        if (digits == 0 || digits > 8) {
            return false;
        }
        for (size_t i = 1 + digits; i < line.size(); ++i) {
            if (!IsBlank(line[i])) {
                return false;
            }
        }
        return true;
    }
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && separator(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        if (line[i] == ';' || line[i] == '#') {
            return false;
        }
        const size_t start = i;
        while (i < line.size() && !separator(line[i]) && line[i] != ';') {
            ++i;
        }
        tokens.push_back(line.substr(start, i - start));
    }
    for (const std::string& t : tokens) {
        if (t.size() != 2 || !IsHex(t[0]) || !IsHex(t[1])) {
            return false;
        }
    }
    return address_after - address_before == tokens.size();
}

// What ends a file: the end record of its format, alone on its line (a
// Motorola file may close with its count record).
bool EndsAFile(int32_t format, const std::string& trimmed) {
    std::string t = trimmed;
    for (char& c : t) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const bool intel = t == ":00000001ff";
    const bool motorola =
        t.size() >= 2 && t[0] == 's' && (t[1] == '5' || t[1] == '7' || t[1] == '8' || t[1] == '9');
    switch (format) {
    case core::kFormatTiTxt:
        return t == "q";
    case core::kFormatMotorola:
        return motorola;
    case core::kFormatIntelHex:
    case core::kFormatOut:
        return intel;
    default:
        return intel || motorola;
    }
}

// A text file that loaded holds the line that ends it: in TI-TXT a "q"
// line (what follows is not read), in the others as its last line that is
// not blank. Lines end at CR, LF and 0x1A, as the loader reads them, after
// a byte-order mark it passes over.
bool HasItsEnd(int32_t format, const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    const bool mark = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF;
    for (size_t i = mark ? 3 : 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\r' || c == '\n' || c == 0x1A) {
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    if (format == core::kFormatTiTxt) {
        for (const std::string& line : lines) {
            if (EndsAFile(format, Trimmed(line))) {
                return true;
            }
        }
        return false;
    }
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const std::string t = Trimmed(*it);
        if (!t.empty()) {
            return EndsAFile(format, t);
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    core::CoreStateReset();
    core::DeviceTableParse(core::kDeviceFilterAll);
    core::Settings.SelectedProcessorIndex = 85; // a series-2 device with a cut segment
    core::DeviceSelectByIndex();
    core::SegmentTableBuild();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace core;
    if (size == 0) {
        return 0;
    }
    const uint8_t control = data[0];
    ++data;
    --size;
    const int32_t format = 1 + control % 6;
    const int32_t target = (control >> 3) & 3;

    // The whole input as a code file.
    static char nothing[1];
    std::FILE* file = size > 0 ? fmemopen(const_cast<uint8_t*>(data), size, "rb")
                               : fmemopen(nothing, sizeof nothing, "rb");
    if (file == nullptr) {
        return 0;
    }
    if (size == 0) {
        (void)std::fgetc(file); // an empty file
    }
    int32_t r;
    if (format == kFormatUbrof) {
        const std::string path = UbrofPath();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            std::fclose(file);
            return 0;
        }
        std::fwrite(data, 1, size, out);
        std::fclose(out);
        r = LoadQuietly(target, format, nullptr, path);
        std::remove(path.c_str());
    } else {
        r = CodeFileLoad(target, format, file, "fuzz");
    }
    std::fclose(file);
    if ((r != 0 && r != 1) || (r == 0 && !StoreEmpty(target))) {
        __builtin_trap();
    }
    // Every refusal says why; a load that went through leaves no reason.
    if ((r == 0) == CodeLoad.CodeLoadFailure.empty()) {
        __builtin_trap();
    }
    // A text file loads only whole, up to the line that ends it.
    if (r == 1 && format != kFormatUbrof && !HasItsEnd(format, data, size)) {
        __builtin_trap();
    }
    const std::string& report = CodeLoad.CodeLoadReport;
    if (report.rfind(kCodeLoadReportHead, 0) != 0 || report.size() < 2 ||
        report.compare(report.size() - 2, 2, "\r\n") != 0) {
        __builtin_trap();
    }
    std::string warning;
    (void)CodeFileWarningText("fuzz", warning);

    // The first line straight into the parser, with a running address and
    // base taken from the input.
    size_t n = 0;
    while (n < size && n < static_cast<size_t>(kLineSize) && data[n] != '\n') {
        ++n;
    }
    std::memcpy(LineReader.line, data, n);
    LineReader.line[n] = '\0';
    uint32_t address = size >= 4 ? (data[0] | data[1] << 8 | data[2] << 16) : 0x1000;
    uint32_t base = (control & 0x80) ? 0x40000 : 0;
    const std::string first(LineReader.line);
    const uint32_t address_before = address;
    const int32_t line_format = 1 + (control >> 5) % 3;
    const char* why = nullptr;
    const int32_t p = CodeFileParseLine(line_format, target, address, base, &why);
    if (p != kLineBad && p != kLineDone && p != kLineEndRecord) {
        __builtin_trap();
    }
    if ((p == kLineBad) != (why != nullptr)) {
        __builtin_trap();
    }
    if (line_format == kFormatTiTxt && p == kLineDone &&
        !TiTxtLineKept(first, address_before, address)) {
        __builtin_trap();
    }
    // An end record is one alone on its line.
    if (p == kLineEndRecord && !EndsAFile(line_format, Trimmed(first))) {
        __builtin_trap();
    }
    return 0;
}
