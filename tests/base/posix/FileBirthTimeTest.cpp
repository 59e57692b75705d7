// A listed file's creation time: its birth time where the file system keeps one,
// else its last modification; never the change time, which a rename or a chmod
// moves, so that the file manager's "created" column and its same-version check
// would see a new file after every rename.

#include "base/BinaryFile.h"
#include "base/Unicode.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace rovik;
using rovik::test::TempDir;

namespace {

FoundEntry Listed(const std::wstring& folder, const std::wstring& name) {
    FileFinder finder;
    while (finder.Next(folder))
        if (finder.Entry().name == name)
            return finder.Entry();
    ADD_FAILURE() << "not listed";
    return {};
}

TEST(FileBirthTime, RenameAndChmodLeaveTheCreationTime) {
    TempDir dir;
    dir.WriteFile(L"rec.wav", "RIFF");
    const FoundEntry before = Listed(dir.Path(), L"rec.wav");
    // A change time later than any birth or write time by a clear margin.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::string renamed = PathToNative(dir.File(L"renamed.wav"));
    ASSERT_EQ(std::rename(PathToNative(dir.File(L"rec.wav")).c_str(), renamed.c_str()), 0);
    ASSERT_EQ(::chmod(renamed.c_str(), 0400), 0);
    const FoundEntry after = Listed(dir.Path(), L"renamed.wav");
    EXPECT_EQ(after.creationTime, before.creationTime);
    EXPECT_EQ(after.attributes & FileAttributeReadOnly, FileAttributeReadOnly);
}

TEST(FileBirthTime, TheBirthTimeWhereKeptElseTheLastWrite) {
    TempDir dir;
    const std::wstring path = dir.WriteFile(L"old.wav", "RIFF");
    // Written long ago (a copy that kept its time): a birth time is now, after it.
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, PathToNative(path).c_str(), times, 0), 0);
    struct statx st {};
    ASSERT_EQ(::statx(AT_FDCWD, PathToNative(path).c_str(), 0, STATX_BTIME, &st), 0);
    const FoundEntry entry = Listed(dir.Path(), L"old.wav");
    const FileTime writeTime = (1'000'000'000ULL + PosixEpochSeconds) * FileTimeUnitsPerSecond;
    EXPECT_EQ(entry.lastWriteTime, writeTime);
    if ((st.stx_mask & STATX_BTIME) != 0)
        EXPECT_EQ(entry.creationTime,
                  (static_cast<std::uint64_t>(st.stx_btime.tv_sec) + PosixEpochSeconds) *
                          FileTimeUnitsPerSecond +
                      st.stx_btime.tv_nsec / 100);
    else
        EXPECT_EQ(entry.creationTime, writeTime);
}

} // namespace
