// The conversion checked against other implementations: sox's G.711 decoding,
// and the MP3 files decoded again with mpg123 and compared with the source.

#include "base/Unicode.h"
#include "mp3/Mp3Conversion.h"
#include "mp3/Mp3TestSupport.h"
#include "mp3/SampleConversion.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace rovik {
namespace {

using test::TempDir;

std::string Quoted(const std::wstring& path) {
    return "'" + ToUtf8(path) + "'";
}

std::vector<std::int16_t> ReadS16(const std::wstring& path) {
    const std::string bytes = TempDir::ReadAll(path);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(
            LoadLe16(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 2 * i));
    }
    return samples;
}

TEST(DecodedAudio, G711ExpansionsMatchSox) {
    TempDir dir;
    std::string codes;
    for (int code = 0; code < 256; ++code) {
        codes.push_back(static_cast<char>(code));
    }
    const std::wstring raw = dir.WriteFile(L"codes.raw", codes);
    struct Case {
        const char* encoding;
        std::int16_t (*expand)(std::uint8_t);
    };
    for (const Case& c : {Case{"a-law", ALawToLinear}, Case{"u-law", MuLawToLinear}}) {
        SCOPED_TRACE(c.encoding);
        const std::wstring decoded = dir.File(L"decoded.raw");
        const std::string command = std::string("sox -D -t raw -r 8000 -c 1 -e ") + c.encoding +
                                    " -b 8 " + Quoted(raw) + " -t raw -e signed -b 16 -L " +
                                    Quoted(decoded);
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<std::int16_t> expected = ReadS16(decoded);
        ASSERT_EQ(expected.size(), 256u);
        for (int code = 0; code < 256; ++code) {
            EXPECT_EQ(c.expand(static_cast<std::uint8_t>(code)), expected[code]) << code;
        }
    }
}

// Stores the test signal in a format; returns the stored bytes and, in linear,
// the 16-bit samples the encoder is given for them.
std::string StoreSignal(const std::vector<double>& signal, std::uint16_t tag, std::uint16_t bits,
                        std::vector<double>& linear) {
    std::string stored;
    for (double s : signal) {
        const double scaled = s * 32767.0;
        switch (tag == FormatTagPcm ? bits : 0) {
        case 8:
            stored.push_back(static_cast<char>(static_cast<int>(std::lround(scaled / 256)) + 128));
            break;
        case 16:
        case 24:
        case 32: {
            const auto value = static_cast<std::int32_t>(std::lround(s * 2147483647.0));
            for (int byte = 4 - bits / 8; byte < 4; ++byte) {
                stored.push_back(
                    static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * byte)));
            }
            break;
        }
        default: {
            // The G.711 code whose expansion is nearest.
            std::int16_t (*expand)(std::uint8_t) =
                tag == FormatTagALaw ? ALawToLinear : MuLawToLinear;
            int best = 0;
            for (int code = 1; code < 256; ++code) {
                if (std::abs(expand(static_cast<std::uint8_t>(code)) - scaled) <
                    std::abs(expand(static_cast<std::uint8_t>(best)) - scaled)) {
                    best = code;
                }
            }
            stored.push_back(static_cast<char>(best));
        }
        }
    }
    WaveFormat format;
    format.formatTag = tag;
    format.bitsPerSample = bits;
    std::vector<std::int16_t> converted(signal.size());
    ConvertSamples(format, reinterpret_cast<const std::uint8_t*>(stored.data()), converted.data(),
                   static_cast<std::uint32_t>(converted.size()));
    linear.assign(converted.begin(), converted.end());
    return stored;
}

struct Comparison {
    std::size_t delay = 0; // decoded samples per channel before the source's first
    double snr = 0;        // dB, after the least-squares gain
    double gain = 0;
};

double MatchAt(const std::vector<double>& source, const std::vector<std::int16_t>& decoded,
               std::size_t offset, std::size_t count, double& gain) {
    double sd = 0, ss = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sd += source[i] * decoded[offset + i];
        ss += source[i] * source[i];
    }
    gain = sd / ss;
    double noise = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double e = decoded[offset + i] - gain * source[i];
        noise += e * e;
    }
    return 10 * std::log10(gain * gain * ss / noise);
}

// Finds where the source starts in the decoded audio (on its first 4000
// samples) and how well the whole source matches there.
Comparison Compare(const std::vector<double>& source, const std::vector<std::int16_t>& decoded,
                   std::size_t channels, std::size_t maxDelay) {
    constexpr std::size_t ProbeSamples = 4000;
    Comparison best;
    best.snr = -1e9;
    for (std::size_t delay = 0; delay <= maxDelay; ++delay) {
        if ((delay * channels + source.size()) > decoded.size()) {
            break;
        }
        double gain = 0;
        const double snr = MatchAt(source, decoded, delay * channels, ProbeSamples, gain);
        if (snr > best.snr) {
            best = {delay, snr, gain};
        }
    }
    best.snr = MatchAt(source, decoded, best.delay * channels, source.size(), best.gain);
    return best;
}

// Every stored format, mono and stereo: the MP3 decodes to the source's length
// (after the codec's delay) and its audio matches the source.
TEST(DecodedAudio, EveryStoredFormatRoundTrips) {
    struct Case {
        const char* name;
        std::uint16_t tag;
        std::uint16_t bits;
        std::uint32_t rate;
        std::uint32_t bitrate;
        double minSnr; // dB; the 8-bit formats' own quantisation noise is not kept by MP3
    };
    const Case cases[] = {
        {"A-law", FormatTagALaw, 8, 8000, 48, 25},    {"mu-law", FormatTagMuLaw, 8, 8000, 48, 25},
        {"PCM 8", FormatTagPcm, 8, 11025, 48, 25},    {"PCM 16", FormatTagPcm, 16, 8000, 48, 42},
        {"PCM 24", FormatTagPcm, 24, 48000, 128, 42}, {"PCM 32", FormatTagPcm, 32, 44100, 128, 42},
    };
    // Codec delay (576 encoder + 529 decoder samples) and at most a frame more.
    constexpr std::size_t MaxDelay = 2400;
    TempDir dir;
    for (const Case& c : cases) {
        for (std::uint16_t channels : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << channels << " ch");
            const std::uint32_t frames = 2 * c.rate;
            std::vector<double> linear;
            const std::string stored =
                StoreSignal(test::TestSignal(frames, channels, c.rate), c.tag, c.bits, linear);
            const std::wstring wav =
                dir.WriteFile(L"in.wav", test::WaveBytes(c.tag, channels, c.rate, c.bits, stored));
            const WaveFileInfo info = WaveFileInfo::Read(wav);
            ASSERT_TRUE(Mp3Conversion(info, c.bitrate, dir.File(L"out.mp3")).Run());

            const std::wstring pcm = dir.File(L"out.raw");
            const std::string command =
                "mpg123 -q -s " + Quoted(dir.File(L"out.mp3")) + " > " + Quoted(pcm);
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            const std::vector<std::int16_t> decoded = ReadS16(pcm);

            const Comparison result = Compare(linear, decoded, channels, MaxDelay);
            const std::size_t frameSamples = c.rate >= 32000 ? 1152 : 576;
            const std::size_t decodedFrames = decoded.size() / channels;
            std::printf("%-7s %u ch %5u Hz %3u kbit/s: delay %zu, %zu decoded for %u, gain %.4f, "
                        "SNR %.1f dB\n",
                        c.name, channels, c.rate, c.bitrate, result.delay, decodedFrames, frames,
                        result.gain, result.snr);
            // The whole source is there, followed by less than two frames of padding.
            EXPECT_GE(decodedFrames, result.delay + frames);
            EXPECT_LT(decodedFrames, result.delay + frames + 2 * frameSamples);
            EXPECT_EQ(result.delay, 1105u);
            EXPECT_NEAR(result.gain, 0.95, 0.02);
            EXPECT_GT(result.snr, c.minSnr);
        }
    }
}

} // namespace
} // namespace rovik
