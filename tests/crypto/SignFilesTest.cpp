// Batch signing and the whole-or-nothing signature write: what a batch holds
// before anything is signed, which files get signatures, what a cancel in the
// middle keeps, and that a failed write leaves the old file as it was.

#include "crypto/SignFiles.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Progress.h"
#include "base/Unicode.h"

#include "support/TempDir.h"
#include "support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <csignal>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#endif

using namespace rovik;
using rovik::test::TempDir;
using rovik::test::ThrownMessage;

namespace {

std::string Pattern(std::size_t size, int seed) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        data[i] = static_cast<char>(i * 131 + seed);
    return data;
}

// Names in the folder, to show that no temporary was left behind.
std::vector<std::wstring> Names(const TempDir& dir) {
    std::vector<std::wstring> names;
    FileFinder finder;
    while (finder.Next(dir.Path()))
        if (!finder.IsDotEntry())
            names.push_back(finder.Entry().name);
    std::sort(names.begin(), names.end());
    return names;
}

// A key container of the tests' own, so that the user's pair is never touched.
class SignFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
#if defined(_WIN32)
        container_ = L"RovikTestBatch-" + std::to_wstring(_getpid());
#else
        dataHome_ = std::make_unique<TempDir>();
        setenv("XDG_DATA_HOME", ToUtf8(dataHome_->Path()).c_str(), 1);
        container_ = L"RovikTestBatch";
#endif
        CryptProvider::DeleteKeyContainer(container_.c_str());
    }
    static void TearDownTestSuite() {
        CryptProvider::DeleteKeyContainer(container_.c_str());
        dataHome_.reset();
    }

    static bool Verifies(const std::wstring& path) {
        CryptProvider container = CryptProvider::OpenKeyContainer(container_.c_str());
        const ByteBuffer publicKey = ExportPublicKey(container);
        CryptProvider context = CryptProvider::OpenVerifyContext();
        CryptHash hash(context);
        BinaryFile file(path, FileAccess::ReadExisting);
        HashFile(hash, file);
        return VerifySignature(context, hash, ReadBlobFile(SignatureFilePath(path)), publicKey);
    }

    static inline std::wstring container_;
    static inline std::unique_ptr<TempDir> dataHome_;
};

TEST_F(SignFiles, TheSurveySeesSizesEmptyFilesAndExistingSignaturesBeforeAnythingIsSigned) {
    TempDir dir;
    const std::wstring a = dir.WriteFile(L"a.wav", Pattern(3000, 1));
    const std::wstring b = dir.WriteFile(L"б.wav", Pattern(500, 2));
    const std::wstring empty = dir.WriteFile(L"пусто.wav", "");
    const std::wstring signedFile = dir.WriteFile(L"c.wav", Pattern(10, 3));
    dir.WriteFile(L"c.wav.dsg", Pattern(128, 4));
    struct Case {
        std::vector<std::wstring> paths;
        std::uint64_t total;
        bool empty;
        bool signedAlready;
    };
    for (const Case& c : {Case{{a, b}, 3500, false, false}, Case{{a, empty, b}, 3500, true, false},
                          Case{{signedFile, a}, 3010, false, true},
                          Case{{empty, signedFile}, 10, true, true}, Case{{}, 0, false, false}}) {
        const SigningSurvey survey = SurveyFilesToSign(c.paths);
        EXPECT_EQ(survey.totalSize, c.total) << c.paths.size();
        EXPECT_EQ(survey.holdsEmptyFile, c.empty) << c.paths.size();
        EXPECT_EQ(survey.holdsSignedFile, c.signedAlready) << c.paths.size();
    }
    // A file that cannot be opened stops the batch before anything is signed.
    const std::wstring missing = dir.File(L"нет.wav");
    EXPECT_EQ(ThrownMessage([&] {
                  SurveyFilesToSign({a, missing});
              }).rfind(L"Ошибка открытия файла \"" + missing + L"\"", 0),
              0u);
    EXPECT_FALSE(FileExists(SignatureFilePath(a)));
}

TEST_F(SignFiles, EveryNonEmptyFileGetsASignatureThatVerifies) {
    TempDir dir;
    const std::vector<std::wstring> paths = {
        dir.WriteFile(L"первый.wav", Pattern(HashBlockSize * 2 + 5, 1)),
        dir.WriteFile(L"empty.wav", ""),
        dir.WriteFile(L"второй.rng", Pattern(1, 2)),
    };
    // An old signature of the last file is replaced.
    dir.WriteFile(L"второй.rng.dsg", Pattern(256, 9));
    const SigningSurvey survey = SurveyFilesToSign(paths);
    SignFilesJob job(paths, survey.totalSize, container_.c_str());
    Progress progress;
    job.Run(progress);

    EXPECT_TRUE(Verifies(paths[0]));
    EXPECT_FALSE(FileExists(SignatureFilePath(paths[1])));
    EXPECT_TRUE(Verifies(paths[2]));
    EXPECT_EQ(progress.Done(), survey.totalSize);
    EXPECT_EQ(progress.Percent(), 100);
    EXPECT_EQ(job.CurrentIndex(), 2u);
    EXPECT_EQ(Names(dir), (std::vector<std::wstring>{L"empty.wav", L"второй.rng", L"второй.rng.dsg",
                                                     L"первый.wav", L"первый.wav.dsg"}));
}

TEST_F(SignFiles, ACancelInTheMiddleKeepsEarlierSignaturesAndLeavesNoPartialFile) {
    TempDir dir;
    const std::wstring first = dir.WriteFile(L"1.wav", Pattern(4000, 1));
    const std::wstring large = dir.WriteFile(L"2.wav", std::string(48u << 20, 'x'));
    const std::wstring last = dir.WriteFile(L"3.wav", Pattern(4000, 3));
    const std::string oldSignature = Pattern(128, 7);
    dir.WriteFile(L"2.wav.dsg", oldSignature);
    const std::vector<std::wstring> paths = {first, large, last};
    SignFilesJob job(paths, SurveyFilesToSign(paths).totalSize, container_.c_str());
    Progress progress;

    bool cancelled = false;
    std::thread worker([&] {
        try {
            job.Run(progress);
        } catch (const CancelException&) {
            cancelled = true;
        }
    });
    // The user cancels once the large file is under way.
    while (!(job.CurrentIndex() == 1 && progress.Done() > 4000))
        std::this_thread::yield();
    progress.RequestCancel();
    worker.join();

    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(Verifies(first));
    EXPECT_EQ(TempDir::ReadAll(SignatureFilePath(large)), oldSignature);
    EXPECT_FALSE(FileExists(SignatureFilePath(last)));
    EXPECT_EQ(Names(dir), (std::vector<std::wstring>{L"1.wav", L"1.wav.dsg", L"2.wav", L"2.wav.dsg",
                                                     L"3.wav"}));
}

#if !defined(_WIN32)
// Makes writing a file fail for as long as it lives: the file-size limit stops
// the write as a full disk would. (Wine's MoveFileEx replaces even open and
// read-only files, so there is no portable blocker on the Windows side.)
class BlockedWrite {
public:
    BlockedWrite() {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    ~BlockedWrite() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    BlockedWrite(const BlockedWrite&) = delete;
    BlockedWrite& operator=(const BlockedWrite&) = delete;

private:
    rlimit saved_{};
    void (*handler_)(int) = SIG_DFL;
};
#endif

TEST_F(SignFiles, AFailedSignatureWriteNamesTheTargetAndLeavesWhatWasThere) {
    TempDir dir;
    ByteBuffer blob(200);
    for (std::uint32_t i = 0; i < blob.Length(); ++i)
        blob.Data()[i] = static_cast<std::uint8_t>(i);

    // The folder is missing: nothing is written, and the text names the file the user chose.
    const std::wstring inMissingFolder = dir.File(L"нет") + L"/a.wav.dsg";
    const std::wstring message = ThrownMessage([&] { WriteBlobFile(inMissingFolder, blob); });
    EXPECT_EQ(message.rfind(L"Ошибка открытия файла \"" + inMissingFolder + L"\"", 0), 0u)
        << ToUtf8(message);

    // The write cannot happen beside an existing signature: the old one stays whole.
    const std::string old = Pattern(300, 5);
    const std::wstring target = dir.WriteFile(L"b.wav.dsg", old);
#if !defined(_WIN32)
    {
        BlockedWrite blocked;
        EXPECT_NE(ThrownMessage([&] { WriteBlobFile(target, blob); }), L"(no exception)");
    }
#endif
    EXPECT_EQ(TempDir::ReadAll(target), old);

    // A good write replaces the file with exactly the bytes and leaves nothing beside it.
    WriteBlobFile(target, blob);
    EXPECT_TRUE(ReadBlobFile(target) == blob);
    EXPECT_EQ(Names(dir), std::vector<std::wstring>{L"b.wav.dsg"});
}

} // namespace
