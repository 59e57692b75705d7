// Behaviour that needs POSIX means to set up: files beyond the 32-bit sizes of
// the formats (sparse), and the local time zone.

#include "recordings/FileEntry.h"
#include "recordings/Repair.h"
#include "recordings/RingUnrollJob.h"
#include "recordings/WaveFileInfo.h"

#include "RecordingFixture.h"
#include "base/BinaryFile.h"
#include "base/Unicode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace rovik {
namespace {

using test::TempDir;

constexpr off_t FiveGigabytes = 5LL * 1024 * 1024 * 1024;

std::wstring SparseRecording(const TempDir& dir, const std::wstring& name,
                             const fixture::RecordingRecipe& recipe) {
    const auto path = dir.WriteFile(name, fixture::BuildRecording(recipe));
    EXPECT_EQ(::truncate(ToUtf8(path).c_str(), FiveGigabytes), 0);
    return path;
}

TEST(LargeFiles, SizesBeyondFourGigabytesAreNeverTakenModulo) {
    TempDir dir;
    fixture::RecordingRecipe recipe;
    recipe.metadata = fixture::MakeMetadata(2024, 1, 1, 0, 0, 0, 1, 0, 1, 0);
    recipe.dataSize = 0xFFFFFFF0;
    const auto path = SparseRecording(dir, L"big.wav", recipe);
    // The strict reader sees at most 4 GiB: the stated size is cut to that, not
    // to the 1 GiB that the low 32 bits of the length would say.
    const WaveFileInfo info = WaveFileInfo::Read(path);
    EXPECT_EQ(info.fileSize, 0xFFFFFFFFu);
    EXPECT_EQ(info.dataLength, 0xFFFFFFFFu - info.dataOffset);

    // Repair cannot state such a length: the file is left as it is.
    recipe.unfinished = true;
    recipe.dataSize.reset();
    const auto unfinished = SparseRecording(dir, L"unf.wav", recipe);
    FileEntry entry;
    entry.name = L"unf.wav";
    ReadEntryInfo(entry, dir.Path());
    ASSERT_TRUE(entry.Has(FileEntry::Unfinished));
    EXPECT_FALSE(RepairRecording(entry, dir.Path()));
    BinaryFile file(unfinished, FileAccess::ReadExisting);
    char head[8];
    file.ReadExact(head, sizeof head);
    EXPECT_EQ(std::string(head, sizeof head), std::string("RIFF\0\0\0\0", 8));

    // Nor is it a ring recording whose positions fit its header.
    recipe.unfinished = false;
    recipe.ringStart = 580;
    recipe.frames = 500;
    const auto ring = SparseRecording(dir, L"big.rng", recipe);
    Progress progress;
    RingUnrollJob job(ring, dir.File(L"out.wav"), false);
    job.Work(progress);
    EXPECT_EQ(progress.ErrorText(), CorruptRingSourceText);
}

TEST(LocalTime, CreationTimeIsShownInTheLocalZone) {
    const char* saved = std::getenv("TZ");
    const std::string old = saved ? saved : "";
    ::setenv("TZ", "MSK-3", 1);
    ::tzset();
    const FileTime utc = 133'000'000'000'000'000ULL;
    EXPECT_EQ(ToLocalFileTime(utc), utc + 3ULL * 3600 * FileTimeUnitsPerSecond);
    ::setenv("TZ", "EST5", 1);
    ::tzset();
    EXPECT_EQ(ToLocalFileTime(utc), utc - 5ULL * 3600 * FileTimeUnitsPerSecond);
    if (saved)
        ::setenv("TZ", old.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace
} // namespace rovik
