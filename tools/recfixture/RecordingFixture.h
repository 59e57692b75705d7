#pragma once

// Builds recordings the way the recorder writes them, in memory: PCM, A-law and
// µ-law WAVE files with the "rvk5" metadata chunk, ring recordings with their
// 80-byte header, unfinished recordings. Tests, fuzz seeds, benchmarks and the
// rovik-recfixture program share it.

#include "recordings/RecordingFormat.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rovik::fixture {

enum class AudioPattern {
    Tone,    // a 440 Hz tone
    Counter, // byte i of the audio area is a function of i alone, distinct over short runs
};

struct ExtraChunk {
    std::uint32_t id = 0;
    std::string body;
};

struct RecordingRecipe {
    std::uint16_t formatTag = FormatTagPcm;
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 8000;
    std::uint16_t bitsPerSample = 16;
    // 16, or 18 with a zero cbSize after the format block.
    std::uint32_t formatChunkSize = 16;
    std::uint32_t frames = 8000;
    AudioPattern pattern = AudioPattern::Tone;

    // The "rvk5" chunk; absent when not set. Its size is what fills the
    // 80-byte header: 28 bytes after a 16-byte format chunk, 26 after 18.
    std::optional<RecordingMetadata> metadata;

    // A ring recording: the audio area is stored rotated so that the oldest
    // audio begins at this byte position (80 … file size). Needs metadata; the
    // ring flag and the stored ring start are set from it.
    std::optional<std::uint32_t> ringStart;

    // RIFF size 0 (and "data" size 0), as a recording cut off by power loss leaves it.
    bool unfinished = false;
    // Chunks between the metadata and "data".
    std::vector<ExtraChunk> extraChunks;
    // A "data" size other than the audio's length.
    std::optional<std::uint32_t> dataSize;
};

// The audio area of a recipe in time order (before any ring rotation).
std::string AudioBytes(const RecordingRecipe& recipe);
// The whole file.
std::string BuildRecording(const RecordingRecipe& recipe);

// Metadata with the given start (local wall clock) and fields.
RecordingMetadata MakeMetadata(int year, int month, int day, int hour, int minute, int second,
                               std::uint16_t serialNumber, std::uint16_t parameters,
                               std::uint8_t sourceLeft, std::uint8_t sourceRight);

// G.711 encoders of a 16-bit sample.
std::uint8_t EncodeALaw(std::int16_t sample);
std::uint8_t EncodeMuLaw(std::int16_t sample);

} // namespace rovik::fixture
