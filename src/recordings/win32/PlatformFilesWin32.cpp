/*
 * Windows side of the recordings' file helpers. It converts between the 64-bit FileTime and the
 * two-DWORD FILETIME, shifts UTC times to local time, and tells whether two paths name one file by
 * comparing volume serial and file index. It also deletes files and orders names the way the shell
 * does.
 */
#include "recordings/PlatformFiles.h"

#include <windows.h>

#include <shlwapi.h>

namespace rovik {

namespace {

constexpr unsigned DwordBits = 32;

// The low 32 bits go to dwLowDateTime and the high 32 to dwHighDateTime; FromNative joins them the
// same way, so a round trip gives back the exact value.
FILETIME ToNative(FileTime time) {
    FILETIME native;
    native.dwLowDateTime = static_cast<DWORD>(time);
    native.dwHighDateTime = static_cast<DWORD>(time >> DwordBits);
    return native;
}

FileTime FromNative(const FILETIME& native) {
    return static_cast<FileTime>(native.dwHighDateTime) << DwordBits | native.dwLowDateTime;
}

// The volume and index that identify an open file; false when it cannot be opened.
bool FileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    // Access 0 asks for no read or write rights, only enough to query the file's information. The
    // three share flags let it open while other handles hold the file. FILE_FLAG_BACKUP_SEMANTICS
    // lets a directory open as well.
    const HANDLE handle =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const BOOL ok = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    return ok != FALSE;
}

} // namespace

FileTime ToLocalFileTime(FileTime utc) {
    const FILETIME native = ToNative(utc);
    FILETIME local;
    // When the conversion fails, the UTC value is returned unchanged rather than an error.
    if (!::FileTimeToLocalFileTime(&native, &local))
        return utc;
    return FromNative(local);
}

bool IsSameFile(const std::wstring& first, const std::wstring& second) {
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    // A path that cannot be opened makes the answer false, even when both strings are equal.
    if (!FileIdentity(first, a) || !FileIdentity(second, b))
        return false;
    // Two spellings of a path, or two hard links to one file, share volume and index and so
    // compare equal.
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

bool RemoveFile(const std::wstring& path) noexcept {
    return ::DeleteFileW(path.c_str()) != FALSE;
}

int CompareNamesLogically(const std::wstring& a, const std::wstring& b) {
    // Runs of digits compare as numbers, so "take2" sorts before "take10"; the result is negative,
    // zero or positive like other string comparisons.
    return ::StrCmpLogicalW(a.c_str(), b.c_str());
}

} // namespace rovik
