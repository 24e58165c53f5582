// Every damage one changed character or a cut can do to a multi-segment code
// file, in each text format, against SRecord's srec_cat as the independent
// reader: each changed file either loads to exactly the bytes srec_cat reads
// from it, or is refused with its line and reason. None loads differently
// in silence.
//
// The loader runs in process on every changed file; srec_cat reads only the
// files the loader took, many of them in one run, so that the sweep takes a
// few seconds.

#include "core/code_file_load.h"
#include "core/code_image.h"
#include "core/code_store.h"
#include "core/line_reader.h"
#include "platform/process.h"
#include "tests/codeimage/code_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace codeimage_test {
namespace {

using namespace core;

// srec_cat reads many files in one run, each moved by its own multiple of
// 16 MB: what a file holds below 16 MB lands in a range of its own, which
// tells the files' bytes apart. What lies at 16 MB or above is looked for in
// one run over all of them, split to find whose only when there is any.
constexpr uint64_t kSlot = 0x1000000;
constexpr size_t kFilesPerRun = 200; // 200 x 16 MB stay below 4 GB
constexpr int kRunsAtOnce = 4;       // single-file runs side by side

struct SweepFormat {
    const char* name;                 // the extension picks the loader's format
    std::vector<std::string> writeAs; // srec_cat's output options
    const char* readAs;               // srec_cat's input format
    bool below64k;                    // S19 reaches 16-bit addresses only
    bool crlf;                        // line ends as our writers put them
    const char* header;               // a line ahead of the records (".a43")
};

// What one load gave: refused with its reason, or the bytes in the window
// and whether data outside it, or a byte defined twice, was reported.
struct Loaded {
    bool accepted = false;
    std::string failure;
    ByteMap bytes;
    bool outside = false;
    bool overwritten = false;
};

// What srec_cat reads from one file; read false when it refuses the file.
struct SrecReading {
    bool read = false;
    ByteMap inside;       // the bytes in the window
    bool outside = false; // any byte outside it
};

// A file the loader took, for srec_cat to read.
struct Taken {
    std::string what; // the change that made it
    std::string name; // in the test folder
    std::string text;
    Loaded loaded;
    bool headerAndCode = false; // an S-record type digit changed between 0 and 1..3
};

Loaded LoadText(const std::string& text, int32_t format) {
    std::string copy = text;
    static char nothing[1];
    std::FILE* file =
        copy.empty() ? fmemopen(nothing, 1, "rb") : fmemopen(copy.data(), copy.size(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "fmemopen";
        return {};
    }
    if (copy.empty()) {
        (void)std::fgetc(file); // at the end: an empty file
    }
    LineReaderReset();
    Loaded r;
    r.accepted = CodeFileLoad(kStoreCodeImage, format, file, "sweep") == 1;
    std::fclose(file);
    r.failure = CodeLoad.CodeLoadFailure;
    if (r.accepted) {
        r.bytes = testsupport::Defined(Images.CodeImage);
        const CodeLoadWarningFlags& w = CodeLoad.CodeLoadWarnings;
        r.outside = w.dataInRom != 0 || w.dataInRam != 0 || w.dataOutsideFlash != 0;
        r.overwritten = w.dataOverwritten != 0;
    } else if (Images.CodeImageHasData != 0) {
        ADD_FAILURE() << "a refused file left data in the image";
    }
    return r;
}

// The bytes of srec_cat's S37 output, by address.
std::map<uint64_t, uint8_t> ReadS37(const std::string& text) {
    std::map<uint64_t, uint8_t> m;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.size() < 14 || line[0] != 'S' || line[1] != '3') {
            continue;
        }
        const size_t count = std::stoul(line.substr(2, 2), nullptr, 16);
        uint64_t address = std::stoul(line.substr(4, 8), nullptr, 16);
        for (size_t i = 0; i + 5 < count; ++i) {
            m[address++] =
                static_cast<uint8_t>(std::stoul(line.substr(12 + 2 * i, 2), nullptr, 16));
        }
    }
    return m;
}

// The text as srec_cat reads lines: every line ended by one LF (CR LF, CR
// and 0x1A each become one), without blanks at its start or end, and the
// last line with its line end too.
std::string NormalLines(const std::string& text) {
    std::string out;
    bool lineStart = true;
    const auto endLine = [&] {
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
            out.pop_back();
        }
        out += '\n';
        lineStart = true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n' || c == 0x1A) {
            endLine();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (!lineStart || (c != ' ' && c != '\t')) {
            out += c;
            lineStart = false;
        }
    }
    if (!out.empty() && out.back() != '\n') {
        endLine();
    }
    return out;
}

// True when every line ends in LF or CR LF and has no blanks at its ends.
bool SrecCatTakesItsLines(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            plain += text[i];
        }
    }
    return NormalLines(text) == plain;
}

// The line of the character at offset (1 for the first), by line feeds.
int LineOf(const std::string& text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        line += text[i] == '\n' ? 1 : 0;
    }
    return line;
}

// A refusal names its line and a reason, or the end record that is missing.
// A changed character is refused at its line or at a later one that shows
// the change (an S5 that counts one record less, the half of a split line).
::testing::AssertionResult RefusedWithItsLine(const std::string& failure, int changedLine) {
    if (failure.rfind("The Code File ends after line ", 0) == 0 ||
        failure == "The Code File is empty: it has no end record") {
        return ::testing::AssertionSuccess();
    }
    int named = 0;
    int used = 0;
    if (std::sscanf(failure.c_str(), "Line %d: %n", &named, &used) != 1 || used == 0 ||
        static_cast<size_t>(used) >= failure.size()) {
        return ::testing::AssertionFailure() << "no line and reason: " << failure;
    }
    if (named < changedLine) {
        return ::testing::AssertionFailure()
               << "changed line " << changedLine << ", refused " << failure;
    }
    return ::testing::AssertionSuccess();
}

class DamageSweepTest : public CodeImageTest {
protected:
    // srec_cat must be there: a sweep without its oracle proves nothing.
    void SetUp() override {
        CodeImageTest::SetUp();
        const platform::RunResult r =
            platform::RunAndWait({"srec_cat", "-VERSion"}, dir_.path().string());
        ASSERT_TRUE(r.started) << "srec_cat is not installed (Debian package srecord)";
        ASSERT_EQ(r.exitStatus, 0);
    }

    // srec_cat's reading of each file. Intel HEX and Motorola files whose
    // lines srec_cat may not take (a CR or 0x1A alone, blanks at the ends of
    // a line) are read one by one, side by side; the others many in a run
    // (TI-TXT all of them: there any white space parts the tokens).
    std::vector<SrecReading> SrecCatRead(const std::vector<Taken>& files, const char* format) {
        std::vector<SrecReading> out(files.size());
        std::vector<size_t> many;
        std::vector<size_t> single;
        const bool anyWhiteSpace = std::string(format) == "-ti-txt";
        for (size_t k = 0; k < files.size(); ++k) {
            (anyWhiteSpace || SrecCatTakesItsLines(files[k].text) ? many : single).push_back(k);
        }
        for (size_t first = 0; first < many.size(); first += kFilesPerRun) {
            const auto begin = many.begin() + static_cast<std::ptrdiff_t>(first);
            ReadBelowSlot(
                files, format,
                std::vector<size_t>(begin, begin + static_cast<std::ptrdiff_t>(std::min(
                                                       kFilesPerRun, many.size() - first))),
                out);
        }
        std::vector<size_t> read;
        for (const size_t k : many) {
            if (out[k].read) {
                read.push_back(k);
            }
        }
        FindAboveSlot(files, format, read, out);
        ReadEach(files, format, single, out);
        return out;
    }

    // Runs the script in the test folder (a command line that long is more
    // than one argument may hold); false when it failed.
    bool RunScript(const std::string& script) {
        Write("run.sh", script);
        const platform::RunResult r = platform::RunAndWait({"sh", "run.sh"}, dir_.path().string());
        EXPECT_TRUE(r.started);
        EXPECT_NE(r.exitStatus, 127) << "srec_cat is not installed (Debian package srecord)";
        return r.started && r.exitStatus == 0;
    }

    // One srec_cat run over the inputs: the bytes it wrote, or nothing when
    // it failed.
    std::optional<std::map<uint64_t, uint8_t>> RunSrecCat(const std::string& inputs) {
        std::remove(dir_.File("run.s37").c_str());
        if (!RunScript("exec srec_cat" + inputs +
                       " -contradictory-bytes=warning -o run.s37 -motorola -address-length=4"
                       " 2>run.log\n")) {
            return std::nullopt;
        }
        return ReadS37(testsupport::ReadFile(dir_.File("run.s37")));
    }

    // The file srec_cat's last message names ("srec_cat: NAME: LINE: ..."),
    // or an empty name.
    std::string NamedInLog() {
        const std::string log = testsupport::ReadFile(dir_.File("run.log"));
        size_t start = log.size() >= 2 ? log.rfind('\n', log.size() - 2) : std::string::npos;
        start = start == std::string::npos ? 0 : start + 1;
        const std::string prefix = "srec_cat: ";
        if (log.compare(start, prefix.size(), prefix) != 0) {
            return {};
        }
        const size_t name = start + prefix.size();
        const size_t colon = log.find(':', name);
        return colon == std::string::npos ? std::string() : log.substr(name, colon - name);
    }

    static void Sort(const std::map<uint64_t, uint8_t>& bytes, uint64_t base, SrecReading& into) {
        for (const auto& [address, byte] : bytes) {
            const uint64_t at = address - base;
            if (at >= kImageStart && at < kImageStart + kImageSize) {
                into.inside[static_cast<uint32_t>(at)] = byte;
            } else {
                into.outside = true;
            }
        }
    }

    // The bytes below 16 MB of the files of one run, each in its own range.
    // When srec_cat refuses a file, the file its message names is left out
    // and the rest run again; a message that names none of them splits the
    // run instead.
    void ReadBelowSlot(const std::vector<Taken>& files, const char* format, std::vector<size_t> run,
                       std::vector<SrecReading>& out) {
        while (!run.empty()) {
            std::string inputs;
            for (size_t i = 0; i < run.size(); ++i) {
                char offset[32];
                std::snprintf(offset, sizeof offset, "0x%llX",
                              static_cast<unsigned long long>(i * kSlot));
                inputs += " " + files[run[i]].name + " " + format + " -crop 0 0x1000000 -offset " +
                          offset;
            }
            const auto bytes = RunSrecCat(inputs);
            if (bytes) {
                std::vector<std::map<uint64_t, uint8_t>> perFile(run.size());
                for (const auto& [address, byte] : *bytes) {
                    const size_t i = static_cast<size_t>(address / kSlot);
                    if (i >= run.size()) {
                        ADD_FAILURE() << "srec_cat wrote data beyond the last file's range";
                        continue;
                    }
                    perFile[i][address] = byte;
                }
                for (size_t i = 0; i < run.size(); ++i) {
                    out[run[i]].read = true;
                    Sort(perFile[i], i * kSlot, out[run[i]]);
                }
                return;
            }
            if (run.size() == 1) {
                return; // refused
            }
            const std::string named = NamedInLog();
            const auto refused = std::find_if(run.begin(), run.end(),
                                              [&](size_t k) { return files[k].name == named; });
            if (refused == run.end()) {
                const auto middle = run.begin() + static_cast<std::ptrdiff_t>(run.size() / 2);
                ReadBelowSlot(files, format, std::vector<size_t>(run.begin(), middle), out);
                ReadBelowSlot(files, format, std::vector<size_t>(middle, run.end()), out);
                return;
            }
            run.erase(refused);
        }
    }

    // Marks the files among which that hold data at 16 MB or above.
    void FindAboveSlot(const std::vector<Taken>& files, const char* format,
                       const std::vector<size_t>& which, std::vector<SrecReading>& out) {
        if (which.empty()) {
            return;
        }
        std::string inputs;
        for (const size_t k : which) {
            inputs += " " + files[k].name + " " + format + " -exclude 0 0x1000000";
        }
        const auto bytes = RunSrecCat(inputs);
        if (bytes && bytes->empty()) {
            return;
        }
        if (which.size() == 1) {
            // Data up there, or srec_cat failing on it: outside either way.
            out[which[0]].outside = true;
            return;
        }
        const auto middle = which.begin() + static_cast<std::ptrdiff_t>(which.size() / 2);
        FindAboveSlot(files, format, std::vector<size_t>(which.begin(), middle), out);
        FindAboveSlot(files, format, std::vector<size_t>(middle, which.end()), out);
    }

    // Each file in a run of its own, a few runs at a time, over all 32-bit
    // addresses; a file srec_cat refuses leaves no output.
    void ReadEach(const std::vector<Taken>& files, const char* format,
                  const std::vector<size_t>& which, std::vector<SrecReading>& out) {
        std::string script;
        for (size_t i = 0; i < which.size(); ++i) {
            const std::string& name = files[which[i]].name;
            std::remove(dir_.File(name + ".s37").c_str());
            script += "{ srec_cat " + name + " " + format + " -contradictory-bytes=warning -o " +
                      name + ".tmp -motorola -address-length=4 2>/dev/null && mv " + name +
                      ".tmp " + name + ".s37; } &\n";
            if (i % kRunsAtOnce == kRunsAtOnce - 1) {
                script += "wait\n";
            }
        }
        if (!RunScript(script + "wait\n")) {
            ADD_FAILURE() << "the single-file runs did not run";
            return;
        }
        for (const size_t k : which) {
            const std::string path = dir_.File(files[k].name + ".s37");
            if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
                std::fclose(f);
                out[k].read = true;
                Sort(ReadS37(testsupport::ReadFile(path)), 0, out[k]);
            }
        }
    }

    // The source file of a format: srec_cat's own output of a sparse image.
    std::string SourceFile(const SweepFormat& f) {
        std::mt19937 rng(50);
        std::string window(0x60000, '\0');
        for (char& c : window) {
            c = static_cast<char>(rng());
        }
        Write("window.bin", window);
        // Segments at both ends of the window, one across a 64 KB boundary
        // and one above 0x20000 (S19 keeps those below 0x10000).
        std::vector<std::string> argv{"srec_cat", "window.bin", "-binary", "-crop"};
        for (const char* a : {"0x1000", "0x1013", "0x1100", "0x1128", "0xFFF0", "0x10010",
                              "0x21000", "0x21018", "0x45BF4", "0x45C00"}) {
            argv.emplace_back(a);
        }
        if (f.below64k) {
            argv.insert(argv.end(), {"-crop", "0x1000", "0xFFF0"});
        }
        argv.insert(argv.end(), {"-execution-start-address=0x1100", "-o", "source"});
        argv.insert(argv.end(), f.writeAs.begin(), f.writeAs.end());
        const platform::RunResult r = platform::RunAndWait(argv, dir_.path().string());
        EXPECT_TRUE(r.started && r.exitStatus == 0) << "srec_cat could not write " << f.name;
        std::string text = f.header;
        for (const char c : testsupport::ReadFile(dir_.File("source"))) {
            if (c == '\n' && f.crlf) {
                text += '\r';
            }
            text += c;
        }
        return text;
    }
};

TEST_F(DamageSweepTest, EveryChangedCharacterAndEveryCutLoadsAsSrecCatReadsItOrIsRefused) {
    const std::vector<SweepFormat> formats = {
        {"sweep.txt", {"-ti-txt"}, "-ti-txt", false, false, ""},
        {"crlf.txt", {"-ti-txt"}, "-ti-txt", false, true, ""},
        {"sweep.hex", {"-intel"}, "-intel", false, false, ""},
        {"sweep.s19", {"-motorola", "-address-length=2"}, "-motorola", true, false, ""},
        // As the writers write it: no header and no count record.
        {"sweep.s28",
         {"-motorola", "-address-length=3", "-disable=header", "-disable=data-count"},
         "-motorola",
         false,
         true,
         ""},
        {"sweep.s37",
         {"-motorola", "-address-length=4", "-disable=data-count"},
         "-motorola",
         false,
         false,
         ""},
        {"intel.a43", {"-intel"}, "-intel", false, true, "; made by the sweep\n"},
        {"motorola.a43",
         {"-motorola", "-address-length=3"},
         "-motorola",
         false,
         false,
         "; made by the sweep\n"},
    };
    // Put in place of every character: the record starts, a comment sign,
    // the TI-TXT end mark, hex digits, the line ends, a blank and the old
    // end-of-file character; in place of an S-record's type digit, every
    // digit.
    const std::string values = ":S@;q07F\n\r \x1A";
    const std::string digits = "0123456789";
    size_t changed = 0;
    size_t accepted = 0;
    size_t normalised = 0;
    size_t headerAndCode = 0;
    size_t silent = 0;
    for (const SweepFormat& f : formats) {
        SCOPED_TRACE(f.name);
        const std::string source = SourceFile(f);
        const std::string ext(std::strrchr(f.name, '.') + 1);
        const int32_t format = CodeFileFormatOfExt(ext);
        const Loaded whole = LoadText(source, format);
        ASSERT_TRUE(whole.accepted) << whole.failure;
        ASSERT_GT(whole.bytes.size(), 50u);

        // Every changed character and every cut through the loader; the
        // files it takes are kept for srec_cat.
        std::vector<Taken> taken;
        const auto load = [&](const std::string& what, const std::string& text, int changedLine,
                              bool headerCode) {
            ++changed;
            const Loaded r = LoadText(text, format);
            if (!r.accepted) {
                EXPECT_TRUE(RefusedWithItsLine(r.failure, changedLine)) << what;
                return;
            }
            const std::string name = "v" + std::to_string(taken.size()) + "." + ext;
            Write(name, text);
            taken.push_back({what, name, text, r, headerCode});
        };
        for (size_t at = 0; at < source.size(); ++at) {
            const bool typeDigit =
                at >= 1 && source[at - 1] == 'S' && (at == 1 || source[at - 2] == '\n');
            for (const char v : typeDigit ? values + digits : values) {
                if (source[at] == v) {
                    continue;
                }
                std::string text = source;
                text[at] = v;
                char what[64];
                std::snprintf(what, sizeof what, "offset %zu set to 0x%02X", at,
                              static_cast<unsigned char>(v));
                const auto code = [](char c) { return c >= '1' && c <= '3'; };
                load(what, text, LineOf(source, at),
                     typeDigit &&
                         ((source[at] == '0' && code(v)) || (code(source[at]) && v == '0')));
            }
        }
        for (size_t cut = 0; cut < source.size(); ++cut) {
            load("cut at " + std::to_string(cut), source.substr(0, cut), 0, false);
        }

        // srec_cat's reading of each file the loader took. Where srec_cat
        // refuses a file as it stands, it reads it again with its lines as
        // srec_cat takes them: a CR or an 0x1A ends a line for the loader,
        // blanks at the start or end of a line are nothing to it, and the
        // last line needs no line end; srec_cat takes none of these (its
        // Intel reader drops a record behind a blank). Nothing else changes.
        std::vector<SrecReading> read = SrecCatRead(taken, f.readAs);
        std::vector<size_t> again;
        std::vector<Taken> normal;
        for (size_t k = 0; k < taken.size(); ++k) {
            if (!read[k].read) {
                again.push_back(k);
                normal.push_back({taken[k].what, "n" + taken[k].name, NormalLines(taken[k].text),
                                  taken[k].loaded, false});
                Write(normal.back().name, normal.back().text);
            }
        }
        const std::vector<SrecReading> readAgain = SrecCatRead(normal, f.readAs);
        for (size_t i = 0; i < again.size(); ++i) {
            read[again[i]] = readAgain[i];
        }
        accepted += taken.size();
        normalised += again.size();
        // srec_cat loses what it does not read as well (it passes over lines
        // that are no records), so besides: a changed file that loads
        // without a warning holds as many bytes as the whole file, and with
        // a checksum on every record the very same bytes. Two changes pass
        // this in Motorola files that have no count record, each read alike
        // by srec_cat and counted below: a header whose type digit became 3
        // (an S37 address 0000xxxx from its text), and a first S3 record
        // below 0x10000 whose type digit became 0. (The lines ahead of an
        // ".a43" file's first record are passed over as always; the first
        // record of these holds no code.)
        const bool checksummed = std::string(f.readAs) != "-ti-txt";
        for (size_t k = 0; k < taken.size(); ++k) {
            const Loaded& ours = taken[k].loaded;
            const bool sameImage =
                checksummed ? ours.bytes == whole.bytes : ours.bytes.size() == whole.bytes.size();
            std::string fault;
            if (!read[k].read) {
                fault = "loaded while srec_cat refuses it";
            } else if (read[k].inside != ours.bytes || read[k].outside != ours.outside) {
                fault = std::string("loaded other bytes than srec_cat reads") +
                        (read[k].outside != ours.outside ? " (outside the window)" : "");
            } else if (!sameImage && !ours.outside && !ours.overwritten) {
                if (taken[k].headerAndCode) {
                    ++headerAndCode;
                } else {
                    fault = checksummed ? "loaded other bytes than the whole file, no warning"
                                        : "loaded another number of bytes, no warning";
                }
            }
            if (!fault.empty()) {
                ++silent;
                ADD_FAILURE() << taken[k].what << ": " << fault;
            }
        }
    }
    EXPECT_EQ(silent, 0u) << "of " << changed << " changed files, " << accepted << " loaded";
    std::printf("damage sweep: %zu changed files, %zu loaded, each as srec_cat reads it (%zu once "
                "their lines were as srec_cat takes them; %zu an S-record header made code or "
                "code made a header, which only a count record shows), %zu differently\n",
                changed, accepted - silent, normalised, headerAndCode, silent);
}

} // namespace
} // namespace codeimage_test
