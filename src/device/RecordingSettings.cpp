/*
 * Translates recording settings between the dialog's structs and the little-endian payloads of the
 * recorder's commands, and derives display values from them. Every function is stateless, and each
 * Encode function writes the byte layout its Decode partner reads.
 */
#include "device/RecordingSettings.h"

#include "base/ByteOrder.h"

#include <cmath>

namespace rovik {

namespace {

// The hardware variants above this one use the wide gain scale.
constexpr std::uint8_t PlainGainVariantMax = 3;
// ThresholdDb divides by the step and subtracts the floor: threshold 0 gives -31 dB, and
// ThresholdMax 1023 gives 31 - 31 = 0 dB.
constexpr std::uint32_t ThresholdStep = 32;
constexpr int ThresholdDbFloor = 31;
constexpr double DecibelsPerDecade = 20.0;

} // namespace

unsigned BytesPerSample(unsigned encoding) {
    return encoding < EncodingTable.size() ? EncodingTable[encoding].bytesPerSample : 1;
}

GainScale GainScaleFor(std::uint8_t hardwareVariant) {
    return hardwareVariant > PlainGainVariantMax ? WideGainScale : PlainGainScale;
}

std::optional<std::uint32_t> MaxRingDuration(unsigned encoding, unsigned sampleRate, bool mono) {
    if (sampleRate >= SampleRateTable.size())
        return std::nullopt;
    // The divisor is never zero, because every table rate is non-zero and BytesPerSample gives at
    // least 1. Example: rate index 7 (96000), encoding 1 (3 bytes), stereo gives 576000 bytes/s,
    // and 2147483648 / 576000 = 3728 s.
    const std::uint64_t bytesPerSecond =
        std::uint64_t{SampleRateTable[sampleRate]} * BytesPerSample(encoding) * (mono ? 1 : 2);
    return static_cast<std::uint32_t>(RingByteLimit / bytesPerSecond);
}

int ThresholdDb(std::uint32_t threshold) {
    return static_cast<int>(threshold / ThresholdStep) - ThresholdDbFloor;
}

int LevelToDb(std::uint16_t level) {
    // log10(0) would be minus infinity, so a zero level maps to 0 dB; 65535 gives trunc(96.33) =
    // 96.
    if (level == 0)
        return 0;
    return static_cast<int>(std::trunc(DecibelsPerDecade * std::log10(static_cast<double>(level))));
}

GainPayload EncodeGain(const GainSettings& gain) {
    return {static_cast<std::uint8_t>(gain.left), static_cast<std::uint8_t>(gain.right),
            gain.manual ? GainModeManual : GainModeAutomatic};
}

GainSettings DecodeGain(const GainPayload& bytes) {
    // The int8 cast turns bytes above 127 negative, so 0xEE reads as -18 dB, the wide scale's
    // minimum; only mode byte 0 reads as manual.
    return {static_cast<std::int8_t>(bytes[0]), static_cast<std::int8_t>(bytes[1]),
            bytes[2] == GainModeManual};
}

InputLevels DecodeLevels(const LevelsPayload& bytes) {
    return {LevelToDb(LoadLe16(&bytes[0])), LevelToDb(LoadLe16(&bytes[2]))};
}

AcousticStartPayload EncodeAcousticStart(const AcousticStart& start) {
    AcousticStartPayload out{};
    StoreLe16(&out[0], start.threshold);
    StoreLe16(&out[2], start.offDelay);
    out[4] = start.enabled ? 1 : 0;
    return out;
}

AcousticStart DecodeAcousticStart(const AcousticStartPayload& bytes) {
    return {LoadLe16(&bytes[0]), LoadLe16(&bytes[2]), bytes[4] != 0};
}

std::uint16_t DecodeAcousticLevel(const AcousticLevelPayload& bytes) {
    return LoadLe16(&bytes[0]);
}

SourcesPayload EncodeSources(const SourceSettings& sources) {
    return {sources.left, sources.right, sources.mono ? ChannelCountMono : ChannelCountStereo};
}

SourceSettings DecodeSources(const SourcesPayload& bytes) {
    // Any channel-count byte other than 1 reads as stereo.
    return {bytes[0], bytes[1], bytes[2] == ChannelCountMono};
}

RingPayload EncodeRing(const RingSettings& ring) {
    RingPayload out{};
    StoreLe32(&out[0], ring.duration);
    out[4] = ring.enabled ? 1 : 0;
    return out;
}

RingSettings DecodeRing(const RingPayload& bytes) {
    return {LoadLe32(&bytes[0]), bytes[4] != 0};
}

} // namespace rovik
