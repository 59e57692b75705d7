/*
 * POSIX versions of the clock and locale pieces. They read the local wall clock now, with
 * milliseconds taken from the nanoseconds, and render the short date and an hour:minute time
 * through the run-time locale.
 */
#include "base/TextFormat.h"

#include <ctime>

namespace rovik {

CalendarTime LocalTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm tm{};
    localtime_r(&now.tv_sec, &tm);
    CalendarTime out;
    // tm_year counts from 1900 and tm_mon from 0. Example: tm_year 126, tm_mon 0 gives year 2026,
    // month 1.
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
std::wstring LocaleShortDate(const CalendarTime& time) {
    return FormatWithRuntimeLocale(time, L"%x");
}

std::wstring LocaleTimeNoSeconds(const CalendarTime& time) {
    // A fixed 24-hour "%H:%M". Only the date takes the locale's own form.
    return FormatWithRuntimeLocale(time, L"%H:%M");
}

} // namespace rovik
