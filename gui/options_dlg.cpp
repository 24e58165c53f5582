#include "gui/options_dlg.h"

#include "core/device_select.h"
#include "core/memory_map.h"
#include "core/number_parse.h"
#include "core/settings.h"
#include "ui/message_box.h"

#include <algorithm>
#include <cstdio>

namespace gui {

namespace {

// The dialog and its controls.
constexpr int kOptionsDialogId = 185;

// Erase / write.
constexpr int kEraseUpdateOnlyRadio = 1075;  // "Update only"
constexpr int kEraseAllRadio = 1076;         // "All Memory"
constexpr int kEraseMainRadio = 1077;        // "Main Memory only"
constexpr int kEraseUsedByCodeRadio = 1078;  // "Used by Code File"
constexpr int kEraseUserDefinedRadio = 1079; // "User defined"
constexpr int kEraseLockedInfoACheck = 1268; // "including locked INFO-A segment"
constexpr int kEraseInfoACheck = 1038;
constexpr int kEraseInfoBCheck = 1039;
constexpr int kEraseInfoCCheck = 1040;
constexpr int kEraseInfoDCheck = 1041;
constexpr int kEraseInfoACaption = 1200; // then B, C, D: the segment's address range
constexpr int kEraseInfoBCaption = 1201;
constexpr int kEraseInfoCCaption = 1202;
constexpr int kEraseInfoDCaption = 1203;
constexpr int kEraseRangeCheck = 1044; // "Enable"
constexpr int kEraseStartEdit = 1018;
constexpr int kEraseStopEdit = 1019;
// Verification.
constexpr int kVerifyFastRadio = 1074;     // "Fast ..."
constexpr int kVerifyStandardRadio = 1073; // "Standard ..."
constexpr int kVerifyNoneRadio = 1072;     // "None"
// The selected device.
constexpr int kDeviceNameText = 1107; // "Device:"
constexpr int kFlashStartText = 1105; // "Main memory:" from
constexpr int kFlashEndText = 1191;   // to
constexpr int kRamSizeText = 1208;    // "RAM size:"
// Read.
constexpr int kReadAllRadio = 1100;         // "All Memory"
constexpr int kReadMainRadio = 1101;        // "Main Memory only"
constexpr int kReadInfoRadio = 1104;        // "Info Memory only"
constexpr int kReadUserDefinedRadio = 1103; // "User defined"
constexpr int kReadInfoACheck = 1036;
constexpr int kReadInfoBCheck = 1037;
constexpr int kReadInfoCCheck = 1042;
constexpr int kReadInfoDCheck = 1043;
constexpr int kReadInfoACaption = 1204; // then B, C, D
constexpr int kReadInfoBCaption = 1205;
constexpr int kReadInfoCCaption = 1206;
constexpr int kReadInfoDCaption = 1207;
constexpr int kReadRangeCheck = 1045; // "Enable"
constexpr int kReadStartEdit = 1020;
constexpr int kReadStopEdit = 1021;
// Retained data.
constexpr int kRetainDcoCheck = 1232;         // "DCO constants in INFO-A ..."
constexpr int kRetainUserDefinedCheck = 1233; // "User defined"
constexpr int kRetainStartEdit = 1234;
constexpr int kRetainStopEdit = 1235;
constexpr int kCheckDcoCheck = 1267; // "Check DCO constants ..."
constexpr int kOkButton = 11;
constexpr int kCancelButton = 1080;

// The radio of each value of a mode.
constexpr int kEraseModeRadios[] = {kEraseUpdateOnlyRadio, kEraseAllRadio, kEraseMainRadio,
                                    kEraseUsedByCodeRadio, kEraseUserDefinedRadio};
constexpr int kVerifyModeRadios[] = {kVerifyNoneRadio, kVerifyStandardRadio, kVerifyFastRadio};
constexpr int kReadModeRadios[] = {kReadAllRadio, kReadMainRadio, kReadInfoRadio,
                                   kReadUserDefinedRadio};

using S = core::SettingsState;
using F = OptionsField;
constexpr OptionsField kFields[] = {
    // Erase / write.
    {F::Radios, &S::FlashEraseModeIndex, 0, kEraseModeRadios, 0},
    {F::Check, &S::EraseInfoA_F2xx_En, kEraseLockedInfoACheck},
    {F::Check, &S::EraseInfoSegmA, kEraseInfoACheck},
    {F::Check, &S::EraseInfoSegmB, kEraseInfoBCheck},
    {F::Check, &S::EraseInfoSegmC, kEraseInfoCCheck},
    {F::Check, &S::EraseInfoSegmD, kEraseInfoDCheck},
    {F::Check, &S::EraseDefMainMemEn, kEraseRangeCheck},
    {F::Address, &S::EraseFlashStart, kEraseStartEdit},
    {F::Address, &S::EraseFlashStop, kEraseStopEdit},
    // Verification: a value of neither None nor Standard is Fast.
    {F::Radios, &S::VerifyModeIndex, 0, kVerifyModeRadios, 2},
    // Read.
    {F::Radios, &S::FlashReadModeIndex, 0, kReadModeRadios, 0},
    {F::Check, &S::ReadInfoSegmA, kReadInfoACheck},
    {F::Check, &S::ReadInfoSegmB, kReadInfoBCheck},
    {F::Check, &S::ReadInfoSegmC, kReadInfoCCheck},
    {F::Check, &S::ReadInfoSegmD, kReadInfoDCheck},
    {F::Check, &S::ReadDefMainMemEn, kReadRangeCheck},
    {F::Address, &S::ReadStartAddr, kReadStartEdit},
    {F::Address, &S::ReadStopAddr, kReadStopEdit},
    // Retained data.
    {F::Check, &S::RetainInfoCalData, kRetainDcoCheck},
    {F::Check, &S::RetainDefinedData, kRetainUserDefinedCheck},
    {F::Address, &S::RetainDataStart, kRetainStartEdit},
    {F::Address, &S::RetainDataStop, kRetainStopEdit},
    {F::Check, &S::CheckDCOconstants_F2xx, kCheckDcoCheck},
};

using ui::ControlKind;
using ui::ControlTemplate;

constexpr uint32_t G = ui::STYLE_GROUP;

ui::DialogTemplate OptionsTemplate() {
    std::vector<ControlTemplate> c = {
        // Erase / write.
        {-1, ControlKind::Group, "Memory Erase / Write", {6, 4, 234, 152}},
        {kEraseUpdateOnlyRadio, ControlKind::Radio, "Update only", {14, 16, 96, 10}, G},
        {kEraseAllRadio, ControlKind::Radio, "All Memory", {14, 28, 96, 10}},
        {kEraseMainRadio, ControlKind::Radio, "Main Memory only", {14, 40, 96, 10}},
        {kEraseUsedByCodeRadio, ControlKind::Radio, "Used by Code File", {14, 52, 96, 10}},
        {kEraseUserDefinedRadio, ControlKind::Radio, "User defined", {14, 64, 96, 10}},
        {kEraseLockedInfoACheck,
         ControlKind::CheckBox,
         "including locked\nINFO-A segment",
         {114, 24, 120, 22}},
        {kEraseInfoACheck, ControlKind::CheckBox, "", {24, 80, 12, 10}},
        {kEraseInfoACaption, ControlKind::Static, "", {38, 81, 120, 9}},
        {kEraseInfoBCheck, ControlKind::CheckBox, "", {24, 92, 12, 10}},
        {kEraseInfoBCaption, ControlKind::Static, "", {38, 93, 120, 9}},
        {kEraseInfoCCheck, ControlKind::CheckBox, "", {24, 104, 12, 10}},
        {kEraseInfoCCaption, ControlKind::Static, "", {38, 105, 120, 9}},
        {kEraseInfoDCheck, ControlKind::CheckBox, "", {24, 116, 12, 10}},
        {kEraseInfoDCaption, ControlKind::Static, "", {38, 117, 120, 9}},
        {kEraseRangeCheck, ControlKind::CheckBox, "Enable", {24, 136, 44, 10}},
        {kEraseStartEdit, ControlKind::Edit, "", {72, 134, 56, 13}},
        {-1, ControlKind::Static, "-", {132, 136, 8, 9}, ui::STYLE_CENTER},
        {kEraseStopEdit, ControlKind::Edit, "", {142, 134, 56, 13}},
        // Verification.
        {-1, ControlKind::Group, "Verification", {6, 160, 234, 52}},
        {kVerifyFastRadio,
         ControlKind::Radio,
         "Fast          (Write,Verify + Check Sum)  [ Recommended ]",
         {14, 172, 222, 10},
         G},
        {kVerifyStandardRadio,
         ControlKind::Radio,
         "Standard  (Write,Verify + Check Sum + Read,Verify)",
         {14, 184, 222, 10}},
        {kVerifyNoneRadio, ControlKind::Radio, "None", {14, 196, 80, 10}},
        // The selected device.
        {-1, ControlKind::Group, "Selected device", {6, 216, 234, 56}},
        {-1, ControlKind::Static, "Device:", {14, 228, 60, 9}},
        {kDeviceNameText, ControlKind::Static, "", {76, 228, 150, 9}},
        {-1, ControlKind::Static, "Main memory:", {14, 241, 60, 9}},
        {kFlashStartText, ControlKind::Static, "", {76, 241, 44, 9}},
        {-1, ControlKind::Static, "-", {122, 241, 8, 9}, ui::STYLE_CENTER},
        {kFlashEndText, ControlKind::Static, "", {132, 241, 50, 9}},
        {-1, ControlKind::Static, "RAM size:", {14, 254, 60, 9}},
        {kRamSizeText, ControlKind::Static, "", {76, 254, 44, 9}},
        // Read.
        {-1, ControlKind::Group, "Memory Read", {246, 4, 234, 152}},
        {kReadAllRadio, ControlKind::Radio, "All Memory", {254, 16, 96, 10}, G},
        {kReadMainRadio, ControlKind::Radio, "Main Memory only", {254, 28, 96, 10}},
        {kReadInfoRadio, ControlKind::Radio, "Info Memory only", {254, 40, 96, 10}},
        {kReadUserDefinedRadio, ControlKind::Radio, "User defined", {254, 52, 96, 10}},
        {kReadInfoACheck, ControlKind::CheckBox, "", {264, 68, 12, 10}},
        {kReadInfoACaption, ControlKind::Static, "", {278, 69, 120, 9}},
        {kReadInfoBCheck, ControlKind::CheckBox, "", {264, 80, 12, 10}},
        {kReadInfoBCaption, ControlKind::Static, "", {278, 81, 120, 9}},
        {kReadInfoCCheck, ControlKind::CheckBox, "", {264, 92, 12, 10}},
        {kReadInfoCCaption, ControlKind::Static, "", {278, 93, 120, 9}},
        {kReadInfoDCheck, ControlKind::CheckBox, "", {264, 104, 12, 10}},
        {kReadInfoDCaption, ControlKind::Static, "", {278, 105, 120, 9}},
        {kReadRangeCheck, ControlKind::CheckBox, "Enable", {264, 124, 44, 10}},
        {kReadStartEdit, ControlKind::Edit, "", {312, 122, 56, 13}},
        {-1, ControlKind::Static, "-", {372, 124, 8, 9}, ui::STYLE_CENTER},
        {kReadStopEdit, ControlKind::Edit, "", {382, 122, 56, 13}},
        // Retained data.
        {-1, ControlKind::Group, "Retain Data during Erase", {246, 160, 234, 90}},
        {kRetainDcoCheck,
         ControlKind::CheckBox,
         "DCO constants in INFO-A ( 0x10F8 - 0x10FF )\n( MSP430F2xx only )",
         {254, 172, 222, 20}},
        {kRetainUserDefinedCheck, ControlKind::CheckBox, "User defined", {254, 198, 62, 10}},
        {kRetainStartEdit, ControlKind::Edit, "", {318, 196, 56, 13}},
        {-1, ControlKind::Static, "-", {376, 198, 8, 9}, ui::STYLE_CENTER},
        {kRetainStopEdit, ControlKind::Edit, "", {386, 196, 56, 13}},
        {-1, ControlKind::Static, "(max 256 bytes)", {318, 212, 80, 9}},
        {kCheckDcoCheck,
         ControlKind::CheckBox,
         "Check DCO constants ( 0x0000 or 0xFFFF are invalid )",
         {254, 230, 222, 10}},
        {kOkButton, ControlKind::Button, "OK", {348, 256, 60, 14}},
        {kCancelButton, ControlKind::Button, "Cancel", {414, 256, 60, 14}},
    };
    return ui::DialogTemplate{kOptionsDialogId, "Memory Options", 486, 276, std::move(c)};
}

constexpr int32_t kRangeLow = 0x1100;
constexpr int32_t kRangeHigh = 0x45BFF;

std::string Hex4(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%4.4X", static_cast<unsigned>(v));
    return buf;
}

int32_t Clamp(int32_t v) {
    return std::clamp(v, kRangeLow, kRangeHigh);
}

// The checks of an address range, as the erase and read groups share them.
std::string RangeFailure(int32_t start, int32_t stop, const char* stopHighText) {
    if (start & 1) {
        return "'Main Memory Start Address' must be even.\r\n\r\n";
    }
    if (start < 0x1100) {
        return "'Main Memory Start Address' must be higher then 0x1000.\r\n\r\n";
    }
    if (start > 0x45BFE) {
        return "'Main Memory Start Address' must be lower then 0xFFFF.\r\n\r\n";
    }
    if ((stop & 1) == 0) {
        return "'Main Memory Stop Address' cannot be even.\r\n\r\n";
    }
    if (stop < 0x1101) {
        return "'Main Memory Stop Address' must be higher then 0x1001.\r\n\r\n";
    }
    if (stop > 0x45BFF) {
        return stopHighText;
    }
    if (start >= stop) {
        return "'Main Memory Stop Address' must be higher then Memory Start Address.\r\n\r\n";
    }
    return "";
}

} // namespace

std::span<const OptionsField> OptionsFields() {
    return kFields;
}

OptionsDlg::OptionsDlg() : ui::Dialog(OptionsTemplate()) {
    for (const OptionsField& f : kFields) {
        if (f.kind == OptionsField::Check) {
            Map(ui::BN_CLICKED, f.control, [this] { Clicked(); });
        }
        for (int id : f.radios) {
            Map(ui::BN_CLICKED, id, [this] { Clicked(); });
        }
    }
    Map(ui::BN_CLICKED, kOkButton, [this] { OnOkButton(); });
    Map(ui::BN_CLICKED, kCancelButton, [this] { EndDialog(ui::IDCANCEL); });
    Map(ui::BN_CLICKED, ui::IDOK, [] {}); // Enter closes nothing
    Map(ui::BN_CLICKED, ui::IDCANCEL, [this] { EndDialog(ui::IDCANCEL); });
}

bool OptionsDlg::OnInitDialog() {
    core::DeviceSelectByIndex();
    const core::SelectedDeviceState& dev = core::SelectedDevice;
    SetItemText(kDeviceNameText, dev.name);
    SetItemText(kFlashStartText, Hex4(dev.flashStart));
    SetItemText(kFlashEndText, Hex4(dev.flashEnd));
    char ram[16];
    std::snprintf(ram, sizeof ram, "%5.1i", static_cast<int>(dev.ramSize));
    SetItemText(kRamSizeText, ram);

    // The information segments from the lowest up are D, C, B, A; a device
    // with fewer segments has no captions for the letters it lacks.
    const core::MemoryMapInstance& map = core::MemoryMap.selected;
    const int32_t n = std::clamp(map.infoSegments, 1, 4);
    for (int32_t letter = 0; letter < 4; ++letter) { // A, B, C, D
        std::string caption;
        if (letter < n) {
            const int32_t start = map.infoStart + (n - 1 - letter) * map.infoSegmentSize;
            char buf[64];
            std::snprintf(buf, sizeof buf, " - %c  [0x%4.4X - 0x%4.4X]", "ABCD"[letter],
                          static_cast<unsigned>(start),
                          static_cast<unsigned>(start + map.infoSegmentSize - 1));
            caption = buf;
        }
        SetItemText(kEraseInfoACaption + letter, caption);
        SetItemText(kReadInfoACaption + letter, caption);
    }
    const bool f2xx = dev.series == 2;
    EnableItem(kRetainDcoCheck, f2xx);
    EnableItem(kCheckDcoCheck, f2xx);

    v_ = core::Settings;
    for (int id : {kEraseStartEdit, kEraseStopEdit, kReadStartEdit, kReadStopEdit, kRetainStartEdit,
                   kRetainStopEdit}) {
        SetLimitText(id, 12);
    }
    Show();
    return true;
}

void OptionsDlg::Show() {
    v_.EraseFlashStart = Clamp(v_.EraseFlashStart);
    v_.EraseFlashStop = std::max(Clamp(v_.EraseFlashStop), v_.EraseFlashStart);
    v_.ReadStartAddr = Clamp(v_.ReadStartAddr);
    v_.ReadStopAddr = std::max(Clamp(v_.ReadStopAddr), v_.ReadStartAddr);
    for (const OptionsField& f : kFields) {
        const int32_t value = v_.*f.member;
        switch (f.kind) {
        case OptionsField::Check:
            CheckDlgButton(f.control, value != 0);
            break;
        case OptionsField::Address:
            SetItemText(f.control, Hex4(value));
            break;
        case OptionsField::Radios: {
            const auto [first, last] = std::minmax_element(f.radios.begin(), f.radios.end());
            const bool known = value >= 0 && value < static_cast<int32_t>(f.radios.size());
            CheckRadioButton(*first, *last,
                             f.radios[static_cast<size_t>(known ? value : f.otherwise)]);
            break;
        }
        }
    }
    Enable();
}

void OptionsDlg::ReadControls() {
    for (const OptionsField& f : kFields) {
        int32_t& value = v_.*f.member;
        switch (f.kind) {
        case OptionsField::Check:
            value = IsDlgButtonChecked(f.control);
            break;
        case OptionsField::Address:
            value = core::TextParseNumber(GetItemText(f.control).substr(0, 12).c_str());
            break;
        case OptionsField::Radios: {
            value = f.otherwise;
            for (size_t i = 0; i < f.radios.size(); ++i) {
                if (IsDlgButtonChecked(f.radios[i])) {
                    value = static_cast<int32_t>(i);
                    break;
                }
            }
            break;
        }
        }
    }
}

void OptionsDlg::Enable() {
    const bool eraseUser = IsDlgButtonChecked(kEraseUserDefinedRadio) != 0;
    for (int id : {kEraseInfoACheck, kEraseInfoBCheck, kEraseInfoCCheck, kEraseInfoDCheck,
                   kEraseRangeCheck}) {
        EnableItem(id, eraseUser);
    }
    EnableItem(kEraseStartEdit, eraseUser && IsDlgButtonChecked(kEraseRangeCheck));
    EnableItem(kEraseStopEdit, eraseUser && IsDlgButtonChecked(kEraseRangeCheck));
    EnableItem(kEraseLockedInfoACheck,
               IsDlgButtonChecked(kEraseAllRadio) && core::MemoryMap.selected.lockedInfoA != 0);
    const bool readUser = IsDlgButtonChecked(kReadUserDefinedRadio) != 0;
    for (int id :
         {kReadInfoACheck, kReadInfoBCheck, kReadInfoCCheck, kReadInfoDCheck, kReadRangeCheck}) {
        EnableItem(id, readUser);
    }
    EnableItem(kReadStartEdit, readUser && IsDlgButtonChecked(kReadRangeCheck));
    EnableItem(kReadStopEdit, readUser && IsDlgButtonChecked(kReadRangeCheck));
    EnableItem(kRetainStartEdit, IsDlgButtonChecked(kRetainUserDefinedCheck) != 0);
    EnableItem(kRetainStopEdit, IsDlgButtonChecked(kRetainUserDefinedCheck) != 0);
}

void OptionsDlg::Clicked() {
    ReadControls();
    Show();
}

std::string OptionsDlg::CheckFailure() const {
    const bool eraseUser = v_.FlashEraseModeIndex == 4;
    const bool readUser = v_.FlashReadModeIndex == 3;
    if (((eraseUser && (v_.EraseInfoSegmC || v_.EraseInfoSegmD)) ||
         (readUser && (v_.ReadInfoSegmC || v_.ReadInfoSegmD))) &&
        core::MemoryMap.selected.infoSegments < 4 && core::Settings.SelectedProcessorIndex != 0) {
        return "The INFO Segment 'C' or 'D' has been selected!!\r\n\r\n"
               "In the selected microcontroller these segments are undefined.\r\n\r\n"
               "Please correct the INFO Segments selection.";
    }
    const char* kCorrect = "Please correct the address.";
    if (eraseUser && v_.EraseDefMainMemEn) {
        const std::string f =
            RangeFailure(v_.EraseFlashStart, v_.EraseFlashStop,
                         "'Main Memory Stop Address' cannot be higher then 0xFFFF.\r\n\r\n");
        if (!f.empty()) {
            return "'Memory Erase / Write Address Range' error!!\r\n\r\n" + f + kCorrect;
        }
    }
    if (readUser && v_.ReadDefMainMemEn) {
        const std::string f =
            RangeFailure(v_.ReadStartAddr, v_.ReadStopAddr,
                         "'Main Memory Stop Address' cannot be higher then 0x1FFFF.\r\n\r\n");
        if (!f.empty()) {
            return "'Read Address Range' error!!\r\n\r\n" + f + kCorrect;
        }
    }
    if (v_.RetainDefinedData) {
        const std::string header = "'Retain Address Range' error!!\r\n\r\n";
        if (v_.RetainDataStart < 0x1000) {
            return header + "'Ratain Memory Start Address' must be higher then 0x1000.\r\n\r\n" +
                   kCorrect;
        }
        if (v_.RetainDataStop > 0x45BFF) {
            return header + "'Retain Memory Stop Address' cannot be higher then 0x1FFFF.\r\n\r\n" +
                   kCorrect;
        }
        // Every retain step would refuse a range that ends before it starts.
        if (v_.RetainDataStop < v_.RetainDataStart) {
            return header +
                   "'Retain Memory Stop Address' cannot be lower then Memory Start "
                   "Address.\r\n\r\n" +
                   kCorrect;
        }
        if (v_.RetainDataStop - v_.RetainDataStart + 1 > 256) {
            return std::string("Retain block size error!!\r\n\r\n") +
                   "'Max block size = 256 (0x100).\r\n\r\n" + kCorrect;
        }
    }
    return "";
}

void OptionsDlg::OnOkButton() {
    ReadControls();
    const std::string failure = CheckFailure();
    if (!failure.empty()) {
        ui::MessageBox(failure, "Warning", ui::MB_OK | ui::MB_ICONWARNING);
        return;
    }
    // Ranges that no check looked at are stored as they were shown.
    v_.EraseFlashStart = Clamp(v_.EraseFlashStart);
    v_.EraseFlashStop = std::max(Clamp(v_.EraseFlashStop), v_.EraseFlashStart);
    v_.ReadStartAddr = Clamp(v_.ReadStartAddr);
    v_.ReadStopAddr = std::max(Clamp(v_.ReadStopAddr), v_.ReadStartAddr);
    for (const OptionsField& f : kFields) {
        core::Settings.*f.member = v_.*f.member;
    }
    EndDialog(ui::IDOK);
}

} // namespace gui
