#include "watermark/WatermarkDetector.h"

#include <ctime>
#include <cwchar>

namespace rovik {

namespace {

constexpr std::size_t TimeTextCapacity = 100;

} // namespace

// The run-time library's date and time ("%c") under its current locale, which
// the program sets to Russian at start: short date, then the time with seconds.
std::wstring FormatWatermarkTime(RecorderTime time) {
    const CalendarTime calendar = WatermarkCalendarTime(time);
    std::tm tm{};
    tm.tm_year = calendar.year - 1900;
    tm.tm_mon = calendar.month - 1;
    tm.tm_mday = calendar.day;
    tm.tm_hour = calendar.hour;
    tm.tm_min = calendar.minute;
    tm.tm_sec = calendar.second;
    tm.tm_wday = calendar.dayOfWeek;
    wchar_t buffer[TimeTextCapacity];
    const std::size_t length = std::wcsftime(buffer, TimeTextCapacity, L"%c", &tm);
    return std::wstring(buffer, length);
}

} // namespace rovik
