#pragma once

// Turning stored recording samples into the 16-bit linear samples the MP3
// encoder takes: unsigned 8-bit, 16-, 24- and 32-bit PCM, and G.711 A-law and
// µ-law.

#include "recordings/RecordingFormat.h"

#include <cstdint>

namespace rovik {

// ITU-T G.711 expansions to 16-bit linear (the usual reference values).
std::int16_t ALawToLinear(std::uint8_t code);
std::int16_t MuLawToLinear(std::uint8_t code);

// Converts count stored samples (all channels counted together) from stored,
// laid out as the format block says, into count 16-bit samples in linear.
// The format must be one that IsDecodableFormat accepts.
void ConvertSamples(const WaveFormat& format, const std::uint8_t* stored, std::int16_t* linear,
                    std::uint32_t count);

} // namespace rovik
