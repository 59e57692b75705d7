#include "crypto/CryptService.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Progress.h"
#include "crypto/BlobFileReplace.h"

#include <cstring>
#include <utility>

namespace rovik {

namespace {
// What a signature or key file is called while it is being written.
constexpr wchar_t BlobTemporarySuffix[] = L".part";
} // namespace

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::move(other.data_)), length_(std::exchange(other.length_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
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
    volatile auto* p = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        p[i] = 0;
}

void WipeText(std::wstring& text) noexcept {
    WipeMemory(text.data(), text.capacity() * sizeof(wchar_t));
    text.clear();
}

ByteBuffer ReadBlobFile(const std::wstring& path) {
    BinaryFile file(path, FileAccess::ReadExisting);
    const std::int64_t size = file.Size64();
    if (size < MinBlobFileSize || size > MaxBlobFileSize)
        throw FormattedException(WrongFileSizeText, path.c_str());
    ByteBuffer contents(static_cast<std::uint32_t>(size));
    file.ReadExact(contents.Data(), contents.Length());
    return contents;
}

void WriteBlobFile(const std::wstring& path, const ByteBuffer& blob) {
    // A signature or key file is evidence: a failed or interrupted write must
    // neither leave a truncated file nor destroy the one that was there. The
    // bytes go to a temporary beside the target, which replaces it when whole.
    // Failures name the target, the file the user chose.
    const std::wstring temporary = path + BlobTemporarySuffix;
    try {
        BinaryFile file(temporary, FileAccess::CreateAlways);
        try {
            file.WriteExact(blob.Data(), blob.Length());
        } catch (const FileException& e) {
            file.Close();
            DiscardTemporary(temporary);
            throw FileException(e.Operation(), path, e.Code());
        }
    } catch (const FileException& e) {
        if (e.FileName() == path)
            throw;
        throw FileException(e.Operation(), path, e.Code());
    }
    if (!ReplaceWithTemporary(temporary, path)) {
        const FileException failure(FileOperation::Write, path);
        DiscardTemporary(temporary);
        throw failure;
    }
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
        if (progress.CancelRequested())
            return false;
    }
}

void HashFile(CryptHash& hash, BinaryFile& file) {
    Progress unwatched;
    HashFile(hash, file, unwatched);
}

} // namespace rovik
