#include "app/TextFormat.h"

#include <ctime>
#include <cwchar>

namespace rovik {

namespace {

// Matches the platform's 80-character date and time buffers.
constexpr size_t LocaleTextCapacity = 80;

std::tm ToTm(const CalendarTime& time) {
    std::tm tm{};
    tm.tm_year = time.year - 1900;
    tm.tm_mon = time.month - 1;
    tm.tm_mday = time.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    tm.tm_wday = time.dayOfWeek;
    tm.tm_isdst = -1;
    return tm;
}

std::wstring Render(const CalendarTime& time, const wchar_t* format) {
    const std::tm tm = ToTm(time);
    wchar_t buffer[LocaleTextCapacity];
    const size_t length = std::wcsftime(buffer, LocaleTextCapacity, format, &tm);
    return std::wstring(buffer, length);
}

} // namespace

CalendarTime LocalTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    localtime_r(&now.tv_sec, &tm);
    CalendarTime out;
    out.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    out.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    out.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    out.day = static_cast<std::uint16_t>(tm.tm_mday);
    out.hour = static_cast<std::uint16_t>(tm.tm_hour);
    out.minute = static_cast<std::uint16_t>(tm.tm_min);
    out.second = static_cast<std::uint16_t>(tm.tm_sec);
    out.milliseconds = static_cast<std::uint16_t>(now.tv_nsec / 1000000);
    return out;
}

// The short date of the user's LC_TIME.
std::wstring LocaleShortDate(const CalendarTime& time) { return Render(time, L"%x"); }

std::wstring LocaleTimeNoSeconds(const CalendarTime& time) { return Render(time, L"%H:%M"); }

} // namespace rovik
