// Mp3Encoder over libmp3lame's own interface, set up exactly as lame_enc.dll
// sets up the library for the same configuration record, so that both builds
// write the same bytes.

#include "mp3/Mp3Encoder.h"

#include "base/Errors.h"

#include <lame/lame.h>

namespace rovik {

namespace {

// Every libmp3lame failure, during setup or during encoding, is reported with this same
// init-failed text.
[[noreturn]] void ThrowInitFailed() {
    throw FormattedException(LameInitFailedText, LameLibraryName);
}

// With this deleter lame_close runs whenever Library is destroyed, including when its constructor
// throws after lame_init has succeeded.
struct FlagsRelease {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using LameHandle = std::unique_ptr<lame_global_flags, FlagsRelease>;

// Samples per MPEG frame and channel: 1152 for MPEG-1, 576 for MPEG-2 and 2.5.
constexpr std::uint32_t Mpeg1FrameSamples = 1152;
constexpr std::uint32_t Mpeg2FrameSamples = 576;
// The value lame_get_version returns for MPEG-1.
constexpr int LameMpeg1 = 1;

// The DLL's output buffer estimate for a chunk: 1.25 × samples per channel + 7200.
constexpr std::uint32_t OutputBufferSize(std::uint32_t samplesPerChannel) {
    // For 1152 samples per channel this gives 1152 + 288 + 7200 = 8640 bytes; for 576 it gives 576
    // + 144 + 7200 = 7920.
    return samplesPerChannel + samplesPerChannel / 4 + 7200;
}

} // namespace

struct Mp3Encoder::Library {
    LameHandle flags;
    std::uint32_t channels = 0;
    std::uint32_t chunkSize = 0;
    std::uint32_t outputSize = 0;

    explicit Library(const Mp3Settings& settings) {
        lame_version_t version{};
        get_lame_version_numerical(&version);
        // Packed the same way as LameMinimumEngineVersion: version 3.100 gives 3 × 256 + 100 =
        // 0x364, which passes the check.
        const auto engine = static_cast<std::uint32_t>(version.major) << 8 |
                            static_cast<std::uint32_t>(version.minor);
        if (engine < LameMinimumEngineVersion) {
            throw FormattedException(LameVersionText, LameLibraryName);
        }

        flags.reset(lame_init());
        if (!flags) {
            ThrowInitFailed();
        }
        lame_global_flags* const f = flags.get();
        const bool mono = settings.channels == 1;
        // Any channel count other than 1 is encoded as stereo.
        channels = mono ? 1 : 2;
        // The DLL's order and choices for a LAME record without preset or VBR.
        lame_set_in_samplerate(f, static_cast<int>(settings.sampleRate));
        lame_set_bWriteVbrTag(f, 0);
        lame_set_mode(f, mono ? MONO : STEREO);
        lame_set_num_channels(f, static_cast<int>(channels));
        lame_set_VBR(f, vbr_off);
        lame_set_brate(f, static_cast<int>(settings.bitrate));
        lame_set_strict_ISO(f, 0);
        lame_set_original(f, 0);
        lame_set_error_protection(f, 0);
        lame_set_extension(f, 0);
        // When the bit rate is 0, the VBR minimum stays at the library's default.
        if (settings.bitrate > 0) {
            lame_set_VBR_min_bitrate_kbps(f, static_cast<int>(settings.bitrate));
        }
        lame_set_bWriteVbrTag(f, 0);
        // The low byte of LameBestQuality, 0, which is the quality the DLL's record carries.
        lame_set_quality(f, LameBestQuality & 0xFF);
        if (lame_init_params(f) != 0) {
            ThrowInitFailed();
        }
        // The MPEG version follows from the sample rate that lame_init_params settled on. A chunk
        // is one frame per channel, so stereo MPEG-1 takes 1152 × 2 = 2304 interleaved samples.
        const std::uint32_t frame =
            lame_get_version(f) == LameMpeg1 ? Mpeg1FrameSamples : Mpeg2FrameSamples;
        chunkSize = frame * channels;
        outputSize = OutputBufferSize(frame);
    }
};

// Library is built first and the other members are sized from it, so declaration order matters:
// samples_ holds one chunk of 16-bit samples, raw_ holds the same count at the source's byte
// width, and output_ has the estimated size.
Mp3Encoder::Mp3Encoder(const Mp3Settings& settings, std::uint32_t bytesPerSample)
    : library_(std::make_unique<Library>(settings)), chunkSize_(library_->chunkSize),
      samples_(chunkSize_), raw_(static_cast<std::size_t>(chunkSize_) * bytesPerSample),
      output_(library_->outputSize) {}

Mp3Encoder::~Mp3Encoder() = default;

std::uint32_t Mp3Encoder::EncodeChunk(std::uint32_t count) {
    lame_global_flags* const f = library_->flags.get();
    // Each call writes from the start of output_, so Output must be consumed before the next call.
    const int room = static_cast<int>(output_.size());
    // Mono passes the same buffer as both left and right with count samples; stereo passes
    // interleaved pairs, count / 2 of them, so an odd count drops its last sample.
    const int written =
        library_->channels == 1
            ? lame_encode_buffer(f, samples_.data(), samples_.data(), static_cast<int>(count),
                                 output_.data(), room)
            : lame_encode_buffer_interleaved(f, samples_.data(), static_cast<int>(count / 2),
                                             output_.data(), room);
    if (written < 0) {
        ThrowInitFailed();
    }
    return static_cast<std::uint32_t>(written);
}

std::uint32_t Mp3Encoder::FinishStream() {
    // Writes the frames the encoder still holds into the same buffer and returns their byte count.
    const int written =
        lame_encode_flush(library_->flags.get(), output_.data(), static_cast<int>(output_.size()));
    if (written < 0) {
        ThrowInitFailed();
    }
    return static_cast<std::uint32_t>(written);
}

} // namespace rovik
