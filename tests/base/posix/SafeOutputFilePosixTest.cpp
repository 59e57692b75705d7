/*
 * Checks SafeOutputFile on POSIX. It covers the permission bits of a committed file, the refusal
 * of symbolic links, dangling links and pipes at the target, both at construction and at commit,
 * and the cleanup after a write fails. ModeOf uses lstat so that a link is seen as itself.
 * EntryCount counts the folder's entries to show that no temporary remains.
 */
#include "base/SafeOutputFile.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rovik {
namespace {

using test::TempDir;

std::string Narrow(const std::wstring& path) {
    return ToUtf8(path);
}

mode_t ModeOf(const std::wstring& path) {
    struct stat st {};
    // lstat does not follow a link, so S_ISLNK can see one; a failed call is reported and the
    // zeroed mode is returned.
    EXPECT_EQ(::lstat(Narrow(path).c_str(), &st), 0);
    return st.st_mode;
}

std::size_t EntryCount(const TempDir& dir) {
    std::size_t count = 0;
    FileFinder finder;
    while (finder.Next(dir.Path()))
        count += finder.IsDotEntry() ? 0 : 1;
    return count;
}

TEST(SafeOutputFilePosix, ModeIsTheCallersLessTheUmask) {
    TempDir dir;
    // With umask 022, PrivateFileMode commits as 0600 and OrdinaryFileMode as 0644; the saved
    // umask is restored after the loop.
    const mode_t saved = ::umask(022);
    for (const auto& [mode, expected] :
         {std::pair{PrivateFileMode, 0600u}, std::pair{OrdinaryFileMode, 0644u}}) {
        // Replacing a file open to everybody must not keep its permissions.
        const std::wstring target = dir.WriteFile(L"key.key", "old");
        ::chmod(Narrow(target).c_str(), 0666);
        SafeOutputFile out(target, mode);
        out.WriteExact("k", 1);
        out.Commit();
        // The old target was 0666, so matching the expected value shows that the new file's mode
        // comes from the caller's mode, not from the file it replaced.
        EXPECT_EQ(ModeOf(target) & 0777, expected);
    }
    ::umask(saved);
}

// A link at the target is neither followed nor replaced: its far end keeps its
// bytes, and the link stays a link.
TEST(SafeOutputFilePosix, LinksAndSpecialFilesAreRefused) {
    TempDir dir;
    const std::wstring victim = dir.WriteFile(L"victim", "precious");
    const std::wstring link = dir.File(L"out.wav.dsg");
    const std::wstring dangling = dir.File(L"dangling.dsg");
    ASSERT_EQ(::symlink(Narrow(victim).c_str(), Narrow(link).c_str()), 0);
    ASSERT_EQ(::symlink(Narrow(dir.File(L"nowhere")).c_str(), Narrow(dangling).c_str()), 0);
    const std::wstring fifo = dir.File(L"pipe");
    ASSERT_EQ(::mkfifo(Narrow(fifo).c_str(), 0600), 0);

    // Each refusal comes from the constructor and names the target path the caller passed.
    for (const std::wstring& target : {link, dangling, fifo}) {
        SCOPED_TRACE(Narrow(target));
        try {
            SafeOutputFile out(target);
            FAIL() << "accepted";
        } catch (const FileException& e) {
            EXPECT_EQ(e.FileName(), target);
        }
    }
    EXPECT_EQ(TempDir::ReadAll(victim), "precious");
    EXPECT_TRUE(S_ISLNK(ModeOf(link)));
    EXPECT_TRUE(S_ISLNK(ModeOf(dangling)));
    // The dangling link's far end was not created by following the link.
    EXPECT_EQ(::access(Narrow(dir.File(L"nowhere")).c_str(), F_OK), -1);
    // Four entries: the victim, the two links and the pipe, so no temporary is left and nothing
    // was added.
    EXPECT_EQ(EntryCount(dir), 4u);
}

// A link planted while the bytes were being written is refused at the commit.
TEST(SafeOutputFilePosix, LinkPlantedBeforeCommitIsRefused) {
    TempDir dir;
    const std::wstring victim = dir.WriteFile(L"victim", "precious");
    const std::wstring target = dir.File(L"out.wav");
    SafeOutputFile out(target);
    out.WriteExact("new", 3);
    // The link appears after the temporary was written, so only a check at commit can catch it.
    ASSERT_EQ(::symlink(Narrow(victim).c_str(), Narrow(target).c_str()), 0);
    EXPECT_THROW(out.Commit(), FileException);
    EXPECT_EQ(TempDir::ReadAll(victim), "precious");
    // Commit threw without renaming over the link or writing through it.
    EXPECT_TRUE(S_ISLNK(ModeOf(target)));
}

// The file-size limit stands in for a full disk: the write fails, the old
// target keeps its bytes and the temporary goes.
TEST(SafeOutputFilePosix, FullDiskKeepsTheOldTarget) {
    TempDir dir;
    const std::string old(3000, 'o');
    const std::wstring target = dir.WriteFile(L"out.wav", old);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of killing the
    // process; the previous handler is put back afterwards.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // 1024 bytes is below the 4096-byte block, so WriteExact or Commit must fail. The old target's
    // 3000 bytes are already on disk and are not rewritten.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    try {
        SafeOutputFile out(target);
        const std::string block(4096, 'n');
        out.WriteExact(block.data(), static_cast<std::uint32_t>(block.size()));
        out.Commit();
        ADD_FAILURE() << "a write beyond the limit succeeded";
    } catch (const FileException& e) {
        // The failure is reported as a Write under the target's name, not the temporary's.
        EXPECT_EQ(e.Operation(), FileOperation::Write);
        EXPECT_EQ(e.FileName(), target);
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(TempDir::ReadAll(target), old);
    // Only the old target remains, because the temporary was removed when the object went out of
    // scope during the throw.
    EXPECT_EQ(EntryCount(dir), 1u);
}

} // namespace
} // namespace rovik
