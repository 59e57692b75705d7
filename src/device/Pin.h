#pragma once

// The recorder's PIN code: up to 8 decimal digits as text, a 32-bit value on the wire.

#include <cstdint>
#include <string_view>

namespace rovik {

constexpr unsigned PinMaxLength = 8;

// What the manager and rovik say when the recorder refuses a PIN.
inline constexpr const wchar_t* WrongPinText = L"Неправильный ПИН-код.";

// The 32-bit wire form of a PIN: one nibble per character, the first in the
// most significant nibble, unused low nibbles 0xF. 0xFFFFFFFF means no PIN.
struct PinValue {
    static constexpr std::uint32_t NoPinWire = 0xFFFFFFFF;

    std::uint32_t wire = NoPinWire;

    static constexpr PinValue None() { return PinValue{}; }
    // An empty text or one longer than PinMaxLength gives no PIN. The text is read
    // as hexadecimal up to its first non-hexadecimal character.
    static PinValue FromText(std::wstring_view text);

    bool IsNone() const { return wire == NoPinWire; }
    bool operator==(const PinValue&) const = default;
};

} // namespace rovik
