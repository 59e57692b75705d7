#pragma once

// Digital signatures: SHA-1 hashing, one RSA signature key pair per user kept in
// a key container, detached signature files and the key files that carry the pair
// between PCs. On Windows the platform's cryptographic provider does the work; on
// other systems OpenSSL does, reading and writing the very same files.
//
// The usual order: open a provider, create a hash from it, feed the data with
// HashData (or HashFile), then SignHash or VerifySignature, then let hash and
// provider go. Every handle is owned by one object; failures are exceptions of
// app/Errors.h (CryptException, TextException, FormattedException, FileException).
//
//   CryptProvider container = CryptProvider::OpenKeyContainer();
//   CryptHash hash(container);
//   hash.HashData(bytes, count);                      // as often as needed
//   WriteBlobFile(SignatureFilePath(path), SignHash(container, hash));

#include "base/SafeOutputFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rovik {

class BinaryFile;
class Progress;

// Names the user's key container and salts the password key.
inline constexpr wchar_t KeyContainerName[] = L"Tarn4";
// Signature and key files hold between these many bytes, both included.
inline constexpr std::uint32_t MinBlobFileSize = 128;
inline constexpr std::uint32_t MaxBlobFileSize = 4096;
// Length of a newly generated signature key pair.
inline constexpr std::uint32_t SignatureKeyBits = 2048;
// Files are hashed in reads of this many bytes: large enough that the calls per
// piece cost nothing next to the hashing, small enough to stay in the cache and
// to answer a cancel at once. Memory use does not grow with the file.
inline constexpr std::uint32_t HashBlockSize = 64 * 1024;
// A signature file is named after the signed file with this appended.
inline constexpr wchar_t SignatureFileSuffix[] = L".dsg";
inline constexpr wchar_t PublicKeyFileName[] = L"PublicKey.key";
inline constexpr wchar_t PrivateKeyFileName[] = L"PrivateKey.key";
// A file of a size that cannot be right (format: the file's path).
inline constexpr wchar_t WrongFileSizeText[] = L"%ls\nНеправильный размер файла.";

// An owning byte array with a 32-bit length: signatures, key BLOBs, file contents.
// The bytes are overwritten with zeros before the array is freed, since it may
// hold key material.
class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::uint32_t length) { SetLength(length); }
    ~ByteBuffer() { Free(); }
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Frees the old array and allocates a new, uninitialised one of this length.
    void SetLength(std::uint32_t length);
    std::uint32_t Length() const { return length_; }
    std::uint8_t* Data() { return data_.get(); }
    const std::uint8_t* Data() const { return data_.get(); }

    bool operator==(const ByteBuffer& other) const;

private:
    void Free() noexcept;

    std::unique_ptr<std::uint8_t[]> data_;
    std::uint32_t length_ = 0;
};

// Overwrites memory with zeros in a way the compiler cannot leave out.
void WipeMemory(void* data, std::size_t size) noexcept;
// Wipes a string's characters (a typed password) and empties it.
void WipeText(std::wstring& text) noexcept;

// Owns one provider handle.
class CryptProvider {
public:
    // The user's key container, which holds the signature key pair; created when it
    // does not exist yet. Another container name is for tests only.
    static CryptProvider OpenKeyContainer(const wchar_t* containerName = KeyContainerName);
    // A context without a container and without private keys, to check signatures.
    static CryptProvider OpenVerifyContext();
    // Removes a key container and its key pair; nothing happens when it is missing.
    static void DeleteKeyContainer(const wchar_t* containerName);

    ~CryptProvider();
    CryptProvider(CryptProvider&& other) noexcept;
    CryptProvider& operator=(CryptProvider&& other) noexcept;
    CryptProvider(const CryptProvider&) = delete;
    CryptProvider& operator=(const CryptProvider&) = delete;

    // The platform's state, defined by the platform's implementation.
    struct Native;
    Native& State() { return *native_; }

private:
    explicit CryptProvider(std::unique_ptr<Native> native);
    std::unique_ptr<Native> native_;
};

// Owns one SHA-1 hash. A finished hash serves exactly one SignHash or VerifySignature.
class CryptHash {
public:
    explicit CryptHash(CryptProvider& provider);
    ~CryptHash();
    CryptHash(CryptHash&& other) noexcept;
    CryptHash& operator=(CryptHash&& other) noexcept;
    CryptHash(const CryptHash&) = delete;
    CryptHash& operator=(const CryptHash&) = delete;

    void HashData(const void* bytes, std::uint32_t count);

    struct Native;
    Native& State() { return *native_; }

private:
    std::unique_ptr<Native> native_;
};

// Owns one key handle; never outlives the operation that obtained it.
class CryptKey {
public:
    ~CryptKey();
    CryptKey(CryptKey&& other) noexcept;
    CryptKey& operator=(CryptKey&& other) noexcept;
    CryptKey(const CryptKey&) = delete;
    CryptKey& operator=(const CryptKey&) = delete;

    struct Native;
    explicit CryptKey(std::unique_ptr<Native> native);
    Native& State() { return *native_; }

private:
    std::unique_ptr<Native> native_;
};

// The container's signature key pair, generated (SignatureKeyBits, exportable)
// when the container has none yet.
CryptKey GetSignatureKey(CryptProvider& keyContainer);

// The RC4 key that protects private key files: SHA-1 over the UTF-16LE salt word
// KeyContainerName and then the password's UTF-16LE code units exactly as typed
// (nothing for an empty password). A null password counts as empty.
CryptKey DerivePasswordKey(CryptProvider& keyContainer, const wchar_t* password);

// The signature of a finished hash with the container's key pair.
ByteBuffer SignHash(CryptProvider& keyContainer, CryptHash& hash);

// The public key file's contents (PUBLICKEYBLOB).
ByteBuffer ExportPublicKey(CryptProvider& keyContainer);

// The private key file's contents: the PRIVATEKEYBLOB with everything after its
// 8-byte header encrypted with the password key.
ByteBuffer ExportPrivateKey(CryptProvider& keyContainer, const wchar_t* password);

// Replaces the container's key pair with the one of a private key file. A wrong
// password, a damaged file or a file of another kind throws TextException and
// leaves the old pair in place.
void ImportPrivateKey(CryptProvider& keyContainer, const ByteBuffer& file, const wchar_t* password);

// The public key file's contents of the pair in a private key file, read without
// touching any key container (a verify context will do). A wrong password or a
// file of another kind throws TextException as ImportPrivateKey does.
ByteBuffer PublicKeyOfPrivateKeyFile(CryptProvider& provider, const ByteBuffer& file,
                                     const wchar_t* password);

// true: the signature belongs to the hashed data and the public key; false: it does
// not. A public key file that holds no usable key throws TextException.
bool VerifySignature(CryptProvider& verifyContext, CryptHash& hash, const ByteBuffer& signature,
                     const ByteBuffer& publicKey);

// A signature or key file read whole; a size outside MinBlobFileSize..MaxBlobFileSize
// throws FormattedException before anything else is done.
ByteBuffer ReadBlobFile(const std::wstring& path);

// Writes a signature or key file: creates or replaces the file with exactly the
// bytes, which appear whole or not at all (SafeOutputFile). Private key files
// take PrivateFileMode.
void WriteBlobFile(const std::wstring& path, const ByteBuffer& blob,
                   FileMode mode = OrdinaryFileMode);

// The signature file that belongs to a signed file.
inline std::wstring SignatureFilePath(const std::wstring& signedFile) {
    return signedFile + SignatureFileSuffix;
}

// Feeds the rest of an open file to the hash in HashBlockSize reads, advancing
// the done count of progress by each block; the caller sets the total (one
// file's size, or a batch's). After each block a cancel request stops it, and
// HashFile then returns false. true: the whole file was hashed.
bool HashFile(CryptHash& hash, BinaryFile& file, Progress& progress);
// The same for a caller that neither watches nor cancels.
void HashFile(CryptHash& hash, BinaryFile& file);

// A file changed while it was hashed ("%ls": its path).
inline constexpr wchar_t FileChangedWhileHashedText[] =
    L"%ls\nФайл изменился во время вычисления подписи. Подпись не создана; подпишите файл, "
    L"когда запись в него закончится.";

// What tells a changed file: its size and last-write time.
struct FileStamp {
    std::int64_t size = 0;
    FileTime written = 0;
};
FileStamp StampOf(BinaryFile& file);
// Throws FormattedException (FileChangedWhileHashedText) when the open file's
// stamp is no longer before.
void RequireUnchanged(BinaryFile& file, const FileStamp& before);

// HashFile for a file about to be signed: its stamp is taken before the first
// read and compared after the last, and a file that moved meanwhile (a
// recording still being written, a copy in progress) throws
// FormattedException (FileChangedWhileHashedText), since its hash would match
// neither version. Every signing flow hashes through this.
bool HashFileStably(CryptHash& hash, BinaryFile& file, Progress& progress);

#if !defined(_WIN32)
// Copies the key container's key pair into a new dated file beside the
// container's own file, readable by the owner only, and returns its path; empty
// when the container holds no pair yet. (Windows keeps the container in the
// cryptographic provider, out of reach of files.)
std::wstring BackUpKeyContainer(const wchar_t* containerName = KeyContainerName);
#endif

} // namespace rovik
