#pragma once

// The recorder's fragile watermark: how a frame is laid out in the least
// significant bits of the samples, how those bits are scrambled, and the CRC
// that protects a frame's window. The detector and the embedder both take
// every constant from here, so that they cannot disagree.

#include <array>
#include <cstddef>
#include <cstdint>

namespace rovik {

// --- Scrambler --------------------------------------------------------------
//
// The recorder scrambles the least significant bit of every sample with a
// self-synchronising scrambler. With s[n] the stored bit of sample n and d[n]
// the frame (or plain audio) bit behind it:
//
//     s[n] = d[n] ^ s[n - 1 - ScramblerTapShort] ^ s[n - 1 - ScramblerTapLong]
//     d[n] = s[n] ^ s[n - 1 - ScramblerTapShort] ^ s[n - 1 - ScramblerTapLong]
//
// that is the polynomial 1 + x^-18 + x^-23. The history register holds the
// stored bits of the last 32 samples, bit i being the bit of the sample i + 1
// samples back. Before the first sample of a recording it holds
// ScramblerInitialHistory; since the descrambler only looks back, a wrong
// history spoils no more than the first ScramblerTapLong + 1 samples.

// The two taps, as bit numbers in the history register.
constexpr unsigned ScramblerTapShort = 17;
constexpr unsigned ScramblerTapLong = 22;
// The history register before the first sample of the data.
constexpr std::uint32_t ScramblerInitialHistory = 0x2C9B5E13;

static_assert(ScramblerTapShort != ScramblerTapLong && ScramblerTapShort < 32 &&
              ScramblerTapLong < 32);

// The output bit for stored bit b with history h (before b is shifted in).
constexpr std::uint32_t ScramblerFeedback(std::uint32_t history) {
    return ((history >> ScramblerTapShort) ^ (history >> ScramblerTapLong)) & 1U;
}

// The descrambler, one stored bit at a time.
class Descrambler {
public:
    explicit Descrambler(std::uint32_t history = ScramblerInitialHistory) : history_(history) {}
    // The frame bit behind a stored bit.
    std::uint32_t Next(std::uint32_t stored) {
        const std::uint32_t out = (stored ^ ScramblerFeedback(history_)) & 1U;
        history_ = (history_ << 1) | (stored & 1U);
        return out;
    }

private:
    std::uint32_t history_;
};

// The scrambler the recorder runs, one frame bit at a time.
class Scrambler {
public:
    explicit Scrambler(std::uint32_t history = ScramblerInitialHistory) : history_(history) {}
    // The stored bit for a frame bit.
    std::uint32_t Next(std::uint32_t bit) {
        const std::uint32_t stored = (bit ^ ScramblerFeedback(history_)) & 1U;
        history_ = (history_ << 1) | stored;
        return stored;
    }

private:
    std::uint32_t history_;
};

// --- Frame ------------------------------------------------------------------

// The eight identifier bytes of the Ровик-15 (no terminating zero in frames).
constexpr std::size_t WatermarkIdLength = 8;
using WatermarkId = std::array<char, WatermarkIdLength>;
constexpr WatermarkId ModelWatermarkId = {'R', 'O', 'V', 'I', 'K', '-', '1', '5'};

// A frame's samples, each carrying one bit (bit 0 of the sample's first byte).
constexpr std::uint32_t FrameFlag = 0x7E;
constexpr std::uint32_t FrameFlagSamples = 8;
constexpr std::uint32_t FramePayloadBytes = 21;
constexpr std::uint32_t FramePayloadFirstSample = FrameFlagSamples;
constexpr std::uint32_t FrameCrcFirstSample = FramePayloadFirstSample + FramePayloadBytes * 8;
constexpr std::uint32_t FrameCrcSamples = 16;
constexpr std::uint32_t FrameSamples = FrameCrcFirstSample + FrameCrcSamples;
static_assert(FrameCrcFirstSample == 176 && FrameSamples == 192);

// Payload layout (numbers little-endian); bytes 0-2 carry nothing we read.
constexpr std::size_t PayloadFrameNumberOffset = 3;
constexpr std::size_t PayloadTimeOffset = 7;
constexpr std::size_t PayloadIdOffset = 11;
constexpr std::size_t PayloadNumberOffset = 19;
static_assert(PayloadNumberOffset + 2 == FramePayloadBytes);

using FramePayload = std::array<std::uint8_t, FramePayloadBytes>;

// A frame starts every window; the window is what its CRC covers.
constexpr std::uint32_t WatermarkWindowSamples8 = 512; // 8-bit samples
constexpr std::uint32_t WatermarkWindowSamples = 256;  // 16- and 24-bit samples
constexpr std::uint32_t MaxSampleWidth = 3;
constexpr std::uint32_t MaxWatermarkWindow = WatermarkWindowSamples * MaxSampleWidth;

// The window in bytes for a sample width of 1, 2 or 3 bytes.
constexpr std::uint32_t WatermarkWindowBytes(std::uint32_t sampleWidth) {
    return sampleWidth == 1 ? WatermarkWindowSamples8 : WatermarkWindowSamples * sampleWidth;
}
static_assert(WatermarkWindowBytes(1) == 512 && WatermarkWindowBytes(2) == 512 &&
              WatermarkWindowBytes(3) == 768);

// --- CRC --------------------------------------------------------------------

// CRC-16/XMODEM (polynomial 0x1021, initial 0, not reflected, no final XOR),
// continued from crc.
std::uint16_t Crc16Xmodem(const std::uint8_t* data, std::size_t size, std::uint16_t crc = 0);

} // namespace rovik
