#pragma once

// Writes recordings the way the recorder does when watermarks are on: a frame at
// the start of every window, with running frame numbers and time stamps, and the
// least significant bit of every sample scrambled. It can also spoil them the
// ways an edit would, so that tests and demos know what the detector must find.

#include "base/TextFormat.h"
#include "watermark/WatermarkScheme.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rovik::wmembed {

enum class Audio {
    Silence, // every sample 0
    Tone,    // a 440 Hz sine at a quarter of full scale
    Noise,   // white noise at a quarter of full scale
};

// Data bytes [position, position + length) of the unedited recording are cut out.
struct Cut {
    std::uint32_t position = 0;
    std::uint32_t length = 0;
};
// Bit `bit` of the data byte at `position` (of the written file) is flipped.
struct Flip {
    std::uint32_t position = 0;
    std::uint32_t bit = 7;
};
// From window `window` on, frame numbers run `jump` higher (audio from elsewhere).
struct Splice {
    std::uint32_t window = 0;
    std::uint32_t jump = 0;
};

struct EmbedOptions {
    std::uint32_t bitsPerSample = 16; // 8, 16 or 24
    std::uint32_t channels = 1;
    std::uint32_t sampleRate = 8000;
    std::uint32_t dataBytes = 0; // audio bytes of the unedited recording
    Audio audio = Audio::Silence;
    bool frames = true; // false: plain audio without a watermark
    std::uint32_t firstFrameNumber = 1;
    RecorderTime startTime = 3'446'607'900U; // 2009-03-21 07:05:00
    std::uint16_t number = 15001;
    WatermarkId id = ModelWatermarkId;
    // The "rvk5" metadata chunk (80-byte header) or a plain 44-byte header.
    bool metadata = true;
    // A ring recording: the file position where the oldest audio begins (even,
    // 80 up to 80 + dataBytes), or 0 for a ring recording that never wrapped.
    // The audio before the seam is one lap newer than the audio behind it.
    std::optional<std::uint32_t> ringStart;
    // false: the metadata names ringStart but the audio is written in one lap.
    bool wrapRing = true;

    std::vector<Cut> cuts;   // not with a wrapped ring
    std::vector<Flip> flips; // applied last
    std::vector<Splice> splices;
    std::vector<std::uint32_t> foreignWindows; // these frames carry foreignId
    WatermarkId foreignId = {'R', 'O', 'V', 'I', 'K', '-', '1', '6'};
};

struct EmbedResult {
    std::uint32_t dataOffset = 0;     // file position of the first audio byte
    std::uint32_t dataSize = 0;       // D as written in the "data" header
    std::uint32_t window = 0;         // W
    std::uint32_t bytesPerSecond = 0; // of the "fmt " chunk
};

// Writes the recording; throws rovik::Exception on a bad option or a file error.
EmbedResult WriteWatermarkedRecording(const std::wstring& path, const EmbedOptions& options);

} // namespace rovik::wmembed
