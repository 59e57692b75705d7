// Dates under the C locale's LC_TIME, where "%x" is "02/03/01": a tool that sets a
// date form of its own language gets that instead, and only the date changes.

#include "base/Errors.h"
#include "base/TextFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace rovik;

namespace {

// Restores the unset fallback and the translator, whatever the test does.
struct FallbackGuard {
    // Runs even when an EXPECT fails partway through a test, so a fallback or translator set there
    // never leaks into later tests.
    ~FallbackGuard() {
        SetFallbackDateFormat(L"");
        SetTranslator(nullptr);
    }
};

TEST(RuntimeDate, TheFallbackReplacesOnlyTheCLocalesShortDate) {
    // The expected texts assume the C locale's "%x"; under another LC_TIME the first check would
    // differ.
    ASSERT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
    FallbackGuard guard;
    // 2009-03-21 (a Saturday) 07:05:00.
    const CalendarTime t{2009, 3, 6, 21, 7, 5, 0, 0};
    // With no fallback set, "%x" gives the C locale's month/day/two-digit-year form.
    EXPECT_EQ(FormatWithRuntimeLocale(t, L"%x %X"), L"03/21/09 07:05:00");
    const struct {
        const wchar_t* fallback;
        const wchar_t* format;
        const wchar_t* expected;
    } cases[] = {
        {L"%d.%m.%Y", L"%x %X", L"21.03.2009 07:05:00"},
        {L"%Y-%m-%d", L"%x", L"2009-03-21"},
        {L"%d.%m.%Y", L"%H:%M", L"07:05"},
    };
    // The fallback stands in only for "%x": "%X" in the first case and "%H:%M" in the last are
    // formatted as before.
    for (const auto& c : cases) {
        SetFallbackDateFormat(c.fallback);
        EXPECT_EQ(FormatWithRuntimeLocale(t, c.format), c.expected) << c.fallback << c.format;
    }
    SetFallbackDateFormat(L"%d.%m.%Y");
    // LocaleShortDate goes through the same fallback.
    EXPECT_EQ(LocaleShortDate(t), L"21.03.2009");
}

TEST(RuntimeDate, RecorderDateTimeAndMessagesFollowTheTranslator) {
    FallbackGuard guard;
    SetFallbackDateFormat(L"%Y-%m-%d");
    // Returns known translations for two texts and brackets everything else, so the brackets in
    // the output show which texts passed through the translator.
    SetTranslator([](const wchar_t* text) -> std::wstring {
        const std::wstring russian = text;
        if (russian == L"%ls в %ls")
            return L"%ls at %ls";
        if (russian == L"Ошибка чтения файла")
            return L"Cannot read the file";
        return L"[" + russian + L"]";
    });
    std::wstring text;
    FormatRecorderDateTime(SystemTimeToRecorderTime({2009, 3, 6, 21, 7, 5, 0, 0}), text);
    // The joining format is translated too, so the separator becomes " at " while the date uses
    // the fallback.
    EXPECT_EQ(text, L"2009-03-21 at 07:05");
    // The text for the failed operation is translated, and the quoted file name is appended after
    // it.
    EXPECT_EQ(FileException(FileOperation::Read, L"a.wav", 0).Message(),
              L"Cannot read the file \"a.wav\"");
    EXPECT_EQ(FormattedException(L"%ls: %d", L"x", 5).Message(), L"[x: 5]");
    EXPECT_EQ(TextException(L"Фраза").Message(), L"[Фраза]");
}

TEST(RuntimeDate, TranslatedNounsTakeTheSingularForOneOnly) {
    FallbackGuard guard;
    SetTranslator([](const wchar_t* text) -> std::wstring {
        const std::wstring russian = text;
        if (russian == L"час")
            return L"hour";
        if (russian == L"часа" || russian == L"часов")
            return L"hours";
        if (russian == L"минута")
            return L"minute";
        if (russian == L"минуты" || russian == L"минут")
            return L"minutes";
        return russian;
    });
    // Russian says "21 час", "2 минуты": English forms go by one or not one.
    const struct {
        Duration seconds;
        const wchar_t* expected;
    } cases[] = {
        {21 * 3600 + 60, L"21 hours 1 minute"},
        {3600 + 2 * 60, L"1 hour 2 minutes"},
        {5 * 3600 + 21 * 60, L"5 hours 21 minutes"},
    };
    // 21×3600+60 is 21 h 1 min. Russian uses "час" with 21, which would translate to "hour", yet
    // "hours" is expected. With a translator set, the form is therefore chosen by whether the
    // count is one, not by the Russian rule.
    for (const auto& c : cases) {
        std::wstring text;
        FormatDurationWords(c.seconds, text);
        EXPECT_EQ(text, c.expected);
    }
    // Without a translator the Russian rule returns, giving "21 час".
    SetTranslator(nullptr);
    std::wstring text;
    FormatDurationWords(21 * 3600 + 60, text);
    EXPECT_EQ(text, L"21 час 1 минута");
}

} // namespace
