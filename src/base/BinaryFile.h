#pragma once

// The one file object of the program and the folder lister. Every failure of
// the platform call behind an operation becomes a FileException naming the file
// and the operation; callers never test return codes. No buffering of its own.

// The files are named through the path helpers (CombinePath), so their users get both.
#include "base/Paths.h"
#include "base/TextFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rovik {

// The three ways a file is opened.
enum class FileAccess {
    ReadExisting,     // read an existing file
    CreateAlways,     // create a new file or replace an existing one
    ReadWriteExisting // change an existing file in place
};

enum class SeekMethod { Begin, Current, End };

// The platform handle as a number; -1 when nothing is open on every platform.
using NativeFileHandle = std::intptr_t;
constexpr NativeFileHandle InvalidFileHandle = -1;

// What a format's reader needs of a file: a file on disk (BinaryFile) or the
// same bytes in memory (MemoryFile), so that the readers can be driven without
// a disk. Failures are FileExceptions either way.
class RandomAccessFile {
public:
    virtual ~RandomAccessFile() = default;

    // Bytes actually read (0 at the end of the file); throws only when the
    // system fails the read, never at the end.
    virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
    // Exactly count bytes, or FileException (Read).
    virtual void ReadExact(void* buffer, std::uint32_t count) = 0;
    virtual std::uint32_t Write(const void* buffer, std::uint32_t count) = 0;
    virtual void WriteExact(const void* buffer, std::uint32_t count) = 0;
    virtual std::int64_t Seek64(std::int64_t distance, SeekMethod method) = 0;
    virtual std::int64_t Tell64() = 0;
    virtual std::int64_t Size64() = 0;
    virtual const std::wstring& Name() const = 0;

protected:
    RandomAccessFile() = default;
    RandomAccessFile(const RandomAccessFile&) = default;
    RandomAccessFile& operator=(const RandomAccessFile&) = default;
};

class BinaryFile : public RandomAccessFile {
public:
    // Anything but a regular file (a pipe, a device, a folder) is refused with
    // FileException (Open): reading one could wait for ever or never end.
    BinaryFile(const std::wstring& path, FileAccess access);
    // Nothing open until Adopt.
    BinaryFile() = default;
    ~BinaryFile() override;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    std::uint32_t Read(void* buffer, std::uint32_t count) override;
    void ReadExact(void* buffer, std::uint32_t count) override;
    std::uint32_t Write(const void* buffer, std::uint32_t count) override;
    void WriteExact(const void* buffer, std::uint32_t count) override;

    void Seek(std::int32_t distance, SeekMethod method);
    std::int64_t Seek64(std::int64_t distance, SeekMethod method) override;
    std::uint32_t Tell();
    std::int64_t Tell64() override;
    // The low 32 bits of the size; throws when they are all ones.
    std::uint32_t Size();
    std::int64_t Size64() override;
    // When the file's contents last changed (UTC; Other).
    FileTime LastWriteTime();

    // Makes the written bytes durable on the disk (Write).
    void Flush();

    // Takes over a handle that is already open (the safe output's temporary),
    // closing what was open before.
    void Adopt(std::wstring name, NativeFileHandle handle) {
        Close();
        name_ = std::move(name);
        handle_ = handle;
    }

    // Closes the handle now; never throws.
    void Close();

    const std::wstring& Name() const override { return name_; }
    bool IsOpen() const { return handle_ != InvalidFileHandle; }

private:
    std::wstring name_;
    NativeFileHandle handle_ = InvalidFileHandle;
};

// True when path names a regular file that opens for reading: what a later
// read would find, and what an output would replace.
bool FileExists(const std::wstring& path);

// Attribute bits of a found entry, as the platform numbers them.
constexpr std::uint32_t FileAttributeReadOnly = 0x01;
constexpr std::uint32_t FileAttributeHidden = 0x02;
constexpr std::uint32_t FileAttributeDirectory = 0x10;
constexpr std::uint32_t FileAttributeNormal = 0x80;

struct FoundEntry {
    std::uint32_t attributes = 0;
    FileTime creationTime = 0; // UTC
    FileTime lastAccessTime = 0;
    FileTime lastWriteTime = 0;
    std::uint64_t size = 0;
    std::wstring name;

    bool IsDirectory() const { return (attributes & FileAttributeDirectory) != 0; }
};

// Lists a directory: the first Next starts the search with the directory and the
// pattern, later calls ignore them. Never throws; an unlistable folder yields nothing.
class FileFinder {
public:
    FileFinder();
    ~FileFinder();
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    bool Next(const std::wstring& directory, const std::wstring& pattern = L"*");
    // A directory named "." or "..".
    bool IsDotEntry() const;
    const FoundEntry& Entry() const { return entry_; }

private:
    struct Search;
    std::unique_ptr<Search> search_;
    FoundEntry entry_;
};

// The listing's entry for one path, looked up directly rather than by listing
// its folder (callers with many files would otherwise read the folder once for
// each); nothing when the path does not exist (or, on Windows, is a pattern).
std::optional<FoundEntry> FindEntry(const std::wstring& path);

} // namespace rovik
