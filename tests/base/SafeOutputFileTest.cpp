/*
 * Checks that bytes written through SafeOutputFile go to a temporary file in the target's own
 * folder and reach the target name only at Commit or CommitIfAbsent. Destroying the object without
 * a commit must leave the folder exactly as it was. Names lists the folder so each test can show
 * that no temporary is left behind, and Write passes strings to WriteExact.
 */
#include "base/SafeOutputFile.h"

#include "base/Errors.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rovik {
namespace {

using test::TempDir;

// The names in a folder, without "." and "..".
std::set<std::wstring> Names(const TempDir& dir) {
    // Next is called with the folder on every pass and returns false once the listing is
    // exhausted; dot entries are skipped, so an empty folder gives an empty set.
    std::set<std::wstring> names;
    FileFinder finder;
    while (finder.Next(dir.Path()))
        if (!finder.IsDotEntry())
            names.insert(finder.Entry().name);
    return names;
}

void Write(SafeOutputFile& out, const std::string& bytes) {
    out.WriteExact(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

TEST(SafeOutputFile, TargetChangesOnlyAtCommit) {
    TempDir dir;
    const std::wstring target = dir.WriteFile(L"выход.wav", "old contents");
    {
        SafeOutputFile out(target);
        Write(out, "new");
        Write(out, " contents, longer");
        // Until the commit the old file is whole and the new bytes sit beside it.
        EXPECT_EQ(TempDir::ReadAll(target), "old contents");
        // Two entries: the untouched target and the temporary that holds the new bytes, so the
        // temporary lives in the target's own folder.
        EXPECT_EQ(Names(dir).size(), 2u);
        EXPECT_NE(out.TemporaryPath(), target);
        out.Commit();
        EXPECT_TRUE(out.Committed());
    }
    EXPECT_EQ(TempDir::ReadAll(target), "new contents, longer");
    // Only the target remains after the commit and the destruction, so the temporary became the
    // target rather than staying beside it.
    EXPECT_EQ(Names(dir), std::set<std::wstring>{L"выход.wav"});
}

TEST(SafeOutputFile, WithoutCommitNothingChanges) {
    struct Case {
        const char* what;
        bool targetExists;
        bool written;
    };
    const Case cases[] = {
        {"new target, bytes written", false, true},
        {"new target, nothing written", false, false},
        {"old target, bytes written", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::wstring target =
            c.targetExists ? dir.WriteFile(L"out.mp3", "old") : dir.File(L"out.mp3");
        const std::set<std::wstring> before = Names(dir);
        {
            SafeOutputFile out(target);
            if (c.written)
                Write(out, "partial");
        }
        // Comparing the whole listing, not just the target, catches both a leftover temporary and
        // a target created empty in the "new target" cases.
        EXPECT_EQ(Names(dir), before);
        if (c.targetExists) {
            EXPECT_EQ(TempDir::ReadAll(target), "old");
        }
    }
}

TEST(SafeOutputFile, CommitIfAbsentLeavesAnExistingTargetAlone) {
    TempDir dir;
    const std::wstring taken = dir.WriteFile(L"taken.pem", "first");
    {
        SafeOutputFile out(taken);
        Write(out, "second");
        EXPECT_FALSE(out.CommitIfAbsent());
    }
    EXPECT_EQ(TempDir::ReadAll(taken), "first");
    {
        SafeOutputFile out(dir.File(L"free.pem"));
        Write(out, "second");
        EXPECT_TRUE(out.CommitIfAbsent());
    }
    EXPECT_EQ(TempDir::ReadAll(dir.File(L"free.pem")), "second");
    EXPECT_EQ(Names(dir), (std::set<std::wstring>{L"free.pem", L"taken.pem"}));
}

TEST(SafeOutputFile, UnusableTargetsAreRefusedByName) {
    TempDir dir;
    dir.WriteFile(L"a.wav", "kept");
    // A missing folder, and a folder as the target (replacing it would lose its files).
    for (const std::wstring& target : {dir.File(L"нет/out.wav"), dir.Path()}) {
        SCOPED_TRACE(target);
        try {
            SafeOutputFile out(target);
            FAIL() << "accepted";
        } catch (const FileException& e) {
            // Both targets fail in the constructor and are reported as an Open failure under the
            // name the caller gave, not under a temporary's name.
            EXPECT_EQ(e.Operation(), FileOperation::Open);
            EXPECT_EQ(e.FileName(), target);
        }
    }
    EXPECT_EQ(Names(dir), std::set<std::wstring>{L"a.wav"});
    EXPECT_EQ(TempDir::ReadAll(dir.File(L"a.wav")), "kept");
}

} // namespace
} // namespace rovik
