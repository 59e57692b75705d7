/*
 * Builds the byte-packed configuration record the Windows library takes, storing each field
 * little-endian at its fixed offset, and passes Mp3Encoder's sample conversion on to the shared
 * converter.
 */
#include "mp3/Mp3Encoder.h"

#include "mp3/SampleConversion.h"

namespace rovik {

namespace {
void Put32(LameConfig& config, std::uint32_t offset, std::uint32_t value) {
    StoreLe32(config.data() + offset, value);
}
} // namespace

LameConfig MakeLameConfig(const Mp3Settings& settings) {
    // Value-initialised, so every field not stored below (resample rate, maximum bit rate, the VBR
    // fields and the rest) stays 0.
    LameConfig config{};
    Put32(config, lameconfig::Kind, LameConfigKind);
    Put32(config, lameconfig::StructVersion, LameConfigVersion);
    Put32(config, lameconfig::StructSize, LameConfigSize);
    Put32(config, lameconfig::SampleRate, settings.sampleRate);
    Put32(config, lameconfig::Mode,
          static_cast<std::uint32_t>(settings.channels == 1 ? LameModeMono : LameModeStereo));
    Put32(config, lameconfig::Bitrate, settings.bitrate);
    Put32(config, lameconfig::Preset, static_cast<std::uint32_t>(LamePresetNone));
    Put32(config, lameconfig::VbrMethod, static_cast<std::uint32_t>(LameVbrMethodNone));
    // Quality is a 16-bit field, so it is stored with StoreLe16 rather than Put32.
    StoreLe16(config.data() + lameconfig::Quality, LameBestQuality);
    return config;
}

void Mp3Encoder::ConvertSamples(const WaveFormat& format, std::uint32_t count) {
    // Reads from raw_ and writes into samples_, the buffer EncodeChunk encodes; count must not
    // exceed ChunkSize, the size both buffers were built with.
    rovik::ConvertSamples(format, raw_.data(), samples_.data(), count);
}

} // namespace rovik
