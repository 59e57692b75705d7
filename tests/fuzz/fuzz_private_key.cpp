// A private key file from outside: any bytes imported under the empty password
// end in a replaced key pair or a refusal.
// (Public key files have their own target: a key file of one kind is never one
// of the other, and each parser gets the whole time on inputs of its kind.)

#include "FuzzCheck.h"
#include "base/Errors.h"
#include "crypto/CryptService.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {
std::string folder;
// Opened once: opening checks the folders on disk, which no input changes.
std::optional<rovik::CryptProvider> container;

bool MakeFolderIn(const char* parent) {
    std::string pattern = std::string(parent) + "/rovik-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return false;
    folder = pattern;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A key container of the fuzzer's own, never the user's; in memory where the
    // system offers it, since every accepted key file is stored and synced there.
    if (!MakeFolderIn("/dev/shm") && !MakeFolderIn("/tmp"))
        std::abort();
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    container.emplace(rovik::CryptProvider::OpenKeyContainer(L"fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<rovik::ByteBuffer> blob = rovik::fuzz::KeyFileBytes(data, size);
    if (!blob)
        return 0;
    try {
        rovik::ImportPrivateKey(*container, *blob, L"");
    } catch (const rovik::Exception&) {
    }
    return 0;
}
