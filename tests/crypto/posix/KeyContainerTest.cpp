// Where and how the OpenSSL side keeps the user's key pair.

#include "base/Errors.h"
#include "base/Unicode.h"
#include "crypto/CryptService.h"

#include "support/TempDir.h"
#include "support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace rovik;
using rovik::test::TempDir;
using rovik::test::ThrownMessage;

namespace {

mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

ByteBuffer UserPublicKey() {
    CryptProvider container = CryptProvider::OpenKeyContainer();
    return ExportPublicKey(container);
}

const std::wstring LooseText =
    L"\nКонтейнер ключей должен принадлежать вам и быть закрыт для других пользователей: "
    L"папка с правами 700, файл с правами 600 (chmod go-rwx).";

class KeyContainer : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = ToUtf8(dir_.Path());
        setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
    }
    TempDir dir_;
    std::string home_;
};

TEST_F(KeyContainer, IsOneFileForTheOwnerOnlyMadeOnFirstNeed) {
    const std::string folder = home_ + "/data/rovik";
    const std::string file = folder + "/Tarn4.pem";
    {
        CryptProvider container = CryptProvider::OpenKeyContainer();
        EXPECT_EQ(Mode(folder), 0700u);
        struct stat st {};
        EXPECT_NE(::stat(file.c_str(), &st), 0) << "no pair before it is needed";
    }
    const ByteBuffer first = UserPublicKey();
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_TRUE(UserPublicKey() == first);
}

TEST_F(KeyContainer, LooserPermissionsAreRefusedAndNothingChanges) {
    const std::string folder = home_ + "/data/rovik";
    const std::string file = folder + "/Tarn4.pem";
    const ByteBuffer before = UserPublicKey();
    struct Case {
        const std::string& path;
        mode_t mode;
        mode_t restore;
    };
    for (const Case c : {Case{folder, 0750, 0700}, Case{folder, 0701, 0700}, Case{file, 0640, 0600},
                         Case{file, 0602, 0600}}) {
        ASSERT_EQ(::chmod(c.path.c_str(), c.mode), 0);
        EXPECT_EQ(ThrownMessage([] { UserPublicKey(); }), FromUtf8(c.path) + LooseText) << c.mode;
        ASSERT_EQ(::chmod(c.path.c_str(), c.restore), 0);
    }
    EXPECT_TRUE(UserPublicKey() == before);
}

TEST_F(KeyContainer, ADamagedContainerIsReportedNotReplaced) {
    UserPublicKey();
    const std::wstring file = FromUtf8(home_ + "/data/rovik/Tarn4.pem");
    dir_.WriteFile(L"data/rovik/Tarn4.pem", "-----BEGIN PRIVATE KEY-----\nxx\n");
    EXPECT_EQ(ThrownMessage([] { UserPublicKey(); }), file + L"\nКонтейнер ключей поврежден.");
    EXPECT_EQ(TempDir::ReadAll(file), "-----BEGIN PRIVATE KEY-----\nxx\n");
}

TEST_F(KeyContainer, WithoutAnAbsoluteDataHomeTheHomeFolderServes) {
    setenv("HOME", home_.c_str(), 1);
    for (const char* xdg : {"", "relative/path"}) {
        setenv("XDG_DATA_HOME", xdg, 1);
        UserPublicKey();
        EXPECT_EQ(Mode(home_ + "/.local/share/rovik/Tarn4.pem"), 0600u) << xdg;
    }
}

// Before a pair is replaced its container is copied to a dated file beside it,
// for the owner only; two copies in one second are two files.
TEST_F(KeyContainer, BackupsAreDatedPrivateCopiesBesideTheContainer) {
    EXPECT_EQ(BackUpKeyContainer(), L"") << "no pair yet, nothing to keep";
    UserPublicKey();
    const std::wstring container = FromUtf8(home_ + "/data/rovik/Tarn4.pem");
    const std::wstring first = BackUpKeyContainer();
    const std::wstring second = BackUpKeyContainer();
    EXPECT_NE(first, second);
    for (const std::wstring& backup : {first, second}) {
        SCOPED_TRACE(ToUtf8(backup));
        // Tarn4.pem.YYYY-MM-DD-HHMMSS[-N].bak
        EXPECT_EQ(backup.rfind(container + L".2", 0), 0u);
        EXPECT_EQ(backup.substr(backup.size() - 4), L".bak");
        EXPECT_EQ(Mode(ToUtf8(backup)), 0600u);
        EXPECT_EQ(TempDir::ReadAll(backup), TempDir::ReadAll(container));
    }
}

// A data folder whose name is not UTF-8 (an old Latin-1 home, say) still holds
// the container: its bytes reach the system unchanged, for the pair and its backups.
TEST_F(KeyContainer, AFolderNameThatIsNotUtf8HoldsTheContainer) {
    const std::string data = home_ + "/d\xE9j\xE0";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const ByteBuffer first = UserPublicKey();
    const std::string file = data + "/rovik/Tarn4.pem";
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_TRUE(UserPublicKey() == first) << "the same pair is found again";
    const std::wstring backup = BackUpKeyContainer();
    EXPECT_EQ(PathToNative(backup).rfind(file + ".2", 0), 0u);
    EXPECT_EQ(Mode(PathToNative(backup)), 0600u);
    CryptProvider::DeleteKeyContainer(KeyContainerName);
    struct stat st {};
    EXPECT_NE(::stat(file.c_str(), &st), 0) << "deleted";
}

} // namespace
