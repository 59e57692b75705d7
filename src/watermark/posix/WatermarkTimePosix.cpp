#include "watermark/WatermarkDetector.h"

#include <ctime>
#include <cwchar>

namespace rovik {

namespace {

constexpr std::size_t TimeTextCapacity = 100;

} // namespace

// The locale's short date and its time with seconds, under the C library's
// current LC_TIME.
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
    const std::size_t length = std::wcsftime(buffer, TimeTextCapacity, L"%x %X", &tm);
    return std::wstring(buffer, length);
}

} // namespace rovik
