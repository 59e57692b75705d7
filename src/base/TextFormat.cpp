/*
 * Turns sizes, durations and dates into Russian text that passes through the translator, and
 * converts between file times, calendar fields and recorder times. Calendar arithmetic counts days
 * from 1601-01-01 on a year that starts in March, so the leap day falls at its end. Functions that
 * fill a caller's buffer build the whole text first and cut it into the buffer through
 * CopyToBuffer.
 */
#include "base/TextFormat.h"

#include "base/Errors.h"

#include <algorithm>
#include <ctime>
#include <cwchar>

namespace rovik {

namespace {

constexpr const wchar_t* KilobyteText = L"КБ";
constexpr const wchar_t* MegabyteText = L"МБ";
constexpr const wchar_t* GigabyteText = L"ГБ";
constexpr const wchar_t* UnknownClockText = L"??:??:??";
// Room for any date and time text of the run-time library.
constexpr size_t RuntimeTimeTextCapacity = 100;

constexpr std::uint64_t Kilobyte = 1024;
constexpr std::uint64_t Megabyte = Kilobyte * 1024;
constexpr std::uint64_t Gigabyte = Megabyte * 1024;
// A count whose Russian noun takes the form for many ("5 часов").
constexpr std::uint32_t ManyCount = 5;

// Days from 0000-03-01, the origin of the civil calendar arithmetic, to 1601-01-01.
constexpr std::int64_t DaysFromEraOriginTo1601 = 584694;

// The forms PluralForm picks from: one after counts ending in 1, few after 2 to 4, many otherwise.
struct NounForms {
    const wchar_t* one;
    const wchar_t* few;
    const wchar_t* many;
};

NounForms Forms(PluralUnit unit) {
    switch (unit) {
    case PluralUnit::Day:
        return {L"день", L"дня", L"дней"};
    case PluralUnit::Hour:
        return {L"час", L"часа", L"часов"};
    case PluralUnit::Minute:
        return {L"минута", L"минуты", L"минут"};
    case PluralUnit::Second:
        return {L"секунда", L"секунды", L"секунд"};
    case PluralUnit::Bit:
        return {L"бит", L"бита", L"бит"};
    case PluralUnit::Byte:
        break;
    }
    // Byte, and any value not listed above, gets the byte forms.
    return {L"байт", L"байта", L"байт"};
}

// Days from 1601-01-01 to the given date (proleptic Gregorian calendar).
std::int64_t DaysFrom1601(int year, unsigned month, unsigned day) {
    // Howard Hinnant's days-from-civil, shifted to the 1601 origin.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // Months count from March (March 0, February 11), so (153 × m + 2) / 5 gives the day of the
    // year with February last; January 1 gives 306.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked case 1601-01-01: the year becomes 1600, era 4, yoe 0, doe 306, and 4 × 146097 + 306 −
    // 584694 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - DaysFromEraOriginTo1601;
}

std::wstring FallbackDateFormat;

std::wstring Strftime(const std::tm& tm, const wchar_t* format) {
    wchar_t buffer[RuntimeTimeTextCapacity];
    // wcsftime returns 0 when the text does not fit, which yields an empty string.
    const size_t length = std::wcsftime(buffer, RuntimeTimeTextCapacity, format, &tm);
    return std::wstring(buffer, length);
}

// The C locale's short date, month first with a two-digit year.
bool RuntimeDateIsCLocale() {
    // 2001-02-03 has distinct day, month and year digits, so only a month-first order with a
    // two-digit year matches.
    CalendarTime probe;
    probe.year = 2001;
    probe.month = 2;
    probe.day = 3;
    return Strftime(ToTm(probe), L"%x") == L"02/03/01";
}

} // namespace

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

void SetFallbackDateFormat(const wchar_t* format) {
    FallbackDateFormat = format;
}

std::wstring FormatWithRuntimeLocale(const CalendarTime& time, const wchar_t* format) {
    std::wstring wanted = format;
    const std::size_t date = wanted.find(L"%x");
    // Only the first %x is replaced, and the locale probe runs only when there is one and a
    // fallback is set.
    if (date != std::wstring::npos && !FallbackDateFormat.empty() && RuntimeDateIsCLocale())
        wanted.replace(date, 2, FallbackDateFormat);
    return Strftime(ToTm(time), wanted.c_str());
}

void CopyToBuffer(const std::wstring& text, wchar_t* buffer, int capacity) {
    if (capacity <= 0 || buffer == nullptr)
        return;
    // Cuts to capacity − 1 characters so the terminator always fits: "12:34" into 4 gives "12:".
    const size_t count = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::copy_n(text.data(), count, buffer);
    buffer[count] = L'\0';
}

const wchar_t* PluralForm(std::uint32_t count, PluralUnit unit) {
    const NounForms forms = Forms(unit);
    // Last two digits 5 to 20 also cover 11 to 14, which take the many form whatever their last
    // digit: 112 gives many, 21 one, 22 few, 0 many.
    const std::uint32_t lastTwo = count % 100;
    if (lastTwo >= 5 && lastTwo <= 20)
        return forms.many;
    const std::uint32_t last = count % 10;
    if (last == 1)
        return forms.one;
    if (last >= 2 && last <= 4)
        return forms.few;
    return forms.many;
}

void FormatKilobytes(std::uint64_t bytes, wchar_t* buffer, int capacity) {
    // Rounds up to whole kilobytes, so 1 byte shows as 1, then groups thousands with blanks:
    // 1234567 gives "1 234 567".
    const auto k = static_cast<std::uint32_t>((bytes + Kilobyte - 1) / Kilobyte);
    std::wstring text;
    if (k < 1000)
        text = FormatText(L"%u %ls", k, Localized(KilobyteText).c_str());
    else if (k < 1000000)
        text = FormatText(L"%u %03u %ls", k / 1000, k % 1000, Localized(KilobyteText).c_str());
    else
        text = FormatText(L"%u %03u %03u %ls", k / 1000000, (k % 1000000) / 1000, k % 1000,
                          Localized(KilobyteText).c_str());
    CopyToBuffer(text, buffer, capacity);
}

void FormatByteSize(std::uint64_t bytes, std::wstring& text) {
    // Below a kilobyte, the exact count with its noun; above, two decimals of the largest unit
    // that fits, so 1536 bytes gives 1.50 kilobytes. Added to the end of text.
    if (bytes < Kilobyte) {
        const auto count = static_cast<std::uint32_t>(bytes);
        text += FormatText(L"%u %ls", count, CountedNoun(count, PluralUnit::Byte).c_str());
    } else if (bytes < Megabyte) {
        text += FormatText(L"%3.2f %ls", static_cast<double>(bytes) / Kilobyte,
                           Localized(KilobyteText).c_str());
    } else if (bytes < Gigabyte) {
        text += FormatText(L"%3.2f %ls", static_cast<double>(bytes) / Megabyte,
                           Localized(MegabyteText).c_str());
    } else {
        text += FormatText(L"%3.2f %ls", static_cast<double>(bytes) / Gigabyte,
                           Localized(GigabyteText).c_str());
    }
}

void FormatDateTime(FileTime localTime, wchar_t* buffer, int capacity) {
    const CalendarTime time = FileTimeToCalendar(localTime);
    const std::wstring text =
        FormatText(L"%ls %ls", LocaleShortDate(time).c_str(), LocaleTimeNoSeconds(time).c_str());
    CopyToBuffer(text, buffer, capacity);
}

void FormatRecorderDateTime(RecorderTime time, std::wstring& text) {
    const CalendarTime calendar = RecorderTimeToSystemTime(time);
    // The joining format goes through the translator as a whole, so a translation can change the
    // word between date and time.
    text = FormatText(Localized(L"%ls в %ls").c_str(), LocaleShortDate(calendar).c_str(),
                      LocaleTimeNoSeconds(calendar).c_str());
}

void FormatClockDuration(Duration seconds, wchar_t* buffer, int capacity) {
    if (seconds == UnknownDuration) {
        CopyToBuffer(UnknownClockText, buffer, capacity);
        return;
    }
    // Hours are not wrapped at a day: 3725 seconds give 1:02:05, 90000 give 25:00:00.
    CopyToBuffer(FormatText(L"%u:%02u:%02u", seconds / SecondsPerHour,
                            (seconds % SecondsPerHour) / SecondsPerMinute,
                            seconds % SecondsPerMinute),
                 buffer, capacity);
}

std::wstring CountedNoun(std::uint32_t count, PluralUnit unit) {
    const wchar_t* russian = PluralForm(count, unit);
    std::wstring noun = Localized(russian);
    // A translated noun means another language. Its form is then chosen again from the Russian for
    // 1 or for 5 only, so 3 hours uses the translation of "часов".
    if (noun != russian)
        noun = Localized(PluralForm(count == 1 ? 1 : ManyCount, unit));
    return noun;
}

void FormatDurationWords(Duration seconds, std::wstring& text) {
    // Under a minute, the seconds alone replace text. Otherwise nonzero days, hours and minutes
    // are appended and the seconds are dropped: 90061 gives "1 день 1 час 1 минута".
    if (seconds < SecondsPerMinute) {
        text = FormatText(L"%d %ls", static_cast<int>(seconds),
                          CountedNoun(seconds, PluralUnit::Second).c_str());
        return;
    }
    const std::uint32_t parts[] = {seconds / SecondsPerDay,
                                   (seconds % SecondsPerDay) / SecondsPerHour,
                                   (seconds % SecondsPerHour) / SecondsPerMinute};
    const PluralUnit units[] = {PluralUnit::Day, PluralUnit::Hour, PluralUnit::Minute};
    bool first = true;
    for (int i = 0; i < 3; ++i) {
        if (parts[i] == 0)
            continue;
        if (!first)
            text += L' ';
        text += FormatText(L"%d %ls", static_cast<int>(parts[i]),
                           CountedNoun(parts[i], units[i]).c_str());
        first = false;
    }
}

CalendarTime FileTimeToCalendar(FileTime time) {
    const std::uint64_t totalSeconds = time / FileTimeUnitsPerSecond;
    std::uint64_t days = totalSeconds / SecondsPerDay;
    const auto secondOfDay = static_cast<std::uint32_t>(totalSeconds % SecondsPerDay);

    CalendarTime out;
    out.milliseconds = static_cast<std::uint16_t>((time % FileTimeUnitsPerSecond) / 10000);
    out.hour = static_cast<std::uint16_t>(secondOfDay / SecondsPerHour);
    out.minute = static_cast<std::uint16_t>((secondOfDay % SecondsPerHour) / SecondsPerMinute);
    out.second = static_cast<std::uint16_t>(secondOfDay % SecondsPerMinute);
    // 0 is Sunday, as in tm_wday, which ToTm copies it into; day 0 gives 1.
    out.dayOfWeek = static_cast<std::uint16_t>((days + 1) % 7); // 1601-01-01 was a Monday

    // Civil-from-days on a 0000-03-01 origin (Howard Hinnant's algorithm).
    const std::int64_t z = static_cast<std::int64_t>(days) + DaysFromEraOriginTo1601;
    const std::int64_t era = z / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Removes the era's leap days so that dividing by 365 gives the year of the era; doe runs from
    // 0 to 146096.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the added one. Day 0
    // traces to doe 306, mp 10, day 1, month 1, year 1601.
    const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2);
    out.year = static_cast<std::uint16_t>(year);
    out.month = static_cast<std::uint16_t>(month);
    out.day = static_cast<std::uint16_t>(day);
    return out;
}

FileTime CalendarToFileTime(const CalendarTime& time) {
    const std::int64_t days = DaysFrom1601(time.year, time.month, time.day);
    const std::uint64_t seconds = static_cast<std::uint64_t>(days) * SecondsPerDay +
                                  time.hour * SecondsPerHour + time.minute * SecondsPerMinute +
                                  time.second;
    // A millisecond is 10000 file-time units, and the day of week is not read. A trip to calendar
    // fields and back drops units below a millisecond.
    return seconds * FileTimeUnitsPerSecond + time.milliseconds * 10000ULL;
}

CalendarTime RecorderTimeToSystemTime(RecorderTime time) {
    // Recorder times count whole seconds from an epoch RecorderEpochSeconds after 1601-01-01, so
    // the result has zero milliseconds.
    return FileTimeToCalendar((time + RecorderEpochSeconds) * FileTimeUnitsPerSecond);
}

RecorderTime SystemTimeToRecorderTime(const CalendarTime& time) {
    const std::uint64_t fileTime = CalendarToFileTime(time);
    // The division drops the milliseconds and keeps whole seconds.
    return static_cast<RecorderTime>((fileTime - RecorderEpochSeconds * FileTimeUnitsPerSecond) /
                                     FileTimeUnitsPerSecond);
}

RecorderTime CurrentRecorderTime() {
    return SystemTimeToRecorderTime(LocalTimeNow());
}

} // namespace rovik
