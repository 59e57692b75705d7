/*
 * Joins a folder and a name with PathCombineW into a buffer of MAX_PATH characters; when the call
 * fails, the FileException names the plainly joined folder\name.
 */
#include "base/Paths.h"

#include "base/Errors.h"

#include <shlwapi.h>
#include <windows.h>

namespace rovik {

namespace {
// Matches the platform's MAX_PATH buffers of PathCombineW.
constexpr size_t PathCapacity = MAX_PATH;
} // namespace

std::wstring CombinePath(const std::wstring& folder, const std::wstring& name) {
    wchar_t path[PathCapacity] = L"";
    if (PathCombineW(path, folder.c_str(), name.c_str()) == nullptr)
        throw FileException(FileOperation::Open, folder + L"\\" + name, ERROR_FILENAME_EXCED_RANGE);
    return path;
}

} // namespace rovik
