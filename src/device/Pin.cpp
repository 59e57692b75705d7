/*
 * Turns a PIN's text into its 32-bit wire form, with one hexadecimal nibble per character and the
 * unused low nibbles filled with ones.
 */
#include "device/Pin.h"

namespace rovik {

namespace {

constexpr unsigned BitsPerNibble = 4;

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

} // namespace

PinValue PinValue::FromText(std::wstring_view text) {
    if (text.empty() || text.size() > PinMaxLength)
        return None();
    std::uint32_t number = 0;
    for (const wchar_t c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            break;
        // Each digit shifts the value one nibble left. For example, "1234" gives 0x1234.
        number = number << BitsPerNibble | static_cast<std::uint32_t>(digit);
    }
    const unsigned unused = BitsPerNibble * (PinMaxLength - static_cast<unsigned>(text.size()));
    // Eight characters fill all 32 bits. Returning here also avoids the shift by 32 below, which
    // would be undefined.
    if (unused == 0)
        return PinValue{number};
    // "1234" leaves 16 bits unused: 0x1234 << 16 | 0xFFFF = 0x1234FFFF.
    return PinValue{number << unused | ((std::uint32_t{1} << unused) - 1)};
}

} // namespace rovik
