#include "base/TextFormat.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace rovik;

namespace {

constexpr LCID RussianLocale = 0x0419;

// The test environment runs Wine under the Russian locale; elsewhere the exact
// texts differ and only the shape is checked by the portable tests.
TEST(LocaleTextWin32, RussianDatesAndTimes) {
    if (GetUserDefaultLCID() != RussianLocale)
        GTEST_SKIP() << "not running under the Russian locale";
    std::wstring text;
    FormatRecorderDateTime(SystemTimeToRecorderTime({2009, 3, 6, 21, 7, 5, 0, 0}), text);
    // Windows writes the hour without a leading zero, Wine with one.
    EXPECT_TRUE(text == L"21.03.2009 в 7:05" || text == L"21.03.2009 в 07:05") << text;

    wchar_t buffer[80];
    FormatDateTime(CalendarToFileTime({2024, 3, 2, 5, 14, 7, 9, 0}), buffer, 80);
    EXPECT_STREQ(buffer, L"05.03.2024 14:07");
}

} // namespace
