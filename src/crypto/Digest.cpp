/*
 * Computes SHA-1 and SHA-256 of a file in one pass over HashBlockSize reads, and turns bytes into
 * lower-case hex text.
 */
#include "crypto/Digest.h"

#include "base/BinaryFile.h"
#include "base/Progress.h"
#include "crypto/CryptService.h"

#include <vector>

namespace rovik {

bool DigestFile(BinaryFile& file, Progress& progress, FileDigests& digests) {
    Sha1 sha1;
    Sha256 sha256;
    std::vector<std::uint8_t> block(HashBlockSize);
    for (;;) {
        const std::uint32_t got = file.Read(block.data(), HashBlockSize);
        if (got == 0)
            break;
        sha1.Update(block.data(), got);
        sha256.Update(block.data(), got);
        progress.Advance(got);
        // On cancel the function returns before Finish, leaving digests as they were.
        if (progress.CancelRequested())
            return false;
    }
    digests.sha1 = sha1.Finish();
    digests.sha256 = sha256.Finish();
    return true;
}

std::wstring HexText(const std::uint8_t* data, std::size_t size) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring out;
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: the byte 0x3A becomes 3a.
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

} // namespace rovik
