/*
 * Tests the repair of unfinished wave recordings on real files in a temporary folder. Each test
 * builds a recording with the fixture, writes it, reads the entry from disk, runs RepairRecording
 * and compares the bytes afterwards. Repair rewrites the RIFF and data size fields from the file
 * length. Damaged files are left as they were, and files that end inside a chunk throw a read
 * error naming the file.
 */
#include "recordings/Repair.h"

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

// Reads the little-endian 32-bit field at offset; offset plus 4 must lie within bytes.
std::uint32_t Le32At(const std::string& bytes, std::size_t offset) {
    return LoadLe32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + offset);
}

// An unfinished 8-bit mono recording at 8 kHz: "data" at 36, its size at 40,
// 10 000 bytes of audio, 10 044 bytes in all.
RecordingRecipe UnfinishedRecipe() {
    RecordingRecipe recipe;
    recipe.bitsPerSample = 8;
    recipe.frames = 10000;
    recipe.unfinished = true;
    return recipe;
}

FileEntry EntryFor(const TempDir& dir, const std::wstring& name) {
    FileEntry entry;
    entry.name = name;
    // Fills the entry's flags, format and duration from the file on disk.
    ReadEntryInfo(entry, dir.Path());
    return entry;
}

TEST(Repair, SetsBothSizesFromTheFileLength) {
    TempDir dir;
    const std::string before = BuildRecording(UnfinishedRecipe());
    ASSERT_EQ(before.size(), 10044u);
    dir.WriteFile(L"rec.wav", before);
    FileEntry entry = EntryFor(dir, L"rec.wav");
    ASSERT_TRUE(
        entry.Has(FileEntry::FormatValid | FileEntry::DurationKnown | FileEntry::Unfinished));
    EXPECT_EQ(DescribeEntry(entry, ColumnDuration), L"0:00:00");

    EXPECT_TRUE(RepairRecording(entry, dir.Path()));
    const std::string after = TempDir::ReadAll(dir.File(L"rec.wav"));
    // The data size becomes the bytes after the data header, 10044 − 44 = 10000, and the RIFF size
    // becomes the length less its 8-byte header, 10036.
    EXPECT_EQ(Le32At(after, 40), 10000u);
    EXPECT_EQ(Le32At(after, 4), 10036u);
    // Nothing but the two size fields changed.
    std::string expected = before;
    // Copying only the two fields from after into the original makes any other changed byte fail
    // the comparison.
    expected.replace(4, 4, after.substr(4, 4));
    expected.replace(40, 4, after.substr(40, 4));
    EXPECT_EQ(after, expected);
    EXPECT_FALSE(entry.Has(FileEntry::Unfinished));
    // 10000 bytes at 8000 bytes a second, for 8-bit mono at 8 kHz, is 1.25 seconds, shown as
    // 0:00:01.
    EXPECT_EQ(DescribeEntry(entry, ColumnDuration), L"0:00:01");

    // Read again from disk, the file is a finished recording.
    const FileEntry reread = EntryFor(dir, L"rec.wav");
    EXPECT_FALSE(reread.Has(FileEntry::Unfinished));
    EXPECT_EQ(reread.duration, 1u);
}

TEST(Repair, RecorderFileWithMetadata) {
    TempDir dir;
    RecordingRecipe recipe;
    recipe.unfinished = true;
    recipe.metadata = fixture::MakeMetadata(2024, 1, 1, 0, 0, 0, 5, 0, 1, 0);
    recipe.frames = 16000;
    dir.WriteFile(L"rec.wav", BuildRecording(recipe));
    FileEntry entry = EntryFor(dir, L"rec.wav");
    EXPECT_TRUE(RepairRecording(entry, dir.Path()));
    const std::string after = TempDir::ReadAll(dir.File(L"rec.wav"));
    // With metadata, the data size field lies at 76 instead of 40. 16000 frames come to 32000
    // bytes, and the RIFF size again equals the length less 8.
    EXPECT_EQ(Le32At(after, 76), 32000u);
    EXPECT_EQ(Le32At(after, 4), after.size() - 8);
    // The entry's duration is updated in place, to 2 seconds.
    EXPECT_EQ(entry.duration, 2u);
}

TEST(Repair, LeavesOtherFilesUntouched) {
    struct Case {
        const char* name;
        std::function<void(std::string&)> spoil;
    };
    const Case cases[] = {
        {"not RIFF", [](std::string& b) { b[0] = 'X'; }},
        {"not WAVE", [](std::string& b) { b[11] = 'X'; }},
        {"shorter than 8 bytes", [](std::string& b) { b.resize(7); }},
        {"zero-size chunk before data",
         [](std::string& b) {
             // Offset 16 is the size field of the first chunk, fmt, which follows the 12-byte RIFF
             // header and its own 4-byte id.
             StoreLe32(reinterpret_cast<std::uint8_t*>(b.data()) + 16, 0); // "fmt " size
         }},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = BuildRecording(UnfinishedRecipe());
        c.spoil(bytes);
        dir.WriteFile(L"rec.wav", bytes);
        FileEntry entry;
        entry.name = L"rec.wav";
        entry.flags = FileEntry::Unfinished;
        // Each spoiled file gives false without throwing, the bytes on disk stay as written, and
        // the entry keeps Unfinished.
        EXPECT_FALSE(RepairRecording(entry, dir.Path()));
        EXPECT_EQ(TempDir::ReadAll(dir.File(L"rec.wav")), bytes);
        EXPECT_TRUE(entry.Has(FileEntry::Unfinished));
    }
}

TEST(Repair, FileEndingInsideAChunkHeaderIsAnError) {
    TempDir dir;
    // A cut at 38 or 42 ends inside the data chunk's id or size, and a cut at 30 ends inside the
    // 16-byte fmt body. Each must throw a read error naming the file and leave the file unchanged.
    for (const std::size_t keep : {std::size_t{38}, std::size_t{42}, std::size_t{30}}) {
        SCOPED_TRACE(keep);
        const std::string bytes = BuildRecording(UnfinishedRecipe()).substr(0, keep);
        const auto path = dir.WriteFile(L"cut.wav", bytes);
        FileEntry entry;
        entry.name = L"cut.wav";
        try {
            RepairRecording(entry, dir.Path());
            ADD_FAILURE() << "no exception";
        } catch (const FileException& e) {
            EXPECT_EQ(e.Operation(), FileOperation::Read);
            EXPECT_EQ(e.FileName(), path);
        }
        EXPECT_EQ(TempDir::ReadAll(path), bytes);
    }
    FileEntry missing;
    missing.name = L"missing.wav";
    // A file that does not exist throws too, rather than returning false.
    EXPECT_THROW(RepairRecording(missing, dir.Path()), FileException);
}

} // namespace
} // namespace rovik
