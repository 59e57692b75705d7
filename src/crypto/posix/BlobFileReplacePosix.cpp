/*
 * Replaces a target with a temporary file through rename and removes a temporary through unlink.
 * Any exception from path conversion becomes false or is dropped, so both functions stay noexcept.
 */
#include "crypto/BlobFileReplace.h"

#include "base/Unicode.h"

#include <cstdio>
#include <unistd.h>

namespace rovik {

bool ReplaceWithTemporary(const std::wstring& temporary, const std::wstring& target) noexcept {
    try {
        return std::rename(PathToNative(temporary).c_str(), PathToNative(target).c_str()) == 0;
    } catch (...) {
        return false;
    }
}

void DiscardTemporary(const std::wstring& temporary) noexcept {
    try {
        ::unlink(PathToNative(temporary).c_str());
    } catch (...) {
    }
}

} // namespace rovik
