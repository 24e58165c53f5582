#include "gui/run_report.h"
#include "gui/main_ids.h"

#include "core/settings.h"
#include "gui/main_dialog.h"
#include "gui/main_window_state.h"
#include "gui/procedure_frame.h"
#include "platform/prompt.h"
#include "steps/step_texts.h"

namespace gui {

namespace {

// The last keep characters of text.
void KeepTail(std::string& text, size_t keep) {
    if (text.size() > keep) {
        text.erase(0, text.size() - keep);
    }
}

// Shows text in the report edit, scrolled so that its last line shows, and
// repaints at once: a procedure runs without returning to the message loop.
void ReportShow(const std::string& text) {
    MainDialog* dialog = MainWindow.TheMainDialog;
    if (dialog == nullptr) {
        return;
    }
    dialog->SetItemText(kMainReportEdit, text);
    dialog->LineScroll(kMainReportEdit, dialog->GetLineCount(kMainReportEdit));
    dialog->UpdateWindow();
}

} // namespace

int TimedMessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
    // The prompt service itself keeps every box's open time, the core's
    // boxes included; the run time subtracts it from there.
    return platform::ShowMessageBox(text, caption, flags);
}

void ReportAppend(const std::string& text) {
    Frame.ReportText += text;
    KeepTail(Frame.ReportText, kReportKeep);
    ReportShow(Frame.ReportText);
}

void ReportHistoryAppend(const std::string& text) {
    if (core::Settings.ReportHistory != 1) {
        Frame.ReportHistoryText.clear();
        return;
    }
    Frame.ReportHistoryText += text;
    KeepTail(Frame.ReportHistoryText, kReportHistoryKeep);
    ReportShow(Frame.ReportHistoryText);
}

void ReportDoneFailed(int32_t result) {
    ReportAppend(result == 0 ? steps::kFailedLine : steps::kDoneLine);
}

void ProgressBarSetPos(int32_t percent) {
    if (MainWindow.MainDialogExists == 0 || MainWindow.TheMainDialog == nullptr) {
        return;
    }
    MainWindow.TheMainDialog->SetPos(kMainProgressBar, percent);
    MainWindow.TheMainDialog->UpdateWindow();
}

} // namespace gui
