/*
 * Tests for BinaryFile, FileExists, FileFinder and FindEntry against real files, each test working
 * in its own TempDir. A failure is checked through ExpectFileError, which runs an action and hands
 * back the FileException it threw, so the test can look at its operation, file name, code and
 * message. The tests pin down that Read returns a short count at the end while ReadExact throws,
 * that a seek before the start throws Other and leaves the object usable, that Size throws where
 * Size64 succeeds, and that a lookup by name agrees field by field with the folder listing.
 */
#include "base/BinaryFile.h"
#include "base/Errors.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

using namespace rovik;
using rovik::test::TempDir;

namespace {

// Runs action and returns the FileException it must throw.
FileException ExpectFileError(const std::function<void()>& action) {
    try {
        action();
    } catch (const FileException& e) {
        return e;
    }
    // Reaching this point means the action returned without throwing. ADD_FAILURE records a
    // non-fatal failure so the test goes on, and the returned exception lets the caller's checks
    // still run.
    ADD_FAILURE() << "no FileException";
    return FileException(FileOperation::Other, L"", 0);
}

TEST(BinaryFile, MissingFileNamesTheFileWithTheSystemText) {
    TempDir dir;
    // A Cyrillic name with a blank checks that a wide name reaches the system and comes back
    // unchanged in the exception.
    const std::wstring path = dir.File(L"нет такого.wav");
    const FileException e = ExpectFileError([&] { BinaryFile f(path, FileAccess::ReadExisting); });
    EXPECT_EQ(e.Operation(), FileOperation::Open);
    EXPECT_EQ(e.FileName(), path);
    ASSERT_NE(e.Code(), 0u);
    const std::wstring system = SystemErrorText(e.Code());
    ASSERT_FALSE(system.empty());
    // The expected message is the operation's text, the quoted path, a blank line, then the
    // system's own text for the code.
    EXPECT_EQ(e.Message(), L"Ошибка открытия файла \"" + path + L"\"\n\n" + system);
}

TEST(BinaryFile, ReadsAndWritesExactly) {
    TempDir dir;
    const std::wstring path = dir.File(L"data.bin");
    {
        // The block ends the writer's life before the same file is opened again for reading.
        BinaryFile out(path, FileAccess::CreateAlways);
        EXPECT_EQ(out.Name(), path);
        out.WriteExact("abcdef", 6);
        EXPECT_EQ(out.Write("gh", 2), 2u);
        EXPECT_EQ(out.Tell(), 8u);
    }
    BinaryFile in(path, FileAccess::ReadExisting);
    EXPECT_EQ(in.Size(), 8u);
    EXPECT_EQ(in.Size64(), 8);
    char buffer[8] = {};
    in.ReadExact(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // From position 4, a seek of -2 gives 2. A read of 8 from there in the 8-byte file then yields
    // the 6 bytes "cdefgh".
    in.Seek(-2, SeekMethod::Current);
    EXPECT_EQ(in.Tell(), 2u);
    EXPECT_EQ(in.Read(buffer, 8), 6u); // near the end: fewer bytes, no failure
    EXPECT_EQ(std::string(buffer, 6), "cdefgh");
    EXPECT_EQ(in.Read(buffer, 8), 0u); // at the end
}

TEST(BinaryFile, ShortReadExactThrowsAlthoughReadSucceeds) {
    TempDir dir;
    const std::wstring path = dir.WriteFile(L"two.bin", "xy");
    BinaryFile in(path, FileAccess::ReadExisting);
    char buffer[4];
    // ReadExact of 4 bytes from a 2-byte file throws as a Read failure. After the rewind, a plain
    // Read of the same size returns 2, so only ReadExact treats a short read as an error.
    const FileException e = ExpectFileError([&] { in.ReadExact(buffer, 4); });
    EXPECT_EQ(e.Operation(), FileOperation::Read);
    EXPECT_EQ(e.FileName(), path);
    in.Seek(0, SeekMethod::Begin);
    EXPECT_EQ(in.Read(buffer, 4), 2u);
}

TEST(BinaryFile, SeekBeforeTheStartThrowsOther) {
    TempDir dir;
    BinaryFile in(dir.WriteFile(L"f.bin", "0123456789"), FileAccess::ReadExisting);
    // In a 10-byte file, -3 from the end is position 7, so a further -20 from the current position
    // would land at -13.
    in.Seek(-3, SeekMethod::End);
    EXPECT_EQ(in.Tell(), 7u);
    EXPECT_EQ(ExpectFileError([&] { in.Seek(-20, SeekMethod::Current); }).Operation(),
              FileOperation::Other);
    EXPECT_EQ(ExpectFileError([&] { in.Seek64(-20, SeekMethod::Begin); }).Operation(),
              FileOperation::Other);
    EXPECT_TRUE(in.IsOpen()); // the object stays usable after a failure
    // Seek64 returns the new position.
    EXPECT_EQ(in.Seek64(4, SeekMethod::Begin), 4);
}

TEST(BinaryFile, EmptyFileHasSizeZero) {
    TempDir dir;
    BinaryFile in(dir.WriteFile(L"empty.bin", ""), FileAccess::ReadExisting);
    EXPECT_EQ(in.Size(), 0u);
    char c;
    EXPECT_EQ(in.Read(&c, 1), 0u);
}

TEST(BinaryFile, SizeOfAFileOver4GBThrowsWhenItsLowHalfIsAllOnes) {
    TempDir dir;
    const std::wstring path = dir.File(L"big.bin");
    // 0x1FFFFFFFF bytes has 0xFFFFFFFF as its low 32 bits. Seeking to the last byte and writing
    // one byte makes the file that long.
    const std::int64_t size = 0x1FFFFFFFFLL;
    {
        BinaryFile out(path, FileAccess::CreateAlways);
        EXPECT_EQ(out.Seek64(size - 1, SeekMethod::Begin), size - 1);
        out.WriteExact("!", 1);
        EXPECT_EQ(out.Tell64(), size);
    }
    BinaryFile in(path, FileAccess::ReadExisting);
    EXPECT_EQ(in.Size64(), size);
    EXPECT_EQ(ExpectFileError([&] { in.Size(); }).Operation(), FileOperation::Other);
}

TEST(BinaryFile, ReplaceAndChangeInPlace) {
    TempDir dir;
    const std::wstring path = dir.WriteFile(L"f.bin", "0123456789");
    {
        // ReadWriteExisting overwrites bytes 4 and 5 in place and keeps the rest.
        BinaryFile edit(path, FileAccess::ReadWriteExisting);
        edit.Seek(4, SeekMethod::Begin);
        edit.WriteExact("AB", 2);
    }
    EXPECT_EQ(TempDir::ReadAll(path), "0123AB6789");
    { BinaryFile replace(path, FileAccess::CreateAlways); }
    EXPECT_EQ(TempDir::ReadAll(path), "");
    EXPECT_EQ(ExpectFileError([&] {
                  // ReadWriteExisting does not create a missing file; the failure is reported as
                  // Open.
                  BinaryFile f(dir.File(L"none.bin"), FileAccess::ReadWriteExisting);
              }).Operation(),
              FileOperation::Open);
}

TEST(BinaryFile, AFolderIsNoFile) {
    TempDir dir;
    EXPECT_EQ(
        ExpectFileError([&] { BinaryFile f(dir.Path(), FileAccess::ReadExisting); }).Operation(),
        FileOperation::Open);
}

// What an output would replace: a file, even an empty one; not a folder or nothing.
TEST(BinaryFile, FileExistsOnlyForAFile) {
    TempDir dir;
    EXPECT_TRUE(FileExists(dir.WriteFile(L"empty.bin", "")));
    EXPECT_FALSE(FileExists(dir.File(L"missing.bin")));
    EXPECT_FALSE(FileExists(dir.Path()));
}

TEST(FileFinder, ListsEntriesWithSizesAndFolders) {
    TempDir dir;
    // The upper-case extension of the Cyrillic name checks that the "*.wav" pattern also matches
    // ".WAV", while b.txt stays out.
    dir.WriteFile(L"a.wav", "12345");
    dir.WriteFile(L"Запись.WAV", "");
    dir.WriteFile(L"b.txt", "x");

    std::set<std::wstring> names;
    FileFinder all;
    bool sawDots = false;
    // Next takes the folder on every call and returns false once the entries run out. The dot
    // entries come back too and are skipped here.
    while (all.Next(dir.Path())) {
        if (all.IsDotEntry()) {
            sawDots = true;
            continue;
        }
        names.insert(all.Entry().name);
        if (all.Entry().name == L"a.wav") {
            EXPECT_EQ(all.Entry().size, 5u);
            EXPECT_FALSE(all.Entry().IsDirectory());
            EXPECT_NE(all.Entry().lastWriteTime, 0u);
        }
    }
    EXPECT_TRUE(sawDots);
    EXPECT_EQ(names, (std::set<std::wstring>{L"a.wav", L"Запись.WAV", L"b.txt"}));

    std::set<std::wstring> wavs;
    FileFinder pattern;
    while (pattern.Next(dir.Path(), L"*.wav"))
        wavs.insert(pattern.Entry().name);
    EXPECT_EQ(wavs, (std::set<std::wstring>{L"a.wav", L"Запись.WAV"}));
}

TEST(FileFinder, EmptyAndMissingFolders) {
    TempDir dir;
    int count = 0;
    FileFinder empty;
    // An empty folder still yields exactly two entries, both of them dot entries.
    while (empty.Next(dir.Path())) {
        EXPECT_TRUE(empty.IsDotEntry());
        ++count;
    }
    EXPECT_EQ(count, 2);

    FileFinder missing;
    // A missing folder gives false, and asking again still gives false rather than throwing.
    EXPECT_FALSE(missing.Next(dir.File(L"absent")));
    EXPECT_FALSE(missing.Next(dir.File(L"absent")));
}

// rovik info looks each named file up on its own: what it finds must be what the
// folder's listing says of the same name, for files, folders and dotted names.
TEST(FindEntry, ReportsWhatTheListingReports) {
    TempDir dir;
    dir.WriteFile(L"a.wav", "12345");
    // The dotted name, the name with brackets and the folder are each looked up, together with
    // a.wav, which makes the 4 compared entries.
    dir.WriteFile(L".скрытый.wav", "1");
    dir.WriteFile(L"rec[1].wav", "12");
    std::filesystem::create_directory(std::filesystem::path(dir.File(L"folder")));

    int compared = 0;
    FileFinder listing;
    while (listing.Next(dir.Path())) {
        if (listing.IsDotEntry())
            continue;
        const FoundEntry& listed = listing.Entry();
        SCOPED_TRACE(listed.name);
        const auto found = FindEntry(dir.File(listed.name));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, listed.name);
        EXPECT_EQ(found->attributes, listed.attributes);
        EXPECT_EQ(found->size, listed.size);
        EXPECT_EQ(found->creationTime, listed.creationTime);
        EXPECT_EQ(found->lastWriteTime, listed.lastWriteTime);
        ++compared;
    }
    EXPECT_EQ(compared, 4);

    EXPECT_FALSE(FindEntry(dir.File(L"absent.wav")));
    // The name is not taken as a pattern: "*.wav" finds nothing, although three .wav files exist.
    EXPECT_FALSE(FindEntry(dir.File(L"*.wav")));
    EXPECT_FALSE(FindEntry(L""));
}

} // namespace
