#include "gui/device_selectors.h"

#include "core/device_select.h"
#include "core/device_table.h"
#include "core/settings.h"
#include "gui/action_state.h"
#include "gui/main_dialog.h"
#include "gui/main_ids.h"
#include "gui/main_window_state.h"
#include "gui/procedure_frame.h"
#include "gui/window_facts.h"

#include <algorithm>
#include <vector>

namespace gui {
namespace {

std::string Trimmed(const char* text) {
    std::string s = text;
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

// The operator chooses among rows that name a device of their own.
bool RowListed(int32_t row) {
    return Trimmed(core::DeviceInfoTable.records[row].name).size() > 2 &&
           core::DeviceIsSecondIdRow(row) == 0;
}

std::string PaddedTo8(std::string text) {
    text.resize(8, ' ');
    return text;
}

// The group a row is listed under: its own, and for the generic entry 0,
// which has none, its name, so that the selectors can show it as well.
std::string RowGroup(int32_t row) {
    if (!core::DeviceRowValid(row)) {
        return "";
    }
    const core::DeviceInfo& d = core::DeviceInfoTable.records[row];
    return Trimmed(row == 0 ? d.name : d.group);
}

// The groups in table order, the generic entry's first.
std::vector<std::string> Groups() {
    std::vector<std::string> groups;
    for (int32_t row = 0; row <= core::DeviceInfoTable.count; ++row) {
        const std::string group = RowGroup(row);
        if (RowListed(row) && !group.empty() &&
            std::find(groups.begin(), groups.end(), group) == groups.end()) {
            groups.push_back(group);
        }
    }
    return groups;
}

// The entries of 1014 for group: its rows, or every row but the generic
// entry when group is empty.
std::vector<std::string> DeviceItems(const std::string& group) {
    std::vector<std::string> items;
    for (int32_t row = group.empty() ? 1 : 0; row <= core::DeviceInfoTable.count; ++row) {
        if (RowListed(row) && (group.empty() || RowGroup(row) == group)) {
            items.push_back(Trimmed(core::DeviceInfoTable.records[row].name));
        }
    }
    return items;
}

// The combo's entries become items, unless they are items already.
void ItemsShow(MainDialog& w, int id, const std::vector<std::string>& items) {
    if (w.GetItems(id) == items) {
        return;
    }
    w.ResetContent(id);
    for (const std::string& item : items) {
        w.AddString(id, item);
    }
}

void SelectionShow(MainDialog& w, int id, int index) {
    if (w.GetCurSel(id) != index) {
        w.SetCurSel(id, index);
    }
}

// The entry of 1014 whose first 8 characters match the row's name; -1 for none.
int DeviceItemOf(MainDialog& w, int32_t row) {
    if (!core::DeviceRowValid(row)) {
        return -1;
    }
    const std::string name = PaddedTo8(core::DeviceInfoTable.records[row].name);
    const std::vector<std::string> items = w.GetItems(kMainDeviceCombo);
    for (size_t i = 0; i < items.size(); ++i) {
        if (PaddedTo8(items[i]).compare(0, 8, name, 0, 8) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

void DeviceComboFill(const std::string& group) {
    MainDialog* w = MainWindow.TheMainDialog;
    if (w == nullptr) {
        return;
    }
    ItemsShow(*w, kMainDeviceCombo, DeviceItems(group));
}

void DeviceComboSelect(int32_t row) {
    MainDialog* w = MainWindow.TheMainDialog;
    if (w == nullptr) {
        return;
    }
    SelectionShow(*w, kMainDeviceCombo, DeviceItemOf(*w, row));
}

void DeviceSelectorsShow() {
    MainDialog* w = MainWindow.TheMainDialog;
    if (w == nullptr) {
        return;
    }
    const int32_t selected = core::Settings.SelectedProcessorIndex;
    const std::vector<std::string> groups = Groups();
    ItemsShow(*w, kMainGroupCombo, groups);
    const std::string group = RowGroup(selected);
    const auto at = std::find(groups.begin(), groups.end(), group);
    SelectionShow(*w, kMainGroupCombo,
                  at == groups.end() ? -1 : static_cast<int>(at - groups.begin()));
    DeviceComboFill(at == groups.end() ? "" : group);
    DeviceComboSelect(selected);
}

void OnGroupSelect() {
    MainDialog* w = MainWindow.TheMainDialog;
    if (w == nullptr) {
        return;
    }
    DeviceComboFill(w->GetItemText(kMainGroupCombo));
    DeviceComboSelect(core::Settings.SelectedProcessorIndex);
}

void OnDeviceSelect() {
    MainDialog* w = MainWindow.TheMainDialog;
    if (w == nullptr) {
        return;
    }
    const std::string text = w->GetItemText(kMainDeviceCombo);
    const size_t end = text.find_first_of(" \t");
    const std::string token = text.substr(0, end);
    int32_t index = 0;
    for (int32_t row = 1; row <= core::DeviceInfoTable.count && index == 0; ++row) {
        if (!token.empty() && Trimmed(core::DeviceInfoTable.records[row].name) == token) {
            index = row;
        }
    }
    if (index != core::Settings.SelectedProcessorIndex) {
        // Kept data of a board is no board's of another type.
        Actions.retained.Reset();
    }
    core::Settings.SelectedProcessorIndex = index;
    SelectedDeviceApply();
}

void SelectedDeviceApply() {
    core::DeviceSelectByIndex();
    // What was identified was identified for the device selected before.
    WindowFactsShow(kDeviceChanged);
}

} // namespace gui
