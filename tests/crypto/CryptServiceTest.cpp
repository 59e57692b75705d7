/*
 * Tests the signature service end to end. It covers key pairs kept in per-role containers, signing
 * a hash and verifying it against an exported public key, and moving private keys under passwords.
 * It also covers key and signature files, block-wise file hashing with progress and cancel, and
 * the refusal of files that change while hashed. The fixture gives every test the containers
 * Signer, Other and Target, made on first open and deleted before and after the suite.
 * ThrownMessage turns a thrown exception into its message text.
 */
#include "crypto/CryptService.h"
#include "base/BinaryFile.h"
#include "base/ByteOrder.h"
#include "base/Errors.h"
#include "base/Progress.h"
#include "base/Unicode.h"
#include "crypto/KeyBlob.h"

#include "support/TempDir.h"
#include "support/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#endif

using namespace rovik;
using rovik::test::TempDir;
using rovik::test::ThrownMessage;

namespace {

// Every malformed public key passed to verification is reported with this one text.
const std::wstring PublicKeyText = L"Ошибка. Возможно, файл открытого ключа поврежден.";
// On import, a wrong password and a file of the wrong kind both give this same text, so the
// message alone cannot tell them apart.
const std::wstring PrivateKeyText =
    L"Ошибка. Возможно, введен неправильный пароль или файл закрытого ключа поврежден.";

constexpr std::uint32_t KeyBytes = SignatureKeyBits / 8;
// A public key file is the RSA header followed by one number of key length.
constexpr std::uint32_t PublicBlobSize = keyblob::RsaHeaderSize + KeyBytes;
// A private key file carries nine half key lengths after the header, so its size is fixed for a
// given key length.
constexpr std::uint32_t PrivateBlobSize = keyblob::RsaHeaderSize + KeyBytes * 9 / 2;

ByteBuffer Bytes(const std::string& text) {
    ByteBuffer buffer(static_cast<std::uint32_t>(text.size()));
    // The copy is skipped for empty text, where there is no byte to move.
    if (!text.empty())
        std::memcpy(buffer.Data(), text.data(), text.size());
    return buffer;
}

ByteBuffer Copy(const ByteBuffer& from, std::uint32_t length) {
    ByteBuffer buffer(length);
    // Copies at most the source's length, so the result can cut a blob short or extend it past its
    // end; the extra bytes keep whatever a new ByteBuffer starts with.
    std::memcpy(buffer.Data(), from.Data(), std::min(length, from.Length()));
    return buffer;
}

// Key containers of their own for the tests, so that the user's pair is never
// touched: a private data folder on POSIX, test container names on Windows.
class CryptService : public ::testing::Test {
protected:
    // Runs once before the suite. The container names or the data folder are set before any
    // container is touched. Leftover containers of the three roles are then deleted, so each role
    // begins without a pair.
    static void SetUpTestSuite() {
#if defined(_WIN32)
        // The process id in the name keeps parallel runs on one machine from sharing containers.
        suffix_ = L"-" + std::to_wstring(_getpid());
#else
        dataHome_ = std::make_unique<TempDir>();
        // XDG_DATA_HOME is pointed at a temporary folder; the TempDir is kept until
        // TearDownTestSuite.
        setenv("XDG_DATA_HOME", ToUtf8(dataHome_->Path()).c_str(), 1);
#endif
        for (const wchar_t* role : {L"Signer", L"Other", L"Target"})
            CryptProvider::DeleteKeyContainer(Container(role).c_str());
    }
    static void TearDownTestSuite() {
        for (const wchar_t* role : {L"Signer", L"Other", L"Target"})
            CryptProvider::DeleteKeyContainer(Container(role).c_str());
        // The data folder is removed only after the containers in it are deleted.
        dataHome_.reset();
    }

    static std::wstring Container(const wchar_t* role) {
        return std::wstring(L"RovikTest") + role + suffix_;
    }
    static CryptProvider Open(const wchar_t* role) {
        // Opening a container that has no pair makes one, so the first open of each role creates
        // its key pair.
        return CryptProvider::OpenKeyContainer(Container(role).c_str());
    }
    static ByteBuffer PublicKey(const wchar_t* role) {
        CryptProvider container = Open(role);
        return ExportPublicKey(container);
    }
    static ByteBuffer Sign(const wchar_t* role, const std::string& data) {
        CryptProvider container = Open(role);
        CryptHash hash(container);
        hash.HashData(data.data(), static_cast<std::uint32_t>(data.size()));
        // Each helper opens the container anew, so every call sees what earlier calls stored.
        return SignHash(container, hash);
    }
    static bool Verify(const std::string& data, const ByteBuffer& signature,
                       const ByteBuffer& publicKey) {
        // A verify context holds no key pair; the public key comes only from the blob passed in.
        CryptProvider context = CryptProvider::OpenVerifyContext();
        CryptHash hash(context);
        hash.HashData(data.data(), static_cast<std::uint32_t>(data.size()));
        return VerifySignature(context, hash, signature, publicKey);
    }

private:
    static inline std::wstring suffix_;
    static inline std::unique_ptr<TempDir> dataHome_;
};

TEST_F(CryptService, TheFirstUseMakesTheKeyPairAndLaterUsesKeepIt) {
    const ByteBuffer first = PublicKey(L"Signer");
    const ByteBuffer second = PublicKey(L"Signer");
    // The second export equals the first, so opening an existing container keeps its pair rather
    // than making a new one.
    EXPECT_TRUE(first == second);

    ASSERT_EQ(first.Length(), PublicBlobSize);
    keyblob::RsaBlobHeader header;
    ASSERT_TRUE(keyblob::ReadHeader(first, header));
    EXPECT_EQ(header.type, keyblob::PublicKeyBlobType);
    EXPECT_EQ(header.keyAlgorithm, keyblob::SignatureKeyAlgorithm);
    EXPECT_EQ(header.magic, keyblob::PublicKeyMagic);
    EXPECT_EQ(header.bitLength, SignatureKeyBits);

    const ByteBuffer signature = Sign(L"Signer", "recording");
    // The signature is one key length long.
    EXPECT_EQ(signature.Length(), KeyBytes);
    EXPECT_TRUE(Verify("recording", signature, first));
}

TEST_F(CryptService, VerificationTellsChangedDataAndForeignKeys) {
    const std::string data(3000, 'a');
    const ByteBuffer signature = Sign(L"Signer", data);
    const ByteBuffer own = PublicKey(L"Signer");
    const ByteBuffer foreign = PublicKey(L"Other");
    std::string flipped = data;
    flipped[1500] ^= 1;

    struct Case {
        const char* what;
        std::string data;
        // key is a reference; own and foreign outlive the cases array.
        const ByteBuffer& key;
        bool authentic;
    };
    // Any change in length or content, or another pair's key, makes Verify return false rather
    // than throw.
    const Case cases[] = {
        {"unchanged", data, own, true},
        {"one byte more", data + "a", own, false},
        {"one bit flipped", flipped, own, false},
        {"truncated", data.substr(0, 2999), own, false},
        {"another pair's key", data, foreign, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Verify(c.data, signature, c.key), c.authentic) << c.what;

    ByteBuffer damaged = Copy(signature, signature.Length());
    // Flipping the top bit of the first byte damages the signature without changing its length.
    damaged.Data()[0] ^= 0x80;
    EXPECT_FALSE(Verify(data, damaged, own));
    // A signature of a shorter key, as a 1024-bit pair makes it.
    EXPECT_FALSE(Verify(data, Copy(signature, MinBlobFileSize), own));
    // A number above the modulus, as another pair's signature often is.
    ByteBuffer ones(KeyBytes);
    std::memset(ones.Data(), 0xFF, ones.Length());
    // All 0xFF bytes give the largest number of key length; this too gives false, not an error.
    EXPECT_FALSE(Verify(data, ones, own));
}

TEST_F(CryptService, KeyFilesThatHoldNoPublicKeyAreRefused) {
    const ByteBuffer signature = Sign(L"Signer", "data");
    const ByteBuffer own = PublicKey(L"Signer");
    CryptProvider signer = Open(L"Signer");
    const ByteBuffer privateFile = ExportPrivateKey(signer, L"x");

    struct Case {
        const char* what;
        ByteBuffer blob;
    };
    // Unlike a wrong key, a blob that is not a public key of the expected size makes verification
    // throw. The cases are text, a private key file, and a public key cut short or lengthened by
    // 16 bytes.
    Case cases[] = {
        {"text", Bytes(std::string(200, 'k'))},
        {"a private key file", Copy(privateFile, privateFile.Length())},
        {"a cut public key", Copy(own, own.Length() - 16)},
        {"a public key with a longer tail", Copy(own, own.Length() + 16)},
    };
    for (auto& c : cases)
        EXPECT_EQ(ThrownMessage([&] { Verify("data", signature, c.blob); }), PublicKeyText)
            << c.what;
}

TEST_F(CryptService, APrivateKeyMovesUnderItsPasswordOnly) {
    CryptProvider::DeleteKeyContainer(Container(L"Target").c_str());
    CryptProvider signer = Open(L"Signer");
    const ByteBuffer file = ExportPrivateKey(signer, L"Пароль 1");
    const ByteBuffer signerPublic = ExportPublicKey(signer);
    const ByteBuffer targetPublic = PublicKey(L"Target");
    ASSERT_FALSE(targetPublic == signerPublic);

    // The file: the header in the clear, everything after it encrypted.
    ASSERT_EQ(file.Length(), PrivateBlobSize);
    EXPECT_EQ(file.Data()[0], keyblob::PrivateKeyBlobType);
    EXPECT_EQ(LoadLe32(file.Data() + keyblob::KeyAlgorithmOffset), keyblob::SignatureKeyAlgorithm);
    // The key's magic, at the start of the encrypted part, is not readable in the clear.
    EXPECT_NE(LoadLe32(file.Data() + keyblob::BlobHeaderSize), keyblob::PrivateKeyMagic);

    // Passwords are taken exactly as typed.
    for (const wchar_t* wrong : {L"пароль 1", L"Пароль 1 ", L"Пароль", L""}) {
        // A new provider is opened for each attempt, so a failed import cannot leave state behind
        // for the next one.
        CryptProvider target = Open(L"Target");
        EXPECT_EQ(ThrownMessage([&] { ImportPrivateKey(target, file, wrong); }), PrivateKeyText)
            << wrong;
    }
    // Failed imports leave Target's own pair in place.
    EXPECT_TRUE(PublicKey(L"Target") == targetPublic);

    {
        CryptProvider target = Open(L"Target");
        ImportPrivateKey(target, file, L"Пароль 1");
    }
    // After the correct password, Target holds Signer's pair: its public key and its signatures
    // match Signer's.
    EXPECT_TRUE(PublicKey(L"Target") == signerPublic);
    EXPECT_TRUE(Verify("after import", Sign(L"Target", "after import"), signerPublic));

    // The imported pair stays exportable.
    CryptProvider target = Open(L"Target");
    const ByteBuffer again = ExportPrivateKey(target, L"другой");
    EXPECT_EQ(again.Length(), PrivateBlobSize);
}

TEST_F(CryptService, TheEmptyPasswordIsAPasswordOfItsOwn) {
    CryptProvider signer = Open(L"Signer");
    // A null password exports under the empty one, just as Utf16LeBytes gives both no bytes.
    const ByteBuffer file = ExportPrivateKey(signer, nullptr);
    const ByteBuffer signerPublic = ExportPublicKey(signer);

    CryptProvider target = Open(L"Target");
    // A single space is refused, so the empty password is not confused with blank text.
    EXPECT_EQ(ThrownMessage([&] { ImportPrivateKey(target, file, L" "); }), PrivateKeyText);
    ImportPrivateKey(target, file, L"");
    EXPECT_TRUE(ExportPublicKey(target) == signerPublic);
}

TEST_F(CryptService, ImportRefusesFilesOfOtherKinds) {
    CryptProvider signer = Open(L"Signer");
    const ByteBuffer signerPublic = ExportPublicKey(signer);
    const ByteBuffer valid = ExportPrivateKey(signer, L"p");
    ByteBuffer damaged = Copy(valid, valid.Length());
    damaged.Data()[keyblob::BlobHeaderSize + 100] ^= 0x55;

    struct Case {
        const char* what;
        ByteBuffer blob;
    };
    Case cases[] = {
        {"a public key file", Copy(signerPublic, signerPublic.Length())},
        {"a cut private key file", Copy(valid, valid.Length() - 32)},
        {"text", Bytes(std::string(600, 'z'))},
        {"the header alone", Copy(valid, keyblob::BlobHeaderSize)},
    };
    const ByteBuffer before = PublicKey(L"Target");
    CryptProvider target = Open(L"Target");
    for (auto& c : cases)
        EXPECT_EQ(ThrownMessage([&] { ImportPrivateKey(target, c.blob, L"p"); }), PrivateKeyText)
            << c.what;
    EXPECT_TRUE(ExportPublicKey(target) == before);
}

TEST_F(CryptService, BlobFilesAreReadWholeWithinTheSizeWindow) {
    TempDir dir;
    struct Case {
        std::uint32_t size;
        bool accepted;
    };
    // The accepted window is 128 to 4096 bytes inclusive: 127 and 4097 are refused by size, and so
    // is an empty file.
    for (const Case c :
         {Case{0, false}, Case{127, false}, Case{128, true}, Case{4096, true}, Case{4097, false}}) {
        std::string bytes(c.size, '\0');
        for (std::uint32_t i = 0; i < c.size; ++i)
            bytes[i] = static_cast<char>(i * 7);
        const std::wstring path =
            dir.WriteFile(L"ключ " + std::to_wstring(c.size) + L".key", bytes);
        if (c.accepted) {
            EXPECT_TRUE(ReadBlobFile(path) == Bytes(bytes)) << c.size;
        } else {
            // The size error names the path on its first line and gives the reason on the next.
            EXPECT_EQ(ThrownMessage([&] { ReadBlobFile(path); }),
                      path + L"\nНеправильный размер файла.")
                << c.size;
        }
    }
    const std::wstring missing = dir.File(L"нет.dsg");
    // A missing file fails at opening, so the message starts with the open error and the file
    // name.
    EXPECT_EQ(ThrownMessage([&] {
                  ReadBlobFile(missing);
              }).rfind(L"Ошибка открытия файла \"" + missing, 0),
              0u);

    const ByteBuffer blob = Bytes(std::string(300, 'q'));
    const std::wstring written = dir.File(L"out.dsg");
    WriteBlobFile(written, blob);
    WriteBlobFile(written, blob); // replaces, never appends
    // Reading back gives exactly one copy of the 300 bytes.
    EXPECT_TRUE(ReadBlobFile(written) == blob);
    // A signature file's name is the signed file's name with ".dsg" appended.
    EXPECT_EQ(SignatureFilePath(L"a.wav"), L"a.wav.dsg");
}

TEST_F(CryptService, HashFileFeedsTheWholeFileInBlocks) {
    TempDir dir;
    // Three whole blocks and 17 bytes, so the last read is a partial block.
    std::string data(HashBlockSize * 3 + 17, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 31 + 5);
    const std::wstring path = dir.WriteFile(L"запись.wav", data);

    CryptProvider signer = Open(L"Signer");
    CryptHash hash(signer);
    BinaryFile file(path, FileAccess::ReadExisting);
    // A batch's count goes on from where the previous file left it.
    Progress progress;
    progress.SetDone(100);
    EXPECT_TRUE(HashFile(hash, file, progress));
    // HashFile adds the bytes it read to the count already in progress: 100 plus the file size.
    EXPECT_EQ(progress.Done(), 100 + data.size());
    // A signature over this hash verifies against the whole data hashed at once, so every byte was
    // fed in order.
    EXPECT_TRUE(Verify(data, SignHash(signer, hash), ExportPublicKey(signer)));

    // A cancel is noticed after the first block, and even after the last one.
    struct Case {
        std::size_t size;
        std::uint64_t done;
    };
    // A cancel requested before the start is noticed only after the first block, so one block is
    // counted. A file of exactly one block is read whole, yet HashFile still returns false.
    for (const Case c : {Case{data.size(), HashBlockSize}, Case{HashBlockSize, HashBlockSize}}) {
        const std::wstring part = dir.WriteFile(L"part.wav", data.substr(0, c.size));
        CryptHash stopped(signer);
        BinaryFile again(part, FileAccess::ReadExisting);
        Progress cancelled;
        cancelled.RequestCancel();
        EXPECT_FALSE(HashFile(stopped, again, cancelled)) << c.size;
        EXPECT_EQ(cancelled.Done(), c.done) << c.size;
    }
}

// A file that is still being written while it is hashed gets no signature: the
// hash would match neither the version before nor the one after.
TEST_F(CryptService, AFileThatMovesWhileHashedIsRefused) {
    using Change = std::function<void(const std::wstring& path, FileTime before)>;
    const Change leaveAlone = [](const std::wstring&, FileTime) {};
    const Change append = [](const std::wstring& path, FileTime) {
        BinaryFile file(path, FileAccess::ReadWriteExisting);
        file.Seek64(0, SeekMethod::End);
        file.WriteExact("more", 4);
    };
    // The same size; file times move in coarse ticks, so write until the time shows it.
    const Change rewrite = [](const std::wstring& path, FileTime before) {
        for (;;) {
            BinaryFile file(path, FileAccess::ReadWriteExisting);
            file.WriteExact("#", 1);
            // Each pass opens a new handle and overwrites the first byte with "#", keeping the
            // size, until the handle's LastWriteTime differs from the stamp.
            if (file.LastWriteTime() != before)
                return;
        }
    };
    const struct {
        const char* what;
        Change change; // between the stamp and the check
        bool refused;
    } cases[] = {
        {"left alone", leaveAlone, false},
    // Windows opens the file to hash without write sharing: nobody can change it
    // meanwhile, and the comparison there only guards against what slips past that.
#if !defined(_WIN32)
        {"grown", append, true},
        {"rewritten in place", rewrite, true},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string data(HashBlockSize * 4, 'd');
        const std::wstring path = dir.WriteFile(L"запись.wav", data);
        BinaryFile file(path, FileAccess::ReadExisting);
        // The stamp is taken from the open file before the change, as a hashing run would take it
        // before reading.
        const FileStamp before = StampOf(file);
        c.change(path, before.written);
        // RequireUnchanged compares the file's present state with the stamp and throws when they
        // differ.
        const std::wstring thrown = ThrownMessage([&] { RequireUnchanged(file, before); });
        if (c.refused) {
            EXPECT_EQ(thrown, path + L"\nФайл изменился во время вычисления подписи. Подпись не "
                                     L"создана; подпишите файл, когда запись в него закончится.");
        } else {
            // ThrownMessage returns this text when the call completes without throwing.
            EXPECT_EQ(thrown, L"(no exception)");
        }
    }
    // The whole run on a file that stays put hashes it like HashFile.
    TempDir dir;
    const std::string data(HashBlockSize * 2 + 5, 's');
    const std::wstring path = dir.WriteFile(L"тихо.wav", data);
    CryptProvider signer = Open(L"Signer");
    CryptHash hash(signer);
    BinaryFile file(path, FileAccess::ReadExisting);
    Progress progress;
    // HashFileStably hashes the whole file as HashFile does and returns true when the file did not
    // change.
    EXPECT_TRUE(HashFileStably(hash, file, progress));
    EXPECT_TRUE(Verify(data, SignHash(signer, hash), ExportPublicKey(signer)));
}

TEST(KeyBlob, PasswordsAreUtf16LittleEndian) {
    struct Case {
        const wchar_t* text;
        std::string bytes;
    };
    // nullptr and the empty string both give no bytes. Each character below U+10000 gives one code
    // unit, low byte first; a character above that gives a surrogate pair, four bytes in all.
    const Case cases[] = {
        {nullptr, ""},
        {L"", ""},
        {L"Tarn4", std::string("T\0a\0r\0n\0004\0", 10)},
        {L"Яa ", std::string("\x2F\x04"
                             "a\0 \0",
                             6)},
        {L"\U0001F600", std::string("\x3D\xD8\x00\xDE", 4)},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(keyblob::Utf16LeBytes(c.text) == Bytes(c.bytes)) << c.bytes.size();
}

} // namespace

// The public half of a private key file is read under its password alone, from
// a context that holds no key pair, and equals the signer's public key file.
TEST_F(CryptService, APrivateKeyFileShowsItsPublicHalfUnderItsPassword) {
    CryptProvider signer = Open(L"Signer");
    const ByteBuffer file = ExportPrivateKey(signer, L"Пароль 1");
    const ByteBuffer signerPublic = ExportPublicKey(signer);

    // The verify context has no key pair, so the public half must come from the file and the
    // password alone.
    CryptProvider context = CryptProvider::OpenVerifyContext();
    EXPECT_TRUE(PublicKeyOfPrivateKeyFile(context, file, L"Пароль 1") == signerPublic);
    EXPECT_TRUE(Verify("half", Sign(L"Signer", "half"),
                       PublicKeyOfPrivateKeyFile(context, file, L"Пароль 1")));
    for (const wchar_t* wrong : {L"пароль 1", L""})
        EXPECT_EQ(ThrownMessage([&] { PublicKeyOfPrivateKeyFile(context, file, wrong); }),
                  PrivateKeyText);
    // A public key file passed in place of a private key file gives the same error as a wrong
    // password.
    EXPECT_EQ(ThrownMessage([&] { PublicKeyOfPrivateKeyFile(context, signerPublic, L"x"); }),
              PrivateKeyText);
}
