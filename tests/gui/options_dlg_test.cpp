// "Memory Options" headless: the checks of OK with their messages, what OK
// stores and what a failure or Cancel leaves, each control against the one
// setting it shows and stores, the segment captions and the enabling by
// device and mode.

#include "gui/main_actions.h"
#include "gui/options_dlg.h"
#include "tests/gui/dialogs_fixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace guitest {
namespace {

// A box text as the transcript shows it.
std::string Shown(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

using S = core::SettingsState;

// What the dialog shows each setting with, by the ids of its template's
// controls: the tests' own account, apart from the dialog's table.
struct Setting {
    const char* name;
    int32_t S::*member;
};
#define SETTING(m)                                                                                 \
    Setting {                                                                                      \
#m, &S::m                                                                                  \
    }

struct ShownBy {
    Setting setting;
    int control;
};
const ShownBy kChecks[] = {
    {SETTING(EraseInfoA_F2xx_En), 1268}, {SETTING(EraseInfoSegmA), 1038},
    {SETTING(EraseInfoSegmB), 1039},     {SETTING(EraseInfoSegmC), 1040},
    {SETTING(EraseInfoSegmD), 1041},     {SETTING(EraseDefMainMemEn), 1044},
    {SETTING(ReadInfoSegmA), 1036},      {SETTING(ReadInfoSegmB), 1037},
    {SETTING(ReadInfoSegmC), 1042},      {SETTING(ReadInfoSegmD), 1043},
    {SETTING(ReadDefMainMemEn), 1045},   {SETTING(RetainInfoCalData), 1232},
    {SETTING(RetainDefinedData), 1233},  {SETTING(CheckDCOconstants_F2xx), 1267},
};
const ShownBy kEdits[] = {
    {SETTING(EraseFlashStart), 1018}, {SETTING(EraseFlashStop), 1019},
    {SETTING(ReadStartAddr), 1020},   {SETTING(ReadStopAddr), 1021},
    {SETTING(RetainDataStart), 1234}, {SETTING(RetainDataStop), 1235},
};
struct RadiosShown {
    Setting setting;
    std::vector<int> radioOfValue;
};
const RadiosShown kRadios[] = {
    {SETTING(FlashEraseModeIndex), {1075, 1076, 1077, 1078, 1079}},
    {SETTING(VerifyModeIndex), {1072, 1073, 1074}},
    {SETTING(FlashReadModeIndex), {1100, 1101, 1104, 1103}},
};

std::vector<Setting> AllSettings() {
    std::vector<Setting> all;
    for (const ShownBy& c : kChecks) {
        all.push_back(c.setting);
    }
    for (const ShownBy& e : kEdits) {
        all.push_back(e.setting);
    }
    for (const RadiosShown& r : kRadios) {
        all.push_back(r.setting);
    }
    return all;
}

// Every setting the dialog edits, by name.
std::map<std::string, int32_t> Edited() {
    std::map<std::string, int32_t> values;
    for (const Setting& s : AllSettings()) {
        values[s.name] = core::Settings.*s.member;
    }
    return values;
}

std::string Hex(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%4.4X", static_cast<unsigned>(v));
    return buf;
}

const char kCorrect[] = "Please correct the address.";
const std::string kEraseHeader = "'Memory Erase / Write Address Range' error!!\r\n\r\n";
const std::string kReadHeader = "'Read Address Range' error!!\r\n\r\n";
const std::string kRetainHeader = "'Retain Address Range' error!!\r\n\r\n";
const std::string kInfoCD = "The INFO Segment 'C' or 'D' has been selected!!\r\n\r\n"
                            "In the selected microcontroller these segments are undefined.\r\n\r\n"
                            "Please correct the INFO Segments selection.";

struct OkCase {
    const char* what;
    const char* device;
    std::vector<int> clicks; // before the typing
    std::vector<std::pair<int, std::string>> typed;
    std::string message; // "" when OK stores
};

void Operate(ui::Driver& d, const OkCase& c) {
    for (int id : c.clicks) {
        d.Click(id);
    }
    for (const auto& [id, text] : c.typed) {
        d.Type(id, text);
    }
}

class OptionsDlgTest : public DialogTest {};

TEST_F(OptionsDlgTest, OkChecksInOrderAndAFailureStoresNothing) {
    const std::vector<int> eraseRange = {1079, 1044};
    const std::vector<int> readRange = {1103, 1045};
    auto erase = [](const char* a, const char* b) {
        return std::vector<std::pair<int, std::string>>{{1018, a}, {1019, b}};
    };
    auto read = [](const char* a, const char* b) {
        return std::vector<std::pair<int, std::string>>{{1020, a}, {1021, b}};
    };
    auto retain = [](const char* a, const char* b) {
        return std::vector<std::pair<int, std::string>>{{1234, a}, {1235, b}};
    };
    const std::vector<OkCase> cases = {
        {"erase start odd", "149", eraseRange, erase("0x1101", "0x2001"),
         kEraseHeader + "'Main Memory Start Address' must be even.\r\n\r\n" + kCorrect},
        {"erase start below 0x1100", "149", eraseRange, erase("0x1000", "0x2001"),
         kEraseHeader + "'Main Memory Start Address' must be higher then 0x1000.\r\n\r\n" +
             kCorrect},
        {"erase start above 0x45BFE", "149", eraseRange, erase("0x45C00", "0x45C01"),
         kEraseHeader + "'Main Memory Start Address' must be lower then 0xFFFF.\r\n\r\n" +
             kCorrect},
        {"erase stop even (start = stop = 0x1100)", "149", eraseRange, erase("0x1100", "0x1100"),
         kEraseHeader + "'Main Memory Stop Address' cannot be even.\r\n\r\n" + kCorrect},
        {"erase stop below 0x1101", "149", eraseRange, erase("0x1100", "0x1001"),
         kEraseHeader + "'Main Memory Stop Address' must be higher then 0x1001.\r\n\r\n" +
             kCorrect},
        {"erase stop above 0x45BFF", "149", eraseRange, erase("0x1100", "0x45C01"),
         kEraseHeader + "'Main Memory Stop Address' cannot be higher then 0xFFFF.\r\n\r\n" +
             kCorrect},
        {"erase stop not above start", "149", eraseRange, erase("0x2000", "0x1FFF"),
         kEraseHeader +
             "'Main Memory Stop Address' must be higher then Memory Start Address.\r\n\r\n" +
             kCorrect},
        {"read stop above 0x45BFF names 0x1FFFF", "149", readRange, read("0x1100", "0x45C01"),
         kReadHeader + "'Main Memory Stop Address' cannot be higher then 0x1FFFF.\r\n\r\n" +
             kCorrect},
        {"read start odd", "149", readRange, read("0x1101", "0x2001"),
         kReadHeader + "'Main Memory Start Address' must be even.\r\n\r\n" + kCorrect},
        {"retain start below 0x1000",
         "149",
         {1233},
         retain("0x0FFF", "0x1000"),
         kRetainHeader + "'Ratain Memory Start Address' must be higher then 0x1000.\r\n\r\n" +
             kCorrect},
        {"retain stop above 0x45BFF",
         "149",
         {1233},
         retain("0x45B00", "0x45C00"),
         kRetainHeader + "'Retain Memory Stop Address' cannot be higher then 0x1FFFF.\r\n\r\n" +
             kCorrect},
        {"retain stop below its start",
         "149",
         {1233},
         retain("0x1100", "0x10FF"),
         kRetainHeader +
             "'Retain Memory Stop Address' cannot be lower then Memory Start Address.\r\n\r\n" +
             kCorrect},
        {"retain 257 bytes",
         "149",
         {1233},
         retain("0x1000", "0x1100"),
         std::string("Retain block size error!!\r\n\r\n'Max block size = 256 (0x100).\r\n\r\n") +
             kCorrect},
        {"erase segment C on F149", "149", {1079, 1040}, {}, kInfoCD},
        {"read segment D on F149", "149", {1103, 1043}, {}, kInfoCD},
        // The checks of a group that is not chosen do not run.
        {"an odd erase range without user-defined erase",
         "149",
         {1044},
         erase("0x1101", "0x1101"),
         ""},
    };
    for (const OkCase& c : cases) {
        SCOPED_TRACE(c.what);
        core::Settings.Reset();
        Select(c.device);
        const std::map<std::string, int32_t> before = Edited();
        ui::TranscriptClear();
        ui::TestSession session;
        session.OnDialog(185, [&](ui::Driver& d) {
            Operate(d, c);
            d.Click(11);
            if (!c.message.empty()) {
                EXPECT_TRUE(d.Target().IsOpen()); // the dialog stays for the correction
                d.Click(1080);
            }
        });
        gui::OptionsDlg dialog;
        const int code = dialog.DoModal();
        if (c.message.empty()) {
            EXPECT_EQ(code, ui::IDOK);
            EXPECT_FALSE(ui::TranscriptHas("box ")) << ui::TranscriptText();
        } else {
            EXPECT_EQ(code, ui::IDCANCEL);
            EXPECT_EQ(LinesWith({"box "}),
                      std::vector<std::string>{"box [Warning] \"" + Shown(c.message) +
                                               "\" flags 0x30 -> IDOK (unattended)"});
            EXPECT_EQ(Edited(), before);
        }
    }
}

TEST_F(OptionsDlgTest, OkStoresEveryValue) {
    struct Stored {
        const char* what;
        const char* device;
        std::vector<int> clicks;
        std::vector<std::pair<int, std::string>> typed;
        std::map<std::string, int32_t> expected;
    };
    const std::vector<Stored> cases = {
        {"user-defined erase with segments C and D on F2274, ranges, retain 256 bytes",
         "2274",
         {1079, 1040, 1041, 1044, 1073, 1103, 1036, 1045, 1233},
         {{1018, "0x2000"},
          {1019, "0x21FF"},
          {1020, "0x1100"},
          {1021, "0x1FFFF"},
          {1234, "0x1000"},
          {1235, "0x10FF"}},
         {{"FlashEraseModeIndex", 4},  {"EraseInfoSegmA", 0},        {"EraseInfoSegmB", 0},
          {"EraseInfoSegmC", 1},       {"EraseInfoSegmD", 1},        {"EraseDefMainMemEn", 1},
          {"EraseFlashStart", 0x2000}, {"EraseFlashStop", 0x21FF},   {"EraseInfoA_F2xx_En", 0},
          {"VerifyModeIndex", 1},      {"FlashReadModeIndex", 3},    {"ReadInfoSegmA", 1},
          {"ReadInfoSegmB", 0},        {"ReadInfoSegmC", 0},         {"ReadInfoSegmD", 0},
          {"ReadDefMainMemEn", 1},     {"ReadStartAddr", 0x1100},    {"ReadStopAddr", 0x1FFFF},
          {"RetainInfoCalData", 0},    {"RetainDefinedData", 1},     {"RetainDataStart", 0x1000},
          {"RetainDataStop", 0x10FF},  {"CheckDCOconstants_F2xx", 0}}},
        {"erase everything with the locked Info-A, no verify, read info only",
         "2274",
         {1076, 1268, 1072, 1104, 1232, 1267},
         {},
         {{"FlashEraseModeIndex", 1},  {"EraseInfoSegmA", 0},        {"EraseInfoSegmB", 0},
          {"EraseInfoSegmC", 0},       {"EraseInfoSegmD", 0},        {"EraseDefMainMemEn", 0},
          {"EraseFlashStart", 0x1100}, {"EraseFlashStop", 0x1100},   {"EraseInfoA_F2xx_En", 1},
          {"VerifyModeIndex", 0},      {"FlashReadModeIndex", 2},    {"ReadInfoSegmA", 0},
          {"ReadInfoSegmB", 0},        {"ReadInfoSegmC", 0},         {"ReadInfoSegmD", 0},
          {"ReadDefMainMemEn", 0},     {"ReadStartAddr", 0x1100},    {"ReadStopAddr", 0x1100},
          {"RetainInfoCalData", 1},    {"RetainDefinedData", 0},     {"RetainDataStart", 0},
          {"RetainDataStop", 0},       {"CheckDCOconstants_F2xx", 1}}},
    };
    for (const Stored& c : cases) {
        SCOPED_TRACE(c.what);
        core::Settings.Reset();
        // Ranges that normalising takes to 0x1100.
        core::Settings.EraseFlashStart = core::Settings.EraseFlashStop = 0;
        core::Settings.ReadStartAddr = core::Settings.ReadStopAddr = 0;
        core::Settings.RetainDataStart = core::Settings.RetainDataStop = 0;
        core::Settings.RetainInfoCalData = core::Settings.CheckDCOconstants_F2xx = 0;
        core::Settings.EraseInfoA_F2xx_En = core::Settings.RetainDefinedData = 0;
        Select(c.device);
        ui::TestSession session;
        session.OnDialog(185, [&](ui::Driver& d) {
            for (int id : c.clicks) {
                d.Click(id);
            }
            for (const auto& [id, text] : c.typed) {
                d.Type(id, text);
            }
            d.Click(11);
        });
        gui::OnMemoryOptions(); // the main window's menu 194
        EXPECT_TRUE(ui::TranscriptHas("[185] end 1"));
        EXPECT_EQ(Edited(), c.expected);
    }
}

// Settings every check of OK passes with, each address its own value:
// user-defined erase and read with their ranges, 64 retained bytes, an
// F2274 (four information segments, the DCO checks enabled).
void DistinctSettings() {
    core::Settings.Reset();
    for (const ShownBy& c : kChecks) {
        core::Settings.*c.setting.member = 0;
    }
    core::Settings.FlashEraseModeIndex = 4;
    core::Settings.VerifyModeIndex = 1;
    core::Settings.FlashReadModeIndex = 3;
    core::Settings.EraseFlashStart = 0x2000;
    core::Settings.EraseFlashStop = 0x23FF;
    core::Settings.ReadStartAddr = 0x3000;
    core::Settings.ReadStopAddr = 0x35FF;
    core::Settings.RetainDataStart = 0x1080;
    core::Settings.RetainDataStop = 0x10BF;
}

// In the open dialog: each control shows the setting the tests' account
// gives it.
void ExpectShown(ui::Dialog& w, const std::map<std::string, int32_t>& values) {
    for (const ShownBy& c : kChecks) {
        EXPECT_EQ(w.IsDlgButtonChecked(c.control) != 0, values.at(c.setting.name) != 0)
            << c.setting.name << " on " << c.control;
    }
    for (const ShownBy& e : kEdits) {
        EXPECT_EQ(w.GetItemText(e.control), Hex(values.at(e.setting.name))) << e.setting.name;
    }
    for (const RadiosShown& r : kRadios) {
        for (size_t i = 0; i < r.radioOfValue.size(); ++i) {
            EXPECT_EQ(w.IsDlgButtonChecked(r.radioOfValue[i]) != 0,
                      values.at(r.setting.name) == static_cast<int32_t>(i))
                << r.setting.name << " radio " << r.radioOfValue[i];
        }
    }
}

// Opens the dialog on the settings as they are, lets act work on it, then
// presses OK; the dialog must close with IDOK.
void OkAfter(const std::function<void(ui::Driver&)>& act) {
    ui::TestSession session;
    session.OnDialog(185, [&](ui::Driver& d) {
        act(d);
        d.Click(11);
    });
    gui::OptionsDlg dialog;
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
}

TEST_F(OptionsDlgTest, EachControlShowsAndStoresItsOwnSetting) {
    // The account above covers every setting the dialog stores, each once.
    const std::vector<Setting> mine = AllSettings();
    const auto fields = gui::OptionsFields();
    EXPECT_EQ(mine.size(), fields.size());
    for (const Setting& s : mine) {
        EXPECT_EQ(std::count_if(fields.begin(), fields.end(),
                                [&](const gui::OptionsField& f) { return f.member == s.member; }),
                  1)
            << s.name;
    }

    Select("2274");
    // Each check alone on, and each alone off: shown on its own control, and
    // OK stores every setting as it was.
    for (const ShownBy& c : kChecks) {
        for (const bool alone : {true, false}) {
            SCOPED_TRACE(std::string(c.setting.name) + (alone ? " alone on" : " alone off"));
            DistinctSettings();
            for (const ShownBy& other : kChecks) {
                core::Settings.*other.setting.member = (other.control == c.control) == alone;
            }
            const std::map<std::string, int32_t> before = Edited();
            OkAfter([&](ui::Driver& d) { ExpectShown(d.Target(), before); });
            EXPECT_EQ(Edited(), before);
        }
    }
    // Each check turned on in the dialog: OK stores that setting, no other.
    for (const ShownBy& c : kChecks) {
        SCOPED_TRACE(std::string(c.setting.name) + " checked");
        DistinctSettings();
        std::map<std::string, int32_t> expected = Edited();
        expected[c.setting.name] = 1;
        OkAfter([&](ui::Driver& d) { d.Target().CheckDlgButton(c.control, true); });
        EXPECT_EQ(Edited(), expected);
    }
    // Each value of each mode, shown and stored; then chosen in the dialog.
    for (const RadiosShown& r : kRadios) {
        for (size_t v = 0; v < r.radioOfValue.size(); ++v) {
            SCOPED_TRACE(std::string(r.setting.name) + " = " + std::to_string(v));
            DistinctSettings();
            core::Settings.*r.setting.member = static_cast<int32_t>(v);
            const std::map<std::string, int32_t> before = Edited();
            OkAfter([&](ui::Driver& d) { ExpectShown(d.Target(), before); });
            EXPECT_EQ(Edited(), before);

            DistinctSettings();
            std::map<std::string, int32_t> expected = Edited();
            expected[r.setting.name] = static_cast<int32_t>(v);
            OkAfter([&](ui::Driver& d) {
                const auto [first, last] =
                    std::minmax_element(r.radioOfValue.begin(), r.radioOfValue.end());
                d.Target().CheckRadioButton(*first, *last, r.radioOfValue[v]);
            });
            EXPECT_EQ(Edited(), expected);
        }
    }
    // Every address typed anew, each to a value of its own, with the ranges
    // on so that their edits take typing.
    DistinctSettings();
    core::Settings.EraseDefMainMemEn = 1;
    core::Settings.ReadDefMainMemEn = 1;
    core::Settings.RetainDefinedData = 1;
    std::map<std::string, int32_t> expected = Edited();
    const std::pair<const char*, int32_t> typed[] = {
        {"EraseFlashStart", 0x4000}, {"EraseFlashStop", 0x41FF},  {"ReadStartAddr", 0x5000},
        {"ReadStopAddr", 0x53FF},    {"RetainDataStart", 0x10C0}, {"RetainDataStop", 0x10DF},
    };
    for (const auto& [name, value] : typed) {
        expected[name] = value;
    }
    OkAfter([&](ui::Driver& d) {
        for (const ShownBy& e : kEdits) {
            for (const auto& [name, value] : typed) {
                if (std::string(name) == e.setting.name) {
                    d.Type(e.control, Hex(value));
                }
            }
        }
    });
    EXPECT_EQ(Edited(), expected);
}

TEST_F(OptionsDlgTest, CaptionsNormalisingAndEnabling) {
    struct Device {
        const char* name;
        std::vector<std::string> captions; // A, B, C, D
        bool f2xx;
    };
    const std::vector<Device> devices = {
        {"149", {" - A  [0x1080 - 0x10FF]", " - B  [0x1000 - 0x107F]", "", ""}, false},
        {"2274",
         {" - A  [0x10C0 - 0x10FF]", " - B  [0x1080 - 0x10BF]", " - C  [0x1040 - 0x107F]",
          " - D  [0x1000 - 0x103F]"},
         true},
    };
    for (const Device& dev : devices) {
        SCOPED_TRACE(dev.name);
        core::Settings.Reset();
        core::Settings.FlashEraseModeIndex = 0;
        core::Settings.FlashReadModeIndex = 3;
        core::Settings.ReadDefMainMemEn = 1;
        core::Settings.ReadStartAddr = 0x3000;
        core::Settings.ReadStopAddr = 0x2000; // below its start
        core::Settings.EraseFlashStart = 0x50000;
        Select(dev.name);
        const std::map<std::string, int32_t> before = Edited();
        ui::TestSession session;
        session.OnDialog(185, [&](ui::Driver& d) {
            ui::Dialog& w = d.Target();
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(w.GetItemText(1200 + k), dev.captions[static_cast<size_t>(k)]);
                EXPECT_EQ(w.GetItemText(1204 + k), dev.captions[static_cast<size_t>(k)]);
            }
            EXPECT_EQ(w.GetItemText(1107), core::SelectedDevice.name);
            EXPECT_EQ(w.IsItemEnabled(1232), dev.f2xx);
            EXPECT_EQ(w.IsItemEnabled(1267), dev.f2xx);
            // Shown normalised on opening.
            EXPECT_EQ(w.GetItemText(1020), "0x3000");
            EXPECT_EQ(w.GetItemText(1021), "0x3000");
            EXPECT_EQ(w.GetItemText(1018), "0x45BFF");
            // Erase mode 0: no segment checks, no range; read mode 3 with its range.
            EXPECT_FALSE(w.IsItemEnabled(1038));
            EXPECT_FALSE(w.IsItemEnabled(1018));
            EXPECT_FALSE(w.IsItemEnabled(1268));
            EXPECT_TRUE(w.IsItemEnabled(1036));
            EXPECT_TRUE(w.IsItemEnabled(1021));
            EXPECT_FALSE(w.IsItemEnabled(1234));
            d.Click(1076);
            EXPECT_EQ(w.IsItemEnabled(1268), dev.f2xx); // a locked Info-A only on the F2xx
            d.Click(1079);
            EXPECT_TRUE(w.IsItemEnabled(1041));
            EXPECT_FALSE(w.IsItemEnabled(1018)); // 1044 is off
            d.Click(1044);
            EXPECT_TRUE(w.IsItemEnabled(1018));
            d.Click(1233);
            EXPECT_TRUE(w.IsItemEnabled(1235));
            // A typed stop below its start is shown as the start after the next click.
            d.Type(1021, "0x2000");
            EXPECT_EQ(w.GetItemText(1021), "0x2000");
            d.Click(1101);
            EXPECT_EQ(w.GetItemText(1021), "0x3000");
            EXPECT_FALSE(w.IsItemEnabled(1021));
            d.Click(1080);
        });
        gui::OptionsDlg dialog;
        EXPECT_EQ(dialog.DoModal(), ui::IDCANCEL);
        EXPECT_EQ(Edited(), before); // Cancel stores nothing
    }
}

} // namespace
} // namespace guitest
