// What a POSIX name may be: any bytes, and anything from a regular file to a
// pipe or a device. Every byte of a name survives the program's wide strings;
// only regular files open.

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Unicode.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace rovik;
using rovik::test::TempDir;

namespace {

TEST(NativePath, EveryByteSequenceRoundTripsAndUtf8StaysText) {
    const struct {
        const char* what;
        std::string bytes;
        std::wstring wide; // empty: only the round trip is checked
    } cases[] = {
        {"ASCII", "rec.wav", L"rec.wav"},
        {"Cyrillic UTF-8", "\xD0\xB7\xD0\xB0\xD0\xBF\xD0\xB8\xD1\x81\xD1\x8C.wav", L"запись.wav"},
        {"Latin-1 byte", "caf\xE9.wav", L"caf\xDCE9.wav"},
        {"a lone continuation byte", "a\x80z", L"a\xDC80z"},
        {"a cut sequence before a valid one", "\xD0\xD0\xB7", L"\xDCD0з"},
        {"an encoded surrogate", "\xED\xB2\x80", L"\xDCED\xDCB2\xDC80"},
        {"an overlong slash", "\xC0\xAF", L"\xDCC0\xDCAF"},
        {"CP1251 name", "\xE7\xE0\xEF\xE8\xF1\xFC.wav", L""},
        {"every high byte",
         [] {
             std::string all;
             for (int b = 0x80; b <= 0xFF; ++b)
                 all += static_cast<char>(b);
             return all;
         }(),
         L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring wide = PathFromNative(c.bytes);
        if (!c.wide.empty()) {
            EXPECT_EQ(wide, c.wide);
        }
        EXPECT_EQ(PathToNative(wide), c.bytes);
    }
    // Text from elsewhere converts as UTF-8 does.
    EXPECT_EQ(PathToNative(L"папка/файл.wav"), ToUtf8(L"папка/файл.wav"));
}

TEST(NativePath, FileWithANonUtf8NameOpensAndIsListedUnderItsName) {
    TempDir dir;
    const std::string folder = PathToNative(dir.Path());
    const std::string name = "caf\xE9 \xFF.wav";
    const std::string full = folder + "/" + name;
    const int fd = ::open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "RIFF", 4), 4);
    ::close(fd);

    BinaryFile file(PathFromNative(full), FileAccess::ReadExisting);
    EXPECT_EQ(file.Size64(), 4);

    FileFinder finder;
    std::wstring listed;
    while (finder.Next(dir.Path()))
        if (!finder.IsDotEntry())
            listed = finder.Entry().name;
    EXPECT_EQ(PathToNative(listed), name);
    BinaryFile again(CombinePath(dir.Path(), listed), FileAccess::ReadExisting);
    EXPECT_EQ(again.Size64(), 4);
}

// A pipe would block the opening (or the first read) for ever; a device never
// ends. Every way of opening refuses them at once, naming the file.
TEST(BinaryFile, RefusesPipesAndDevicesWithoutWaiting) {
    TempDir dir;
    const std::wstring fifo = dir.File(L"канал.wav");
    ASSERT_EQ(::mkfifo(PathToNative(fifo).c_str(), 0600), 0);
    for (const std::wstring& path :
         {fifo, std::wstring(L"/dev/zero"), std::wstring(L"/dev/null")}) {
        for (const FileAccess access : {FileAccess::ReadExisting, FileAccess::ReadWriteExisting}) {
            SCOPED_TRACE(ToUtf8(path));
            try {
                BinaryFile file(path, access);
                ADD_FAILURE() << "opened";
            } catch (const NotRegularFileException& e) {
                EXPECT_EQ(e.Operation(), FileOperation::Open);
                EXPECT_EQ(e.FileName(), path);
                EXPECT_EQ(e.Message(),
                          L"Ошибка открытия файла \"" + path + L"\"\n\n" + NotRegularFileText);
            }
        }
    }
    // Still a pipe afterwards: nothing replaced it.
    struct stat st {};
    ASSERT_EQ(::stat(PathToNative(fifo).c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

} // namespace
