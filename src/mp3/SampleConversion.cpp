/*
 * Converts stored samples to 16-bit linear ones: G.711 codes are looked up in two 256-entry tables
 * that are computed at compile time from the expansion formulas, and PCM is narrowed by keeping
 * each sample's two most significant bytes. ALawToLinear and MuLawToLinear read the same tables
 * that ConvertSamples uses.
 */
#include "mp3/SampleConversion.h"

#include "base/ByteOrder.h"

#include <array>

namespace rovik {

namespace {

// G.711 code layout: sign bit, three segment bits, four mantissa bits.
constexpr std::uint8_t G711SignBit = 0x80;
constexpr std::uint8_t G711SegmentMask = 0x70;
constexpr int G711SegmentShift = 4;
constexpr std::uint8_t G711MantissaMask = 0x0F;
// A-law codes are stored with their even bits inverted.
constexpr std::uint8_t ALawEvenBits = 0x55;
// µ-law magnitudes are biased by 0x84 (33 in 14-bit units, shifted by 2).
constexpr int MuLawBias = 0x84;

// Example: 0xD5 XOR 0x55 is 0x80, so mantissa 0 and segment 0 give 8, and the set sign bit makes
// the result +8.
constexpr std::int16_t ExpandALaw(std::uint8_t code) {
    code ^= ALawEvenBits;
    int magnitude = (code & G711MantissaMask) << 4;
    const int segment = (code & G711SegmentMask) >> G711SegmentShift;
    if (segment == 0) {
        magnitude += 8;
    } else {
        magnitude += 0x108;
        magnitude <<= segment - 1;
    }
    return static_cast<std::int16_t>((code & G711SignBit) ? magnitude : -magnitude);
}

// Example: 0xFF inverts to 0x00, giving 0 + 0x84 = 132 with no shift, and 132 − 132 = 0; 0x7F
// inverts to 0x80 and also gives 0, through the sign-bit branch.
constexpr std::int16_t ExpandMuLaw(std::uint8_t code) {
    code = static_cast<std::uint8_t>(~code);
    int magnitude = ((code & G711MantissaMask) << 3) + MuLawBias;
    magnitude <<= (code & G711SegmentMask) >> G711SegmentShift;
    return static_cast<std::int16_t>((code & G711SignBit) ? MuLawBias - magnitude
                                                          : magnitude - MuLawBias);
}

using ExpansionTable = std::array<std::int16_t, 256>;

// Runs during compilation for both tables, so each conversion at run time is one index into a
// table.
constexpr ExpansionTable MakeTable(std::int16_t (*expand)(std::uint8_t)) {
    ExpansionTable table{};
    for (int code = 0; code < 256; ++code) {
        table[code] = expand(static_cast<std::uint8_t>(code));
    }
    return table;
}

constexpr ExpansionTable ALawTable = MakeTable(ExpandALaw);
constexpr ExpansionTable MuLawTable = MakeTable(ExpandMuLaw);

// Unsigned 8-bit PCM has its zero at 128.
constexpr int Pcm8Zero = 128;
constexpr int Pcm8Scale = 256;

// The two most significant bytes of a little-endian sample whose top byte is at top.
inline std::int16_t UpperBytes(const std::uint8_t* sample, int top) {
    // For 16-bit samples top is 1 and the whole sample is read; for 24-bit samples bytes 1–2 are
    // read and for 32-bit samples bytes 2–3. Dropping the low bytes of a two's-complement value
    // rounds toward negative infinity.
    return static_cast<std::int16_t>(LoadLe16(sample + top - 1));
}

void Expand(const ExpansionTable& table, const std::uint8_t* stored, std::int16_t* linear,
            std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        linear[i] = table[stored[i]];
    }
}

} // namespace

std::int16_t ALawToLinear(std::uint8_t code) {
    return ALawTable[code];
}

std::int16_t MuLawToLinear(std::uint8_t code) {
    return MuLawTable[code];
}

void ConvertSamples(const WaveFormat& format, const std::uint8_t* stored, std::int16_t* linear,
                    std::uint32_t count) {
    // The tag is checked first; for A-law and µ-law the sample width is never consulted.
    switch (format.formatTag) {
    case FormatTagALaw:
        Expand(ALawTable, stored, linear, count);
        return;
    case FormatTagMuLaw:
        Expand(MuLawTable, stored, linear, count);
        return;
    default:
        break;
    }
    switch (format.bitsPerSample) {
    case 8:
        for (std::uint32_t i = 0; i < count; ++i) {
            // Stored 0 becomes −32768, 128 becomes 0, and 255 becomes 127 × 256 = 32512.
            linear[i] = static_cast<std::int16_t>((stored[i] - Pcm8Zero) * Pcm8Scale);
        }
        break;
    case 16:
        for (std::uint32_t i = 0; i < count; ++i, stored += 2) {
            linear[i] = UpperBytes(stored, 1);
        }
        break;
    case 24:
        for (std::uint32_t i = 0; i < count; ++i, stored += 3) {
            linear[i] = UpperBytes(stored, 2);
        }
        break;
    case 32:
        for (std::uint32_t i = 0; i < count; ++i, stored += 4) {
            linear[i] = UpperBytes(stored, 3);
        }
        break;
    default:
        break;
    }
}

} // namespace rovik
