#pragma once

// The recorder's recording settings as the settings dialog sees them, their wire
// payloads (commands 0x08 to 0x15 and 0x23 to 0x26) and the values derived from them.

#include <array>
#include <cstdint>
#include <optional>

namespace rovik {

// Signal sources of one channel; the same bits describe the sources in recordings.
using SourceMask = std::uint8_t;
constexpr SourceMask SourceInternalMic = 0x01;
constexpr SourceMask SourceExternalMic1 = 0x02;
constexpr SourceMask SourceExternalMic2 = 0x04;
constexpr SourceMask SourceLineIn1 = 0x08;
constexpr SourceMask SourceLineIn2 = 0x10;
// The sources' names, one for each bit from the lowest.
inline constexpr const wchar_t* SourceNames[] = {
    L"Внутренний микрофон", L"Внешний микрофон 1", L"Внешний микрофон 2",
    L"Линейный вход 1",     L"Линейный вход 2",
};

struct GainSettings {
    std::int32_t left = 0;  // dB
    std::int32_t right = 0; // dB
    bool manual = false;    // false: automatic gain control
    bool operator==(const GainSettings&) const = default;
};

struct SourceSettings {
    SourceMask left = 0;
    SourceMask right = 0;
    bool mono = false;
    bool operator==(const SourceSettings&) const = default;
};

struct AcousticStart {
    std::uint32_t threshold = 0; // 0..1023
    std::uint32_t offDelay = 0;  // seconds, 10..600
    bool enabled = false;
    bool operator==(const AcousticStart&) const = default;
};

struct RingSettings {
    std::uint32_t duration = 0; // seconds
    bool enabled = false;
    bool operator==(const RingSettings&) const = default;
};

struct RecordingSettings {
    GainSettings gain;
    SourceSettings sources;
    AcousticStart acousticStart;
    RingSettings ring;
    unsigned encoding = 0;
    unsigned sampleRate = 0; // index into SampleRateTable
    bool watermarks = false;
    bool autoDetect = false;
    bool operator==(const RecordingSettings&) const = default;
};

// The two input levels in dB, as ReadLevels gives them.
struct InputLevels {
    int left = 0;
    int right = 0;
};

constexpr std::array<std::uint32_t, 8> SampleRateTable = {8000,  11025, 16000, 22050,
                                                          32000, 44100, 48000, 96000};

struct EncodingInfo {
    const wchar_t* text;
    unsigned bytesPerSample;
};
constexpr std::array<EncodingInfo, 4> EncodingTable = {{
    {L"ИКМ 16 бит", 2},
    {L"ИКМ 24 бита", 3},
    {L"А-закон 8 бит", 1},
    {L"Мю-закон 8 бит", 1},
}};
// An encoding index beyond the table counts as one byte per sample.
unsigned BytesPerSample(unsigned encoding);

// The acoustic-start threshold and level scale.
constexpr std::uint32_t ThresholdMax = 1023;
constexpr std::uint32_t OffDelayMin = 10;
constexpr std::uint32_t OffDelayMax = 600;

// The gain slider range, chosen by the recorder's hardware variant.
struct GainScale {
    int min;
    int max;
};
constexpr GainScale WideGainScale{-18, 41};
constexpr GainScale PlainGainScale{0, 59};
GainScale GainScaleFor(std::uint8_t hardwareVariant);

// A ring recording never grows past this many bytes.
constexpr std::uint64_t RingByteLimit = 2'147'483'648ULL;
// The longest ring, in seconds, for the encoding, sample-rate index and mono flag;
// none when the sample-rate index lies beyond SampleRateTable.
std::optional<std::uint32_t> MaxRingDuration(unsigned encoding, unsigned sampleRate, bool mono);

// Threshold 0..1023 in dB: threshold / 32 - 31.
int ThresholdDb(std::uint32_t threshold);
// A raw 16-bit input level in dB: trunc(20 log10 v), 0 for 0.
int LevelToDb(std::uint16_t level);

// Wire payloads, little-endian.
using GainPayload = std::array<std::uint8_t, 3>;
using LevelsPayload = std::array<std::uint8_t, 4>;
using AcousticStartPayload = std::array<std::uint8_t, 5>;
using AcousticLevelPayload = std::array<std::uint8_t, 2>;
using SourcesPayload = std::array<std::uint8_t, 3>;
using RingPayload = std::array<std::uint8_t, 5>;

// The gain-mode byte written for automatic gain; any non-zero byte reads as automatic.
constexpr std::uint8_t GainModeManual = 0;
constexpr std::uint8_t GainModeAutomatic = 3;
constexpr std::uint8_t ChannelCountMono = 1;
constexpr std::uint8_t ChannelCountStereo = 2;

GainPayload EncodeGain(const GainSettings& gain);
GainSettings DecodeGain(const GainPayload& bytes);
InputLevels DecodeLevels(const LevelsPayload& bytes);
AcousticStartPayload EncodeAcousticStart(const AcousticStart& start);
AcousticStart DecodeAcousticStart(const AcousticStartPayload& bytes);
std::uint16_t DecodeAcousticLevel(const AcousticLevelPayload& bytes);
SourcesPayload EncodeSources(const SourceSettings& sources);
SourceSettings DecodeSources(const SourcesPayload& bytes);
RingPayload EncodeRing(const RingSettings& ring);
RingSettings DecodeRing(const RingPayload& bytes);

} // namespace rovik
