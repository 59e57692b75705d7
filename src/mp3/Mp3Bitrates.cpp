/*
 * Maps slider positions to bit rates from one of two tables chosen by sample rate, and predicts
 * the rate LAME writes for a request so that only rates written as asked are offered.
 */
#include "mp3/Mp3Bitrates.h"

#include <algorithm>

namespace rovik {

namespace {

// Input rates below these are written as MPEG-2.5 and MPEG-2.
constexpr std::uint32_t Mpeg2SampleRate = 16000;
constexpr std::uint32_t Mpeg1SampleRate = 32000;
constexpr std::uint32_t Mpeg25MaxBitrate = 64;
constexpr std::uint32_t Mpeg2MaxBitrate = 160;
// The one table rate MPEG-1 lacks, and where LAME puts it.
constexpr std::uint32_t BitrateMissingInMpeg1 = 144;
constexpr std::uint32_t Mpeg1NearestBitrate = 128;

constexpr std::uint32_t BitsPerByte = 8;

} // namespace

int MaxBitratePosition(std::uint32_t sampleRate) {
    // At 32000 Hz and above the 17-entry table gives 16; below it the 14-entry table gives 13.
    return sampleRate >= HighSampleRate ? static_cast<int>(HighRateBitrates.size()) - 1
                                        : static_cast<int>(LowRateBitrates.size()) - 1;
}

std::uint32_t BitrateAtPosition(std::uint32_t sampleRate, int position) {
    // For example, position 20 at 44100 Hz clamps to 16 and gives 320.
    position = std::clamp(position, 0, MaxBitratePosition(sampleRate));
    return sampleRate >= HighSampleRate ? HighRateBitrates[static_cast<std::size_t>(position)]
                                        : LowRateBitrates[static_cast<std::size_t>(position)];
}

int PositionOfBitrate(std::uint32_t sampleRate, std::uint32_t bitrate) {
    // A linear search: 144 is found only below 32 kHz (position 12), 192 only from 32 kHz on.
    for (int position = 0; position <= MaxBitratePosition(sampleRate); ++position) {
        if (BitrateAtPosition(sampleRate, position) == bitrate) {
            return position;
        }
    }
    return -1;
}

std::uint32_t EncodedBitrate(std::uint32_t sampleRate, std::uint32_t bitrate) {
    if (sampleRate < Mpeg2SampleRate) {
        // For example, 128 asked at 8000 Hz gives 64.
        return std::min(bitrate, Mpeg25MaxBitrate);
    }
    if (sampleRate < Mpeg1SampleRate) {
        return std::min(bitrate, Mpeg2MaxBitrate);
    }
    return bitrate == BitrateMissingInMpeg1 ? Mpeg1NearestBitrate : bitrate;
}

int OfferedMaxBitratePosition(std::uint32_t sampleRate) {
    int position = MaxBitratePosition(sampleRate);
    // Steps down to the first rate written as asked: at 11025 Hz the rates from 160 down to 80
    // exceed 64, so it stops at position 7; at 22050 Hz the top rate, 160, already passes.
    // Position 0 is returned unchecked.
    while (position > 0) {
        const std::uint32_t bitrate = BitrateAtPosition(sampleRate, position);
        if (EncodedBitrate(sampleRate, bitrate) == bitrate) {
            break;
        }
        --position;
    }
    return position;
}

int OfferedBitratePosition(std::uint32_t sampleRate, int position) {
    return std::clamp(position, 0, OfferedMaxBitratePosition(sampleRate));
}

std::uint64_t EstimatedMp3Size(std::uint32_t bitrate, std::uint32_t durationMs) {
    // kbit/s × ms = bits.
    return static_cast<std::uint64_t>(bitrate) * durationMs / BitsPerByte;
}

} // namespace rovik
