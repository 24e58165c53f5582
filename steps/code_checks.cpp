#include "core/code_image.h"
#include "core/memory_map.h"
#include "core/program_image.h"
#include "steps/procedures.h"
#include "steps/step_texts.h"

#include <cstdio>
#include <string>

namespace steps {

namespace {

// Somebody can answer the question (else the run fails after the lines).
bool Asks(const ProcedurePort& port) {
    return port.Prompts() && port.ShowsBoxes();
}

bool Yes(ProcedurePort& port, const std::string& question) {
    return port.Message("Error", question, MessageStyle::YesNo) == MessageAnswer::Yes;
}

std::string InfoALocations(const char* what, const core::MemoryMapInstance& map) {
    char line[80];
    std::snprintf(line, sizeof line, "Check %s in locations 0x%4.4X to 0x%4.4X\r\n", what,
                  static_cast<unsigned>(map.lockedStart), static_cast<unsigned>(map.lockedEnd));
    return line;
}

} // namespace

int32_t RunAnswers::Prepare(int32_t place, int32_t options) const {
    return core::ProgramImagePrepare(place, serialOverCode ? 0 : options);
}

StepResult SerialOverlapAsk(ProcedurePort& port, const char* where) {
    if (port.PrepareImage(core::kComposeCheckOverlap) == 1) {
        return StepResult::Passed;
    }
    port.Report("Serial Number or Model Text is defined\r\n");
    port.Report(std::string(" ") + where + " the active code space.\r\n");
    port.Report(" Please check the serialization setup.\r\n");
    if (!Yes(port, kSnOverlapQuestion)) {
        return StepResult::Stopped;
    }
    // Every preparation of this run now places the serial data over the code.
    port.Answers().serialOverCode = true;
    port.PrepareImage(0);
    port.Report(kGoOnAnywayLine);
    return StepResult::Passed;
}

StepResult SerialOverlapCheck(ProcedurePort& port, const StepOptions& /*options*/) {
    return SerialOverlapAsk(port, "in");
}

StepResult RetainOverlapCheck(ProcedurePort& port, const StepOptions& /*options*/) {
    const int32_t retain = core::RetainedDataCheck();
    if (retain == 0) {
        port.Report("Code Data is defined in the \r\n");
        port.Report("Retain Data space location.\r\n");
        if (!Asks(port)) {
            return StepResult::Failed;
        }
        if (!Yes(port, kRetainOverlapQuestion)) {
            return StepResult::Stopped;
        }
        port.Answers().retainOverlapAccepted = true;
        port.PrepareImage(core::kComposeCheckOverlap);
        port.Report(kGoOnAnywayLine);
    } else if (retain == 2) {
        port.Report("Serial Number or Model Text is defined in\r\n");
        port.Report("the Retain Data space location.\r\n");
        port.Report("--- Procedure terminated!!!\r\n");
        if (!Asks(port)) {
            return StepResult::Failed;
        }
        port.Message("Error", kRetainSerialBox, MessageStyle::Plain);
        return StepResult::Stopped;
    }
    return StepResult::Passed;
}

StepResult InfoACheck(ProcedurePort& port, const StepOptions& /*options*/) {
    const int32_t infoA = core::CodeImageInfoAUse();
    if (infoA == 0) {
        return StepResult::Passed;
    }
    port.Report("Code or SN is defined in the Info-A\r\n");
    port.Report("segment, but Info-A segment is protected\r\n");
    port.Report("for erase and write.\r\n");
    if (!Asks(port)) {
        return StepResult::Failed;
    }
    const core::MemoryMapInstance& map = core::MemoryMap.active;
    std::string text = "Code or SN is defined in the Info-A segment,\r\n"
                       "but Info-A segment is protected for erase and write.\r\n\r\n";
    if ((infoA & 1) != 0) {
        text += InfoALocations("code data", map);
    }
    if ((infoA & 2) != 0) {
        text += InfoALocations("SN/Model", map);
    }
    text += "\r\nWould you like to continue writing process anyway\r\n"
            "without data to be written to Info-A segment?";
    if (!Yes(port, text)) {
        return StepResult::Stopped;
    }
    port.Answers().infoAAccepted = true;
    port.Report(kInfoAGoOnLine);
    return StepResult::Passed;
}

} // namespace steps
