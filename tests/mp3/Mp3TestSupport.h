#pragma once

// Helpers of the MP3 tests: recordings written on the fly, the library for the
// encoder, and a reader of MP3 frame headers.

#include "base/BinaryFile.h"
#include "recordings/RecordingFormat.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace rovik::test {

// A RIFF WAVE file with a "fmt " chunk, an "rvk5" chunk and the given audio bytes.
inline std::string WaveBytes(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                             std::uint16_t bits, const std::string& audio) {
    WaveFormat format;
    format.formatTag = tag;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
    format.avgBytesPerSec = rate * format.blockAlign;
    format.bitsPerSample = bits;
    std::uint8_t block[WaveFormat::Size];
    format.Store(block);
    auto u32 = [](std::uint32_t v) {
        std::string s(4, '\0');
        StoreLe32(reinterpret_cast<std::uint8_t*>(s.data()), v);
        return s;
    };
    std::string body = "WAVE";
    body +=
        "fmt " + u32(WaveFormat::Size) + std::string(reinterpret_cast<char*>(block), sizeof block);
    body += "rvk5" + u32(RecordingMetadata::Size) + std::string(RecordingMetadata::Size, '\0');
    body += "data" + u32(static_cast<std::uint32_t>(audio.size())) + audio;
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// 16-bit samples as little-endian bytes.
inline std::string Pcm16Bytes(const std::vector<std::int16_t>& samples) {
    std::string bytes(samples.size() * 2, '\0');
    for (std::size_t i = 0; i < samples.size(); ++i) {
        StoreLe16(reinterpret_cast<std::uint8_t*>(bytes.data()) + 2 * i,
                  static_cast<std::uint16_t>(samples[i]));
    }
    return bytes;
}

// A test signal: two tones per channel (different per channel) at about -10 dBFS.
inline std::vector<double> TestSignal(std::uint32_t frames, std::uint16_t channels,
                                      std::uint32_t rate) {
    constexpr double Pi = 3.14159265358979323846;
    std::vector<double> samples(static_cast<std::size_t>(frames) * channels);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        for (std::uint16_t c = 0; c < channels; ++c) {
            const double f1 = 440.0 + 170.0 * c, f2 = 1230.0 - 310.0 * c;
            samples[static_cast<std::size_t>(i) * channels + c] =
                0.2 * std::sin(2 * Pi * f1 * t) + 0.1 * std::sin(2 * Pi * f2 * t + c);
        }
    }
    return samples;
}

// One MP3 frame header.
struct Mp3Frame {
    int mpegVersion = 0;          // 1, 2, or 25 for MPEG-2.5
    std::uint32_t bitrate = 0;    // kbit/s
    std::uint32_t sampleRate = 0; // Hz
    bool mono = false;
    int mode = 0; // the two mode bits: 0 stereo, 1 joint, 2 dual, 3 mono
    bool crc = false, privateBit = false, copyright = false, original = false;
    std::uint32_t size = 0; // bytes, header included
};

// The frame whose header starts at bytes[offset]; false when there is none.
inline bool ParseMp3Frame(const std::string& bytes, std::size_t offset, Mp3Frame& frame) {
    if (offset + 4 > bytes.size()) {
        return false;
    }
    const auto* h = reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset;
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || (h[1] & 0x06) != 0x02) {
        return false; // no sync or not layer III
    }
    static const std::uint32_t Mpeg1Rates[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                               112, 128, 160, 192, 224, 256, 320};
    static const std::uint32_t Mpeg2Rates[] = {0,  8,  16, 24,  32,  40,  48, 56,
                                               64, 80, 96, 112, 128, 144, 160};
    static const std::uint32_t SampleRates[3][3] = {
        {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
    const int versionBits = (h[1] >> 3) & 3;
    if (versionBits == 1) {
        return false;
    }
    frame.mpegVersion = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    const int bitrateIndex = h[2] >> 4, rateIndex = (h[2] >> 2) & 3;
    if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return false;
    }
    frame.bitrate = (frame.mpegVersion == 1 ? Mpeg1Rates : Mpeg2Rates)[bitrateIndex];
    frame.sampleRate = SampleRates[frame.mpegVersion == 1   ? 0
                                   : frame.mpegVersion == 2 ? 1
                                                            : 2][rateIndex];
    frame.crc = (h[1] & 1) == 0;
    frame.privateBit = (h[2] & 1) != 0;
    frame.mode = h[3] >> 6;
    frame.mono = frame.mode == 3;
    frame.copyright = (h[3] & 8) != 0;
    frame.original = (h[3] & 4) != 0;
    const std::uint32_t samplesPerFrame = frame.mpegVersion == 1 ? 1152 : 576;
    frame.size = samplesPerFrame / 8 * frame.bitrate * 1000 / frame.sampleRate + ((h[2] >> 1) & 1);
    return true;
}

// Every frame of a file that is nothing but frames; false when something else is found.
inline bool ParseMp3Stream(const std::string& bytes, std::vector<Mp3Frame>& frames) {
    frames.clear();
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        Mp3Frame frame;
        if (!ParseMp3Frame(bytes, offset, frame)) {
            return false;
        }
        frames.push_back(frame);
        offset += frame.size;
    }
    return offset == bytes.size();
}

// Keeps the encoder library that the Windows build tests with loaded for the
// test's lifetime: the encoder's own LoadLibraryW("lame_enc.dll") then finds
// this one. Nothing to do where the library is linked in.
class LameLibrary {
public:
#if defined(_WIN32)
    explicit LameLibrary(const wchar_t* path = ROVIK_LAME_DLL) : module_(LoadLibraryW(path)) {}
    ~LameLibrary() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    bool Loaded() const {
        return module_ != nullptr;
    }
    HMODULE Module() const {
        return module_;
    }

private:
    HMODULE module_;
#else
    LameLibrary() = default;
    bool Loaded() const {
        return true;
    }
#endif
public:
    LameLibrary(const LameLibrary&) = delete;
    LameLibrary& operator=(const LameLibrary&) = delete;
};

} // namespace rovik::test
