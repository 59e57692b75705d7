// The signature service on the platform's cryptographic provider (the default
// RSA provider of type PROV_RSA_FULL). Private key files are protected by doing
// the RC4 step of the provider's export ourselves: the pair is exported in the
// clear and everything after the 8-byte header is encrypted with the password
// key, which is the layout the provider itself writes. On import the bytes are
// decrypted and checked before the provider sees them, so a wrong password or a
// file of another kind is refused on every provider.

#include "crypto/CryptService.h"

#include "base/Errors.h"
#include "crypto/KeyBlob.h"

#include <windows.h>

#include <wincrypt.h>

#include <cstring>

namespace rovik {

namespace {

// The key length sits in the upper half of the key flags.
constexpr DWORD KeyLengthShift = 16;
// The key length goes into the upper 16 bits of the flags, and CRYPT_EXPORTABLE is what later lets
// ExportPrivateKey export the pair as a PRIVATEKEYBLOB.
constexpr DWORD SignatureKeyFlags = (SignatureKeyBits << KeyLengthShift) | CRYPT_EXPORTABLE;
// Only a length is set here: the RC4 password key is used for CryptEncrypt and CryptDecrypt in
// this process and is never exported.
constexpr DWORD PasswordKeyFlags = keyblob::PasswordKeyBits << KeyLengthShift;

} // namespace

// Owns one provider handle, where 0 means none. Every failure path below sets the handle back to
// 0, so the destructor releases only a context that was really acquired.
struct CryptProvider::Native {
    HCRYPTPROV handle = 0;
    ~Native() {
        if (handle != 0)
            CryptReleaseContext(handle, 0);
    }
};

// The same ownership rule for a hash handle.
struct CryptHash::Native {
    HCRYPTHASH handle = 0;
    ~Native() {
        if (handle != 0)
            CryptDestroyHash(handle);
    }
};

// The same ownership rule for a key handle.
struct CryptKey::Native {
    HCRYPTKEY handle = 0;
    ~Native() {
        if (handle != 0)
            CryptDestroyKey(handle);
    }
};

// Takes ownership of an acquired context. The moves are defaulted, so an object that has been
// moved from holds no Native.
CryptProvider::CryptProvider(std::unique_ptr<Native> native) : native_(std::move(native)) {}
CryptProvider::~CryptProvider() = default;
CryptProvider::CryptProvider(CryptProvider&& other) noexcept = default;
CryptProvider& CryptProvider::operator=(CryptProvider&& other) noexcept = default;

// Opens the named container, or creates it when the first attempt fails with NTE_BAD_KEYSET. Any
// other error throws without trying to create the container.
CryptProvider CryptProvider::OpenKeyContainer(const wchar_t* containerName) {
    auto native = std::make_unique<Native>();
    if (!CryptAcquireContextW(&native->handle, containerName, nullptr, PROV_RSA_FULL, 0)) {
        native->handle = 0;
        // The error is read straight after the failing call, before any later call can replace it.
        if (GetLastError() != static_cast<DWORD>(NTE_BAD_KEYSET))
            throw CryptException();
        if (!CryptAcquireContextW(&native->handle, containerName, nullptr, PROV_RSA_FULL,
                                  CRYPT_NEWKEYSET)) {
            native->handle = 0;
            throw CryptException();
        }
    }
    return CryptProvider(std::move(native));
}

// Opens a context without a key container, for hashing and for verifying against imported public
// keys.
CryptProvider CryptProvider::OpenVerifyContext() {
    auto native = std::make_unique<Native>();
    if (!CryptAcquireContextW(&native->handle, nullptr, nullptr, PROV_RSA_FULL,
                              CRYPT_VERIFYCONTEXT)) {
        native->handle = 0;
        throw CryptException();
    }
    return CryptProvider(std::move(native));
}

// Deleting a container that does not exist counts as success. The handle is not kept.
void CryptProvider::DeleteKeyContainer(const wchar_t* containerName) {
    HCRYPTPROV unused = 0;
    if (!CryptAcquireContextW(&unused, containerName, nullptr, PROV_RSA_FULL, CRYPT_DELETEKEYSET) &&
        GetLastError() != static_cast<DWORD>(NTE_BAD_KEYSET))
        throw CryptException();
}

// Creates a SHA-1 hash on the given provider's handle, so that provider has to stay open while the
// hash is used.
CryptHash::CryptHash(CryptProvider& provider) : native_(std::make_unique<Native>()) {
    if (!CryptCreateHash(provider.State().handle, CALG_SHA1, 0, 0, &native_->handle)) {
        native_->handle = 0;
        throw CryptException();
    }
}
CryptHash::~CryptHash() = default;
CryptHash::CryptHash(CryptHash&& other) noexcept = default;
CryptHash& CryptHash::operator=(CryptHash&& other) noexcept = default;

// Can be called any number of times before the hash is signed, verified or used to derive a key.
void CryptHash::HashData(const void* bytes, std::uint32_t count) {
    if (!CryptHashData(native_->handle, static_cast<const BYTE*>(bytes), count, 0))
        throw CryptException();
}

CryptKey::CryptKey(std::unique_ptr<Native> native) : native_(std::move(native)) {}
CryptKey::~CryptKey() = default;
CryptKey::CryptKey(CryptKey&& other) noexcept = default;
CryptKey& CryptKey::operator=(CryptKey&& other) noexcept = default;

// Returns the container's signature key. When the container has none (NTE_NO_KEY), a pair of
// SignatureKeyBits is generated. As a result, the first signature or export on a new container
// creates its key.
CryptKey GetSignatureKey(CryptProvider& keyContainer) {
    auto key = std::make_unique<CryptKey::Native>();
    const HCRYPTPROV provider = keyContainer.State().handle;
    if (!CryptGetUserKey(provider, AT_SIGNATURE, &key->handle)) {
        key->handle = 0;
        if (GetLastError() != static_cast<DWORD>(NTE_NO_KEY))
            throw CryptException();
        if (!CryptGenKey(provider, AT_SIGNATURE, SignatureKeyFlags, &key->handle)) {
            key->handle = 0;
            throw CryptException();
        }
    }
    return CryptKey(std::move(key));
}

// The password key material is fed into a SHA-1 hash, and an RC4 key is derived from that hash.
// The same password on the same provider type gives the same key, which is what lets
// ImportPrivateKey undo ExportPrivateKey.
CryptKey DerivePasswordKey(CryptProvider& keyContainer, const wchar_t* password) {
    CryptHash hash(keyContainer);
    keyblob::HashPasswordKeyMaterial(hash, password);
    auto key = std::make_unique<CryptKey::Native>();
    if (!CryptDeriveKey(keyContainer.State().handle, CALG_RC4, hash.State().handle,
                        PasswordKeyFlags, &key->handle)) {
        key->handle = 0;
        throw CryptException();
    }
    return CryptKey(std::move(key));
}

ByteBuffer SignHash(CryptProvider& keyContainer, CryptHash& hash) {
    const CryptKey key = GetSignatureKey(keyContainer);
    // This is a two-call pattern: the first call only reports the signature's length, and the
    // second call fills a buffer of that length.
    DWORD length = 0;
    if (!CryptSignHashW(hash.State().handle, AT_SIGNATURE, nullptr, 0, nullptr, &length))
        throw CryptException();
    ByteBuffer signature(length);
    if (!CryptSignHashW(hash.State().handle, AT_SIGNATURE, nullptr, 0, signature.Data(), &length))
        throw CryptException();
    return signature;
}

namespace {

// Exports a key BLOB in the clear.
ByteBuffer ExportBlob(CryptKey& key, DWORD type) {
    // Like SignHash, the first call asks for the size and the second call writes the BLOB.
    DWORD length = 0;
    if (!CryptExportKey(key.State().handle, 0, type, 0, nullptr, &length))
        throw CryptException();
    ByteBuffer blob(length);
    if (!CryptExportKey(key.State().handle, 0, type, 0, blob.Data(), &length))
        throw CryptException();
    // The second call can report fewer bytes than the first promised. The BLOB is copied into a
    // buffer of exactly that length so that Length() never counts trailing bytes.
    if (length != blob.Length()) {
        ByteBuffer exact(length);
        std::memcpy(exact.Data(), blob.Data(), length);
        return exact;
    }
    return blob;
}

} // namespace

ByteBuffer ExportPublicKey(CryptProvider& keyContainer) {
    CryptKey key = GetSignatureKey(keyContainer);
    return ExportBlob(key, PUBLICKEYBLOB);
}

ByteBuffer ExportPrivateKey(CryptProvider& keyContainer, const wchar_t* password) {
    CryptKey passwordKey = DerivePasswordKey(keyContainer, password);
    CryptKey key = GetSignatureKey(keyContainer);
    ByteBuffer blob = ExportBlob(key, PRIVATEKEYBLOB);
    // A BLOB that is not a private signature pair is refused before any byte is encrypted.
    if (!keyblob::IsPrivateSignatureKey(blob))
        throw CryptException(static_cast<DWORD>(NTE_BAD_KEY));
    // Only the bytes after the header are encrypted, in place. With the 8-byte header, a 100-byte
    // BLOB has bytes 8 to 99 encrypted, a length of 92. The buffer size passed in equals the data
    // length, which is enough because RC4 does not change the length.
    DWORD length = blob.Length() - keyblob::BlobHeaderSize;
    if (!CryptEncrypt(passwordKey.State().handle, 0, TRUE, 0, blob.Data() + keyblob::BlobHeaderSize,
                      &length, length))
        throw CryptException();
    return blob;
}

// keyblob::DecryptPrivateKeyFile hands the encrypted part to the lambda for in-place decryption
// and checks the result. Only then is the pair imported, as exportable, into the container. Any
// import failure is reported as the private key file text, not as the provider's error.
void ImportPrivateKey(CryptProvider& keyContainer, const ByteBuffer& file,
                      const wchar_t* password) {
    CryptKey passwordKey = DerivePasswordKey(keyContainer, password);
    const ByteBuffer blob =
        keyblob::DecryptPrivateKeyFile(file, [&](std::uint8_t* data, std::uint32_t length) {
            // The decrypted count is not read again, because RC4 output has the same length as its
            // input.
            DWORD decrypted = length;
            if (!CryptDecrypt(passwordKey.State().handle, 0, TRUE, 0, data, &decrypted))
                throw CryptException();
        });
    CryptKey imported(std::make_unique<CryptKey::Native>());
    if (!CryptImportKey(keyContainer.State().handle, blob.Data(), blob.Length(), 0,
                        CRYPT_EXPORTABLE, &imported.State().handle)) {
        imported.State().handle = 0;
        throw TextException(keyblob::PrivateKeyFileText);
    }
}

// Decrypts and checks the file like ImportPrivateKey, but imports nothing and returns only the
// public half, so the provider's containers stay as they were.
ByteBuffer PublicKeyOfPrivateKeyFile(CryptProvider& provider, const ByteBuffer& file,
                                     const wchar_t* password) {
    CryptKey passwordKey = DerivePasswordKey(provider, password);
    const ByteBuffer blob =
        keyblob::DecryptPrivateKeyFile(file, [&](std::uint8_t* data, std::uint32_t length) {
            DWORD decrypted = length;
            if (!CryptDecrypt(passwordKey.State().handle, 0, TRUE, 0, data, &decrypted))
                throw CryptException();
        });
    return keyblob::PublicHalf(blob);
}

bool VerifySignature(CryptProvider& verifyContext, CryptHash& hash, const ByteBuffer& signature,
                     const ByteBuffer& publicKey) {
    CryptKey key(std::make_unique<CryptKey::Native>());
    // The BLOB has to pass keyblob::IsPublicKey before the provider sees it. A refused format and
    // a failed import both end in the public key file text.
    if (!keyblob::IsPublicKey(publicKey) ||
        !CryptImportKey(verifyContext.State().handle, publicKey.Data(), publicKey.Length(), 0, 0,
                        &key.State().handle)) {
        key.State().handle = 0;
        throw TextException(keyblob::PublicKeyFileText);
    }
    // Wine's provider fails with NTE_FAIL instead of NTE_BAD_SIGNATURE when the
    // signature is no number below the modulus (a signature of another pair, half
    // of the time): such bytes are no signature under this key.
    if (!keyblob::IsBelowModulus(signature, publicKey))
        return false;
    // A valid signature returns true. NTE_BAD_SIGNATURE means "not signed by this key" and returns
    // false. Every other error throws.
    if (CryptVerifySignatureW(hash.State().handle, signature.Data(), signature.Length(),
                              key.State().handle, nullptr, 0))
        return true;
    if (GetLastError() == static_cast<DWORD>(NTE_BAD_SIGNATURE))
        return false;
    throw CryptException();
}

} // namespace rovik
