/*
 * Serves reads and writes from a byte vector with one position shared by Read, Write and Seek64.
 * The position may lie past the end, where reads return nothing and writes first fill the gap with
 * zeros. Failures throw FileException with code 0, so their message carries no system text.
 */
#include "base/MemoryFile.h"

#include "base/Errors.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace rovik {

MemoryFile::MemoryFile(std::wstring name, const std::uint8_t* data, std::size_t size)
    : name_(std::move(name)), bytes_(data, data + size) {}

MemoryFile::MemoryFile(std::wstring name, std::vector<std::uint8_t> bytes)
    : name_(std::move(name)), bytes_(std::move(bytes)) {}

std::uint32_t MemoryFile::Read(void* buffer, std::uint32_t count) {
    const auto size = static_cast<std::int64_t>(bytes_.size());
    // A position that Seek64 moved past the end reads as end of file.
    if (position_ >= size)
        return 0;
    const auto got = static_cast<std::uint32_t>(std::min<std::int64_t>(count, size - position_));
    if (got != 0)
        std::memcpy(buffer, bytes_.data() + position_, got);
    position_ += got;
    return got;
}

void MemoryFile::ReadExact(void* buffer, std::uint32_t count) {
    // A short read has still moved the position past the bytes it got.
    if (Read(buffer, count) != count)
        throw FileException(FileOperation::Read, name_, 0);
}

std::uint32_t MemoryFile::Write(const void* buffer, std::uint32_t count) {
    const auto end = static_cast<std::size_t>(position_) + count;
    if (end > bytes_.size())
        bytes_.resize(end, 0);
    if (count != 0)
        std::memcpy(bytes_.data() + position_, buffer, count);
    position_ = static_cast<std::int64_t>(end);
    return count;
}

void MemoryFile::WriteExact(const void* buffer, std::uint32_t count) {
    // Write never stores fewer bytes than asked, so there is no count to check.
    Write(buffer, count);
}

std::int64_t MemoryFile::Seek64(std::int64_t distance, SeekMethod method) {
    std::int64_t base = 0;
    if (method == SeekMethod::Current)
        base = position_;
    else if (method == SeekMethod::End)
        base = Size64();
    // The same limit as the 32-bit position calls of a file on disk.
    constexpr std::int64_t Limit = std::numeric_limits<std::uint32_t>::max();
    // Keeps the new position within 0 to Limit − 1 without overflowing. On a 10-byte file, End
    // with −11 gives −11 < −10 and throws.
    if (distance < -base || distance > Limit - base || base + distance == Limit)
        throw FileException(FileOperation::Other, name_, 0);
    position_ = base + distance;
    return position_;
}

} // namespace rovik
