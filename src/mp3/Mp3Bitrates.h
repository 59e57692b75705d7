#pragma once

// The bit rates the conversion offers, by the source's sample rate, and what
// the encoder really writes for them.

#include <array>
#include <cstdint>

namespace rovik {

// From this sample rate on the longer table applies.
constexpr std::uint32_t HighSampleRate = 32000;

// kbit/s by slider position.
constexpr std::array<std::uint32_t, 17> HighRateBitrates = {
    8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<std::uint32_t, 14> LowRateBitrates = {8,  16, 24, 32,  40,  48,  56,
                                                           64, 80, 96, 112, 128, 144, 160};

// The slider position of a fresh installation (48 kbit/s in both tables).
constexpr int DefaultBitratePosition = 5;

// The highest slider position for a sample rate: 16 or 13.
int MaxBitratePosition(std::uint32_t sampleRate);
// The bit rate of a position; a position outside the range counts as the nearest end.
std::uint32_t BitrateAtPosition(std::uint32_t sampleRate, int position);
// The position whose bit rate is bitrate, or -1 when the table has no such rate.
int PositionOfBitrate(std::uint32_t sampleRate, std::uint32_t bitrate);

// The bit rate LAME really writes when asked for bitrate at this input sample
// rate (any rate of the recorder's table). LAME moves a rate its MPEG version
// cannot carry to the nearest one it can, without a word: sources below
// 16 kHz are written as MPEG-2.5 (at most 64 kbit/s), below 32 kHz as MPEG-2
// (at most 160 kbit/s); from 32 kHz on, 144 kbit/s, which MPEG-1 lacks, becomes 128.
std::uint32_t EncodedBitrate(std::uint32_t sampleRate, std::uint32_t bitrate);

// The highest slider position the conversion offers at a sample rate: the last
// one whose bit rate the encoder writes as asked (7, that is 64 kbit/s, below
// 16 kHz; else the table's end). A rate the output would not have is never
// offered, so the estimate is the size written.
int OfferedMaxBitratePosition(std::uint32_t sampleRate);
// A stored slider position moved into the offered range.
int OfferedBitratePosition(std::uint32_t sampleRate, int position);

// Expected MP3 size in bytes: bit rate × duration / 8, in 64 bits.
std::uint64_t EstimatedMp3Size(std::uint32_t bitrate, std::uint32_t durationMs);

} // namespace rovik
