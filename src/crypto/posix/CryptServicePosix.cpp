// The signature service on OpenSSL 3. It reads and writes the files of the Windows
// program: PUBLICKEYBLOB and PRIVATEKEYBLOB key files with the signature-key
// algorithm, signatures as PKCS#1 v1.5 SHA-1 in little-endian byte order, private
// key files encrypted after their 8-byte header with the RC4 password key. The
// key container is one PEM file per user under $XDG_DATA_HOME/rovik, readable
// only by its owner.

#include "crypto/CryptService.h"

#include "base/Errors.h"
#include "base/Unicode.h"
#include "crypto/KeyBlob.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rovik {

namespace {

// The %ls receives the folder or file path that CheckPrivate refused.
constexpr const wchar_t* LooseContainerText =
    L"%ls\nКонтейнер ключей должен принадлежать вам и быть закрыт для других пользователей: "
    L"папка с правами 700, файл с правами 600 (chmod go-rwx).";
constexpr const wchar_t* DamagedContainerText = L"%ls\nКонтейнер ключей поврежден.";
constexpr const wchar_t* NoDataHomeText =
    L"Не удалось определить папку данных пользователя (XDG_DATA_HOME или HOME).";

constexpr mode_t PrivateFolderMode = 0700;
// CheckPrivate refuses a folder or file that has any group or other permission bit set.
constexpr mode_t OthersAccessMask = 0077;
constexpr const char* ContainerFolder = "rovik";
constexpr const char* ContainerExtension = ".pem";
// A container file is a PEM private key of a few kilobytes at most.
constexpr std::size_t MaxContainerFileSize = 64 * 1024;
// SHA-1 digest length, checked when a hash is finished and passed as the digest size to signing
// and verifying.
constexpr std::uint32_t Sha1Length = 20;
constexpr std::size_t ErrorTextLength = 256;

// A failed OpenSSL call: the provider text, then OpenSSL's own reasons.
class OpenSslException : public CryptException {
public:
    // Drains the thread's OpenSSL error queue, one text line per code, so later calls start with
    // an empty queue.
    OpenSslException() : CryptException(0) {
        char text[ErrorTextLength];
        for (unsigned long code; (code = ERR_get_error()) != 0;) {
            ERR_error_string_n(code, text, sizeof text);
            if (!detail_.empty())
                detail_ += L"\n";
            detail_ += FromUtf8(text);
        }
    }
    void Describe(std::wstring& text) const override {
        CryptException::Describe(text);
        if (!detail_.empty())
            text += L"\n\n" + detail_;
    }

private:
    std::wstring detail_;
};

// Turns a free function into a unique_ptr deleter, so each OpenSSL object is freed on every path
// out of scope.
template <typename T, void (*Free)(T*)> struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using PKeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, Deleter<EVP_MD_CTX, EVP_MD_CTX_free>>;
using CipherCtxPtr = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using CipherPtr = std::unique_ptr<EVP_CIPHER, Deleter<EVP_CIPHER, EVP_CIPHER_free>>;
// BIO_free returns int, so it cannot fill the void-returning Deleter slot directly.
void FreeBio(BIO* bio) {
    BIO_free(bio);
}
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, FreeBio>>;

// A file descriptor closed on every path.
class Descriptor {
public:
    // A negative descriptor is held but never closed, so a failed open can be wrapped before its
    // error is checked.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// A system path in the program's text, every byte kept even where the name is
// not UTF-8, so that the path opens again the same file.
std::wstring Wide(const std::string& path) {
    return PathFromNative(path);
}

// The bytes a memory BIO holds, as a buffer.
ByteBuffer BioBytes(BIO* bio) {
    // Copies the BIO's bytes; the memcpy is skipped when the BIO is empty.
    BUF_MEM* memory = nullptr;
    BIO_get_mem_ptr(bio, &memory);
    if (memory == nullptr)
        throw OpenSslException();
    ByteBuffer bytes(static_cast<std::uint32_t>(memory->length));
    if (memory->length != 0)
        std::memcpy(bytes.Data(), memory->data, memory->length);
    return bytes;
}

// RC4 lives in OpenSSL's legacy provider: a library context of its own keeps
// it away from every other use of OpenSSL in the process.
EVP_CIPHER* Rc4Cipher() {
    struct Legacy {
        OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
        EVP_CIPHER* rc4 = nullptr;
        Legacy() {
            if (context != nullptr && OSSL_PROVIDER_load(context, "legacy") != nullptr &&
                OSSL_PROVIDER_load(context, "default") != nullptr)
                rc4 = EVP_CIPHER_fetch(context, "RC4", nullptr);
        }
    };
    // Built once per process on first use. If loading a provider or fetching RC4 fails, rc4 stays
    // null and every later call throws again.
    static Legacy legacy;
    if (legacy.rc4 == nullptr)
        throw OpenSslException();
    return legacy.rc4;
}

// RC4 is a stream cipher: encryption and decryption are the same operation.
void ApplyRc4(const ByteBuffer& key, std::uint8_t* data, std::uint32_t length) {
    CipherCtxPtr ctx(EVP_CIPHER_CTX_new());
    int written = 0;
    int last = 0;
    // Encrypts in place with no IV. RC4 adds no final block, so the final call writes nothing past
    // the written bytes.
    if (!ctx || EVP_CipherInit_ex2(ctx.get(), Rc4Cipher(), key.Data(), nullptr, 1, nullptr) != 1 ||
        EVP_CipherUpdate(ctx.get(), data, &written, data, static_cast<int>(length)) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), data + written, &last) != 1)
        throw OpenSslException();
}

} // namespace

struct CryptProvider::Native {
    // False for a verify context, whose folder and keyFile stay empty; RequireKeyContainer refuses
    // such a provider.
    bool keyContainer = false;
    std::string folder;
    std::string keyFile;
};

struct CryptHash::Native {
    MdCtxPtr context;
    bool finished = false;
    std::uint8_t digest[Sha1Length] = {};

    // Finalizes once and returns the stored digest on later calls; HashData refuses further data
    // after it.
    const std::uint8_t* Finish() {
        unsigned int length = 0;
        if (!finished) {
            if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != Sha1Length)
                throw OpenSslException();
            finished = true;
        }
        return digest;
    }
};

struct CryptKey::Native {
    PKeyPtr pair;      // a key pair or a public key
    ByteBuffer secret; // a symmetric key
};

namespace {

// XDG_DATA_HOME counts only when it is absolute. Otherwise HOME, or failing that the passwd entry
// of the effective user, must be absolute and gets /.local/share appended, so HOME=/home/u gives
// /home/u/.local/share.
std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::geteuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/')
        throw TextException(NoDataHomeText);
    return std::string(home) + "/.local/share";
}

// Refuses a container folder or file that another user could read or change.
void CheckPrivate(const struct stat& st, const std::string& path) {
    // The owner must be the effective user and no group or other bit may be set. Mode 0640 leaves
    // 0040 under the mask and is refused.
    if (st.st_uid != ::geteuid() || (st.st_mode & OthersAccessMask) != 0)
        throw FormattedException(LooseContainerText, Wide(path).c_str());
}

// Creates a folder and the missing folders above it, new ones for the owner only.
void MakeFolders(const std::string& folder) {
    // The search starts at 1 to skip the root slash. For /home/u/.local/share/rovik, each prefix
    // from /home up to the full path is made in turn, the last pass having slash at npos. Existing
    // folders keep their modes, and EEXIST is accepted even for a non-folder, which
    // OpenKeyContainer then catches with S_ISDIR.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), PrivateFolderMode) != 0 && errno != EEXIST)
            throw FileException(FileOperation::Other, Wide(part));
        if (slash == std::string::npos)
            return;
    }
}

// Null or empty names, names with a slash and names starting with a dot are refused, so the file
// always lies directly in the container folder. Main gives Main.pem.
std::string ContainerFileName(const wchar_t* containerName) {
    const std::wstring wide = containerName == nullptr ? L"" : containerName;
    const std::string name = PathToNative(wide);
    if (name.empty() || name.find('/') != std::string::npos || name[0] == '.')
        throw FormattedException(DamagedContainerText, wide.c_str());
    return name + ContainerExtension;
}

// The container file's text; false when the file does not exist.
bool ReadContainerFile(const std::string& path, ByteBuffer& text) {
    // O_NOFOLLOW makes a symbolic link at the file's own name fail to open. Every later check uses
    // fstat on this descriptor, so the file checked is the file read.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (fd.Get() < 0) {
        if (errno == ENOENT)
            return false;
        throw FileException(FileOperation::Open, Wide(path));
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        throw FileException(FileOperation::Other, Wide(path));
    CheckPrivate(st, path);
    // Only a regular file of at most MaxContainerFileSize bytes is read; anything else counts as
    // damaged.
    if (!S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > MaxContainerFileSize)
        throw FormattedException(DamagedContainerText, Wide(path).c_str());
    text.SetLength(static_cast<std::uint32_t>(st.st_size));
    std::size_t done = 0;
    // Reads until the stat size is filled, retrying on EINTR. A read error or an early end of file
    // throws.
    while (done < text.Length()) {
        const ssize_t n = ::read(fd.Get(), text.Data() + done, text.Length() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw FileException(FileOperation::Read, Wide(path));
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The key pair stored in the container file; null when the file does not exist.
PKeyPtr LoadContainerKey(const std::string& path) {
    ByteBuffer text;
    if (!ReadContainerFile(path, text))
        return nullptr;
    BioPtr bio(BIO_new_mem_buf(text.Data(), static_cast<int>(text.Length())));
    PKeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // A parse failure or a key that is not RSA reports a damaged container, and OpenSSL's queued
    // reasons are cleared first.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        ERR_clear_error();
        throw FormattedException(DamagedContainerText, Wide(path).c_str());
    }
    return key;
}

enum class StoreMode { KeepExisting, Replace };

// Writes a key pair to the container file. KeepExisting leaves a pair that
// another process stored first and reports false.
bool StoreContainerKey(const CryptProvider::Native& container, EVP_PKEY* key, StoreMode mode) {
    // The PEM text is written unencrypted into a secure-memory BIO before going to the file.
    BioPtr pem(BIO_new(BIO_s_secmem()));
    if (!pem ||
        PEM_write_bio_PrivateKey(pem.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw OpenSslException();
    const ByteBuffer text = BioBytes(pem.get());

    // A new file of mode 0600 renamed into place: the container never holds half a key.
    SafeOutputFile file(Wide(container.keyFile), PrivateFileMode);
    file.WriteExact(text.Data(), text.Length());
    // CommitIfAbsent settles which pair wins when two processes generate one at the same time.
    if (mode == StoreMode::KeepExisting)
        return file.CommitIfAbsent();
    file.Commit();
    return true;
}

void RequireKeyContainer(CryptProvider& provider) {
    // A verify context has no key file, so key operations on it throw EINVAL.
    if (!provider.State().keyContainer)
        throw CryptException(EINVAL);
}

} // namespace

CryptProvider::CryptProvider(std::unique_ptr<Native> native) : native_(std::move(native)) {}
CryptProvider::~CryptProvider() = default;
CryptProvider::CryptProvider(CryptProvider&& other) noexcept = default;
CryptProvider& CryptProvider::operator=(CryptProvider&& other) noexcept = default;

CryptProvider CryptProvider::OpenKeyContainer(const wchar_t* containerName) {
    auto native = std::make_unique<Native>();
    native->keyContainer = true;
    native->folder = DataHome() + "/" + ContainerFolder;
    // The name is checked before any folder is made, so a bad name creates nothing.
    native->keyFile = native->folder + "/" + ContainerFileName(containerName);
    MakeFolders(native->folder);
    struct stat st {};
    // stat follows a symbolic link for the folder, but the folder reached must still be a
    // directory owned by the user with no group or other bits.
    if (::stat(native->folder.c_str(), &st) != 0)
        throw FileException(FileOperation::Open, Wide(native->folder));
    if (!S_ISDIR(st.st_mode))
        throw FileException(FileOperation::Open, Wide(native->folder), ENOTDIR);
    CheckPrivate(st, native->folder);
    // lstat checks the key file entry itself rather than a link target. A missing file passes, and
    // GetSignatureKey creates it later.
    if (::lstat(native->keyFile.c_str(), &st) == 0)
        CheckPrivate(st, native->keyFile);
    return CryptProvider(std::move(native));
}

CryptProvider CryptProvider::OpenVerifyContext() {
    // Touches no file. The operations that call RequireKeyContainer refuse this provider, while
    // hashing and verifying accept it.
    return CryptProvider(std::make_unique<Native>());
}

void CryptProvider::DeleteKeyContainer(const wchar_t* containerName) {
    const std::string path =
        DataHome() + "/" + ContainerFolder + "/" + ContainerFileName(containerName);
    // Opens no container and checks no permissions; an absent file counts as deleted.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        throw FileException(FileOperation::Other, Wide(path));
}

std::wstring BackUpKeyContainer(const wchar_t* containerName) {
    const std::string keyFile =
        DataHome() + "/" + ContainerFolder + "/" + ContainerFileName(containerName);
    ByteBuffer text;
    // ReadContainerFile applies the same ownership and size checks. No key file means no backup
    // and an empty path.
    if (!ReadContainerFile(keyFile, text))
        return L"";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32] = "";
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    // Two backups in one second keep both: the later one takes a number.
    for (int number = 1;; ++number) {
        std::string name = keyFile + "." + stamp;
        if (number > 1)
            name += "-" + std::to_string(number);
        // The loop ends only when a commit succeeds, so an existing backup name is never
        // overwritten.
        SafeOutputFile backup(Wide(name + ".bak"), PrivateFileMode);
        backup.WriteExact(text.Data(), text.Length());
        if (backup.CommitIfAbsent())
            return backup.TargetPath();
    }
}

// The provider is not used, and every hash is SHA-1.
CryptHash::CryptHash(CryptProvider& /*provider*/) : native_(std::make_unique<Native>()) {
    native_->context.reset(EVP_MD_CTX_new());
    if (!native_->context || EVP_DigestInit_ex(native_->context.get(), EVP_sha1(), nullptr) != 1)
        throw OpenSslException();
}
CryptHash::~CryptHash() = default;
CryptHash::CryptHash(CryptHash&& other) noexcept = default;
CryptHash& CryptHash::operator=(CryptHash&& other) noexcept = default;

void CryptHash::HashData(const void* bytes, std::uint32_t count) {
    // After Finish the digest is fixed, so further data throws EINVAL.
    if (native_->finished)
        throw CryptException(EINVAL);
    if (EVP_DigestUpdate(native_->context.get(), bytes, count) != 1)
        throw OpenSslException();
}

CryptKey::CryptKey(std::unique_ptr<Native> native) : native_(std::move(native)) {}
CryptKey::~CryptKey() = default;
CryptKey::CryptKey(CryptKey&& other) noexcept = default;
CryptKey& CryptKey::operator=(CryptKey&& other) noexcept = default;

// Each call rereads the container file, so SignHash and the exports use whatever pair is stored
// there.
CryptKey GetSignatureKey(CryptProvider& keyContainer) {
    RequireKeyContainer(keyContainer);
    const CryptProvider::Native& container = keyContainer.State();
    auto key = std::make_unique<CryptKey::Native>();
    key->pair = LoadContainerKey(container.keyFile);
    if (!key->pair) {
        // With no pair stored yet, a new SignatureKeyBits RSA pair is generated and kept only if
        // the file is still absent when it is committed.
        key->pair.reset(EVP_RSA_gen(SignatureKeyBits));
        if (!key->pair)
            throw OpenSslException();
        // Another process may have made the user's pair meanwhile: that one counts.
        if (!StoreContainerKey(container, key->pair.get(), StoreMode::KeepExisting))
            key->pair = LoadContainerKey(container.keyFile);
    }
    return CryptKey(std::move(key));
}

namespace {

// The password key needs no key pair: a verify context derives it as well.
CryptKey DeriveAnyPasswordKey(CryptProvider& provider, const wchar_t* password) {
    CryptHash hash(provider);
    keyblob::HashPasswordKeyMaterial(hash, password);
    // The key is the first PasswordKeyBits / 8 bytes of the 20-byte digest, so that count must not
    // exceed 20. The digest is then wiped from the hash.
    const std::uint8_t* digest = hash.State().Finish();
    auto key = std::make_unique<CryptKey::Native>();
    key->secret.SetLength(keyblob::PasswordKeyBits / 8);
    std::memcpy(key->secret.Data(), digest, key->secret.Length());
    WipeMemory(hash.State().digest, Sha1Length);
    return CryptKey(std::move(key));
}

} // namespace

CryptKey DerivePasswordKey(CryptProvider& keyContainer, const wchar_t* password) {
    // Refuses a verify context, unlike DeriveAnyPasswordKey, which PublicKeyOfPrivateKeyFile calls
    // directly.
    RequireKeyContainer(keyContainer);
    return DeriveAnyPasswordKey(keyContainer, password);
}

ByteBuffer SignHash(CryptProvider& keyContainer, CryptHash& hash) {
    CryptKey key = GetSignatureKey(keyContainer);
    // Finishing the hash here means it accepts no more data afterwards.
    const std::uint8_t* digest = hash.State().Finish();
    PKeyCtxPtr ctx(EVP_PKEY_CTX_new(key.State().pair.get(), nullptr));
    std::size_t length = 0;
    // The first EVP_PKEY_sign call only asks for the signature length, so the buffer can be sized
    // before the real call.
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()) != 1 ||
        EVP_PKEY_sign(ctx.get(), nullptr, &length, digest, Sha1Length) != 1)
        throw OpenSslException();
    ByteBuffer signature(static_cast<std::uint32_t>(length));
    if (EVP_PKEY_sign(ctx.get(), signature.Data(), &length, digest, Sha1Length) != 1 ||
        length != signature.Length())
        throw OpenSslException();
    // The provider's signatures are little-endian numbers.
    std::reverse(signature.Data(), signature.Data() + signature.Length());
    return signature;
}

ByteBuffer ExportPublicKey(CryptProvider& keyContainer) {
    CryptKey key = GetSignatureKey(keyContainer);
    BioPtr bio(BIO_new(BIO_s_mem()));
    // i2b_PublicKey_bio writes the key in the PUBLICKEYBLOB layout, and the next step sets its
    // algorithm field to the signature-key algorithm.
    if (!bio || i2b_PublicKey_bio(bio.get(), key.State().pair.get()) <= 0)
        throw OpenSslException();
    ByteBuffer blob = BioBytes(bio.get());
    keyblob::SetKeyAlgorithm(blob, keyblob::SignatureKeyAlgorithm);
    return blob;
}

ByteBuffer ExportPrivateKey(CryptProvider& keyContainer, const wchar_t* password) {
    // The password key comes first, so a verify context is refused before any pair is loaded or
    // generated.
    CryptKey passwordKey = DerivePasswordKey(keyContainer, password);
    CryptKey key = GetSignatureKey(keyContainer);
    BioPtr bio(BIO_new(BIO_s_secmem()));
    if (!bio || i2b_PrivateKey_bio(bio.get(), key.State().pair.get()) <= 0)
        throw OpenSslException();
    ByteBuffer blob = BioBytes(bio.get());
    keyblob::SetKeyAlgorithm(blob, keyblob::SignatureKeyAlgorithm);
    if (!keyblob::IsPrivateSignatureKey(blob))
        throw CryptException(EINVAL);
    // Only the bytes after BlobHeaderSize are encrypted, so the header stays unencrypted.
    ApplyRc4(passwordKey.State().secret, blob.Data() + keyblob::BlobHeaderSize,
             blob.Length() - keyblob::BlobHeaderSize);
    return blob;
}

void ImportPrivateKey(CryptProvider& keyContainer, const ByteBuffer& file,
                      const wchar_t* password) {
    CryptKey passwordKey = DerivePasswordKey(keyContainer, password);
    const ByteBuffer blob =
        keyblob::DecryptPrivateKeyFile(file, [&](std::uint8_t* data, std::uint32_t length) {
            ApplyRc4(passwordKey.State().secret, data, length);
        });
    const unsigned char* p = blob.Data();
    PKeyPtr pair(b2i_PrivateKey(&p, static_cast<long>(blob.Length())));
    // A blob that b2i_PrivateKey cannot parse ends as the private key file text, with OpenSSL's
    // reasons cleared.
    if (!pair) {
        ERR_clear_error();
        throw TextException(keyblob::PrivateKeyFileText);
    }
    // Replace overwrites any pair the container holds.
    StoreContainerKey(keyContainer.State(), pair.get(), StoreMode::Replace);
}

ByteBuffer PublicKeyOfPrivateKeyFile(CryptProvider& provider, const ByteBuffer& file,
                                     const wchar_t* password) {
    // Needs no key container. The file is decrypted with a password key from any provider, and
    // only its public half is returned; nothing is stored.
    CryptKey passwordKey = DeriveAnyPasswordKey(provider, password);
    const ByteBuffer blob =
        keyblob::DecryptPrivateKeyFile(file, [&](std::uint8_t* data, std::uint32_t length) {
            ApplyRc4(passwordKey.State().secret, data, length);
        });
    return keyblob::PublicHalf(blob);
}

bool VerifySignature(CryptProvider& /*verifyContext*/, CryptHash& hash, const ByteBuffer& signature,
                     const ByteBuffer& publicKey) {
    PKeyPtr key;
    // Only a blob that IsPublicKey accepts is parsed. Any other blob, or one OpenSSL rejects,
    // throws the public key text.
    if (keyblob::IsPublicKey(publicKey)) {
        const unsigned char* p = publicKey.Data();
        key.reset(b2i_PublicKey(&p, static_cast<long>(publicKey.Length())));
    }
    if (!key) {
        ERR_clear_error();
        throw TextException(keyblob::PublicKeyFileText);
    }
    const std::uint8_t* digest = hash.State().Finish();
    ByteBuffer bigEndian(signature.Length());
    // The stored signature is little-endian, so a reversed copy gives OpenSSL the big-endian form.
    std::reverse_copy(signature.Data(), signature.Data() + signature.Length(), bigEndian.Data());
    PKeyCtxPtr ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_verify_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), EVP_sha1()) != 1)
        throw OpenSslException();
    const int result =
        EVP_PKEY_verify(ctx.get(), bigEndian.Data(), bigEndian.Length(), digest, Sha1Length);
    // 1 means a match and 0 a mismatch, whose queued errors are cleared. Any other result is a
    // failure and throws.
    if (result == 1)
        return true;
    if (result == 0) {
        ERR_clear_error();
        return false;
    }
    throw OpenSslException();
}

} // namespace rovik
