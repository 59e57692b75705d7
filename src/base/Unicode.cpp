/*
 * Converts between the program's wide strings and UTF-8 in both directions. With a 16-bit wchar_t,
 * surrogate pairs are joined on the way out and built on the way in; with a wider wchar_t, each
 * unit is taken as a code point. ToUtf8 encodes each code point through AppendUtf8. FromUtf8 and
 * PathFromNative share the decoder DecodeUtf8 and differ only in their callback for invalid input:
 * FromUtf8 writes one U+FFFD for the whole bad sequence, while PathFromNative maps a single byte
 * to U+DC80..U+DCFF. PathToNative turns those escape units back into their raw bytes and encodes
 * the text between them.
 */
#include "base/Unicode.h"

#include <cstdint>

namespace rovik {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;
constexpr char32_t MaxCodePoint = 0x10FFFF;

bool IsHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}
bool IsSurrogate(char32_t c) {
    return IsHighSurrogate(c) || IsLowSurrogate(c);
}

void AppendUtf8(std::string& out, char32_t c) {
    // UTF-8 cannot carry values past U+10FFFF or lone surrogates, so they become U+FFFD.
    // PathToNative therefore takes its escape units out before any text reaches here.
    if (c > MaxCodePoint || IsSurrogate(c))
        c = ReplacementCharacter;
    // Example: U+00E9 is below 0x800, so it becomes 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendWide(std::wstring& out, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        // Example: U+1F600 minus 0x10000 is 0xF600, giving the pair 0xD800+0x3D = 0xD83D and
        // 0xDC00+0x200 = 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (c >> 10));
            out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
            return;
        }
    }
    out += static_cast<wchar_t>(c);
}

} // namespace

std::string ToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            c &= 0xFFFF;
            // Only a high surrogate directly followed by a low one is joined. An unpaired
            // surrogate goes on alone, and AppendUtf8 replaces it.
            if (IsHighSurrogate(c) && i + 1 < text.size()) {
                char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
                if (IsLowSurrogate(low)) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        AppendUtf8(out, c);
    }
    return out;
}

namespace {

// Adding a byte from 0x80..0xFF to this base gives the escape units U+DC80..U+DCFF. Bytes below
// 0x80 are always valid, so they never need escaping.
constexpr char32_t EscapedByteBase = 0xDC00;
constexpr unsigned char FirstEscapedByte = 0x80;

// Decodes UTF-8; an invalid sequence goes to invalid(out, bytes) with the bytes
// it spans, which appends what stands for them.
template <typename Invalid> std::wstring DecodeUtf8(std::string_view text, Invalid invalid) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte or a byte from 0xF8 up cannot start a sequence. It is reported
            // on its own.
            i += invalid(out, text.substr(i, 1));
            continue;
        }
        size_t j = 1;
        // The loop stops early at the end of the text or at a byte that is not a continuation
        // byte. j then counts the bytes read including the lead, and j <= extra means the sequence
        // was cut short.
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= text.size())
                break;
            const auto next = static_cast<std::uint8_t>(text[i + j]);
            if ((next & 0xC0) != 0x80)
                break;
            c = (c << 6) | (next & 0x3F);
        }
        // Rejects overlong forms (C0 80 decodes to 0, below the 0x80 minimum), values past
        // U+10FFFF, and encoded surrogates. The callback receives all j bytes the sequence
        // spanned.
        if (j <= static_cast<size_t>(extra) || c < minimum || c > MaxCodePoint || IsSurrogate(c)) {
            i += invalid(out, text.substr(i, j));
            continue;
        }
        AppendWide(out, c);
        i += j;
    }
    return out;
}

} // namespace

std::wstring FromUtf8(std::string_view text) {
    return DecodeUtf8(text, [](std::wstring& out, std::string_view bytes) {
        AppendWide(out, ReplacementCharacter);
        return bytes.size();
    });
}

std::wstring PathFromNative(std::string_view bytes) {
    // Only the first byte is escaped: the next one may begin a valid sequence.
    return DecodeUtf8(bytes, [](std::wstring& out, std::string_view invalid) {
        // The escape unit for the first byte is appended, and one byte is consumed.
        out += static_cast<wchar_t>(EscapedByteBase + static_cast<unsigned char>(invalid[0]));
        return std::size_t{1};
    });
}

std::string PathToNative(std::wstring_view path) {
    std::string out;
    out.reserve(path.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<char32_t>(path[i]);
        // Units outside U+DC80..U+DCFF are ordinary text and are collected into the run encoded
        // later.
        if (c < EscapedByteBase + FirstEscapedByte || c > EscapedByteBase + 0xFF)
            continue;
        // The run before the escape is encoded first, then the escape is written as the single
        // byte it stands for.
        out += ToUtf8(path.substr(start, i - start));
        out += static_cast<char>(c - EscapedByteBase);
        start = i + 1;
    }
    // Encodes whatever follows the last escape, or the whole path when there was none.
    out += ToUtf8(path.substr(start));
    return out;
}

} // namespace rovik
