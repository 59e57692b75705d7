// Key files from outside: any bytes as a public key file for a signature check
// and as a private key file to import must end in a verdict or a refusal.

#include "base/Errors.h"
#include "crypto/CryptService.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace {
constexpr std::uint32_t SignatureLength = 256;
std::string folder;
// Opened once: opening checks the folders on disk, which no input changes.
std::optional<rovik::CryptProvider> verifyContext;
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
    verifyContext.emplace(rovik::CryptProvider::OpenVerifyContext());
    container.emplace(rovik::CryptProvider::OpenKeyContainer(L"fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > rovik::MaxBlobFileSize)
        return 0;
    rovik::ByteBuffer blob(static_cast<std::uint32_t>(size));
    if (size != 0)
        std::memcpy(blob.Data(), data, size);
    try {
        rovik::CryptHash hash(*verifyContext);
        hash.HashData(data, static_cast<std::uint32_t>(size));
        rovik::ByteBuffer signature(SignatureLength);
        std::memset(signature.Data(), 0x5A, SignatureLength);
        rovik::VerifySignature(*verifyContext, hash, signature, blob);
    } catch (const rovik::Exception&) {
    }
    try {
        rovik::ImportPrivateKey(*container, blob, L"");
    } catch (const rovik::Exception&) {
    }
    return 0;
}
