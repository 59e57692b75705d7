/*
 * Replaces a target with a temporary file through MoveFileExW, overwriting an existing target.
 * DeleteFileW's result is ignored.
 */
#include "crypto/BlobFileReplace.h"

#include <windows.h>

namespace rovik {

bool ReplaceWithTemporary(const std::wstring& temporary, const std::wstring& target) noexcept {
    return ::MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

void DiscardTemporary(const std::wstring& temporary) noexcept {
    ::DeleteFileW(temporary.c_str());
}

} // namespace rovik
