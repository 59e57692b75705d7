/*
 * Checks Mp3Conversion against EchoEncoder, whose output is the converted samples themselves, so a
 * written file can be compared byte for byte with the bytes the fixture expects. Fixture writes a
 * stereo A-law recording into a temporary folder and reads its WaveFileInfo. Each test hands the
 * conversion an encoder it owns and keeps a reference to it, to inspect the calls or set onChunk.
 * The tests cover chunked conversion with progress, cancellation, failures before and during the
 * run, and one run with the real LAME encoder whose frames are parsed back.
 */
#include "mp3/Mp3Conversion.h"

#include "base/Errors.h"
#include "mp3/Mp3TestSupport.h"
#include "mp3/SampleConversion.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace rovik {
namespace {

using test::TempDir;

// An encoder whose "MP3" is the converted 16-bit samples themselves, followed
// by "END" when the stream is finished; it can fail or act on a given chunk.
class EchoEncoder : public SampleEncoder {
public:
    // raw_ holds one chunk of source samples at bytesPerSample bytes each; output_ fits a full
    // chunk at two bytes per sample, plus three bytes.
    EchoEncoder(std::uint32_t chunkSize, std::uint32_t bytesPerSample)
        : chunkSize_(chunkSize), raw_(chunkSize * bytesPerSample), samples_(chunkSize),
          output_(chunkSize * 2 + 3) {}

    std::uint32_t ChunkSize() const override { return chunkSize_; }
    std::uint8_t* RawBuffer() override { return raw_.data(); }
    void ConvertSamples(const WaveFormat& format, std::uint32_t count) override {
        EXPECT_LE(count, chunkSize_);
        // Qualified with rovik:: so the free conversion function is called rather than this
        // member; it fills samples_ from raw_.
        rovik::ConvertSamples(format, raw_.data(), samples_.data(), count);
    }
    std::uint32_t EncodeChunk(std::uint32_t count) override {
        // After this push, counts.size() is the 1-based number of the chunk, so onChunk(2) runs
        // while the second chunk is being encoded, before its bytes are produced.
        counts.push_back(count);
        if (onChunk) {
            onChunk(counts.size());
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            // Each converted sample goes out as two little-endian bytes, which is how the fixture
            // builds expected.
            StoreLe16(output_.data() + 2 * i, static_cast<std::uint16_t>(samples_[i]));
        }
        return count * 2;
    }
    std::uint32_t FinishStream() override {
        ++finishes;
        // Overwrites the start of output_; only the 3 bytes returned count as output.
        std::copy_n("END", 3, output_.data());
        return 3;
    }
    const std::uint8_t* Output() const override { return output_.data(); }

    // One entry per EncodeChunk call, in call order.
    std::vector<std::uint32_t> counts;
    int finishes = 0;
    // Called from EncodeChunk with the chunk's number; tests use it to cancel, to throw or to
    // sample progress at a chosen chunk.
    std::function<void(std::size_t chunk)> onChunk;

private:
    std::uint32_t chunkSize_;
    std::vector<std::uint8_t> raw_;
    std::vector<std::int16_t> samples_;
    std::vector<std::uint8_t> output_;
};

struct Fixture {
    TempDir dir;
    std::wstring source;
    WaveFileInfo info;
    std::string expected; // the converted samples as 16-bit bytes

    // 1000 A-law samples, stereo: 500 frames at 8 kHz.
    Fixture() {
        std::string audio;
        for (int i = 0; i < 1000; ++i) {
            // Multiplying by 37 and keeping the low byte spreads the codes over 0–255; for
            // example, i = 7 gives 259, which is stored as 3.
            const auto code = static_cast<std::uint8_t>(i * 37);
            audio.push_back(static_cast<char>(code));
            const auto value = static_cast<std::uint16_t>(ALawToLinear(code));
            expected.push_back(static_cast<char>(value & 0xFF));
            expected.push_back(static_cast<char>(value >> 8));
        }
        source = dir.WriteFile(L"запись.wav", test::WaveBytes(FormatTagALaw, 2, 8000, 8, audio));
        info = WaveFileInfo::Read(source);
    }
};

TEST(Mp3Conversion, ReadsConvertsAndWritesChunkByChunk) {
    Fixture f;
    // An output of the same name is emptied first.
    const std::wstring output = f.dir.WriteFile(L"out.mp3", std::string(5000, 'x'));
    // Ownership moves into the conversion, so the test uses this reference afterwards; it is valid
    // only while the conversion lives inside the block below.
    auto owned = std::make_unique<EchoEncoder>(384, f.info.bytesPerSample);
    EchoEncoder& encoder = *owned;
    std::vector<std::uint32_t> percents;
    {
        Mp3Conversion conversion(f.info, std::move(owned), output);
        Progress progress;
        // Set through the reference after the move; each call records the percent seen while a
        // chunk is being encoded.
        encoder.onChunk = [&](std::size_t) {
            percents.push_back(static_cast<std::uint32_t>(progress.Percent()));
        };
        EXPECT_TRUE(conversion.Run(progress));
        // 1000 samples in chunks of 384 give two full chunks and 1000 − 768 = 232.
        EXPECT_EQ(encoder.counts, (std::vector<std::uint32_t>{384, 384, 232}));
        EXPECT_EQ(encoder.finishes, 1);
        // The percents expected are 0 at the first two chunks, 384 of 1000 = 38 at the third, and
        // 768 of 1000 = 76 after Run, while SamplesDone counts all 1000.
        EXPECT_EQ(percents, (std::vector<std::uint32_t>{0, 0, 38}));
        EXPECT_EQ(progress.Percent(), 76);
        EXPECT_EQ(progress.Total(), 1000u);
        EXPECT_EQ(conversion.SamplesDone(), 1000u);
    }
    // The files are closed with the conversion.
    EXPECT_EQ(TempDir::ReadAll(output), f.expected + "END");
}

// The names in the fixture's folder besides the source.
std::size_t OtherEntries(const Fixture& f) {
    std::size_t count = 0;
    // Dot entries and the source are skipped, so the count covers every other name in the folder,
    // including anything a conversion leaves behind.
    for (FileFinder finder; finder.Next(f.dir.Path());)
        count += finder.IsDotEntry() || finder.Entry().name == L"запись.wav" ? 0 : 1;
    return count;
}

TEST(Mp3Conversion, CancelLeavesNoPartialOutput) {
    Fixture f;
    // An older file of the output's name keeps its bytes.
    const std::wstring old = f.dir.WriteFile(L"old.mp3", "an older conversion");
    // Runs once with an output name that does not exist yet and once with the existing old.mp3.
    for (const std::wstring& output : {f.dir.File(L"out.mp3"), old}) {
        auto owned = std::make_unique<EchoEncoder>(256, f.info.bytesPerSample);
        EchoEncoder& encoder = *owned;
        Mp3Conversion conversion(f.info, std::move(owned), output);
        Progress progress;
        encoder.onChunk = [&](std::size_t chunk) {
            // Cancelling while chunk 2 is encoded stops Run after that chunk, so FinishStream is
            // never reached.
            if (chunk == 2) {
                progress.RequestCancel();
            }
        };
        EXPECT_FALSE(conversion.Run(progress));
        EXPECT_EQ(encoder.counts.size(), 2u);
        EXPECT_EQ(encoder.finishes, 0);
    }
    EXPECT_FALSE(FileExists(f.dir.File(L"out.mp3")));
    EXPECT_EQ(TempDir::ReadAll(old), "an older conversion");
    // Only old.mp3 remains beside the source, so neither run left another file.
    EXPECT_EQ(OtherEntries(f), 1u);
}

TEST(Mp3Conversion, FailuresLeaveNoPartialOutput) {
    {
        SCOPED_TRACE("source shorter than its header says");
        Fixture f;
        // The recording lost 600 bytes of its tail after it was examined.
        WaveFileInfo info = f.info;
        // Both lengths grow by 600, so the conversion asks for more than the file holds and
        // reaches its end while reading.
        info.dataLength += 600;
        info.sampleCount += 600;
        auto owned = std::make_unique<EchoEncoder>(256, f.info.bytesPerSample);
        try {
            Mp3Conversion conversion(info, std::move(owned), f.dir.File(L"out.mp3"));
            conversion.Run();
            FAIL() << "a short source was not reported";
        } catch (const FileException& e) {
            EXPECT_EQ(e.Operation(), FileOperation::Read);
            // The read failure names the source, not the output.
            EXPECT_EQ(e.FileName(), f.source);
        }
        EXPECT_FALSE(FileExists(f.dir.File(L"out.mp3")));
        // 0 other entries: neither out.mp3 nor anything else written during the run remains.
        EXPECT_EQ(OtherEntries(f), 0u);
    }
    {
        SCOPED_TRACE("encoder failure");
        Fixture f;
        auto owned = std::make_unique<EchoEncoder>(256, f.info.bytesPerSample);
        owned->onChunk = [](std::size_t chunk) {
            // The third chunk's exception comes out of Run as a FormattedException.
            if (chunk == 3) {
                throw FormattedException(LameInitFailedText, LameLibraryName);
            }
        };
        const std::wstring old = f.dir.WriteFile(L"out.mp3", "an older conversion");
        EXPECT_THROW(Mp3Conversion(f.info, std::move(owned), old).Run(), FormattedException);
        EXPECT_EQ(TempDir::ReadAll(old), "an older conversion");
        // The one entry is out.mp3 itself, still holding its old bytes.
        EXPECT_EQ(OtherEntries(f), 1u);
    }
    {
        SCOPED_TRACE("output names the source itself");
        Fixture f;
        const std::string before = TempDir::ReadAll(f.source);
        // Another spelling of the same path: the folder, "." and the name.
#if defined(_WIN32)
        const std::wstring same = f.dir.Path() + L"\\.\\запись.wav";
#else
        const std::wstring same = f.dir.Path() + L"/./запись.wav";
#endif
        // The two spellings differ as strings, so a refusal cannot come from comparing the texts
        // alone.
        ASSERT_NE(same, f.source);
        // The constructor throws before Run can start, and the source keeps its bytes.
        EXPECT_THROW(Mp3Conversion(f.info, std::make_unique<EchoEncoder>(256, 1), same),
                     FormattedException);
        EXPECT_EQ(TempDir::ReadAll(f.source), before);
    }
    {
        SCOPED_TRACE("output cannot be created");
        Fixture f;
        try {
            // The folder нет does not exist, so opening the output fails in the constructor with
            // FileOperation::Open.
            Mp3Conversion conversion(f.info, std::make_unique<EchoEncoder>(256, 1),
                                     f.dir.File(L"нет/out.mp3"));
            FAIL() << "an output in a missing folder was accepted";
        } catch (const FileException& e) {
            EXPECT_EQ(e.Operation(), FileOperation::Open);
        }
    }
}

// The real encoder end to end: the MP3 is a sequence of frames covering the recording.
TEST(Mp3Conversion, RealEncoderWritesTheWholeRecording) {
    test::LameLibrary library;
    ASSERT_TRUE(library.Loaded());
    TempDir dir;
    const auto signal = test::TestSignal(16000, 2, 16000); // one second
    std::vector<std::int16_t> samples;
    // Each value of the signal is scaled by 32767 into a 16-bit sample.
    for (double s : signal) {
        samples.push_back(static_cast<std::int16_t>(s * 32767));
    }
    const std::wstring source = dir.WriteFile(
        L"s.wav", test::WaveBytes(FormatTagPcm, 2, 16000, 16, test::Pcm16Bytes(samples)));
    const WaveFileInfo info = WaveFileInfo::Read(source);
    // This constructor takes the bit rate, 64 kbit/s, instead of an encoder object.
    EXPECT_TRUE(Mp3Conversion(info, 64, dir.File(L"s.mp3")).Run());
    std::vector<test::Mp3Frame> frames;
    ASSERT_TRUE(test::ParseMp3Stream(TempDir::ReadAll(dir.File(L"s.mp3")), frames));
    // At 16000 Hz each frame holds 576 samples, so one second needs at least 28 frames (27 × 576 =
    // 15552 falls short), and the conversion may write at most three frames more.
    EXPECT_GE(frames.size() * 576, 16000u);
    EXPECT_LE(frames.size() * 576, 16000u + 3 * 576);
    EXPECT_EQ(frames.front().bitrate, 64u);
    // Mode 0 is stereo, matching the two-channel source.
    EXPECT_EQ(frames.front().mode, 0);
}

} // namespace
} // namespace rovik
