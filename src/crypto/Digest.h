#pragma once

// SHA-1 and SHA-256 in plain portable code, for the hashes a report prints next
// to a recording and for key fingerprints: the same digits sha1sum, sha256sum and
// openssl print, on every platform and without a provider handle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace rovik {

class BinaryFile;
class Progress;

class Sha1 {
public:
    static constexpr std::size_t DigestSize = 20;
    Sha1();
    void Update(const void* data, std::size_t size);
    std::array<std::uint8_t, DigestSize> Finish();

private:
    void Block(const std::uint8_t* p);
    std::array<std::uint32_t, 5> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

class Sha256 {
public:
    static constexpr std::size_t DigestSize = 32;
    Sha256();
    void Update(const void* data, std::size_t size);
    std::array<std::uint8_t, DigestSize> Finish();

private:
    void Block(const std::uint8_t* p);
    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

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
