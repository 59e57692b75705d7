/*
 * Builds a recording file in memory from a RecordingRecipe. AudioBytes renders the audio area in
 * time order, either as a tone through PutSample or as a byte counter. BuildRecording wraps that
 * audio in RIFF/WAVE with a format chunk, an optional metadata chunk sized to fill the header up
 * to the "data" ID, any extra chunks and the "data" chunk. For a ring recording the audio is
 * rotated after rendering, and the ring flag and stored ring start go into the metadata.
 * MakeMetadata packs a wall-clock start into DOS date and time words.
 */
#include "RecordingFixture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rovik::fixture {

namespace {

constexpr double ToneFrequency = 440.0;
constexpr double ToneAmplitude = 0.5;
constexpr double Pi = 3.14159265358979323846;
// DOS dates count years from 1980 in the top seven bits.
constexpr std::uint32_t DosYearBase = 1980;

// Low byte first: 0x11223344 appends 44 33 22 11.
void PutLe32(std::string& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void PutId(std::string& out, std::uint32_t id) {
    PutLe32(out, id);
}

// Turns a value in about -1..1 into one sample; A-law and µ-law ignore bitsPerSample and write one
// byte.
void PutSample(std::string& out, const RecordingRecipe& recipe, double value) {
    const auto s16 = static_cast<std::int16_t>(std::lround(value * 32767.0));
    switch (recipe.formatTag) {
    case FormatTagALaw:
        out += static_cast<char>(EncodeALaw(s16));
        return;
    case FormatTagMuLaw:
        out += static_cast<char>(EncodeMuLaw(s16));
        return;
    default:
        break;
    }
    switch (recipe.bitsPerSample) {
    case 8:
        // 8-bit PCM is unsigned with 128 as silence: 0.5 gives 128 + lround(63.5) = 192.
        out += static_cast<char>(static_cast<std::uint8_t>(128 + std::lround(value * 127.0)));
        return;
    case 24: {
        const auto v = static_cast<std::int32_t>(std::lround(value * 8388607.0));
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>((v >> 16) & 0xFF);
        return;
    }
    case 32:
        PutLe32(out, static_cast<std::uint32_t>(
                         static_cast<std::int32_t>(std::lround(value * 2147483647.0))));
        return;
    // With 12 bits, 12 / 8 gives one byte, the low byte of s16 only.
    default:
        // Any other width: 16-bit samples padded or cut to the width.
        for (std::uint16_t i = 0; i < recipe.bitsPerSample / 8; ++i)
            out +=
                static_cast<char>(i < 2 ? (static_cast<std::uint16_t>(s16) >> (8 * i)) & 0xFF : 0);
    }
}

} // namespace

// The magnitude is clipped to 32635 and biased by 0x84, so the exponent is the highest set bit
// from bit 14 down to bit 7, less 7. The byte is complemented: 0 gives 0x84, exponent 0, mantissa
// 0, result 0xFF.
std::uint8_t EncodeMuLaw(std::int16_t sample) {
    constexpr int Bias = 0x84;
    constexpr int Clip = 32635;
    int value = sample;
    const int sign = value < 0 ? 0x80 : 0;
    if (value < 0)
        value = -value;
    if (value > Clip)
        value = Clip;
    value += Bias;
    int exponent = 7;
    for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (value >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign | exponent << 4 | mantissa));
}

std::uint8_t EncodeALaw(std::int16_t sample) {
    int value = sample >> 3; // 13-bit magnitude
    int sign = 0x80;
    // Negative values take the one's-complement magnitude and a clear sign bit: -8 gives -1 here,
    // then 0.
    if (value < 0) {
        sign = 0;
        value = -value - 1;
    }
    int exponent = 0;
    // Segment thresholds 0x1F, 0x3F, 0x7F and so on; the exponent stops at 7.
    for (int limit = 0x1F; value > limit && exponent < 7; limit = limit << 1 | 1)
        ++exponent;
    if (value > 0xFFF)
        value = 0xFFF;
    // Segment 0 shifts by one like segment 1, so 0..31 spreads over the 16 mantissa steps. Even
    // bits are inverted by the 0x55, so 0 encodes to 0xD5.
    const int mantissa = exponent == 0 ? (value >> 1) & 0x0F : (value >> exponent) & 0x0F;
    return static_cast<std::uint8_t>((sign | exponent << 4 | mantissa) ^ 0x55);
}

std::string AudioBytes(const RecordingRecipe& recipe) {
    std::string audio;
    // Two channels of 16 bits give 4 bytes per frame.
    const std::uint32_t bytesPerFrame =
        recipe.channels * recipe.bitsPerSample / static_cast<std::uint32_t>(BitsPerByte);
    const std::uint64_t total = static_cast<std::uint64_t>(recipe.frames) * bytesPerFrame;
    audio.reserve(total);
    if (recipe.pattern == AudioPattern::Counter) {
        // A 251-byte cycle (prime) never lines up with frame sizes, so a block
        // taken from the wrong place shows.
        for (std::uint64_t i = 0; i < total; ++i)
            audio += static_cast<char>((i * 7 + i / 251) % 251);
        return audio;
    }
    // A zero rate would divide by zero, so the tone is then computed at 8000 Hz.
    const double rate = recipe.sampleRate == 0 ? 8000.0 : recipe.sampleRate;
    for (std::uint32_t frame = 0; frame < recipe.frames; ++frame) {
        for (std::uint16_t channel = 0; channel < recipe.channels; ++channel) {
            // The right channel an octave up, so that the channels differ.
            const double value =
                ToneAmplitude * std::sin(2.0 * Pi * ToneFrequency * (channel + 1) * frame / rate);
            PutSample(audio, recipe, value);
        }
    }
    // PutSample can write another count than bytesPerFrame: two 12-bit channels give 3 bytes per
    // frame but two 1-byte samples. A-law at 16 bits gives 2 bytes per frame but one sample byte.
    // The resize zero-pads or cuts to frames × bytesPerFrame.
    audio.resize(total);
    return audio;
}

RecordingMetadata MakeMetadata(int year, int month, int day, int hour, int minute, int second,
                               std::uint16_t serialNumber, std::uint16_t parameters,
                               std::uint8_t sourceLeft, std::uint8_t sourceRight) {
    RecordingMetadata metadata;
    // 2024-03-05 gives 44 << 9 | 3 << 5 | 5 = 22629.
    metadata.startDate = static_cast<std::uint16_t>((year - DosYearBase) << 9 | month << 5 | day);
    // Seconds are stored in 2-second units, so odd seconds round down: 14:07:08 gives 28672 + 224
    // + 4 = 28900.
    metadata.startTime = static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
    metadata.serialNumber = serialNumber;
    metadata.parameters = parameters;
    metadata.sourceLeft = sourceLeft;
    metadata.sourceRight = sourceRight;
    return metadata;
}

std::string BuildRecording(const RecordingRecipe& recipe) {
    // The ring start is stored in the metadata, so a ring recording without metadata is rejected
    // before any audio is built.
    if (recipe.ringStart && !recipe.metadata)
        throw std::invalid_argument("a ring recording needs metadata");
    std::string audio = AudioBytes(recipe);

    std::string body; // everything after "WAVE"
    PutId(body, FormatChunkId);
    PutLe32(body, recipe.formatChunkSize);
    WaveFormat format;
    format.formatTag = recipe.formatTag;
    format.channels = recipe.channels;
    format.samplesPerSec = recipe.sampleRate;
    format.bitsPerSample = recipe.bitsPerSample;
    format.blockAlign =
        static_cast<std::uint16_t>(recipe.channels * recipe.bitsPerSample / BitsPerByte);
    format.avgBytesPerSec = recipe.sampleRate * format.blockAlign;
    std::uint8_t formatBytes[WaveFormat::Size];
    format.Store(formatBytes);
    body.append(reinterpret_cast<const char*>(formatBytes), sizeof formatBytes);
    if (recipe.formatChunkSize > WaveFormat::Size)
        body.append(recipe.formatChunkSize - WaveFormat::Size, '\0');

    if (recipe.metadata) {
        RecordingMetadata metadata = *recipe.metadata;
        if (recipe.ringStart) {
            metadata.parameters |= ParameterRing;
            metadata.ringStart = StoredRingStart(*recipe.ringStart);
        }
        // The metadata chunk fills the header up to "data" at offset 72.
        const std::int64_t headerRoom = static_cast<std::int64_t>(RingDataIdOffset) -
                                        RiffHeaderSize - static_cast<std::int64_t>(body.size()) -
                                        ChunkHeaderSize;
        // A larger format chunk can leave less room than RecordingMetadata::Size. The chunk then
        // keeps its own size, and "data" moves past offset 72.
        const auto metadataSize =
            static_cast<std::uint32_t>(std::max<std::int64_t>(headerRoom, RecordingMetadata::Size));
        PutId(body, MetadataChunkId);
        PutLe32(body, metadataSize);
        // Bytes beyond what Store writes stay zero, padding the chunk to its size.
        std::string metadataBody(metadataSize, '\0');
        metadata.Store(reinterpret_cast<std::uint8_t*>(metadataBody.data()));
        body += metadataBody;
    }
    for (const auto& chunk : recipe.extraChunks) {
        PutId(body, chunk.id);
        PutLe32(body, static_cast<std::uint32_t>(chunk.body.size()));
        body += chunk.body;
    }

    if (recipe.ringStart) {
        // Stored rotated: the oldest audio from ringStart to the end, the newest
        // from the area's start. Frames whole in time order; the split may fall anywhere.
        const std::uint64_t split = *recipe.ringStart - RingHeaderSize;
        if (*recipe.ringStart < RingHeaderSize || split > audio.size())
            throw std::invalid_argument("ring start outside the audio area");
        const std::size_t older = audio.size() - split;
        audio = audio.substr(older) + audio.substr(0, older);
    }

    PutId(body, DataChunkId);
    // An explicit dataSize wins even over unfinished.
    PutLe32(body, recipe.dataSize.value_or(
                      recipe.unfinished ? 0 : static_cast<std::uint32_t>(audio.size())));
    body += audio;

    std::string file;
    PutId(file, RiffId);
    // The RIFF size counts "WAVE" and the body, hence the 4.
    PutLe32(file, recipe.unfinished ? 0 : static_cast<std::uint32_t>(body.size() + 4));
    PutId(file, WaveId);
    file += body;
    return file;
}

} // namespace rovik::fixture
