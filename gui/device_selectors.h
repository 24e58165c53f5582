#pragma once
// The device-group (1021) and device-type (1014) selectors of the main window.

#include <cstdint>
#include <string>

namespace gui {

// Fills 1014 with the rows of group (every row but the generic entry 0
// when it is empty), leaving out hidden rows (names of 2 characters or
// less) and second-ID rows.
void DeviceComboFill(const std::string& group);
// Selects the entry of 1014 whose first 8 characters match row n's name.
void DeviceComboSelect(int32_t row);
// Both combos show the selected row (SelectedProcessorIndex): 1021 lists
// the groups and shows the row's, 1014 lists that group's rows and shows
// the row. The generic entry 0, which has no group, is listed as a group
// of its own under its name. Only what differs changes, so it may run
// inside the combos' own handlers. Called by WindowFactsShow.
void DeviceSelectorsShow();

void OnGroupSelect();  // CBN_SELCHANGE 1021
void OnDeviceSelect(); // CBN_SELCHANGE 1014
// DeviceSelectByIndex, then the window for SelectedProcessorIndex.
void SelectedDeviceApply();

} // namespace gui
