/*
 * Moves RecorderTime values into and out of common-control date and time pickers, going through
 * SYSTEMTIME with the shared conversions. PickersTime rebuilds one moment from two pickers.
 */
#include "ui/DateTimePickers.h"

#include "base/win32/SystemTime.h"

#include <commctrl.h>

namespace rovik {

void SetPickerRange(HWND picker, const CalendarTime& earliest, const CalendarTime& latest) {
    // DTM_SETRANGE reads both limits from one two-element array, minimum first, as the GDTR_MIN |
    // GDTR_MAX flags say.
    SYSTEMTIME range[2] = {ToSystemTime(earliest), ToSystemTime(latest)};
    SendMessageW(picker, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range));
}

void ShowInPicker(HWND picker, RecorderTime time) {
    const SYSTEMTIME st = ToSystemTime(RecorderTimeToSystemTime(time));
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

RecorderTime PickersTime(HWND datePicker, HWND timePicker) {
    SYSTEMTIME date{};
    SYSTEMTIME time{};
    SendMessageW(datePicker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
    SendMessageW(timePicker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    // Year, month and day come from the date picker; hour, minute and second from the time picker.
    // Milliseconds are dropped so the moment is whole seconds.
    SYSTEMTIME combined = date;
    combined.wHour = time.wHour;
    combined.wMinute = time.wMinute;
    combined.wSecond = time.wSecond;
    combined.wMilliseconds = 0;
    return SystemTimeToRecorderTime(FromSystemTime(combined));
}

} // namespace rovik
