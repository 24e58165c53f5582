#include "core/debug_error_table.h"
#include "core/device_select.h"
#include "core/target_connect.h"
#include "core/target_state.h"
#include "core/timing.h"
#include "steps/steps.h"

#include <string>

namespace steps {

namespace {

constexpr int32_t kSupplyReadings = 10;
constexpr int32_t kPowerSettleUs = 100000;

enum class Supply { Above, Below, AdapterGone };

// The run's first request: where it found the link dead and the link was
// opened again, made again. False when the adapter is gone.
template <typename Request> bool FirstRequest(StepPort& port, Request request) {
    request();
    const FirstRequestLink link = port.ReopenLostLink();
    if (link == FirstRequestLink::Gone) {
        return false;
    }
    if (link == FirstRequestLink::Reopened) {
        request();
    }
    return true;
}

// Up to ten readings, until one is above the device minimum. Where the
// first reading is the run's first request (firstRequest), a link it found
// dead is opened again once and the reading made again.
Supply SupplyAboveMinimum(StepPort& port, bool firstRequest) {
    const int32_t minimum = core::SelectedDevice.vccHigh - 10;
    for (int32_t i = 0; i < kSupplyReadings; ++i) {
        if (firstRequest && i == 0) {
            if (!FirstRequest(port, [&] { port.SupplyRead(); })) {
                return Supply::AdapterGone;
            }
        } else {
            port.SupplyRead();
        }
        port.StatusRefresh();
        if (core::Target.TargetSupplyValue > minimum) {
            return Supply::Above;
        }
    }
    return Supply::Below;
}

// The adapter did not open: its box, or the line of an adapter that runs
// only its bootloader.
StepResult AdapterAbsent(StepPort& port, const StepOptions& options, bool bootloaderOnly) {
    if (bootloaderOnly) {
        const std::string text = core::DebugErrorText(core::kDebugErrorFirmwareErased);
        port.Report(text + "\r\n");
        if (port.Prompts() && port.ShowsBoxes()) {
            port.Message("Error", text, MessageStyle::Error);
        }
        return StepResult::Failed;
    }
    port.Message("Error", options.noAdapterBox, MessageStyle::Error);
    return StepResult::Failed;
}

// The supply read until it is in range, with the operator's help where the
// target has a supply of its own.
StepResult SupplyCheck(StepPort& port, const StepOptions& options, bool adapterPowers) {
    bool first = true;
    for (;;) {
        const Supply supply = SupplyAboveMinimum(port, first && !adapterPowers);
        if (supply == Supply::Above) {
            return StepResult::Passed;
        }
        if (supply == Supply::AdapterGone) {
            return AdapterAbsent(port, options, core::Target.bootloaderOnly != 0);
        }
        if (!port.Prompts()) {
            port.Report("Error!: Target's DC Voltage is below Vcc min\r\n");
            return StepResult::LowSupply;
        }
        if (adapterPowers) {
            port.Message("Warning",
                         "Device is not powered up !\r\n\r\n"
                         "Power up the device and try again.",
                         MessageStyle::Warning);
            return StepResult::Failed;
        }
        std::string text = first ? "Turn DC Power ON now.\r\n\r\n"
                                 : "Target's DC Voltage is still below 2.7 V\r\n\r\n"
                                   "Turn DC Power ON once again.\r\n\r\n";
        text += "Please press:\r\n\r\n"
                "OK         -> when power is turned ON.        \r\n\r\n"
                "CANCEL -> terminate this action.";
        first = false;
        // Only an operator's OK reads the supply again; a message nobody
        // can answer ends the run as cancelled instead of asking for ever.
        if (port.Message("Warning", text, MessageStyle::OkCancel) != MessageAnswer::Ok) {
            return StepResult::Stopped;
        }
    }
}

} // namespace

StepResult OpenTarget(StepPort& port, const StepOptions& options, const OpenInput& in) {
    if (!in.adapterOpen) {
        return AdapterAbsent(port, options, in.bootloaderOnly);
    }
    if (in.powerOn) {
        if (!FirstRequest(port, [] { core::TargetPowerSet(1); })) {
            return AdapterAbsent(port, options, core::Target.bootloaderOnly != 0);
        }
        if (in.settle) {
            core::DelayMicroseconds(kPowerSettleUs);
        }
    }
    if (!options.supplyMeasured) {
        return StepResult::Passed;
    }
    return SupplyCheck(port, options, in.powerOn);
}

} // namespace steps
