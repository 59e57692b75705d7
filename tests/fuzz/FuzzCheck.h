#pragma once

// What every fuzz target needs besides the code it drives: a broken promise
// stops the run where libFuzzer sees it. The readers get their input as a
// MemoryFile, never through the disk, so that a target runs at full speed.

#include "base/Errors.h"
#include "crypto/CryptService.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace rovik::fuzz {

inline void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

// The input as a key file's bytes; nothing for more than any key file holds.
inline std::optional<ByteBuffer> KeyFileBytes(const std::uint8_t* data, std::size_t size) {
    if (size > MaxBlobFileSize)
        return std::nullopt;
    ByteBuffer blob(static_cast<std::uint32_t>(size));
    if (size != 0)
        std::memcpy(blob.Data(), data, size);
    return blob;
}

} // namespace rovik::fuzz
