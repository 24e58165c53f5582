#pragma once
// "Memory Options" (185): which flash is erased, written, verified and
// read, which data survive an erase, and the DCO-constant options of the
// F2xx devices, beside the selected device's memory facts. Works on a copy
// of the settings; OK stores it once every check passed.

#include "core/settings.h"
#include "ui/dialog.h"

#include <cstdint>
#include <span>
#include <string>

namespace gui {

// A setting the dialog edits: the member of core::SettingsState it is
// stored in, and the controls that show it. Showing, reading back and
// storing all go through the one table of them, so no list of the dialog's
// settings can fall out of step with another.
struct OptionsField {
    enum Kind { Check, Address, Radios };
    Kind kind;
    int32_t core::SettingsState::*member;
    int control = 0;               // a check box or an address edit
    std::span<const int> radios{}; // a radio group: the radio of each value
    int32_t otherwise = 0;         // its value when out of range or with none checked
};

// Every setting "Memory Options" edits.
std::span<const OptionsField> OptionsFields();

class OptionsDlg : public ui::Dialog {
public:
    OptionsDlg();

protected:
    bool OnInitDialog() override;

private:
    void Show();         // values to controls, normalised, then enabling
    void ReadControls(); // controls to values as typed
    void Enable();
    void Clicked(); // a check or radio: read, normalise, show
    void OnOkButton();
    // The first failed check's message, or "" when all pass.
    std::string CheckFailure() const;

    // The settings as edited; OK stores the fields of OptionsFields().
    core::SettingsState v_;
};

} // namespace gui
