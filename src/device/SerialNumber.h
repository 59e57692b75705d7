#pragma once

// The recorder's serial number as the service staff type it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace rovik {

// The edit takes at most this many digits.
constexpr unsigned SerialNumberMaxLength = 8;

// The number a text of decimal digits gives, when it is one the recorder can
// hold: 1 to 65535. Anything else (empty, other characters, 0, a number that
// does not fit in 16 bits) gives none: cutting 70000 to its low bits would
// give the recorder 4464, a number nobody typed.
std::optional<std::uint16_t> SerialNumberFromText(std::wstring_view text);

} // namespace rovik
