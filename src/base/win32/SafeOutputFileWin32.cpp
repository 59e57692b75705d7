/*
 * Supplies the Windows steps of a whole-or-nothing file write: a check that the target is no link
 * or folder, a new temporary file in the target's own folder, the rename that puts it in the
 * target's place, and deletion of a leftover temporary. Keeping the temporary beside the target
 * keeps it on the same volume, where MoveFileExW without MOVEFILE_COPY_ALLOWED can rename it.
 */
#include "base/OutputPlacement.h"

#include "base/Errors.h"

#include <random>
#include <windows.h>

namespace rovik::output {

namespace {

// Names tried before giving up when others are taken.
constexpr int TemporaryAttempts = 100;

std::wstring FolderOf(const std::wstring& path) {
    // Examples: C:\a\b.txt gives C:\a, C:b.txt gives C:, \b.txt gives \, and a bare name gives an
    // empty string.
    const std::size_t cut = path.find_last_of(L"\\/:");
    if (cut == std::wstring::npos)
        return L"";
    // "C:" and "C:\" keep their separator; "dir\name" drops it.
    return path.substr(0, path[cut] == L':' || cut == 0 ? cut + 1 : cut);
}

std::wstring TemporaryName(const std::wstring& folder, std::mt19937& random) {
    wchar_t name[16] = L"";
    wsprintfW(name, L"~rvk%08X.tmp", static_cast<unsigned>(random()));
    if (folder.empty())
        return name;
    const wchar_t last = folder.back();
    return last == L'\\' || last == L'/' || last == L':' ? folder + name : folder + L"\\" + name;
}

} // namespace

void CheckTarget(const std::wstring& target) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return; // a missing target is the usual case; other troubles show at the move
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw FileException(FileOperation::Open, target, ERROR_CANT_RESOLVE_FILENAME);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        throw FileException(FileOperation::Open, target, ERROR_ACCESS_DENIED);
}

NativeFileHandle CreateTemporary(const std::wstring& target, FileMode /*mode*/,
                                 std::wstring& temporary) {
    const std::wstring folder = FolderOf(target);
    std::mt19937 random(std::random_device{}() ^ GetTickCount() ^ GetCurrentThreadId());
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        const std::wstring name = TemporaryName(folder, random);
        // CREATE_NEW fails on a name that is taken, so an existing file is never opened; while the
        // handle is open, others may open the file for reading only.
        const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            temporary = name;
            return reinterpret_cast<NativeFileHandle>(handle);
        }
        const DWORD error = GetLastError();
        // Only a taken name earns another try; any other error ends the search at once.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            break;
    }
    throw FileException(FileOperation::Open, target);
}

bool Place(const std::wstring& temporary, const std::wstring& target, bool replace) {
    // With write-through the call returns only after the move is done on disk.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(temporary.c_str(), target.c_str(), flags))
        return true;
    const DWORD error = GetLastError();
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
        return false;
    throw FileException(FileOperation::Write, target, error);
}

void RemoveTemporary(const std::wstring& temporary) noexcept {
    if (!temporary.empty()) {
        // The last error of an earlier failure survives the cleanup for the caller to report.
        const DWORD saved = GetLastError();
        DeleteFileW(temporary.c_str());
        SetLastError(saved);
    }
}

} // namespace rovik::output
