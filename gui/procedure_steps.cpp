#include "gui/procedure_steps.h"
#include "gui/main_ids.h"

#include "core/code_image.h"
#include "core/flash_read.h"
#include "core/flash_state.h"
#include "core/flash_write.h"
#include "core/model_text.h"
#include "core/serial_data.h"
#include "core/settings.h"
#include "gui/action_state.h"
#include "gui/main_controls.h"
#include "gui/main_window_state.h"
#include "gui/preferences.h"
#include "gui/run_port.h"
#include "gui/run_report.h"
#include "gui/serial/serial_number.h"
#include "gui/serial/sn_format.h"
#include "gui/serial/sn_history.h"
#include "gui/serial/sn_readback.h"
#include "gui/serial/sn_step_decision.h"
#include "gui/sn_dialogs.h"
#include "gui/sn_hooks.h"
#include "gui/status_lamps.h"
#include "platform/prompt.h"
#include "steps/step_texts.h"
#include "steps/steps.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace gui {

namespace {

using core::Settings;

constexpr uint32_t kErrorBox = platform::MB_OK | platform::MB_ICONERROR; // 0x10
constexpr size_t kSnFieldKept = 258; // the characters of the next-SN field the SN step takes

void Action(const char* text) {
    MainWindowSetText(kMainStepEdit, text);
}

bool SnOn() {
    return Settings.SerializationEnable == 1;
}
bool ModelOn() {
    return Settings.ModelTextEnable == 1;
}

} // namespace

void LampSet(int32_t row, int32_t bitmap) {
    StatusDisplay.StatusLampTable[static_cast<size_t>(row)].bitmap = bitmap;
}

int32_t LampGet(int32_t row) {
    return StatusDisplay.StatusLampTable[static_cast<size_t>(row)].bitmap;
}

int32_t SnListEmptyCheck(int32_t terminating) {
    if (SnOn() && Settings.SNDispFormatIndex == 7 && Serialization().ListCount() < 1) {
        std::string text = "The SN list is empty.\r\n"
                           "Please select the new SN list file\r\n"
                           "or disable serialization from the file.\r\n";
        if (terminating != 0) {
            text += "\r\nProcedure terminated.\r\n";
        }
        TimedMessageBox(text, "Empty SN list", platform::MB_ICONQUESTION);
        ResultSound(terminating != 0 ? kSoundError : kSoundWarning);
        return 0;
    }
    return 1;
}

int32_t SnVerifyStep() {
    if (!SnOn()) {
        return 1;
    }
    const bool model = ModelOn();
    if (model) {
        Action("Verifying SN and Label");
        ReportAppend("Verifying SN and Label ........");
    } else {
        Action("Verifying SN");
        ReportAppend("Verifying SN .............");
    }
    int32_t ok = 1;
    const int32_t snCount = core::SerialNumberPlacedCount();
    const int32_t snStart = Settings.SNStartAddress;
    if (snCount > 0) {
        ok = core::TargetReadRange(snStart, snCount) == 1 && core::InImage(snStart) &&
                     std::memcmp(&core::Images.ReadImage[core::ImageIndex(snStart)],
                                 core::SerialData.SerialNumberBytes,
                                 static_cast<size_t>(snCount)) == 0
                 ? 1
                 : 0;
    }
    const int32_t modelCount = core::ModelTextPlacedCount();
    const int32_t modelStart = Settings.ModelTextStartAddr;
    if (ok == 1 && model && modelCount > 0) {
        ok = core::TargetReadRange(modelStart, modelCount) == 1 && core::InImage(modelStart) &&
                     std::memcmp(&core::Images.ReadImage[core::ImageIndex(modelStart)],
                                 core::SerialData.ModelTextBytes,
                                 static_cast<size_t>(modelCount)) == 0
                 ? 1
                 : 0;
    }
    ReportDoneFailed(ok);
    return ok;
}

int32_t LabelReadStep(int32_t) {
    if (!SnOn() && !ModelOn()) {
        return 1;
    }
    // The connect every step makes, through the port.
    const int32_t prepared = steps::Code(RunPort().Connect());
    if (prepared != 1) {
        return prepared;
    }
    Action("Reading Target Label");
    ReportAppend("Reading Target Label.................");
    int32_t r = Serialization().ReadBack();
    if (r == kReadBackFailed) {
        TimedMessageBox(steps::kRead.errorBox, "Error", kErrorBox);
    } else {
        std::string model;
        core::BytesToText(SerialNumber.ModelTextMode, core::ModelTextPlacedCount(),
                          core::SerialData.ModelTextBytes + core::kModelTextMax, model);
        MainWindowSetText(kMainReadModelEdit, model);
        if ((r & kReadBackSnDecoded) != 0) {
            MainWindowSetText(kMainReadSnEdit, SerialNumber.SnReadBackText);
            r |= kLabelSnFound;
        } else {
            MainWindowSetText(kMainReadSnEdit, "????");
            r |= kLabelRead;
        }
    }
    ReportDoneFailed(r & kLabelRead);
    return r;
}

namespace {

// The SN lamp failed, painted.
void SnLampFailed() {
    LampSet(kRowSerialNumber, kLampFailed);
    StatusLampsPaint();
}

// The coming SN cannot be written: the type and byte mode have no number
// left. Said in the report and in a box, before anything reaches a board.
void SnRangeEndStop(std::string sn) {
    sn.erase(0, sn.find_first_not_of(' '));
    ReportAppend("Preparing SN ......");
    ReportDoneFailed(0);
    ReportAppend(" No SN is left: " + sn +
                 " cannot be written\r\n with the SN type and byte mode.\r\n");
    SnLampFailed();
    TimedMessageBox("No SN is left to write:\r\n" + sn +
                        " cannot be written with the SN type and byte mode.\r\n\r\n"
                        "Please check the serialization setup.",
                    "Error", kErrorBox);
}

// The SN step's questions, answered by the serialization engine, the label
// step and the SN editor.
class SnStepAsked final : public SnStepQuestions {
public:
    SnStepAsked(const SerializationHooks& hooks, int32_t single) : hooks_(hooks), single_(single) {}

    bool InHistory(const std::string& sn) override { return hooks_.HistoryContains(sn) != 0; }
    std::string HistoryProblem() override { return SnHistoryProblemLines(); }
    bool ComingExhausted() override { return SerialNumber.SnComing == kSnComingExhausted; }
    std::string ComingSn() override { return SerialNumberFormat(); }
    int32_t ReadLabel() override { return LabelReadStep(single_); }
    SnEditorAnswer Edit(const std::string& fieldText) override {
        SnEditorAnswer answer;
        answer.cancelled = hooks_.EditSn(fieldText) == kResultStopped;
        answer.text = SerialNumber.SnEditResultText;
        answer.comingKept = SerialNumber.SnEditChoice == kSnEditComingSn;
        return answer;
    }
    SnParsed Parse(const std::string& text) override {
        SnParsed parsed;
        parsed.ok = hooks_.FromText(text) == 1;
        parsed.refusal = SerialNumber.SnRefusal;
        parsed.text = SerialNumber.SerialNumberText;
        return parsed;
    }
    SnClaimAnswer Claim(bool mayMoveOn) override {
        SnClaimAnswer answer;
        const std::string before = SerialNumber.SerialNumberText;
        answer.result = hooks_.Claim(mayMoveOn ? 1 : 0);
        answer.text = SerialNumber.SerialNumberText;
        answer.moved = answer.text != before;
        answer.why = SerialNumber.SnClaimWhy;
        return answer;
    }

private:
    const SerializationHooks& hooks_;
    int32_t single_;
};

// What the report, the lamp and the boxes say of an SN step that writes
// nothing; the step's result.
int32_t SnNotWrittenShow(const SnDecision& d) {
    switch (d.verdict) {
    case SnVerdict::HistoryUnreadable:
        ReportAppend("Reading SN history file ......");
        ReportDoneFailed(0);
        ReportAppend(d.lines);
        SnLampFailed();
        return 0;
    case SnVerdict::NoSnLeft:
        SnRangeEndStop(d.sn);
        return 0;
    case SnVerdict::LabelNotRead:
        return d.label;
    case SnVerdict::EditorCancelled:
        return kResultStopped;
    case SnVerdict::Refused:
        ReportAppend("SN " + d.sn + SnRefusalText(d.refusal) + "\r\n");
        SnLampFailed();
        return 0;
    case SnVerdict::AlreadyInHistory:
        ReportAppend("SN " + d.sn + " is already in the SN history file.\r\n");
        SnWarningSound();
        SnLampFailed();
        return 0;
    case SnVerdict::ClaimTaken:
        ReportAppend(d.lines);
        SnWarningSound();
        SnLampFailed();
        return 0;
    case SnVerdict::ClaimNotSaved:
        ReportAppend("Saving SN in history file ......");
        ReportDoneFailed(0);
        ReportAppend(d.lines);
        SnLampFailed();
        return 0;
    case SnVerdict::LabelUnreadable: // nothing is written over a label not read
    case SnVerdict::Write:
        break;
    }
    return 0;
}

// WRITE SN / Model: the claimed SN (and the prepared model text, the first
// half, as it is) written to the board, read back and recorded.
int32_t SnBoardWrite(const SerializationHooks& hooks, const std::string& sn) {
    Action("Writing Serial Number");
    ReportAppend("Writing Serial Number - " + sn);
    int32_t r = core::TargetWriteData(Settings.SNStartAddress, core::SerialNumberPlacedCount(),
                                      core::SerialData.SerialNumberBytes);
    // The first byte the part holds other than written (a used location).
    core::WriteMismatch found = core::FlashOps.mismatch;
    if (ModelOn()) {
        // Both must be written: a failed SN write is not hidden by the model's.
        r &= core::TargetWriteData(Settings.ModelTextStartAddr, core::ModelTextPlacedCount(),
                                   core::SerialData.ModelTextBytes);
        if (found.at < 0) {
            found = core::FlashOps.mismatch;
        }
    }
    Actions.FlashWrittenFlags |= kSnWritten;
    ReportDoneFailed(r);
    steps::ReportWriteMismatch(StepsPort(), found);
    if (r == 1) {
        // The label must read back as written.
        r = SnVerifyStep();
    }
    LabelReadStep(1);
    if (r == 1) {
        // Passed only once recorded; the number is on the board either
        // way, so the next one comes.
        r = SnRecordStep();
        LampSet(kRowSerialNumber, r == 1 ? kLampPassed : kLampFailed);
        hooks.ComputeNext();
        hooks.PackNext();
        SerialNumberDisplayUpdate(1);
    } else {
        // The board may carry the number all the same: it stays
        // claimed, and is not given out again.
        SerialNumber.SnStatus = Actions.snStatusThisRun;
        SnHistoryKeepUsed();
        hooks.ComputeNext();
        hooks.PackNext();
        SerialNumberDisplayUpdate(1);
        LampSet(kRowSerialNumber, kLampFailed);
    }
    StatusLampsPaint();
    return r;
}

} // namespace

int32_t SnStep(int32_t single, const std::string& nextSn) {
    Actions.SnPromptNeeded = 0;
    SerialNumber.SnStatus = kSnStatusNew;
    const SerializationHooks& hooks = Serialization();
    if (!SnOn()) {
        SerialNumber.ManualSnFlag = 0;
        return 1;
    }
    if (SerialNumber.SnFromBarcode == 1) {
        SerialNumber.ManualSnFlag = 0;
    }
    if (SerialNumber.ManualSnFlag == 1) {
        SerialNumber.SnStatus |= kSnStatusManual;
    }
    SnStepFacts facts;
    facts.fieldText = nextSn.substr(0, kSnFieldKept);
    facts.typed = SerialNumber.ManualSnFlag == 1;
    facts.scanned = SerialNumber.SnFromBarcode == 1;
    facts.warnIfNotBlank = Settings.SNExistWarnEn == 1;
    facts.customType = Settings.SNDispFormatIndex == kSnTypeCustom;
    SnStepAsked asked(hooks, single);
    const SnDecision d = SnStepDecide(facts, asked);
    Actions.SnPromptNeeded = d.editorDue ? 1 : 0;
    if (d.fieldChanged) {
        MainWindowSetText(kMainNextSnEdit, d.fieldText);
    }
    if (d.verdict != SnVerdict::Write) {
        return SnNotWrittenShow(d);
    }
    Actions.SnWrittenThisRun = 1;
    Actions.snStatusThisRun = SerialNumber.SnStatus;
    // AUTO PROGRAM: the write step puts the serial data into the image.
    return single == 1 ? SnBoardWrite(hooks, d.sn) : d.label & kLabelRead;
}

int32_t SnRecordStep() {
    SerialNumber.SnStatus = Actions.snStatusThisRun;
    if (Serialization().HistoryAppend() == 1) {
        return 1;
    }
    ReportAppend("Saving SN in history file ......");
    ReportDoneFailed(0);
    // It stays used for this session; the file does not know it.
    ReportAppend(" The device carries the unrecorded SN " + SerialNumber.SerialNumberText + "\r\n");
    return 0;
}

} // namespace gui
