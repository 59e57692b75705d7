/*
 * Checks the LAME side of MP3 output: the configuration record that MakeLameConfig builds, the
 * frames that Mp3Encoder writes, the bit rates and sample rates LAME really produces compared with
 * EncodedBitrate, and the slider and size helpers of Mp3Bitrates. EncodeSecond drives an encoder
 * in this order: fill RawBuffer with one chunk of 16-bit samples, call ConvertSamples, call
 * EncodeChunk, append Output, and at the end call FinishStream. The test helpers parse the frames
 * back to read their header fields. Tests that encode load the library first and stop if it cannot
 * be loaded.
 */
#include "mp3/Mp3Encoder.h"
#include "mp3/Mp3Bitrates.h"

#include "base/Errors.h"
#include "mp3/Mp3TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rovik {
namespace {

using test::LameLibrary;
using test::Mp3Frame;

TEST(LameConfig, RecordLayout) {
    struct Case {
        Mp3Settings settings;
        std::uint32_t mode;
    };
    // Mono at 8000 Hz with 48 kbit/s expects mode 3, and stereo at 44100 Hz with 320 kbit/s
    // expects mode 0.
    for (const Case& c : {Case{{8000, 1, 48}, 3}, Case{{44100, 2, 320}, 0}}) {
        const LameConfig config = MakeLameConfig(c.settings);
        ASSERT_EQ(config.size(), 331u);
        // Value-initialised, so the comparison requires every byte not put below to be zero.
        LameConfig expected{};
        auto put = [&](std::uint32_t offset, std::uint32_t value) {
            StoreLe32(expected.data() + offset, value);
        };
        put(0, 256);                    // the LAME form of the record
        put(4, 1);                      // structure version
        put(8, 331);                    // structure size
        put(12, c.settings.sampleRate); // input rate; output rate at 16 stays 0
        put(20, c.mode);                // 3 mono, 0 stereo
        put(24, c.settings.bitrate);    // kbit/s; maximum at 28 stays 0
        put(32, 0xFFFFFFFF);            // no preset
        put(80, 0xFFFFFFFF);            // no VBR method
        expected[92] = 0x00;            // quality 0 ...
        expected[93] = 0xFF;            // ... marked valid by its complement
        EXPECT_EQ(config, expected) << c.settings.sampleRate;
    }
}

// Encodes the test signal (a second, or the given frames) and returns the MP3 bytes.
std::string EncodeSecond(Mp3Encoder& encoder, const Mp3Settings& settings,
                         std::uint32_t frames = 0) {
    // 16-bit PCM with a blockAlign of two bytes per channel, for example 4 for stereo; the other
    // WaveFormat fields keep their defaults.
    const WaveFormat format = [&] {
        WaveFormat f;
        f.formatTag = FormatTagPcm;
        f.channels = static_cast<std::uint16_t>(settings.channels);
        f.bitsPerSample = 16;
        f.samplesPerSec = settings.sampleRate;
        f.blockAlign = static_cast<std::uint16_t>(2 * settings.channels);
        return f;
    }();
    // A frames argument of zero means one second, sampleRate frames.
    const auto signal = test::TestSignal(frames ? frames : settings.sampleRate, format.channels,
                                         settings.sampleRate);
    std::string mp3;
    std::size_t next = 0;
    while (next < signal.size()) {
        // Each chunk takes at most ChunkSize values, and the last chunk takes whatever is left.
        const auto count = static_cast<std::uint32_t>(
            std::min<std::size_t>(encoder.ChunkSize(), signal.size() - next));
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto value = static_cast<std::int16_t>(signal[next + i] * 32767);
            // Each value is scaled by 32767 and stored as little-endian 16 bits, two bytes apart,
            // in the encoder's raw buffer.
            StoreLe16(encoder.RawBuffer() + 2 * i, static_cast<std::uint16_t>(value));
        }
        encoder.ConvertSamples(format, count);
        const std::uint32_t written = encoder.EncodeChunk(count);
        // The byte count reported must fit the encoder's output buffer, since Output is read for
        // that many bytes.
        EXPECT_LE(written, encoder.OutputSize());
        mp3.append(reinterpret_cast<const char*>(encoder.Output()), written);
        next += count;
    }
    // FinishStream returns what the encoder still holds, and its bytes are part of the stream.
    const std::uint32_t written = encoder.FinishStream();
    mp3.append(reinterpret_cast<const char*>(encoder.Output()), written);
    return mp3;
}

TEST(Mp3Encoder, ConstantBitRateFramesWithTheRecordsSettings) {
    LameLibrary library;
    ASSERT_TRUE(library.Loaded());
    struct Case {
        Mp3Settings settings;
        std::uint32_t chunkSize;
        int mpegVersion;
        int mode;
    };
    // ChunkSize is one frame's samples times the channels: 576 × 2 = 1152 at 8000 Hz stereo and
    // 1152 × 2 = 2304 at 44100 Hz stereo; mode is 3 for mono and 0 for stereo.
    const Case cases[] = {
        {{8000, 1, 48}, 576, 25, 3},   {{8000, 2, 48}, 1152, 25, 0},  {{22050, 1, 64}, 576, 2, 3},
        {{44100, 2, 128}, 2304, 1, 0}, {{48000, 1, 320}, 1152, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.settings.sampleRate << " Hz, " << c.settings.channels
                                        << " ch, " << c.settings.bitrate << " kbit/s");
        Mp3Encoder encoder(c.settings, 2);
        EXPECT_EQ(encoder.ChunkSize(), c.chunkSize);
        const std::string mp3 = EncodeSecond(encoder, c.settings);
        std::vector<Mp3Frame> frames;
        ASSERT_TRUE(test::ParseMp3Stream(mp3, frames)) << "not a plain frame sequence";
        // A second of audio plus the encoder's delay and padding; no Info/Xing frame.
        const std::uint32_t frameSamples = c.mpegVersion == 1 ? 1152 : 576;
        // At 8000 Hz with 576 samples a frame, 8000 samples need at least 14 frames, and the upper
        // bound of 8000 + 1728 allows at most 16.
        EXPECT_GE(frames.size() * frameSamples, c.settings.sampleRate);
        EXPECT_LE(frames.size() * frameSamples, c.settings.sampleRate + 3 * frameSamples);
        for (const Mp3Frame& frame : frames) {
            EXPECT_EQ(frame.mpegVersion, c.mpegVersion);
            EXPECT_EQ(frame.sampleRate, c.settings.sampleRate);
            EXPECT_EQ(frame.bitrate, c.settings.bitrate);
            EXPECT_EQ(frame.mode, c.mode);
            // None of the optional header flags may be set.
            EXPECT_FALSE(frame.crc || frame.privateBit || frame.copyright || frame.original);
        }
    }
}

// What LAME really writes for every rate of the recorder's sample-rate table
// and every bit rate of the two slider tables: the bit rate and the sample rate
// of the MP3 frames. The conversion dialog relies on EncodedBitrate matching it.
TEST(Mp3Encoder, WrittenBitRatesAndSampleRates) {
    LameLibrary library;
    ASSERT_TRUE(library.Loaded());
    // Eighteen requested rates; every row lists its 18 results in the same order.
    const std::uint32_t requested[] = {8,  16,  24,  32,  40,  48,  56,  64,  80,
                                       96, 112, 128, 144, 160, 192, 224, 256, 320};
    // One row per source rate and channel count: bitrate[i] and outputRate[i] are what the first
    // frame shows for requested[i].
    struct Row {
        std::uint32_t sampleRate;
        std::uint32_t channels;
        std::uint32_t bitrate[18];
        std::uint32_t outputRate[18];
    };
    // clang-format off
    const Row rows[] = {
        {8000, 1, {8, 16, 24, 32, 40, 48, 56, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}, {8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000}},
        {11025, 1, {8, 16, 24, 32, 40, 48, 56, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}, {8000, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025}},
        {16000, 1, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 160, 160, 160, 160}, {8000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000}},
        {22050, 1, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 160, 160, 160, 160}, {8000, 16000, 16000, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050}},
        {32000, 1, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 128, 160, 192, 224, 256, 320}, {8000, 16000, 16000, 22050, 24000, 32000, 32000, 32000, 32000, 32000, 32000, 32000, 32000, 32000, 32000, 32000, 32000, 32000}},
        {44100, 1, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 128, 160, 192, 224, 256, 320}, {8000, 16000, 16000, 22050, 24000, 32000, 32000, 44100, 44100, 44100, 44100, 44100, 44100, 44100, 44100, 44100, 44100, 44100}},
        {48000, 1, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 128, 160, 192, 224, 256, 320}, {8000, 16000, 16000, 22050, 24000, 32000, 32000, 48000, 48000, 48000, 48000, 48000, 48000, 48000, 48000, 48000, 48000, 48000}},
        {96000, 1, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 128, 160, 192, 224, 256, 320}, {8000, 16000, 16000, 22050, 24000, 32000, 32000, 48000, 48000, 48000, 48000, 48000, 48000, 48000, 48000, 48000, 48000, 48000}},
        {8000, 2, {8, 16, 24, 32, 40, 48, 56, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}, {8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000}},
        {11025, 2, {8, 16, 24, 32, 40, 48, 56, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}, {8000, 8000, 8000, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025, 11025}},
        {16000, 2, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 160, 160, 160, 160}, {8000, 8000, 8000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000, 16000}},
        {22050, 2, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 160, 160, 160, 160}, {8000, 8000, 8000, 16000, 16000, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050, 22050}},
        {32000, 2, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 128, 160, 192, 224, 256, 320}, {8000, 8000, 8000, 16000, 16000, 22050, 24000, 24000, 32000, 32000, 32000, 32000, 32000, 32000, 32000, 32000, 32000, 32000}},
        {44100, 2, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 128, 160, 192, 224, 256, 320}, {8000, 8000, 8000, 16000, 16000, 22050, 24000, 24000, 32000, 32000, 44100, 44100, 44100, 44100, 44100, 44100, 44100, 44100}},
        {48000, 2, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 128, 160, 192, 224, 256, 320}, {8000, 8000, 8000, 16000, 16000, 22050, 24000, 24000, 32000, 32000, 44100, 48000, 48000, 48000, 48000, 48000, 48000, 48000}},
        {96000, 2, {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 128, 160, 192, 224, 256, 320}, {8000, 8000, 8000, 16000, 16000, 22050, 24000, 24000, 32000, 32000, 44100, 48000, 48000, 48000, 48000, 48000, 48000, 48000}},
    };
    // clang-format on
    for (const Row& row : rows) {
        // For example, 22050 Hz mono at 16 kbit/s is written at 16 kbit/s but in 16000 Hz frames,
        // and 44100 Hz at 144 kbit/s is written at 128.
        for (std::size_t i = 0; i < std::size(requested); ++i) {
            SCOPED_TRACE(testing::Message() << row.sampleRate << " Hz, " << row.channels << " ch, "
                                            << requested[i] << " kbit/s");
            // EncodedBitrate must predict the written rate without encoding, in every cell of the
            // table.
            EXPECT_EQ(EncodedBitrate(row.sampleRate, requested[i]), row.bitrate[i]);
            const Mp3Settings settings{row.sampleRate, row.channels, requested[i]};
            Mp3Encoder encoder(settings, 2);
            // 2304 frames of audio are enough for at least one whole frame, and only the first
            // frame, at offset 0, is read.
            const std::string mp3 = EncodeSecond(encoder, settings, 2304);
            Mp3Frame frame;
            ASSERT_TRUE(test::ParseMp3Frame(mp3, 0, frame));
            EXPECT_EQ(frame.bitrate, row.bitrate[i]);
            EXPECT_EQ(frame.sampleRate, row.outputRate[i]);
        }
    }
}

TEST(Mp3Bitrates, SliderTables) {
    // Positions run up to 13 below 32000 Hz and up to 16 from 32000 Hz; 31999 checks the boundary.
    EXPECT_EQ(MaxBitratePosition(8000), 13);
    EXPECT_EQ(MaxBitratePosition(31999), 13);
    EXPECT_EQ(MaxBitratePosition(32000), 16);
    struct Case {
        std::uint32_t sampleRate;
        int position;
        std::uint32_t bitrate;
    };
    // Position 16 is 160 kbit/s below 32000 Hz and 320 from 32000 Hz up; position 12 is 144 and
    // 160 in the same way; a negative position gives 8 kbit/s, the same as position 0.
    const Case cases[] = {
        {8000, DefaultBitratePosition, 48},
        {44100, DefaultBitratePosition, 48},
        {8000, 16, 160},
        {44100, 16, 320},
        {8000, 12, 144},
        {44100, 12, 160},
        {22050, -3, 8},
        {48000, 0, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BitrateAtPosition(c.sampleRate, c.position), c.bitrate)
            << c.sampleRate << " @ " << c.position;
    }
    // PositionOfBitrate gives -1 for a rate missing from that sample rate's table: 144 exists only
    // below 32000 Hz, and 320 only from 32000 Hz up.
    EXPECT_EQ(PositionOfBitrate(8000, 144), 12);
    EXPECT_EQ(PositionOfBitrate(44100, 144), -1);
    EXPECT_EQ(PositionOfBitrate(44100, 320), 16);
    EXPECT_EQ(PositionOfBitrate(8000, 320), -1);
}

// The conversion offers only rates the encoder keeps: at 8 000 to 12 000 Hz it
// writes 64 kbit/s for anything higher, so the slider stops there; a stored
// position beyond the end moves to it and older settings still load.
TEST(Mp3Bitrates, OfferedRangeEndsWhereTheEncoderStopsKeepingTheRate) {
    struct Case {
        std::uint32_t sampleRate;
        int maxPosition;
        std::uint32_t topBitrate;
    };
    // Tops are 7 (64 kbit/s) at 8000–12000 Hz, 13 (160) at 16000–24000 Hz and 16 (320) from 32000
    // Hz, the points past which the table above shows the written rate no longer following the
    // request, for example 80 becoming 64 at 11025 Hz.
    const Case cases[] = {
        {8000, 7, 64},    {11025, 7, 64},   {12000, 7, 64},   {16000, 13, 160}, {22050, 13, 160},
        {24000, 13, 160}, {32000, 16, 320}, {44100, 16, 320}, {48000, 16, 320}, {96000, 16, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        const int top = OfferedMaxBitratePosition(c.sampleRate);
        EXPECT_EQ(top, c.maxPosition);
        EXPECT_EQ(BitrateAtPosition(c.sampleRate, top), c.topBitrate);
        // Every offered position is written at its own rate.
        for (int position = 0; position <= top; ++position) {
            const std::uint32_t bitrate = BitrateAtPosition(c.sampleRate, position);
            // Each offered position's rate passes through EncodedBitrate unchanged.
            EXPECT_EQ(EncodedBitrate(c.sampleRate, bitrate), bitrate) << position;
        }
        // Stored positions are clamped into 0..top; DefaultBitratePosition lies inside every
        // offered range, so it is kept as it is.
        EXPECT_EQ(OfferedBitratePosition(c.sampleRate, 16), top);
        EXPECT_EQ(OfferedBitratePosition(c.sampleRate, -1), 0);
        EXPECT_EQ(OfferedBitratePosition(c.sampleRate, DefaultBitratePosition),
                  DefaultBitratePosition);
    }
}

TEST(Mp3Bitrates, SizeEstimate) {
    // The estimate is kbit/s times milliseconds divided by 8, in bytes: 48 × 60000 / 8 = 360000.
    EXPECT_EQ(EstimatedMp3Size(48, 60000), 360000u);
    // 320 kbit/s for 49.7 days of milliseconds needs 64 bits.
    EXPECT_EQ(EstimatedMp3Size(320, 0xFFFFFFFFu), 320ull * 0xFFFFFFFFull / 8);
}

} // namespace
} // namespace rovik
