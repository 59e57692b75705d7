/*
 * Checks ConvertSamples, which turns stored 8-, 16-, 24- and 32-bit PCM and A-law and µ-law bytes
 * into 16-bit linear samples, and checks the two G.711 expanders against reference values, sign
 * symmetry and ordering. Format builds the minimal WaveFormat each case needs. Convert runs
 * ConvertSamples with a guard sample after the end, so every format case also checks that nothing
 * is written past the requested count.
 */
#include "mp3/SampleConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace rovik {
namespace {

WaveFormat Format(std::uint16_t tag, std::uint16_t bits, std::uint16_t channels = 1) {
    WaveFormat format;
    format.formatTag = tag;
    format.bitsPerSample = bits;
    format.channels = channels;
    format.samplesPerSec = 8000;
    format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    return format;
}

// The count is the byte count over the bytes per sample, so 15 bytes of 24-bit data give 5
// samples. Channels do not enter it, since interleaved samples convert one by one.
std::vector<std::int16_t> Convert(const WaveFormat& format,
                                  const std::vector<std::uint8_t>& stored) {
    const std::uint32_t count =
        static_cast<std::uint32_t>(stored.size()) / (format.bitsPerSample / 8);
    // One guard sample past the end shows that nothing beyond count is written.
    std::vector<std::int16_t> linear(count + 1, 0x5A5A);
    ConvertSamples(format, stored.data(), linear.data(), count);
    EXPECT_EQ(linear.back(), 0x5A5A);
    linear.pop_back();
    return linear;
}

TEST(SampleConversion, G711ReferenceValues) {
    struct Case {
        std::uint8_t code;
        std::int16_t muLaw;
        std::int16_t aLaw;
    };
    // Both laws keep a sign in the top bit. 0x7F and 0xFF are the two zeros of µ-law, and in A-law
    // 0x55 and 0xD5 give the smallest magnitude, 8.
    const Case cases[] = {
        {0x00, -32124, -5504}, {0x80, 32124, 5504}, {0x7F, 0, -848},       {0xFF, 0, 848},
        {0x55, -716, -8},      {0xD5, 716, 8},      {0x2A, -5372, -32256}, {0xAA, 5372, 32256},
        {0x01, -31100, -5248}, {0x7E, -8, -880},    {0xFE, 8, 880},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(MuLawToLinear(c.code), c.muLaw);
        EXPECT_EQ(ALawToLinear(c.code), c.aLaw);
    }
}

TEST(SampleConversion, G711IsSymmetricAndMonotonic) {
    // The sign bit mirrors the value; within a sign the magnitude grows with the
    // code (µ-law: stored inverted, so the negative half rises towards 0x7F; A-law
    // after undoing the even-bit inversion, so the negative half falls).
    for (int code = 0; code < 0x80; ++code) {
        const auto c = static_cast<std::uint8_t>(code);
        EXPECT_EQ(MuLawToLinear(c | 0x80), -MuLawToLinear(c)) << code;
        EXPECT_EQ(ALawToLinear(c | 0x80), -ALawToLinear(c)) << code;
        if (code > 0) {
            // Worked through: µ-law rises from 0x00 (-32124) to 0x7F (0). For A-law, code 0 reads
            // 0x55 (-8) and code 0x7F reads 0x2A (-32256), so the values fall.
            EXPECT_LT(MuLawToLinear(static_cast<std::uint8_t>(code - 1)), MuLawToLinear(c));
            EXPECT_GT(ALawToLinear(static_cast<std::uint8_t>((code - 1) ^ 0x55)),
                      ALawToLinear(static_cast<std::uint8_t>(code ^ 0x55)));
        }
    }
}

TEST(SampleConversion, EveryStoredFormat) {
    struct Case {
        const char* name;
        WaveFormat format;
        std::vector<std::uint8_t> stored;
        std::vector<std::int16_t> expected;
    };
    // PCM 8 is unsigned around 128 and shifted up a byte, so 255 gives 127 × 256 = 32512. Wider
    // PCM keeps only the top two bytes, so 0x56 0x34 0x12 gives 0x1234. In the stereo case 0x99
    // 0x01 0x00 gives 1, not 2, because the dropped byte is cut off rather than rounded.
    const Case cases[] = {
        {"pcm8", Format(FormatTagPcm, 8), {128, 0, 255, 129, 127}, {0, -32768, 32512, 256, -256}},
        {"pcm16",
         Format(FormatTagPcm, 16),
         {0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0xFF, 0xFF, 0x34, 0x12},
         {0, 32767, -32768, -1, 0x1234}},
        {"pcm24",
         Format(FormatTagPcm, 24),
         {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x56, 0x34, 0x12},
         {0x7FFF, -32768, 0, -1, 0x1234}},
        {"pcm32",
         Format(FormatTagPcm, 32),
         {0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x78, 0x56, 0x34,
          0x12},
         {0x7FFF, -32768, 0, 0x1234}},
        {"alaw",
         Format(FormatTagALaw, 8),
         {0x00, 0x55, 0xD5, 0x2A, 0xAA},
         {-5504, -8, 8, -32256, 32256}},
        {"mulaw", Format(FormatTagMuLaw, 8), {0x00, 0x80, 0x7F, 0xFF}, {-32124, 32124, 0, 0}},
        // Two channels: interleaved samples convert one by one.
        {"pcm24 stereo",
         Format(FormatTagPcm, 24, 2),
         {0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x99, 0x01, 0x00, 0x00, 0xFE, 0xFF},
         {-32768, 0x7FFF, 1, -2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Convert(c.format, c.stored), c.expected);
    }
}

TEST(SampleConversion, OnlyTheRequestedCount) {
    const std::vector<std::uint8_t> stored = {0x00, 0x80, 0x34, 0x12, 0xFF, 0x7F};
    std::vector<std::int16_t> linear(3, 7);
    // Only two of the three samples are asked for. 0x00 0x80 gives -32768 and 0x34 0x12 gives
    // 0x1234, while the third slot keeps its 7.
    ConvertSamples(Format(FormatTagPcm, 16), stored.data(), linear.data(), 2);
    EXPECT_EQ(linear, (std::vector<std::int16_t>{-32768, 0x1234, 7}));
}

} // namespace
} // namespace rovik
