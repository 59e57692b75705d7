#pragma once

// Conversions between the program's wide strings and UTF-8 (file names on POSIX,
// terminal output of the rovik tool, JSON). wchar_t is UTF-16 on Windows and
// UTF-32 elsewhere; both are handled.

#include <string>
#include <string_view>

namespace rovik {

std::string ToUtf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring FromUtf8(std::string_view text);

} // namespace rovik
