/*
 * Parses a typed serial number as plain decimal digits and rejects any value the recorder cannot
 * hold.
 */
#include "device/SerialNumber.h"

namespace rovik {

namespace {
constexpr std::uint32_t LargestSerialNumber = 0xFFFF;
constexpr std::uint32_t DecimalBase = 10;
} // namespace

std::optional<std::uint16_t> SerialNumberFromText(std::wstring_view text) {
    if (text.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        value = value * DecimalBase + static_cast<std::uint32_t>(c - L'0');
        // Checking after each digit keeps value at most 655359, so the 32-bit sum never wraps;
        // leading zeros pass, and "007" gives 7.
        if (value > LargestSerialNumber)
            return std::nullopt;
    }
    if (value == 0)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace rovik
