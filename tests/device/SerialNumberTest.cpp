// What the service staff type as a serial number, and what reaches the recorder.

#include "device/SerialNumber.h"

#include <gtest/gtest.h>

using namespace rovik;

namespace {

TEST(SerialNumber, OnlyNumbersTheRecorderCanHoldAreTaken) {
    struct Case {
        const wchar_t* text;
        std::optional<std::uint16_t> number;
    };
    const Case cases[] = {
        {L"4464", 4464},
        {L"1", 1},
        {L"65535", 65535},
        {L"00042", 42},
        {L"", std::nullopt},
        {L"0", std::nullopt},
        {L"00000000", std::nullopt},
        {L"65536", std::nullopt}, // its low 16 bits are 0
        {L"70000", std::nullopt}, // its low 16 bits are 4464
        {L"99999999", std::nullopt},
        {L"4294971760", std::nullopt}, // 2^32 + 4464: no wrap in the reading either
        {L"12a", std::nullopt},
        {L" 12", std::nullopt},
        {L"-1", std::nullopt},
        {L"\x0661\x0662", std::nullopt}, // digits of another script
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialNumberFromText(c.text), c.number)
            << "'" << testing::PrintToString(std::wstring(c.text)) << "'";
}

} // namespace
