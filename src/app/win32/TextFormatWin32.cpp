#include "app/TextFormat.h"

#include <windows.h>

namespace rovik {

namespace {

constexpr int LocaleTextCapacity = 80;

SYSTEMTIME ToSystemTime(const CalendarTime& time) {
    SYSTEMTIME st{};
    st.wYear = time.year;
    st.wMonth = time.month;
    st.wDayOfWeek = time.dayOfWeek;
    st.wDay = time.day;
    st.wHour = time.hour;
    st.wMinute = time.minute;
    st.wSecond = time.second;
    st.wMilliseconds = time.milliseconds;
    return st;
}

} // namespace

CalendarTime LocalTimeNow() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return {st.wYear, st.wMonth,  st.wDayOfWeek, st.wDay,
            st.wHour, st.wMinute, st.wSecond,    st.wMilliseconds};
}

std::wstring LocaleShortDate(const CalendarTime& time) {
    const SYSTEMTIME st = ToSystemTime(time);
    wchar_t buffer[LocaleTextCapacity] = L"";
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
