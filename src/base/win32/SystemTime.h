#pragma once

// CalendarTime is laid out like the platform's SYSTEMTIME; these convert field by field.

#include "base/TextFormat.h"

#include <windows.h>

namespace rovik {

inline SYSTEMTIME ToSystemTime(const CalendarTime& c) {
    return SYSTEMTIME{c.year, c.month,  c.dayOfWeek, c.day,
                      c.hour, c.minute, c.second,    c.milliseconds};
}

inline CalendarTime FromSystemTime(const SYSTEMTIME& st) {
    return {st.wYear, st.wMonth,  st.wDayOfWeek, st.wDay,
            st.wHour, st.wMinute, st.wSecond,    st.wMilliseconds};
}

} // namespace rovik
