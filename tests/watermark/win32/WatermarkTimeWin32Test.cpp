#include "watermark/WatermarkDetector.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace rovik {
namespace {

// The program runs the C library under the Russian locale: the time stamp reads
// as the Russian short date and the time with seconds.
TEST(WatermarkTimeWin32, RussianLocaleGivesShortDateAndTimeWithSeconds) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "rus"), nullptr);
    const std::wstring morning = FormatWatermarkTime(3'446'607'900U); // 2009-03-21 07:05:00
    const std::wstring evening = FormatWatermarkTime(3'446'607'900U + 12 * 3600 + 7);
    std::setlocale(LC_ALL, previous.c_str());
    // Windows' Russian time format has no leading zero on the hour, Wine's has.
    EXPECT_TRUE(morning == L"21.03.2009 7:05:00" || morning == L"21.03.2009 07:05:00")
        << testing::PrintToString(morning);
    EXPECT_EQ(evening, L"21.03.2009 19:05:07");
}

} // namespace
} // namespace rovik
