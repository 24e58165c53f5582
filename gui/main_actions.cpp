#include "gui/main_actions.h"
#include "gui/main_ids.h"

#include "core/code_file_filter.h"
#include "core/code_file_names.h"
#include "core/code_image.h"
#include "core/device_select.h"
#include "core/memory_map.h"
#include "core/passwords.h"
#include "core/program_image.h"
#include "core/settings.h"
#include "core/target_connect.h"
#include "core/timing.h"
#include "gui/action_state.h"
#include "gui/barcode_input.h"
#include "gui/bsl_passw_dlg.h"
#include "gui/code_file_actions.h"
#include "gui/combine_files_dlg.h"
#include "gui/main_controls.h"
#include "gui/main_dialog.h"
#include "gui/main_window_state.h"
#include "gui/memory_view_dlgs.h"
#include "gui/options_dlg.h"
#include "gui/preferences.h"
#include "gui/preferences_dlg.h"
#include "gui/procedure_frame.h"
#include "gui/procedure_steps.h"
#include "gui/reset_option_dlg.h"
#include "gui/run_port.h"
#include "gui/serial/serial_number.h"
#include "gui/serial/sn_claims.h"
#include "gui/serial/sn_history.h"
#include "gui/setup_runners.h"
#include "gui/sn_hooks.h"
#include "gui/status_lamps.h"
#include "gui/window_facts.h"
#include "platform/prompt.h"
#include "steps/procedures.h"
#include "steps/retain_step.h"
#include "steps/steps.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gui {

namespace {

using core::Settings;

constexpr uint32_t kYesNoWarning = platform::MB_YESNO | platform::MB_ICONWARNING;        // 0x34
constexpr uint32_t kErrorBox = platform::MB_OK | platform::MB_ICONERROR;                 // 0x10
constexpr uint32_t kOkCancelWarning = platform::MB_OKCANCEL | platform::MB_ICONQUESTION; // 0x21

// The operator's box, word for word as it has always read: its last
// sentence points to the chip family's user guide.
const char* const kEraseFirst = "Please erase flash memory first.\r\n\r\n"
                                "It is not recommended to write to the same location of the\r\n"
                                "flash memory more then once without erasing the flash.\r\n"
                                "See the MSP430 specification for details.\r\n\r\n"
                                "Would you like to write to flash anyway?";

const char* const kFuseWarning = "Blow the Security Fuse Procedure is NOT reversible!!!\r\n"
                                 "When Fuse is blown, then microcontroller\r\n"
                                 "is not accessible via the JTAG interface.\r\n\r\n";

bool SetupLocked() {
    return SetupRunner.SetupUnlocked == 0;
}

void Paint() {
    StatusLampsPaint();
}

} // namespace

void RepeatActionSet(int32_t code, const std::string& name) {
    if (SetupLocked()) {
        code = 1;
        MainWindowSetText(kMainNextCaption, "AUTO PROGRAM");
    } else {
        MainWindowSetText(kMainNextCaption, name);
    }
    Actions.RepeatActionCode = code;
    if (MainWindow.TheMainDialog != nullptr) {
        MainWindow.TheMainDialog->EnableItem(kMainNextCaption, code != 0);
        MainWindow.TheMainDialog->EnableItem(kMainNextButton, code != 0);
    }
}

void OnAutoProgram() {
    if (SnListEmptyCheck(1) == 0) {
        Frame.AutoProgramActive = 0;
        ProcedureFinish(kResultStopped);
        return;
    }
    const int32_t r = steps::Code(steps::AutoProgram(RunPort(), steps::kQuillbaySteps));
    if (r == 1) {
        ResultSound(kSoundDone);
        SetupRunner.SnBalance = std::max(SetupRunner.SnBalance - 1, 0);
        char text[16];
        std::snprintf(text, sizeof text, "%1.1i", SetupRunner.SnBalance);
        MainWindowSetText(kMainSnBalanceEdit, text);
        SerialNumber.ManualSnFlag = 0;
        Serialization().ComputeNext();
        SerialNumberDisplayUpdate(1);
        SnListEmptyCheck(0);
    } else if (Actions.snUsedThisRun == 1 || Actions.snOnBoardThisRun == 1) {
        // Recorded in memory though not on disk: the number is taken.
        if (Actions.snUsedThisRun != 1) {
            SerialNumber.SnStatus = Actions.snStatusThisRun;
            SnHistoryKeepUsed();
        }
        SerialNumber.ManualSnFlag = 0;
        Serialization().ComputeNext();
        SerialNumberDisplayUpdate(1);
    } else {
        // The run ended before the SN could reach the board: the number
        // this run claimed is free again.
        SnClaimRelease();
    }
}

void OnEraseFlash() {
    StatusLampsReset();
    RepeatActionSet(3, "ERASE FLASH");
    LampSet(kRowErase, kLampPending);
    Paint();
    core::DeviceSelectByIndex();
    const bool retainLine = steps::RetainWanted(core::SelectedDevice.series);
    const bool infoALine = Settings.FlashEraseModeIndex == 1 &&
                           core::MemoryMap.selected.lockedInfoA == 1 &&
                           Settings.EraseInfoA_F2xx_En == 0;
    std::string extra;
    if (retainLine) {
        extra += "                - without selected Retain Data in Flash\r\n";
    }
    if (infoALine) {
        extra += "                - without INFO-A Segment\r\n";
    }
    const int answer =
        TimedMessageBox("Would you like to erase all memory contents?  \r\n\r\n"
                        "Please press:\r\n\r\n"
                        "YES        -> to erase all memory contents.\r\n" +
                            extra + "NO         -> to erase user defined memory space.\r\n" +
                            extra + "CANCEL -> to abort this task.",
                        "Memory erase", platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    int32_t mode = 0;
    if (answer == platform::IDYES) {
        mode = 1;
    } else if (answer != platform::IDNO) {
        return;
    }
    if (mode == 0 && Settings.FlashEraseModeIndex == 3 && core::Images.CodeImageHasData == 0) {
        CodeFileOpen();
        if (core::Images.CodeImageHasData == 0) {
            TimedMessageBox("The selected memory erase option required a valid \r\n"
                            "code file, specifying the used memory space.\r\n\r\n"
                            "Erase procedure is terminated, because the code file\r\n"
                            "is not specified, or code file is not valid.\r\n\r\n"
                            "Please select the correct code file, or change \r\n"
                            "the erase/write option in the memory setup.",
                            "Error", kErrorBox);
            return;
        }
    }
    steps::EraseAction(RunPort(), steps::kQuillbaySteps,
                       mode == 1 ? steps::EraseScope::All : steps::EraseScope::ByMode);
}

void OnBlankCheck() {
    StatusLampsReset();
    RepeatActionSet(4, "BLANK CHECK");
    LampSet(kRowBlankCheck, kLampPending);
    Paint();
    steps::BlankCheckAction(RunPort(), steps::kQuillbaySteps);
}

void OnWriteFlash() {
    if ((Actions.FlashWrittenFlags & kFlashWritten) != 0 &&
        TimedMessageBox(kEraseFirst, "Warning", kOkCancelWarning) == platform::IDCANCEL) {
        return;
    }
    StatusLampsReset();
    RepeatActionSet(5, "WRITE FLASH");
    LampSet(kRowWrite, kLampPending);
    Paint();
    steps::WriteAction(RunPort(), steps::kQuillbaySteps);
}

void OnVerifyFlash() {
    StatusLampsReset();
    RepeatActionSet(7, "VERIFY FLASH");
    LampSet(kRowVerify, kLampPending);
    LampSet(kRowChecksum, kLampPending);
    Paint();
    steps::VerifyAction(RunPort(), steps::kQuillbaySteps);
}

void OnReadCopy() {
    StatusLampsReset();
    RepeatActionSet(8, "READ / COPY");
    LampSet(kRowRead, kLampPending);
    Paint();
    int32_t all = 1;
    if (Settings.FlashReadModeIndex != 0) {
        all = TimedMessageBox(
                  " Would you like to read all memory, or read only the space memory\r\n"
                  "defined in the memory read options setup?\r\n\r\n"
                  "Please press:\r\n\r\n"
                  "YES        -> to read the all memory.\r\n"
                  "NO         -> to read the user defined space memory.",
                  "Read memory", platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES
                  ? 1
                  : 0;
    }
    if (steps::ReadAction(RunPort(), steps::kQuillbaySteps, all == 1) !=
        steps::StepResult::Passed) {
        return;
    }
    // The path of an earlier opening must not pass for this one's save.
    MemoryView.ReadCopyPath.clear();
    {
        TargetMemViewDlg view(true);
        view.DoModal();
    }
    const std::string path = MemoryView.ReadCopyPath;
    if (path.empty() || CodeFileReadAndReport(kCodeReadCurrent, path) != 1) {
        return;
    }
    Settings.FlashEraseModeIndex = 1;
    const bool snWasOn = Settings.SerializationEnable == 1;
    const bool modelWasOn = Settings.ModelTextEnable == 1;
    if (snWasOn) {
        Settings.SerializationEnable = 0;
    }
    if (modelWasOn) {
        Settings.ModelTextEnable = 0;
    }
    SerialNumberDisplayUpdate(1);
    std::string shown = path.size() > 100 ? "..." + path.substr(path.size() - 100) : path;
    TimedMessageBox(
        "Contents of the Flash Memory has been saved in the file\r\n   " + shown +
            "\r\nand opened as a current Code File.\r\n\r\n"
            "Note:\r\n"
            " * The [All Memory] option in [Write/Erase/Verify Address Range] has been "
            "selected.\r\n" +
            std::string(snWasOn ? " * Serialization feature has been disabled.\r\n" : "") +
            (modelWasOn ? " * Model/Group/Revision feature has been disabled.\r\n" : "") +
            "\r\nPlease replace the original device with the new device.\r\n\r\n"
            "Please press 'OK' if it is done and then use the standard\r\n"
            "buttons like 'AUTOPROGRAM' to program the new device.\r\n",
        "Copy Flash", platform::MB_OK);
}

void OnWriteSn() {
    if ((Actions.FlashWrittenFlags & kSnWritten) != 0 &&
        TimedMessageBox(kEraseFirst, "Warning", kOkCancelWarning) == platform::IDCANCEL) {
        return;
    }
    StatusLampsReset();
    RepeatActionSet(6, "WRITE SN/Model");
    LampSet(kRowSerialNumber, kLampPending);
    Paint();
    steps::SerialNumberAction(RunPort(), steps::kQuillbaySteps);
}

void OnReadSn() {
    if (steps::OpenRun(RunPort()) == steps::StepResult::Passed) {
        ProcedureFinish(LabelReadStep(1) & 1);
    }
}

void OnVerifyFuse() {
    StatusLampsReset();
    RepeatActionSet(2, "Verify Security Fuse");
    if (steps::OpenRun(RunPort()) == steps::StepResult::Passed) {
        ProcedureFinish(TargetJtagInit(1));
    }
}

void OnFuseEnable() {
    Settings.BlowFuseEnable = 0;
    if (MainWindow.TheMainDialog != nullptr &&
        MainWindow.TheMainDialog->IsDlgButtonChecked(kMainFuseEnableCheck) &&
        TimedMessageBox(
            std::string(kFuseWarning) +
                "Would you like to enable the option of blowing the Security Fuse?\r\n\r\n",
            "Warning", kYesNoWarning) == platform::IDYES) {
        Settings.BlowFuseEnable = 1;
    }
    FuseControlsUpdate();
}

void OnBlowFuse() {
    if (TimedMessageBox(std::string(kFuseWarning) +
                            "Do you still wish to blow the Security Fuse?\r\n\r\n",
                        "Warning", kYesNoWarning) != platform::IDYES ||
        TimedMessageBox("Are You sure?  ", "Warning", kYesNoWarning) != platform::IDYES) {
        return;
    }
    StatusLampsReset();
    // A target that cannot be prepared still gets its run finished.
    steps::BlowFuseAction(RunPort(), steps::kQuillbaySteps);
}

void OnPower() {
    Frame.PowerButtonOn = Frame.PowerButtonOn == 0 ? 1 : 0;
    core::TargetOpen();
    core::TargetPowerSet(Frame.PowerButtonOn);
    LampSet(kRowPower, Frame.PowerButtonOn == 1 ? kLampReady : kLampIdle);
    Paint();
    VccDisplayUpdate();
    for (int i = 0; i < 5; ++i) {
        core::DelayMicroseconds(80000);
        VccDisplayUpdate();
    }
}

void OnReset() {
    core::TargetReset();
    ReportHistoryAppend(" --- Reset Target Device ---\r\n");
}

void OnNext() {
    switch (Actions.RepeatActionCode) {
    case 1:
        OnAutoProgram();
        break;
    case 2:
        OnVerifyFuse();
        break;
    case 3:
        OnEraseFlash();
        break;
    case 4:
        OnBlankCheck();
        break;
    case 5:
        OnWriteFlash();
        break;
    case 6:
        OnWriteSn();
        break;
    case 7:
        OnVerifyFlash();
        break;
    case 8:
        OnReadCopy();
        break;
    default:
        break;
    }
}

void CombineRun() {
    CombineFiles combine;
    combine.DoModal();
    // The combination becomes the code only when it holds a file: with
    // nothing added (or all cleared) the code, its file name, its "Source:"
    // checksum and "config.ini" stay as they were, and there is nothing to
    // save.
    if (combine.FileCount() > 0) {
        combine.Combination().Put();
        core::ProgramImageClear(); // it was made from the code replaced
        core::CodeFileNames.CodeFile.Clear();
        MainWindowSetText(kMainCodeFileNameEdit, "");
        MainWindowSetText(kMainCodeFilePathEdit, "");
        core::PasswordFromCodeImage();
        // Its checksum, and no board checksum, lamp or picture of the run
        // made for the code replaced.
        WindowFactsShow(kImageChanged);
        MainDialogRefresh();
        if (ui::MessageBox("Combined Code Data Block is completed\r\n\r\n"
                           "Would you like to save the Combined Code Data File ??\r\n\r\n",
                           "Save Combine Code Files",
                           ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES) {
            CodeFileSaveAsMenu();
        }
    }
    MemoryViewDlg view;
    view.DoModal();
}
void OnCodeFileData() {
    MemoryViewDlg view;
    view.DoModal();
}
void OnFlashMemoryData() {
    // What ReadImage holds now; "Copy" needs a read result of READ / COPY.
    TargetMemViewDlg view(false);
    view.DoModal();
}
void CompareCodeAndFlash() {
    if (TimedMessageBox("Would you like to upload data from the target device first?",
                        "Read memory",
                        platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES) {
        StatusLampsReset();
        Paint();
        steps::ReadAction(RunPort(), steps::kQuillbaySteps, true);
    }
    CompareMemViewDlg view;
    view.DoModal();
}

void CompareTwoCodeFiles() {
    ui::FileDialogOptions o;
    o.open = true;
    o.filter = core::CodeFileOpenFilter();
    const std::optional<std::string> path = ui::FileDialog(o);
    if (!path) {
        return;
    }
    // The second file is only compared: the report keeps telling about the
    // current file (and "Source:" does, the code image being unchanged).
    const std::string report = Frame.ReportText;
    CodeFileReadAndReport(kCodeReadProgram, *path);
    {
        CompareCodesViewDlg view;
        view.DoModal();
    }
    Frame.ReportText = report;
    ReportAppend("");
}
void OnMemoryOptions() {
    OptionsDlg options;
    if (options.DoModal() == ui::IDOK) {
        ConnectionCaptionsUpdate();
    }
}
void OnBslPassword() {
    BslPasswordDialogRun();
}
void OnConnectionReset() {
    ResetOptionDlg options;
    if (options.DoModal() == ui::IDOK) {
        core::TargetClose();
        core::TargetOpen();
        ConnectionCaptionsUpdate();
    }
}
void OnPreferences() {
    PreferencesDlg preferences;
    preferences.DoModal();
}

} // namespace gui
