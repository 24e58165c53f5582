#pragma once
// What only the main window adds to the shared procedures
// (steps/procedures.h): the serial number and label steps and the status
// lamps, which the procedures reach through the window's port
// (run_port.h). Each step returns 1 passed, 0 failed, 15 stopped by the
// operator (bits above the low one only where noted); each sets its status
// lamp and appends its report lines (run_report.h).

#include <cstdint>
#include <string>

namespace gui {

// 0 with the "Empty SN list" box when serialization takes its numbers from
// a list that is empty; else 1. terminating: the box ends a run.
int32_t SnListEmptyCheck(int32_t terminating);
// The serial number and model text read back and compared (AUTO PROGRAM's
// verify, WRITE SN / Model).
int32_t SnVerifyStep();
// single 1: writes the serial number and model text at once; 0 (AUTO
// PROGRAM): the write step places them in the image. nextSn: the number the
// operator has in front of them (the main window's next-SN field), which
// the editor may replace.
int32_t SnStep(int32_t single, const std::string& nextSn);
// The history record of the SN this run wrote, with the status the SN step
// settled on: 1 saved; else reported failed (the run must not pass).
int32_t SnRecordStep();
// The target's label: kLabelRead, with kLabelSnFound when a serial number
// was decoded and kReadBackNotEmpty when a byte of it is not blank;
// kReadBackFailed (4) when it could not be read (all in sn_readback.h);
// else the connect's result (0 not connected, 15 stopped).
int32_t LabelReadStep(int32_t x);

// Status lamp row set to bitmap (no paint).
void LampSet(int32_t row, int32_t bitmap);
int32_t LampGet(int32_t row);

} // namespace gui
