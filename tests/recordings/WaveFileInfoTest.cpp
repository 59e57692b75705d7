/*
 * Tests WaveFileInfo::Read, which parses a RIFF/WAVE file's header into its path, file size, data
 * offset and length, bytes per sample, sample count, duration in milliseconds and format. Files
 * come from the fixture's BuildRecording and are then spoiled, either by patching little-endian
 * fields at known offsets or by cutting the file short. Accepted files are checked field by field.
 * Rejected ones are checked by their exact exception text (the path, a newline and a fixed
 * sentence) or by the FileException's operation.
 */
#include "recordings/WaveFileInfo.h"

#include "RecordingFixture.h"
#include "base/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

namespace rovik {
namespace {

using fixture::BuildRecording;
using fixture::RecordingRecipe;
using test::TempDir;

// Writes a little-endian value in place; the offset plus the value's width must lie inside the
// string.
void PatchLe16(std::string& bytes, std::size_t offset, std::uint16_t value) {
    StoreLe16(reinterpret_cast<std::uint8_t*>(bytes.data()) + offset, value);
}
void PatchLe32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    StoreLe32(reinterpret_cast<std::uint8_t*>(bytes.data()) + offset, value);
}

// Offsets in a plain file: "fmt " body at 20, "data" size at 40 without metadata.
constexpr std::size_t FormatBody = 20;

// Returns the message of the Exception the action throws, or "(no exception)" so that a missing
// throw shows up as a text mismatch; other exception types are not caught here.
std::wstring Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return L"(no exception)";
}

TEST(WaveFileInfo, ReadsRecorderPcmFile) {
    TempDir dir;
    RecordingRecipe recipe;
    // 8000 mono 16-bit frames give 16000 data bytes and, at 8000 frames a second, a duration of
    // 1000 ms; with metadata, the data starts at RingHeaderSize.
    recipe.frames = 8000;
    recipe.metadata = fixture::MakeMetadata(2024, 3, 5, 14, 7, 8, 1234, 0, 1, 0);
    const std::string bytes = BuildRecording(recipe);
    const auto path = dir.WriteFile(L"rec.wav", bytes);

    const WaveFileInfo info = WaveFileInfo::Read(path);
    EXPECT_EQ(info.path, path);
    EXPECT_EQ(info.fileSize, bytes.size());
    EXPECT_EQ(info.dataOffset, RingHeaderSize);
    EXPECT_EQ(info.dataLength, 16000u);
    EXPECT_EQ(info.bytesPerSample, 2u);
    EXPECT_EQ(info.sampleCount, 8000u);
    EXPECT_EQ(info.duration, 1000u);
    EXPECT_EQ(info.format.formatTag, FormatTagPcm);
    EXPECT_EQ(info.format.blockAlign, 2);
}

TEST(WaveFileInfo, CutsDataSizeToTheFile) {
    TempDir dir;
    RecordingRecipe recipe;
    recipe.bitsPerSample = 8;
    recipe.frames = 1000;
    // The stated data size lies far past the file: Read cuts it to 1044 - 44 = 1000 bytes, and
    // 1000 8-bit mono frames last 125 ms at 8000 Hz.
    recipe.dataSize = 4'000'000;
    const std::string bytes = BuildRecording(recipe);
    ASSERT_EQ(bytes.size(), 1044u);
    const WaveFileInfo info = WaveFileInfo::Read(dir.WriteFile(L"a.wav", bytes));
    EXPECT_EQ(info.dataOffset, 44u);
    EXPECT_EQ(info.dataLength, 1000u);
    EXPECT_EQ(info.duration, 125u);
}

TEST(WaveFileInfo, AcceptsEveryDecodableLayout) {
    struct Case {
        const char* name;
        std::uint16_t tag, channels, bits;
        std::uint32_t rate, formatChunkSize;
        bool unfinished, extraChunk, metadata;
        std::uint32_t bytesPerSample, durationMs;
    };
    // Durations round down: 4000 frames at 44100 Hz are 90.7 ms, reported as 90, and at 48000 Hz
    // they are 83.3 ms, reported as 83. sampleCount counts the samples of every channel, 4000 ×
    // channels.
    const Case cases[] = {
        {"pcm8", FormatTagPcm, 1, 8, 8000, 16, false, false, true, 1, 500},
        {"pcm16 stereo", FormatTagPcm, 2, 16, 16000, 16, false, false, true, 2, 250},
        {"pcm24", FormatTagPcm, 1, 24, 44100, 16, false, false, true, 3, 90},
        {"pcm32 stereo", FormatTagPcm, 2, 32, 48000, 16, false, false, false, 4, 83},
        {"a-law, 18-byte format chunk", FormatTagALaw, 1, 8, 8000, 18, false, false, true, 1, 500},
        {"mu-law stereo", FormatTagMuLaw, 2, 8, 8000, 16, false, true, false, 1, 500},
        // The RIFF size says nothing; the "data" size still does.
        {"unfinished with a data size", FormatTagPcm, 1, 16, 8000, 16, true, false, true, 2, 500},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRecipe recipe;
        recipe.formatTag = c.tag;
        recipe.channels = c.channels;
        recipe.bitsPerSample = c.bits;
        recipe.sampleRate = c.rate;
        recipe.formatChunkSize = c.formatChunkSize;
        recipe.frames = 4000;
        recipe.unfinished = c.unfinished;
        if (c.unfinished)
            recipe.dataSize = 4000u * c.channels * c.bits / 8;
        if (c.metadata)
            recipe.metadata = fixture::MakeMetadata(2024, 1, 2, 3, 4, 6, 7, 0, 1, 2);
        if (c.extraChunk)
            recipe.extraChunks.push_back({ChunkId("LIST"), "odd"}); // odd size, no pad byte
        const auto info = WaveFileInfo::Read(dir.WriteFile(L"f.wav", BuildRecording(recipe)));
        EXPECT_EQ(info.bytesPerSample, c.bytesPerSample);
        EXPECT_EQ(info.sampleCount, 4000u * c.channels);
        EXPECT_EQ(info.duration, c.durationMs);
    }
}

TEST(WaveFileInfo, RejectsWhatItCannotDecode) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
        const wchar_t* text;
    };
    const wchar_t* const format = L"\nНеизвестный формат файла.";
    const wchar_t* const noAudio = L"\nФайл не содержит аудио данных.";
    // Offsets in this layout: 12 and 16 are the first chunk's id and size; FormatBody plus 0, 2,
    // 4, 12 and 14 are the tag, channels, rate, block align and bits per sample; 40 is the data
    // size.
    const Case cases[] = {
        {"not RIFF", [](std::string& b) { b[0] = 'X'; }, format},
        {"not WAVE", [](std::string& b) { b[8] = 'X'; }, format},
        {"first chunk not fmt", [](std::string& b) { PatchLe32(b, 12, ChunkId("LIST")); }, format},
        {"format chunk of 15 bytes", [](std::string& b) { PatchLe32(b, 16, 15); }, format},
        {"12-bit PCM", [](std::string& b) { PatchLe16(b, FormatBody + 14, 12); }, format},
        {"16-bit A-law", [](std::string& b) { PatchLe16(b, FormatBody, FormatTagALaw); }, format},
        {"tag 3 (float)", [](std::string& b) { PatchLe16(b, FormatBody, 3); }, format},
        {"three channels",
         [](std::string& b) {
             // Block align is set to 6 as well, so it still agrees with three 16-bit channels and
             // only the channel count is refused.
             PatchLe16(b, FormatBody + 2, 3);
             PatchLe16(b, FormatBody + 12, 6);
         },
         format},
        {"block size disagrees", [](std::string& b) { PatchLe16(b, FormatBody + 12, 4); }, format},
        {"rate 0", [](std::string& b) { PatchLe32(b, FormatBody + 4, 0); }, format},
        {"empty data chunk", [](std::string& b) { PatchLe32(b, 40, 0); }, format},
        {"data size beyond the file, nothing behind the header",
         [](std::string& b) { b.resize(44); }, noAudio},
        {"less than one frame of audio", [](std::string& b) { b.resize(45); }, noAudio},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRecipe recipe; // 16-bit mono PCM without metadata: "data" size at 40
        std::string bytes = BuildRecording(recipe);
        c.spoil(bytes);
        const auto path = dir.WriteFile(L"bad.wav", bytes);
        // The text must be exactly the path followed by the case's sentence.
        EXPECT_EQ(Message([&] { WaveFileInfo::Read(path); }), path + c.text);
    }
}

TEST(WaveFileInfo, ZeroSizeChunkBeforeDataIsRejected) {
    TempDir dir;
    RecordingRecipe recipe;
    // An empty chunk between the format chunk and the data makes the file count as an unknown
    // format.
    recipe.extraChunks.push_back({ChunkId("junk"), ""});
    const auto path = dir.WriteFile(L"z.wav", BuildRecording(recipe));
    EXPECT_EQ(Message([&] { WaveFileInfo::Read(path); }), path + L"\nНеизвестный формат файла.");
}

TEST(WaveFileInfo, FileFailuresNameTheOperation) {
    TempDir dir;
    std::string bytes = BuildRecording(RecordingRecipe{});
    // Keeping 6, 30 or 38 bytes ends the file inside the RIFF header, the format block or the next
    // chunk's header; each must fail as a read of this file.
    const struct {
        const char* name;
        std::size_t keep;
    } cuts[] = {{"inside the RIFF header", 6},
                {"inside the format block", 30},
                {"inside a chunk header", 38}};
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const auto path = dir.WriteFile(L"cut.wav", bytes.substr(0, cut.keep));
        try {
            WaveFileInfo::Read(path);
            ADD_FAILURE() << "no exception";
        } catch (const FileException& e) {
            EXPECT_EQ(e.Operation(), FileOperation::Read);
            EXPECT_EQ(e.FileName(), path);
        }
    }
    // A file that does not exist fails at Open rather than at Read.
    try {
        WaveFileInfo::Read(dir.File(L"missing.wav"));
        ADD_FAILURE() << "no exception";
    } catch (const FileException& e) {
        EXPECT_EQ(e.Operation(), FileOperation::Open);
    }
}

TEST(WaveFileInfo, PadByteAfterOddChunkIsNotSkipped) {
    // Chunks are walked without RIFF's pad byte: a writer that pads has its
    // following chunks misread, which ends in a failure rather than wrong audio.
    TempDir dir;
    RecordingRecipe recipe;
    recipe.extraChunks.push_back({ChunkId("LIST"), std::string("abc\0", 4)});
    std::string bytes = BuildRecording(recipe);
    PatchLe32(bytes, 40, 3); // LIST says 3 bytes; the 4th is the pad
    const auto path = dir.WriteFile(L"pad.wav", bytes);
    EXPECT_THROW(WaveFileInfo::Read(path), Exception);
}

} // namespace
} // namespace rovik
