#include "base/BinaryFile.h"

#include "base/Errors.h"
#include "base/Unicode.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rovik {

namespace {

// The low 32 bits that the 32-bit position calls report as failure.
constexpr std::uint32_t InvalidLow32 = 0xFFFFFFFF;
constexpr mode_t NewFileMode = 0666;

int Whence(SeekMethod method) {
    switch (method) {
    case SeekMethod::Begin:
        return SEEK_SET;
    case SeekMethod::Current:
        return SEEK_CUR;
    case SeekMethod::End:
        break;
    }
    return SEEK_END;
}

int Fd(NativeFileHandle handle) {
    return static_cast<int>(handle);
}

FileTime ToFileTime(const timespec& ts) {
    return (static_cast<std::uint64_t>(ts.tv_sec) + PosixEpochSeconds) * FileTimeUnitsPerSecond +
           static_cast<std::uint64_t>(ts.tv_nsec) / 100;
}

FileTime ToFileTime(const statx_timestamp& ts) {
    return (static_cast<std::uint64_t>(ts.tv_sec) + PosixEpochSeconds) * FileTimeUnitsPerSecond +
           ts.tv_nsec / 100;
}

// A found entry's attributes, size and times, following a link. The creation time
// is the birth time where the file system keeps one; elsewhere it is the last
// modification, the nearest a POSIX system knows (the change time moves with
// every rename or chmod, and a copy keeps neither).
bool StatEntry(const std::string& path, FoundEntry& entry) {
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return false;
    const bool directory = S_ISDIR(st.stx_mode);
    entry.attributes = directory ? FileAttributeDirectory : FileAttributeNormal;
    if ((st.stx_mode & S_IWUSR) == 0)
        entry.attributes |= FileAttributeReadOnly;
    entry.size = directory ? 0 : st.stx_size;
    entry.lastAccessTime = ToFileTime(st.stx_atime);
    entry.lastWriteTime = ToFileTime(st.stx_mtime);
    entry.creationTime =
        (st.stx_mask & STATX_BTIME) != 0 ? ToFileTime(st.stx_btime) : entry.lastWriteTime;
    return true;
}

} // namespace

BinaryFile::BinaryFile(const std::wstring& path, FileAccess access) {
    int flags = O_CLOEXEC;
    switch (access) {
    case FileAccess::ReadExisting:
        flags |= O_RDONLY;
        break;
    case FileAccess::CreateAlways:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case FileAccess::ReadWriteExisting:
        flags |= O_RDWR;
        break;
    }
    const std::string narrow = PathToNative(path);
    // Without O_NONBLOCK, opening a pipe waits for its other end; the check
    // below refuses it at once instead.
    const int fd = ::open(narrow.c_str(), flags | O_NONBLOCK, NewFileMode);
    if (fd < 0)
        throw FileException(FileOperation::Open, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileException(FileOperation::Open, path, static_cast<SystemErrorCode>(error));
    }
    // A folder opens on POSIX but is no file to the program, as on Windows; a
    // pipe or a device would hang a reader or never end.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            throw FileException(FileOperation::Open, path, EISDIR);
        throw NotRegularFileException(path);
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileException(FileOperation::Open, path, static_cast<SystemErrorCode>(error));
    }
    handle_ = fd;
    name_ = path;
}

void BinaryFile::Close() {
    if (handle_ != InvalidFileHandle) {
        const int saved = errno;
        ::close(Fd(handle_));
        errno = saved;
        handle_ = InvalidFileHandle;
    }
}

std::uint32_t BinaryFile::Read(void* buffer, std::uint32_t count) {
    auto* out = static_cast<char*>(buffer);
    std::uint32_t total = 0;
    // A regular file delivers everything up to its end in one go, but a read may
    // be cut short by a signal; keep going until the end or the count.
    while (total < count) {
        const ssize_t got = ::read(Fd(handle_), out + total, count - total);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileException(FileOperation::Read, name_);
        }
        if (got == 0)
            break;
        total += static_cast<std::uint32_t>(got);
    }
    return total;
}

void BinaryFile::ReadExact(void* buffer, std::uint32_t count) {
    errno = 0;
    if (Read(buffer, count) != count)
        throw FileException(FileOperation::Read, name_);
}

std::uint32_t BinaryFile::Write(const void* buffer, std::uint32_t count) {
    const auto* in = static_cast<const char*>(buffer);
    std::uint32_t total = 0;
    while (total < count) {
        const ssize_t put = ::write(Fd(handle_), in + total, count - total);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            throw FileException(FileOperation::Write, name_);
        }
        if (put == 0)
            break;
        total += static_cast<std::uint32_t>(put);
    }
    return total;
}

void BinaryFile::WriteExact(const void* buffer, std::uint32_t count) {
    errno = 0;
    if (Write(buffer, count) != count)
        throw FileException(FileOperation::Write, name_);
}

void BinaryFile::Flush() {
    if (::fsync(Fd(handle_)) != 0)
        throw FileException(FileOperation::Write, name_);
}

void BinaryFile::Seek(std::int32_t distance, SeekMethod method) {
    Seek64(distance, method);
}

std::int64_t BinaryFile::Seek64(std::int64_t distance, SeekMethod method) {
    const off_t position = ::lseek(Fd(handle_), distance, Whence(method));
    if (position < 0 || static_cast<std::uint32_t>(position) == InvalidLow32)
        throw FileException(FileOperation::Other, name_);
    return position;
}

std::uint32_t BinaryFile::Tell() {
    return static_cast<std::uint32_t>(Tell64());
}

std::int64_t BinaryFile::Tell64() {
    return ::lseek(Fd(handle_), 0, SEEK_CUR);
}

std::uint32_t BinaryFile::Size() {
    errno = 0;
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0 || static_cast<std::uint32_t>(st.st_size) == InvalidLow32)
        throw FileException(FileOperation::Other, name_);
    return static_cast<std::uint32_t>(st.st_size);
}

std::int64_t BinaryFile::Size64() {
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0)
        throw FileException(FileOperation::Other, name_);
    return st.st_size;
}

FileTime BinaryFile::LastWriteTime() {
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0)
        throw FileException(FileOperation::Other, name_);
    return ToFileTime(st.st_mtim);
}

struct FileFinder::Search {
    DIR* dir = nullptr;
    std::string directory;
    std::string pattern;
    ~Search() {
        if (dir != nullptr)
            ::closedir(dir);
    }
};

FileFinder::FileFinder() = default;
FileFinder::~FileFinder() = default;

bool FileFinder::Next(const std::wstring& directory, const std::wstring& pattern) {
    if (!search_) {
        auto search = std::make_unique<Search>();
        search->directory = PathToNative(directory);
        search->pattern = PathToNative(pattern.empty() ? L"*" : pattern);
        search->dir = ::opendir(search->directory.empty() ? "." : search->directory.c_str());
        if (search->dir == nullptr)
            return false;
        search_ = std::move(search);
    }
    for (;;) {
        const dirent* found = ::readdir(search_->dir);
        if (found == nullptr)
            return false;
        // Like the platform's search: a wildcard also matches a leading dot, and
        // letters match without regard to case.
        if (::fnmatch(search_->pattern.c_str(), found->d_name, FNM_CASEFOLD) != 0)
            continue;
        entry_ = FoundEntry{};
        entry_.name = PathFromNative(found->d_name);
        const std::string full = search_->directory + "/" + found->d_name;
        if (!StatEntry(full, entry_))
            entry_.attributes = FileAttributeNormal;
        if (found->d_name[0] == '.' && !IsDotEntry())
            entry_.attributes |= FileAttributeHidden;
        return true;
    }
}

std::optional<FoundEntry> FindEntry(const std::wstring& path) {
    const std::string native = PathToNative(path);
    FoundEntry entry;
    if (native.empty() || !StatEntry(native, entry))
        return std::nullopt;
    entry.name = FileNamePart(path);
    if (!entry.name.empty() && entry.name[0] == L'.' &&
        !(entry.IsDirectory() && (entry.name == L"." || entry.name == L"..")))
        entry.attributes |= FileAttributeHidden;
    return entry;
}

} // namespace rovik
