/*
 * Reads the local clock and formats a CalendarTime in the user's locale, as a short date or as a
 * time without seconds, converting through SYSTEMTIME.
 */
#include "base/TextFormat.h"
#include "base/win32/SystemTime.h"

#include <windows.h>

namespace rovik {

namespace {

constexpr int LocaleTextCapacity = 80;

} // namespace

CalendarTime LocalTimeNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return FromSystemTime(st);
}

std::wstring LocaleShortDate(const CalendarTime& time) {
    const SYSTEMTIME st = ToSystemTime(time);
    wchar_t buffer[LocaleTextCapacity] = L"";
    // A result longer than LocaleTextCapacity characters, terminator included, makes the call
    // fail.
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, buffer, LocaleTextCapacity);
    return buffer;
}

std::wstring LocaleTimeNoSeconds(const CalendarTime& time) {
    const SYSTEMTIME st = ToSystemTime(time);
    wchar_t buffer[LocaleTextCapacity] = L"";
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &st, nullptr, buffer, LocaleTextCapacity);
    return buffer;
}

} // namespace rovik
