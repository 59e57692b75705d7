#pragma once

// One moment shown in two common-control pickers: the date in a date picker,
// the time of day in a time picker.

#include "base/TextFormat.h"

#include <windows.h>

namespace rovik {

// The picker takes no date before earliest or after latest.
void SetPickerRange(HWND picker, const CalendarTime& earliest, const CalendarTime& latest);

// The picker shows time (a date picker its date, a time picker its time of
// day).
void ShowInPicker(HWND picker, RecorderTime time);

// The date of datePicker with the time of day of timePicker.
RecorderTime PickersTime(HWND datePicker, HWND timePicker);

} // namespace rovik
