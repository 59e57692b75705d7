/*
 * Pins the text formatters: the Russian plural choice, kilobyte and byte-size texts, clock and
 * worded durations, and the conversions between calendar times, 32-bit recorder seconds and file
 * times. The helpers wrap each buffer-filling formatter in a 64-character buffer. ByteSize starts
 * from "[" to show that FormatByteSize appends to its string.
 */
#include "base/TextFormat.h"

#include <gtest/gtest.h>

using namespace rovik;

namespace {

std::wstring Kilobytes(std::uint64_t bytes) {
    wchar_t buffer[64];
    FormatKilobytes(bytes, buffer, 64);
    return buffer;
}

std::wstring ByteSize(std::uint64_t bytes) {
    std::wstring text = L"[";
    FormatByteSize(bytes, text);
    return text;
}

std::wstring Clock(Duration seconds) {
    wchar_t buffer[64];
    FormatClockDuration(seconds, buffer, 64);
    return buffer;
}

std::wstring Words(Duration seconds) {
    std::wstring text;
    FormatDurationWords(seconds, text);
    return text;
}

TEST(TextFormat, PluralForms) {
    // The many form covers endings 0 and 5–9, and also 11–14 in any hundred, so 111 and 1011 take
    // "минут" although they end in 1.
    for (std::uint32_t n : {0u, 5u, 11u, 12u, 14u, 19u, 20u, 100u, 111u, 112u, 1011u, 25u})
        EXPECT_STREQ(PluralForm(n, PluralUnit::Minute), L"минут") << n;
    // 4294967291 ends in 91, so it takes the one form like 21 and 101.
    for (std::uint32_t n : {1u, 21u, 101u, 121u, 4294967291u})
        EXPECT_STREQ(PluralForm(n, PluralUnit::Minute), L"минута") << n;
    for (std::uint32_t n : {2u, 4u, 22u, 34u, 102u})
        EXPECT_STREQ(PluralForm(n, PluralUnit::Minute), L"минуты") << n;
    EXPECT_STREQ(PluralForm(1, PluralUnit::Bit), L"бит");
    EXPECT_STREQ(PluralForm(16, PluralUnit::Bit), L"бит");
    EXPECT_STREQ(PluralForm(3, PluralUnit::Bit), L"бита");
    EXPECT_STREQ(PluralForm(24, PluralUnit::Bit), L"бита");
    EXPECT_STREQ(PluralForm(2, PluralUnit::Day), L"дня");
    EXPECT_STREQ(PluralForm(5, PluralUnit::Hour), L"часов");
    EXPECT_STREQ(PluralForm(1, PluralUnit::Second), L"секунда");
    EXPECT_STREQ(PluralForm(3, PluralUnit::Byte), L"байта");
}

TEST(TextFormat, Kilobytes) {
    // Bytes are rounded up to whole kilobytes: 1025 bytes is just over 1 KB and shows as 2, while
    // 0 stays 0. Thousands are separated by spaces.
    const std::pair<std::uint64_t, const wchar_t*> cases[] = {
        {0, L"0 КБ"},
        {1, L"1 КБ"},
        {1024, L"1 КБ"},
        {1025, L"2 КБ"},
        {1048576, L"1 024 КБ"},
        {1000000ULL * 1024, L"1 000 000 КБ"},
        {5007030ULL * 1024, L"5 007 030 КБ"},
        {12345ULL * 1024, L"12 345 КБ"},
        {4294967295ULL * 1024, L"4294 967 295 КБ"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(Kilobytes(bytes), text) << bytes;
}

TEST(TextFormat, ByteSizeAppends) {
    // Below 1024 the count stays in bytes with a plural noun; from 1024 on, units step by 1024 and
    // show two decimals. 1048575 is 1023.999 KB, which rounds to "1024.00 КБ" yet stays in KB
    // because it is below 1048576. The largest value is 2^64 bytes over 2^30, which is 17179869184
    // GB.
    const std::pair<std::uint64_t, const wchar_t*> cases[] = {
        {0, L"[0 байт"},
        {1, L"[1 байт"},
        {2, L"[2 байта"},
        {1023, L"[1023 байта"},
        {1024, L"[1.00 КБ"},
        {1048575, L"[1024.00 КБ"},
        {1048576, L"[1.00 МБ"},
        {5ULL * 1073741824, L"[5.00 ГБ"},
        {0xFFFFFFFFFFFFFFFFULL, L"[17179869184.00 ГБ"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(ByteSize(bytes), text) << bytes;
}

TEST(TextFormat, ClockDuration) {
    // Hours do not wrap at 24: 94989 is 26×3600 + 23×60 + 9. 0xFFFFFFFE gives 1193046 hours with
    // 1694 s left over, which is 28 min 14 s.
    const std::pair<Duration, const wchar_t*> cases[] = {
        {0, L"0:00:00"},
        {59, L"0:00:59"},
        {3600, L"1:00:00"},
        {94989, L"26:23:09"},
        {0xFFFFFFFE, L"1193046:28:14"},
        {UnknownDuration, L"??:??:??"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Clock(seconds), text) << seconds;
}

TEST(TextFormat, DurationWords) {
    // Seconds appear only below a minute, so 90 gives "1 минута". 180300 = 2×86400 + 2×3600 + 5×60
    // gives days, hours and minutes, each with its own plural form.
    const std::pair<Duration, const wchar_t*> cases[] = {
        {0, L"0 секунд"},   {45, L"45 секунд"},       {59, L"59 секунд"},
        {60, L"1 минута"},  {90, L"1 минута"},        {3660, L"1 час 1 минута"},
        {86400, L"1 день"}, {90000, L"1 день 1 час"}, {180300, L"2 дня 2 часа 5 минут"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(Words(seconds), text) << seconds;
}

TEST(TextFormat, DurationWordsAppendsButShortDurationsReplace) {
    std::wstring text = L"Осталось: ";
    FormatDurationWords(120, text);
    EXPECT_EQ(text, L"Осталось: 2 минуты");
    text = L"Осталось: ";
    FormatDurationWords(3, text);
    // Under a minute the text is replaced, so the "Осталось: " prefix is lost here.
    EXPECT_EQ(text, L"3 секунды");
}

TEST(TextFormat, BufferOutputCutsAndTerminates) {
    wchar_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    // A size of zero or below leaves the buffer untouched, and a size of one holds only the
    // terminator.
    FormatClockDuration(3600, buffer, 0);
    EXPECT_EQ(buffer[0], L'#');
    FormatClockDuration(3600, buffer, -5);
    EXPECT_EQ(buffer[0], L'#');
    FormatClockDuration(3600, buffer, 1);
    EXPECT_EQ(buffer[0], L'\0');
    EXPECT_EQ(buffer[1], L'#');
    FormatKilobytes(12345ULL * 1024, buffer, 4);
    // Four characters hold the first three of "12 345 КБ" plus the terminator.
    EXPECT_STREQ(buffer, L"12 ");
}

TEST(TextFormat, RecorderTimeRange) {
    // CalendarTime fields run year, month, day of week (Sunday is 0, as the comments here show),
    // day, hour, minute, second and milliseconds. Recorder time 0 is 1900-01-01 00:00:00 and
    // 0xFFFFFFFF is 2036-02-07 06:28:15, the two ends of an unsigned 32-bit count of seconds.
    const CalendarTime start{1900, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(SystemTimeToRecorderTime(start), 0u);
    EXPECT_EQ(RecorderTimeToSystemTime(0), start); // a Monday

    const CalendarTime end{2036, 2, 4, 7, 6, 28, 15, 0};
    EXPECT_EQ(SystemTimeToRecorderTime(end), 0xFFFFFFFFu);
    EXPECT_EQ(RecorderTimeToSystemTime(0xFFFFFFFF), end); // a Thursday
}

TEST(TextFormat, RecorderTimeRoundTripsAcrossLeapDays) {
    const CalendarTime dates[] = {
        {2000, 2, 2, 29, 23, 59, 59, 0}, {2024, 3, 2, 5, 14, 7, 9, 0},
        {2009, 3, 6, 21, 7, 5, 0, 0},    {1900, 3, 4, 1, 0, 0, 0, 0},
        {2035, 12, 1, 31, 12, 0, 0, 0},
    };
    for (const auto& date : dates) {
        // The round trip must also restore the day of week, so the conversion back computes it.
        // The dates include 2000-02-29 and days just after leap days.
        EXPECT_EQ(RecorderTimeToSystemTime(SystemTimeToRecorderTime(date)), date)
            << date.year << "-" << date.month << "-" << date.day;
    }
    CalendarTime withMillis{2024, 3, 2, 5, 14, 7, 9, 999};
    const CalendarTime dropped{2024, 3, 2, 5, 14, 7, 9, 0};
    // Recorder time counts whole seconds, so milliseconds come back as zero.
    EXPECT_EQ(RecorderTimeToSystemTime(SystemTimeToRecorderTime(withMillis)), dropped);
}

TEST(TextFormat, FileTimeCalendarMatchesThePlatformEpochs) {
    // 1970-01-01 is 11644473600 seconds after 1601-01-01.
    const CalendarTime unixEpoch{1970, 1, 4, 1, 0, 0, 0, 0};
    // File times count FileTimeUnitsPerSecond units from 1601-01-01; 1970-01-01 was a Thursday,
    // day of week 4.
    EXPECT_EQ(FileTimeToCalendar(11644473600ULL * FileTimeUnitsPerSecond), unixEpoch);
    EXPECT_EQ(CalendarToFileTime(unixEpoch), 11644473600ULL * FileTimeUnitsPerSecond);
}

TEST(TextFormat, CurrentRecorderTimeIsNow) {
    const RecorderTime now = CurrentRecorderTime();
    // Any day after this code was written and before the range ends.
    EXPECT_GT(now, SystemTimeToRecorderTime({2026, 1, 4, 1, 0, 0, 0, 0}));
}

TEST(TextFormat, RecorderDateTimeJoinsDateAndTime) {
    std::wstring text = L"replaced";
    FormatRecorderDateTime(SystemTimeToRecorderTime({2009, 3, 6, 21, 7, 5, 0, 0}), text);
    const CalendarTime t{2009, 3, 6, 21, 7, 5, 0, 0};
    // The expected text is built from the same locale helpers, so the test holds under any locale;
    // only the hour 21 is checked literally.
    EXPECT_EQ(text, LocaleShortDate(t) + L" в " + LocaleTimeNoSeconds(t));
    EXPECT_NE(text.find(L"21"), std::wstring::npos);
}

} // namespace
