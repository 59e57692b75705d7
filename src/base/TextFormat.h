#pragma once

// How the program renders sizes, durations, dates and counted nouns, and the
// conversions between the recorder's clock value and calendar time.
//
// Buffer output: the caller passes a buffer and its capacity in characters. A
// capacity of zero or less leaves the buffer untouched; otherwise the text is
// written cut to the capacity and always terminated.
// String output: the text is appended to, or replaces, a growable string.

#include <cstdint>
#include <ctime>
#include <string>

namespace rovik {

// Seconds since 1900-01-01 00:00:00 of the PC's local wall clock, no time zone.
using RecorderTime = std::uint32_t;
// A length in seconds; UnknownDuration means the length is not known.
using Duration = std::uint32_t;
constexpr Duration UnknownDuration = 0xFFFFFFFF;
// 100-ns units since 1601-01-01, the platform file time.
using FileTime = std::uint64_t;

// Seconds from 1601-01-01 to 1900-01-01.
constexpr std::uint64_t RecorderEpochSeconds = 9'435'484'800ULL;
// Seconds from 1601-01-01 to 1970-01-01, the epoch of the POSIX clock.
constexpr std::uint64_t PosixEpochSeconds = 11'644'473'600ULL;
constexpr std::uint64_t FileTimeUnitsPerSecond = 10'000'000ULL;
constexpr std::uint32_t SecondsPerMinute = 60;
constexpr std::uint32_t SecondsPerHour = 3600;
constexpr std::uint32_t SecondsPerDay = 86400;

// Calendar date and time, laid out like the platform's SYSTEMTIME.
struct CalendarTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;     // 1..12
    std::uint16_t dayOfWeek = 0; // 0 = Sunday
    std::uint16_t day = 0;       // 1..31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;

    bool operator==(const CalendarTime&) const = default;
};

enum class PluralUnit { Day, Hour, Minute, Second, Bit, Byte };

// The Russian noun form that follows the count.
const wchar_t* PluralForm(std::uint32_t count, PluralUnit unit);
// The noun in the run's language (Localized): the Russian form, or the translated
// singular for one and plural otherwise, the two forms of English.
std::wstring CountedNoun(std::uint32_t count, PluralUnit unit);

// Whole kilobytes rounded up, in groups of three digits: "12 345 КБ". Buffer output.
void FormatKilobytes(std::uint64_t bytes, wchar_t* buffer, int capacity);
// Bytes, or KB, MB, GB with two decimals. String output, appends.
void FormatByteSize(std::uint64_t bytes, std::wstring& text);
// Short date and time without seconds of a local file time. Buffer output.
void FormatDateTime(FileTime localTime, wchar_t* buffer, int capacity);
// Short date, " в ", time without seconds. String output, sets.
void FormatRecorderDateTime(RecorderTime time, std::wstring& text);
// "h:mm:ss", or "??:??:??" for UnknownDuration. Buffer output.
void FormatClockDuration(Duration seconds, wchar_t* buffer, int capacity);
// Days, hours, minutes in words; seconds only below a minute. String output, appends.
void FormatDurationWords(Duration seconds, std::wstring& text);

// Calendar conversions, exact for every date from 1601 on.
CalendarTime FileTimeToCalendar(FileTime time);
FileTime CalendarToFileTime(const CalendarTime& time);
// The C library's broken-down form, for strftime and mktime; the daylight-saving
// flag is left to the library (-1).
std::tm ToTm(const CalendarTime& time);

CalendarTime RecorderTimeToSystemTime(RecorderTime time);
// Dates outside the RecorderTime range are cut to 32 bits; milliseconds are dropped.
RecorderTime SystemTimeToRecorderTime(const CalendarTime& time);
RecorderTime CurrentRecorderTime();

// The platform's pieces: the PC's local clock now, and the user's locale texts.
CalendarTime LocalTimeNow();
std::wstring LocaleShortDate(const CalendarTime& time);
std::wstring LocaleTimeNoSeconds(const CalendarTime& time);

// Renders a calendar time with the C run-time's wcsftime under its current LC_TIME.
// Where that is the C locale, whose short date "12/13/26" reads wrongly in any
// language, "%x" takes the fallback date format when one is set.
std::wstring FormatWithRuntimeLocale(const CalendarTime& time, const wchar_t* format);
// The short date form for the C locale's LC_TIME ("%d.%m.%Y"); empty: "%x" as it is.
void SetFallbackDateFormat(const wchar_t* format);

// Writes text into a caller's buffer by the buffer output rule.
void CopyToBuffer(const std::wstring& text, wchar_t* buffer, int capacity);

} // namespace rovik
