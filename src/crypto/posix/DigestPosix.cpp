// The hashes of Digest.h through OpenSSL's EVP interface.

#include "crypto/Digest.h"

#include "base/Errors.h"

#include <openssl/evp.h>

namespace rovik {

// The context is allocated with the object; if it is null, the constructor throws.
struct MessageDigest::Native {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Native() { EVP_MD_CTX_free(context); }
};

MessageDigest::MessageDigest(DigestAlgorithm algorithm) : native_(std::make_unique<Native>()) {
    // Any algorithm other than Sha1 selects SHA-256.
    const EVP_MD* md = algorithm == DigestAlgorithm::Sha1 ? EVP_sha1() : EVP_sha256();
    if (native_->context == nullptr || EVP_DigestInit_ex(native_->context, md, nullptr) != 1)
        throw CryptException(0);
}

MessageDigest::~MessageDigest() = default;

void MessageDigest::Update(const void* data, std::size_t size) {
    if (EVP_DigestUpdate(native_->context, data, size) != 1)
        throw CryptException(0);
}

// size must equal the digest length, 20 bytes for SHA-1 or 32 for SHA-256; a mismatch throws
// before finalizing.
void MessageDigest::Finish(std::uint8_t* digest, std::size_t size) {
    unsigned length = 0;
    if (static_cast<std::size_t>(EVP_MD_CTX_get_size(native_->context)) != size ||
        EVP_DigestFinal_ex(native_->context, digest, &length) != 1 || length != size)
        throw CryptException(0);
}

} // namespace rovik
