// The hashes of Digest.h through CryptoAPI: the AES provider is the one that
// has SHA-256, and a verify context needs no key container.

#include "crypto/Digest.h"

#include "base/Errors.h"

#include <windows.h>

#include <wincrypt.h>

#include <algorithm>
#include <limits>

namespace rovik {

// The destructor destroys the hash before it releases the provider the hash was created on.
struct MessageDigest::Native {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    ~Native() {
        if (hash != 0)
            CryptDestroyHash(hash);
        if (provider != 0)
            CryptReleaseContext(provider, 0);
    }
};

MessageDigest::MessageDigest(DigestAlgorithm algorithm) : native_(std::make_unique<Native>()) {
    // Every algorithm other than Sha1 selects SHA-256.
    const ALG_ID id = algorithm == DigestAlgorithm::Sha1 ? CALG_SHA1 : CALG_SHA_256;
    if (!CryptAcquireContextW(&native_->provider, nullptr, nullptr, PROV_RSA_AES,
                              CRYPT_VERIFYCONTEXT)) {
        native_->provider = 0;
        throw CryptException();
    }
    if (!CryptCreateHash(native_->provider, id, 0, 0, &native_->hash)) {
        native_->hash = 0;
        throw CryptException();
    }
}

MessageDigest::~MessageDigest() = default;

void MessageDigest::Update(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const BYTE*>(data);
    // CryptHashData counts in 32 bits.
    do {
        // The data is fed in pieces of at most 4294967295 bytes. For example, 5368709120 bytes go
        // in as 4294967295 and then 1073741825. Because this is a do-while loop, a size of 0 still
        // makes one CryptHashData call with a count of 0.
        const auto piece =
            static_cast<DWORD>(std::min<std::size_t>(size, std::numeric_limits<DWORD>::max()));
        if (!CryptHashData(native_->hash, bytes, piece, 0))
            throw CryptException();
        bytes += piece;
        size -= piece;
    } while (size > 0);
}

void MessageDigest::Finish(std::uint8_t* digest, std::size_t size) {
    auto length = static_cast<DWORD>(size);
    // The buffer has to hold the whole digest: when it is too small, CryptGetHashParam fails.
    if (!CryptGetHashParam(native_->hash, HP_HASHVAL, digest, &length, 0))
        throw CryptException();
    // A buffer larger than the digest makes the call succeed with a shorter length, and that case
    // is turned into NTE_BAD_LEN.
    if (length != size)
        throw CryptException(static_cast<SystemErrorCode>(NTE_BAD_LEN));
}

} // namespace rovik
