/*
 * Implements the byte buffer that zeroes its bytes before freeing them, the memory wiping helpers,
 * the reading and writing of signature and key files, and block-wise file hashing that reports
 * progress, honours cancels and can detect a file that changed while it was read.
 */
#include "crypto/CryptService.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Progress.h"

#include <cstring>
#include <utility>

namespace rovik {

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::move(other.data_)), length_(std::exchange(other.length_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    // Without this guard a self-move would wipe and drop its own bytes.
    if (this != &other) {
        Free();
        data_ = std::move(other.data_);
        length_ = std::exchange(other.length_, 0);
    }
    return *this;
}

void ByteBuffer::SetLength(std::uint32_t length) {
    Free();
    if (length != 0)
        data_ = std::make_unique_for_overwrite<std::uint8_t[]>(length);
    length_ = length;
}

bool ByteBuffer::operator==(const ByteBuffer& other) const {
    return length_ == other.length_ &&
           (length_ == 0 || std::memcmp(data_.get(), other.data_.get(), length_) == 0);
}

void ByteBuffer::Free() noexcept {
    if (data_)
        WipeMemory(data_.get(), length_);
    data_.reset();
    length_ = 0;
}

void WipeMemory(void* data, std::size_t size) noexcept {
    if (size == 0)
        return;
    // One memset rather than a volatile store per byte: the empty asm that
    // "reads" the memory keeps the compiler from dropping the zeros as dead
    // stores before a free.
    std::memset(data, 0, size);
    asm volatile("" : : "r"(data) : "memory");
}

void WipeText(std::wstring& text) noexcept {
    // The whole capacity is wiped, not just the current size, so characters left over from longer
    // earlier contents go too.
    WipeMemory(text.data(), text.capacity() * sizeof(wchar_t));
    text.clear();
}

ByteBuffer ReadBlobFile(const std::wstring& path) {
    BinaryFile file(path, FileAccess::ReadExisting);
    const std::int64_t size = file.Size64();
    // The range check comes first, so the cast to 32 bits cannot cut the size.
    if (size < MinBlobFileSize || size > MaxBlobFileSize)
        throw FormattedException(WrongFileSizeText, path.c_str());
    ByteBuffer contents(static_cast<std::uint32_t>(size));
    file.ReadExact(contents.Data(), contents.Length());
    return contents;
}

void WriteBlobFile(const std::wstring& path, const ByteBuffer& blob, FileMode mode) {
    SafeOutputFile file(path, mode);
    file.WriteExact(blob.Data(), blob.Length());
    // An exception from WriteExact skips Commit.
    file.Commit();
}

bool HashFile(CryptHash& hash, BinaryFile& file, Progress& progress) {
    const std::unique_ptr<std::uint8_t[]> block =
        std::make_unique_for_overwrite<std::uint8_t[]>(HashBlockSize);
    for (;;) {
        const std::uint32_t count = file.Read(block.get(), HashBlockSize);
        if (count == 0)
            return true;
        hash.HashData(block.get(), count);
        progress.Advance(count);
        // The block is hashed and counted before the cancel check, so a cancelled run still
        // reports it.
        if (progress.CancelRequested())
            return false;
    }
}

void HashFile(CryptHash& hash, BinaryFile& file) {
    Progress unwatched;
    HashFile(hash, file, unwatched);
}

FileStamp StampOf(BinaryFile& file) {
    return {file.Size64(), file.LastWriteTime()};
}

void RequireUnchanged(BinaryFile& file, const FileStamp& before) {
    const FileStamp now = StampOf(file);
    if (now.size != before.size || now.written != before.written)
        throw FormattedException(FileChangedWhileHashedText, file.Name().c_str());
}

bool HashFileStably(CryptHash& hash, BinaryFile& file, Progress& progress) {
    const FileStamp before = StampOf(file);
    const bool whole = HashFile(hash, file, progress);
    // A cancelled run returns false without comparing stamps.
    if (whole)
        RequireUnchanged(file, before);
    return whole;
}

} // namespace rovik
