#pragma once

// The MP3 encoder: LAME, reached through its BladeEnc-compatible DLL
// (lame_enc.dll, loaded when a conversion starts) on Windows and through
// libmp3lame's own interface elsewhere, with the same settings, so both write
// the same bytes. One encoder serves one conversion.

#include "recordings/RecordingFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace rovik {

// The library's file name, also named in the error texts.
inline constexpr wchar_t LameLibraryName[] = L"lame_enc.dll";
inline constexpr wchar_t LameLoadFailedText[] = L"Не удалось загрузить библиотеку кодирования %ls";
inline constexpr wchar_t LameInitFailedText[] = L"Ошибка инициализации библиотеки кодирования %ls";
inline constexpr wchar_t LameVersionText[] = L"Неподходящая версия библиотеки кодирования %ls";

// Oldest usable encoder engine, major × 256 + minor: 3.98.
constexpr std::uint32_t LameMinimumEngineVersion = 0x0362;

// What a conversion asks of the encoder: constant bit rate at the source's
// sample rate, mono or stereo by the source's channel count.
struct Mp3Settings {
    std::uint32_t sampleRate = 0; // Hz
    std::uint32_t channels = 0;   // 1 or 2
    std::uint32_t bitrate = 0;    // kbit/s
};

// The DLL's configuration record (BE_CONFIG in its LAME form, packed to bytes).
constexpr std::uint32_t LameConfigSize = 331;
constexpr std::uint32_t LameConfigKind = 256;
constexpr std::uint32_t LameConfigVersion = 1;
constexpr std::int32_t LameModeStereo = 0;
constexpr std::int32_t LameModeMono = 3;
constexpr std::int32_t LamePresetNone = -1;
constexpr std::int32_t LameVbrMethodNone = -1;
// Quality 0 in the low byte, its complement in the high byte marking it valid.
constexpr std::uint16_t LameBestQuality = 0xFF00;

namespace lameconfig {
constexpr std::uint32_t Kind = 0;
constexpr std::uint32_t StructVersion = 4;
constexpr std::uint32_t StructSize = 8;
constexpr std::uint32_t SampleRate = 12;
constexpr std::uint32_t ResampleRate = 16;
constexpr std::uint32_t Mode = 20;
constexpr std::uint32_t Bitrate = 24;
constexpr std::uint32_t MaxBitrate = 28;
constexpr std::uint32_t Preset = 32;
constexpr std::uint32_t MpegVersion = 36;
constexpr std::uint32_t PsyModel = 40;
constexpr std::uint32_t Emphasis = 44;
constexpr std::uint32_t Private = 48;
constexpr std::uint32_t Crc = 52;
constexpr std::uint32_t Copyright = 56;
constexpr std::uint32_t Original = 60;
constexpr std::uint32_t WriteVbrHeader = 64;
constexpr std::uint32_t EnableVbr = 68;
constexpr std::uint32_t VbrQuality = 72;
constexpr std::uint32_t VbrAverageBps = 76;
constexpr std::uint32_t VbrMethod = 80;
constexpr std::uint32_t NoReservoir = 84;
constexpr std::uint32_t StrictIso = 88;
constexpr std::uint32_t Quality = 92;
} // namespace lameconfig

using LameConfig = std::array<std::uint8_t, LameConfigSize>;

// The configuration record for the settings; every byte not set is 0. The
// output sample rate stays 0, which lets the encoder choose it: it keeps the
// input rate unless the bit rate is low for it, and then resamples to a lower
// one (96 kHz, which MP3 cannot carry, becomes 48 kHz at most).
LameConfig MakeLameConfig(const Mp3Settings& settings);

// What the encoding run needs of an encoder; Mp3Encoder is the real one.
class SampleEncoder {
public:
    virtual ~SampleEncoder() = default;

    // Samples per chunk, all channels counted together.
    virtual std::uint32_t ChunkSize() const = 0;
    // Room for ChunkSize samples as stored in the file.
    virtual std::uint8_t* RawBuffer() = 0;
    // Converts count samples of the raw buffer (count ≤ ChunkSize).
    virtual void ConvertSamples(const WaveFormat& format, std::uint32_t count) = 0;
    // Encodes count converted samples; returns the MP3 bytes now in Output (may be 0).
    virtual std::uint32_t EncodeChunk(std::uint32_t count) = 0;
    // Flushes the encoder once after the last chunk; returns the final bytes in Output.
    virtual std::uint32_t FinishStream() = 0;
    virtual const std::uint8_t* Output() const = 0;
};

class Mp3Encoder final : public SampleEncoder {
public:
    // Loads and checks the library and opens a stream. Throws FormattedException
    // with LameLoadFailedText, LameInitFailedText or LameVersionText; whatever was
    // obtained before the failure is released.
    Mp3Encoder(const Mp3Settings& settings, std::uint32_t bytesPerSample);
    ~Mp3Encoder() override;
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    std::uint32_t ChunkSize() const override { return chunkSize_; }
    std::uint8_t* RawBuffer() override { return raw_.data(); }
    void ConvertSamples(const WaveFormat& format, std::uint32_t count) override;
    std::uint32_t EncodeChunk(std::uint32_t count) override;
    std::uint32_t FinishStream() override;
    const std::uint8_t* Output() const override { return output_.data(); }

    std::uint32_t OutputSize() const { return static_cast<std::uint32_t>(output_.size()); }

private:
    // The platform's binding: the loaded library and the open stream.
    struct Library;
    std::unique_ptr<Library> library_;
    std::uint32_t chunkSize_ = 0;
    std::vector<std::int16_t> samples_;
    std::vector<std::uint8_t> raw_;
    std::vector<std::uint8_t> output_;
};

} // namespace rovik
