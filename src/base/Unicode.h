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

// A POSIX file name is bytes, not always valid UTF-8. These two keep every name
// openable: valid UTF-8 decodes as usual, each byte of an invalid sequence
// becomes the lone surrogate U+DC80..U+DCFF, and PathToNative turns those back
// into the same bytes, so that the bytes survive the program's wide strings.
std::wstring PathFromNative(std::string_view bytes);
std::string PathToNative(std::wstring_view path);

} // namespace rovik
