#pragma once

// SHA-1 and SHA-256 of the platform's cryptographic library (OpenSSL, or
// CryptoAPI's AES provider on Windows), for the hashes a report prints next to
// a recording and for key fingerprints: the same digits sha1sum, sha256sum and
// openssl print, without a key container.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace rovik {

class BinaryFile;
class Progress;

enum class DigestAlgorithm { Sha1, Sha256 };

// One running hash. A failure of the library throws CryptException.
class MessageDigest {
public:
    explicit MessageDigest(DigestAlgorithm algorithm);
    ~MessageDigest();
    MessageDigest(const MessageDigest&) = delete;
    MessageDigest& operator=(const MessageDigest&) = delete;

    void Update(const void* data, std::size_t size);
    // Writes the digest, size bytes (the algorithm's length); the hash ends here.
    void Finish(std::uint8_t* digest, std::size_t size);

private:
    struct Native;
    std::unique_ptr<Native> native_;
};

template <DigestAlgorithm Algorithm, std::size_t Size> class FixedDigest {
public:
    static constexpr std::size_t DigestSize = Size;
    void Update(const void* data, std::size_t size) { digest_.Update(data, size); }
    std::array<std::uint8_t, Size> Finish() {
        std::array<std::uint8_t, Size> digest;
        digest_.Finish(digest.data(), digest.size());
        return digest;
    }

private:
    MessageDigest digest_{Algorithm};
};

using Sha1 = FixedDigest<DigestAlgorithm::Sha1, 20>;
using Sha256 = FixedDigest<DigestAlgorithm::Sha256, 32>;

struct FileDigests {
    std::array<std::uint8_t, Sha1::DigestSize> sha1{};
    std::array<std::uint8_t, Sha256::DigestSize> sha256{};
};

// Both digests of the rest of an open file in one pass, advancing progress's done
// count by each block read (the caller sets the total). false: a cancel request
// stopped it and the digests are not filled in.
bool DigestFile(BinaryFile& file, Progress& progress, FileDigests& digests);

// Lower-case hex digits without separators, as sha256sum prints them.
std::wstring HexText(const std::uint8_t* data, std::size_t size);

} // namespace rovik
