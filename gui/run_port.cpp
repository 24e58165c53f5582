#include "gui/run_port.h"
#include "gui/main_ids.h"

#include "core/code_file_names.h"
#include "core/code_image.h"
#include "core/device_select.h"
#include "core/settings.h"
#include "gui/action_state.h"
#include "gui/barcode_input.h"
#include "gui/code_file_actions.h"
#include "gui/main_actions.h"
#include "gui/main_dialog.h"
#include "gui/main_window_state.h"
#include "gui/procedure_frame.h"
#include "gui/procedure_steps.h"
#include "gui/serial/serial_number.h"
#include "gui/status_lamps.h"
#include "gui/window_facts.h"
#include "platform/prompt.h"
#include "steps/message_box.h"

#include <cstring>
#include <string>
#include <vector>

namespace gui {

namespace {

using core::Settings;

bool SameImage(const std::vector<uint8_t>& before) {
    const core::ImageBytes& image = core::Images.CodeImage;
    return before.size() == 2 * sizeof image.data &&
           std::memcmp(before.data(), image.data, sizeof image.data) == 0 &&
           std::memcmp(before.data() + sizeof image.data, image.used, sizeof image.used) == 0;
}

std::vector<uint8_t> ImageCopy() {
    const core::ImageBytes& image = core::Images.CodeImage;
    std::vector<uint8_t> copy(2 * sizeof image.data);
    std::memcpy(copy.data(), image.data, sizeof image.data);
    std::memcpy(copy.data() + sizeof image.data, image.used, sizeof image.used);
    return copy;
}

// AUTO PROGRAM's code once the target is open: the Open Code File dialog
// when none is loaded (the run clock restarts after it), else the file
// read again where the setup says so.
steps::RunCode AutoProgramCode() {
    if (core::Images.CodeImageHasData == 0) {
        CodeFileOpen();
        // The time in the dialog is not the run's.
        Frame.ProcedureStartTick = TickCount();
        Frame.PromptTime = 0;
        Frame.promptBase = platform::PromptOpenMilliseconds();
        return core::Images.CodeImageHasData == 0 ? steps::RunCode::None : steps::RunCode::Changed;
    }
    if (Settings.CodeFileReload != 1) {
        return steps::RunCode::Loaded;
    }
    const std::vector<uint8_t> before = ImageCopy();
    const int32_t r =
        CodeFileReadAndReport(kCodeReadReload, core::CodeFileNames.CodeFile.FullPath());
    if (r == -1) {
        Settings.CodeFileReload = 0;
        if (MainWindow.TheMainDialog != nullptr) {
            MainWindow.TheMainDialog->CheckDlgButton(kMainReloadCodeFileCheck, 0);
        }
        return steps::RunCode::Loaded;
    }
    if (core::Images.CodeImageHasData == 0) {
        return steps::RunCode::None;
    }
    return SameImage(before) ? steps::RunCode::Loaded : steps::RunCode::Changed;
}

using steps::Lamp;
using steps::LampLook;
using steps::StepResult;

int32_t RowOf(Lamp lamp) {
    switch (lamp) {
    case Lamp::AutoProgram:
        return kRowAutoProgram;
    case Lamp::Connect:
        return kRowConnect;
    case Lamp::Erase:
        return kRowErase;
    case Lamp::BlankCheck:
        return kRowBlankCheck;
    case Lamp::Write:
        return kRowWrite;
    case Lamp::SerialNumber:
        return kRowSerialNumber;
    case Lamp::Verify:
        return kRowVerify;
    case Lamp::Read:
        return kRowRead;
    case Lamp::Checksum:
        return kRowChecksum;
    case Lamp::Fuse:
        return kRowFuse;
    }
    return kRowAutoProgram;
}

int32_t BitmapOf(LampLook look) {
    switch (look) {
    case LampLook::Pending:
        return kLampPending;
    case LampLook::Ready:
        return kLampReady;
    case LampLook::Passed:
        return kLampPassed;
    case LampLook::Failed:
    case LampLook::FailedUnlessStopped:
        return kLampFailed;
    case LampLook::Stopped:
        return kLampStopped;
    case LampLook::PassedKept:
        return kLampPassedKept;
    }
    return kLampFailed;
}

class GuiRunPort final : public steps::ProcedurePort {
public:
    // --- The step port: the report, the bar, the boxes.
    void Report(std::string_view text) override { ReportAppend(std::string(text)); }
    void Progress(int32_t percent) override { ProgressBarSetPos(percent); }
    steps::MessageAnswer Message(const char* caption, const std::string& text,
                                 steps::MessageStyle style) override {
        return steps::MessageAnswerOf(TimedMessageBox(
            text, caption, steps::MessageBoxFlags(style, platform::MB_ICONQUESTION)));
    }
    void Caption(const char* step) override { MainWindowSetText(kMainStepEdit, step); }
    void DeviceFound(const std::string& type) override {
        ProgressBarSetPos(100);
        PendingLampsSet(kLampReady);
        WindowFactsBoardFound(type, core::ConnectedDevice.version);
    }
    steps::FirstRequestLink ReopenLostLink() override { return LostLinkReopen(); }

    // --- The frame.
    StepResult Open() override {
        return ProcedureStart() == 1 ? StepResult::Passed : StepResult::Failed;
    }
    StepResult Connect() override { return steps::ResultOf(TargetPrepare()); }
    void Finish(StepResult result, steps::FinalAction action) override {
        ProcedureFinish(steps::Code(result), action);
    }
    StepResult GoesOn(StepResult result) override {
        return steps::ResultOf(RunGoesOn(steps::Code(result)));
    }
    int32_t PrepareImage(int32_t options) override {
        return ImagePrepare(Frame.AutoProgramActive, options);
    }
    steps::RunAnswers& Answers() override { return Actions.answers; }
    steps::PendingRetained& Retained() override { return Actions.retained; }

    void AutoProgramStarts() override {
        StatusLampsReset();
        gui::LampSet(kRowAutoProgram, kLampReady);
        StatusLampsPaint();
        Frame.AutoProgramActive = 1;
        Actions.snOnBoardThisRun = 0;
        Actions.snUsedThisRun = 0;
        RepeatActionSet(1, "AUTO PROGRAM");
    }
    void AutoProgramEnds() override { Frame.AutoProgramActive = 0; }

    // --- The code.
    steps::RunCode AutoProgramCode() override { return gui::AutoProgramCode(); }
    bool WriteCode() override {
        if (core::Images.CodeImageHasData == 0) {
            CodeFileOpen();
            if (core::Images.CodeImageHasData == 0) {
                return false;
            }
        }
        if (Frame.AutoProgramActive == 1) {
            // From here the board may carry the SN.
            Actions.snOnBoardThisRun = Actions.SnWrittenThisRun;
        }
        return true;
    }

    // --- The display.
    void LampSet(Lamp lamp, LampLook look) override {
        const int32_t row = RowOf(lamp);
        if (look == LampLook::FailedUnlessStopped && LampGet(row) == kLampStopped) {
            return;
        }
        gui::LampSet(row, BitmapOf(look));
    }
    void LampsPaint() override { StatusLampsPaint(); }
    void MemoryForget() override { WindowFactsMemoryForget(); }
    void SourceSum(uint32_t sum) override { WindowFactsSourceSum(sum); }
    void MemorySum(uint32_t sum) override { WindowFactsMemorySum(sum); }
    void EraseStarts() override {
        Actions.FlashWrittenFlags = 0;
        // The memory's checksum of an earlier run no longer holds.
        WindowFactsMemoryForget();
    }
    void FlashWritten() override { Actions.FlashWrittenFlags |= kFlashWritten; }

    // --- The serial number and label.
    bool SerialOrModelOn() const override {
        return Settings.SerializationEnable == 1 || Settings.ModelTextEnable == 1;
    }
    StepResult SerialNumberStep() override {
        return steps::ResultOf(SnStep(0, MainWindowText(kMainNextSnEdit)));
    }
    void SerialNumberWritten(StepResult write) override {
        if (Actions.SnWrittenThisRun != 1) {
            return;
        }
        if (write != StepResult::Passed) {
            gui::LampSet(kRowSerialNumber, kLampFailed);
            return;
        }
        // The number packed for this run, as the SN step took it.
        const std::string sn = SerialNumber.SerialNumberText;
        ReportAppend("Writing SN - ... " + sn + " ...");
        Actions.FlashWrittenFlags |= kSnWritten;
        ReportDoneFailed(1);
        gui::LampSet(kRowSerialNumber, kLampPassed);
    }
    StepResult SerialNumberVerify() override { return steps::ResultOf(SnVerifyStep()); }
    void LabelRead() override { LabelReadStep(1); }
    StepResult RunRecord() override {
        // Only a number this run put on the target goes into the history,
        // and the run passes only once it is there.
        if (Actions.SnWrittenThisRun != 1) {
            return StepResult::Passed;
        }
        Actions.snUsedThisRun = 1;
        return steps::ResultOf(SnRecordStep());
    }
    StepResult SerialNumberWrite() override {
        return steps::ResultOf(SnStep(1, MainWindowText(kMainNextSnEdit)));
    }

    // --- The fuse: the option's check box, whichever road.
    bool FuseBlowWanted(bool /*autoProgram*/) const override {
        return Settings.BlowFuseEnable == 1;
    }
};

GuiRunPort& ThePort() {
    static GuiRunPort port;
    return port;
}

} // namespace

steps::ProcedurePort& RunPort() {
    return ThePort();
}

steps::StepPort& StepsPort() {
    return ThePort();
}

} // namespace gui
