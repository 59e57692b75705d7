// Path pieces: a root stays with its folder, a name without a folder has none,
// an extension is the last dot that no blank follows; on Windows both slashes
// separate and a drive letter opens a path.

#include "base/Paths.h"

#include <gtest/gtest.h>

namespace rovik {
namespace {

// One path and the folder and name it should split into.
struct Cut {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* name;
};

void ExpectCuts(std::initializer_list<Cut> cuts) {
    // Each path is split both ways, and the trace puts the path into any failure message.
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(testing::Message()
                     << "path " << testing::PrintToString(std::wstring(cut.path)));
        EXPECT_EQ(FolderPart(cut.path), cut.folder);
        EXPECT_EQ(FileNamePart(cut.path), cut.name);
    }
}

TEST(Paths, FolderAndNameOnEveryPlatform) {
    // A root keeps its slash, a trailing slash leaves an empty name, and "a//b" drops only the
    // last separator, leaving "a/".
    ExpectCuts({
        {L"", L"", L""},
        {L"запись.wav", L"", L"запись.wav"},
        {L"/запись.wav", L"/", L"запись.wav"},
        {L"/home/user/запись.wav", L"/home/user", L"запись.wav"},
        {L"/home/user/", L"/home/user", L""},
        {L"a//b", L"a/", L"b"},
    });
}

#if defined(_WIN32)
TEST(Paths, FolderAndNameOnWindows) {
    // A drive root keeps its backslash, while a bare "C:" stays as the folder. Both slashes
    // separate, and a network path's folder keeps its leading double backslash.
    ExpectCuts({
        {L"C:\\a.wav", L"C:\\", L"a.wav"},
        {L"C:a.wav", L"C:", L"a.wav"},
        {L"C:\\Записи\\a.wav", L"C:\\Записи", L"a.wav"},
        {L"C:/Записи/a.wav", L"C:/Записи", L"a.wav"},
        {L"\\a.wav", L"\\", L"a.wav"},
        {L"\\\\server\\share\\a.wav", L"\\\\server\\share", L"a.wav"},
        {L"D:\\x/y\\a", L"D:\\x/y", L"a"},
    });
}
#else
TEST(Paths, BackslashAndDriveAreNamesOutsideWindows) {
    // Outside Windows, a backslash and a drive letter are ordinary name characters.
    ExpectCuts({
        {L"C:\\a.wav", L"", L"C:\\a.wav"},
        {L"dir/C:a\\b", L"dir", L"C:a\\b"},
    });
}
#endif

TEST(Paths, ExtensionIsTheLastDotNoBlankFollows) {
    // A dot with a blank anywhere after it starts no extension. ".hidden" leaves an empty stem,
    // and a trailing dot is removed.
    const struct {
        const wchar_t* name;
        const wchar_t* stem;
    } cases[] = {
        {L"запись.wav", L"запись"},
        {L"RovikManager.exe", L"RovikManager"},
        {L"a.b.c", L"a.b"},
        {L"Запись 12.03 утро", L"Запись 12.03 утро"},
        {L"Запись 12.03 утро.wav", L"Запись 12.03 утро"},
        {L"без расширения", L"без расширения"},
        {L".hidden", L""},
        {L"точка.", L"точка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_EQ(NameWithoutExtension(c.name), c.stem);
    }
    // ExtensionStart gives the index of the dot, or npos when there is none.
    EXPECT_EQ(ExtensionStart(L"a.wav"), 1u);
    EXPECT_EQ(ExtensionStart(L"a.b c"), std::wstring::npos);
}

TEST(Paths, CombineJoinsWithOneSeparatorAndKeepsARootedName) {
#if defined(_WIN32)
    EXPECT_EQ(CombinePath(L"C:\\Записи", L"a.wav"), L"C:\\Записи\\a.wav");
    EXPECT_EQ(CombinePath(L"C:\\Записи\\", L"a.wav"), L"C:\\Записи\\a.wav");
    EXPECT_EQ(CombinePath(L"", L"a.wav"), L"a.wav");
#else
    EXPECT_EQ(CombinePath(L"/home/записи", L"a.wav"), L"/home/записи/a.wav");
    EXPECT_EQ(CombinePath(L"/home/записи/", L"a.wav"), L"/home/записи/a.wav");
    EXPECT_EQ(CombinePath(L"", L"a.wav"), L"a.wav");
    // A rooted second part replaces the first instead of being joined to it.
    EXPECT_EQ(CombinePath(L"/home", L"/tmp/a.wav"), L"/tmp/a.wav");
#endif
}

} // namespace
} // namespace rovik
