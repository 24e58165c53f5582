// The history file as any bytes: loading, the listing, the report counts,
// the export and the next SN. Type and byte mode come from the first byte.
// Read in two looks (the file cut anywhere, the rest appended before the
// second), the history tells what one look at the whole file tells: the
// coming SN, its problem and the numbers used.

#include "sn_fuzz_setup.h"

#include "core/core_state.h"
#include "core/serial_data.h"
#include "core/settings.h"
#include "gui/serial/serial_number.h"
#include "gui/serial/sn_format.h"
#include "gui/serial/sn_history.h"
#include "gui/serial/sn_report.h"
#include "platform/local_time.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/fuzz_sn_history." + std::to_string(::getpid());
    if (size < 1) {
        return 0;
    }
    sn_fuzz::Settings(data[0], data[0] & 7);
    core::Settings.SNFilePathAndName = path;
    if (!sn_fuzz::FileWrite(path, data + 1, size - 1)) {
        return 0;
    }

    // One look at the whole file.
    gui::SerialNumberPrepareNext();
    const uint32_t next = gui::SerialNumber.NextSerialNumber;
    const int32_t comingState = gui::SerialNumber.SnComing;
    const std::string problem = gui::SnHistoryProblemLines();
    const std::string custom = gui::SerialNumber.SnCustomText;
    const std::string coming = gui::SnComingText();
    // Two looks: a part, then the rest as another writer appends it.
    const size_t cut = (size - 1) * ((data[0] * 37u) & 0xFFu) / 256u;
    gui::SerialNumber.Reset();
    if (!sn_fuzz::FileWrite(path, data + 1, cut)) {
        return 0;
    }
    gui::SerialNumberPrepareNext();
    if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fwrite(data + 1 + cut, 1, size - 1 - cut, f);
        std::fclose(f);
    }
    gui::SerialNumberComputeNext();
    // (With the numbers unknown, the number, the custom text and the coming
    // custom SN are those of the last look that knew them; without a
    // custom record the custom text is what it was, the start of another
    // writer's line the first look took for one too.)
    const bool known = comingState != gui::kSnComingUnknown;
    const bool customKnown =
        known && (core::Settings.SNDispFormatIndex != gui::kSnTypeCustom || !custom.empty());
    if (gui::SerialNumber.SnComing != comingState || gui::SnHistoryProblemLines() != problem ||
        (known && gui::SerialNumber.NextSerialNumber != next) ||
        (customKnown &&
         (gui::SerialNumber.SnCustomText != custom || gui::SnComingText() != coming))) {
        __builtin_trap();
    }
    // A counter or number SN coming is no number the history holds.
    if (comingState == gui::kSnComingWritable && problem.empty() &&
        (core::Settings.SNDispFormatIndex == gui::kSnTypeCounter ||
         core::Settings.SNDispFormatIndex == gui::kSnTypeNumber) &&
        gui::SnHistoryContains(coming) != 0) {
        __builtin_trap();
    }

    const gui::SnReportStats st = gui::SnReportBuild();
    if (st.newCount + st.unmodified + st.manual + st.overwritten < 0 || st.highestLine > st.lines) {
        __builtin_trap();
    }
    (void)gui::SnReportExportText(15);
    gui::SerialNumberPrepareNext();
    if (gui::SerialNumberFromText(gui::SerialNumberFormat()) == 1) {
        std::string back;
        (void)gui::SnDecodeBytes(core::SerialData.SerialNumberBytes, back);
        (void)gui::SnHistoryContains(back);
    }
    std::remove(path.c_str());
    return 0;
}
