/*
 * Implements BinaryFile and FileFinder on the Win32 file API. A BinaryFile holds the native
 * handle, cast to NativeFileHandle, and the path used in its errors; each failing call throws
 * FileException naming the operation and the path. FileFinder keeps one find handle in its Search
 * across calls to Next: the first call starts the search, and later calls continue it. The handle
 * closes when the Search is destroyed. FindEntry looks up one path without wildcards.
 */
#include "base/BinaryFile.h"

#include "base/Errors.h"

#include <shlwapi.h>
#include <windows.h>

namespace rovik {

namespace {

// Matches the platform's MAX_PATH buffers of PathCombineW.
constexpr size_t PathCapacity = MAX_PATH;

HANDLE Handle(NativeFileHandle handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Any value not listed falls through to FILE_END.
DWORD MoveMethod(SeekMethod method) {
    switch (method) {
    case SeekMethod::Begin:
        return FILE_BEGIN;
    case SeekMethod::Current:
        return FILE_CURRENT;
    case SeekMethod::End:
        break;
    }
    return FILE_END;
}

FileTime ToFileTime(const FILETIME& ft) {
    return (static_cast<FileTime>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

} // namespace

BinaryFile::BinaryFile(const std::wstring& path, FileAccess access) {
    // ReadExisting keeps these defaults. ReadWriteExisting adds write access but still requires an
    // existing file. CreateAlways creates the file or truncates an existing one.
    DWORD desired = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (access) {
    case FileAccess::ReadExisting:
        break;
    case FileAccess::CreateAlways:
        desired = GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        break;
    case FileAccess::ReadWriteExisting:
        desired = GENERIC_READ | GENERIC_WRITE;
        break;
    }
    // FILE_SHARE_READ lets others read the file while it is open, but not write or delete it.
    const HANDLE handle = CreateFileW(path.c_str(), desired, FILE_SHARE_READ, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw FileException(FileOperation::Open, path);
    // A pipe or a device (a port, CON, NUL) opens like a file but would hang a
    // reader or never end: only files on a disk are files to the program.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        throw NotRegularFileException(path);
    }
    handle_ = reinterpret_cast<NativeFileHandle>(handle);
    name_ = path;
}

void BinaryFile::Close() {
    if (handle_ != InvalidFileHandle) {
        // The last error is restored so that a failure recorded before Close still reaches the
        // exception that reports it.
        const DWORD saved = GetLastError();
        CloseHandle(Handle(handle_));
        SetLastError(saved);
        handle_ = InvalidFileHandle;
    }
}

std::uint32_t BinaryFile::Read(void* buffer, std::uint32_t count) {
    DWORD got = 0;
    // A single synchronous ReadFile. For a disk file, a count below the request means the end of
    // the file was reached.
    if (!ReadFile(Handle(handle_), buffer, count, &got, nullptr))
        throw FileException(FileOperation::Read, name_);
    return got;
}

void BinaryFile::ReadExact(void* buffer, std::uint32_t count) {
    if (Read(buffer, count) != count)
        throw FileException(FileOperation::Read, name_);
}

std::uint32_t BinaryFile::Write(const void* buffer, std::uint32_t count) {
    DWORD put = 0;
    if (!WriteFile(Handle(handle_), buffer, count, &put, nullptr))
        throw FileException(FileOperation::Write, name_);
    return put;
}

void BinaryFile::WriteExact(const void* buffer, std::uint32_t count) {
    if (Write(buffer, count) != count)
        throw FileException(FileOperation::Write, name_);
}

void BinaryFile::Flush() {
    if (!FlushFileBuffers(Handle(handle_)))
        throw FileException(FileOperation::Write, name_);
}

void BinaryFile::Seek(std::int32_t distance, SeekMethod method) {
    // With no high part, the 32-bit call reports failure as INVALID_SET_FILE_POINTER, so a
    // position of 0xFFFFFFFF cannot be told apart from an error.
    if (SetFilePointer(Handle(handle_), distance, nullptr, MoveMethod(method)) ==
        INVALID_SET_FILE_POINTER)
        throw FileException(FileOperation::Other, name_);
}

std::int64_t BinaryFile::Seek64(std::int64_t distance, SeekMethod method) {
    // SetFilePointer takes the distance as two 32-bit halves, and high returns the new position's
    // upper half. Example: 0x1'0000'0010 gives high 1 and low 0x10.
    LONG high = static_cast<LONG>(distance >> 32);
    const DWORD low = SetFilePointer(Handle(handle_), static_cast<LONG>(distance & 0xFFFFFFFF),
                                     &high, MoveMethod(method));
    if (low == INVALID_SET_FILE_POINTER)
        throw FileException(FileOperation::Other, name_);
    return (static_cast<std::int64_t>(high) << 32) | low;
}

std::uint32_t BinaryFile::Tell() {
    // Moves by zero from the current position and returns only the low 32 bits; Tell64 keeps the
    // upper half as well.
    return SetFilePointer(Handle(handle_), 0, nullptr, FILE_CURRENT);
}

std::int64_t BinaryFile::Tell64() {
    LONG high = 0;
    const DWORD low = SetFilePointer(Handle(handle_), 0, &high, FILE_CURRENT);
    return (static_cast<std::int64_t>(high) << 32) | low;
}

std::uint32_t BinaryFile::Size() {
    const DWORD size = GetFileSize(Handle(handle_), nullptr);
    if (size == INVALID_FILE_SIZE)
        throw FileException(FileOperation::Other, name_);
    return size;
}

std::int64_t BinaryFile::Size64() {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(Handle(handle_), &size))
        throw FileException(FileOperation::Other, name_);
    return size.QuadPart;
}

FileTime BinaryFile::LastWriteTime() {
    FILETIME written{};
    if (!GetFileTime(Handle(handle_), nullptr, nullptr, &written))
        throw FileException(FileOperation::Other, name_);
    return ToFileTime(written);
}

namespace {

// The attributes are copied exactly as the system reports them. The size's two halves are joined
// into 64 bits, and the name is the bare entry name.
FoundEntry FromFindData(const WIN32_FIND_DATAW& data) {
    FoundEntry entry;
    entry.attributes = data.dwFileAttributes;
    entry.creationTime = ToFileTime(data.ftCreationTime);
    entry.lastAccessTime = ToFileTime(data.ftLastAccessTime);
    entry.lastWriteTime = ToFileTime(data.ftLastWriteTime);
    entry.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entry.name = data.cFileName;
    return entry;
}

} // namespace

// Owns the find handle, so it closes when the FileFinder is destroyed.
struct FileFinder::Search {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Search() {
        if (handle != INVALID_HANDLE_VALUE)
            FindClose(handle);
    }
};

FileFinder::FileFinder() = default;
FileFinder::~FileFinder() = default;

// directory and pattern are used only on the first call. Later calls continue that search whatever
// is passed, and an empty pattern means "*".
bool FileFinder::Next(const std::wstring& directory, const std::wstring& pattern) {
    WIN32_FIND_DATAW data{};
    if (!search_) {
        wchar_t path[PathCapacity] = L"";
        // PathCombineW writes into a MAX_PATH buffer. A combined path that does not fit returns
        // null, and Next reports no entry.
        if (PathCombineW(path, directory.c_str(), pattern.empty() ? L"*" : pattern.c_str()) ==
            nullptr)
            return false;
        const HANDLE handle = FindFirstFileW(path, &data);
        if (handle == INVALID_HANDLE_VALUE)
            return false;
        search_ = std::make_unique<Search>();
        search_->handle = handle;
    } else if (!FindNextFileW(search_->handle, &data)) {
        return false;
    }
    entry_ = FromFindData(data);
    return true;
}

std::optional<FoundEntry> FindEntry(const std::wstring& path) {
    // A wildcard would make FindFirstFileW return some matching entry instead of the path itself.
    if (path.empty() || path.find_first_of(L"*?") != std::wstring::npos)
        return std::nullopt;
    WIN32_FIND_DATAW data{};
    const HANDLE handle = FindFirstFileW(path.c_str(), &data);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    // Only the first result is needed, so the handle is closed at once.
    FindClose(handle);
    return FromFindData(data);
}

} // namespace rovik
