// A public key file from outside: any bytes, given to a signature check, end
// in a verdict or a refusal.

#include "FuzzCheck.h"
#include "base/Errors.h"
#include "crypto/CryptService.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace {
constexpr std::uint32_t SignatureLength = 256;
std::optional<rovik::CryptProvider> verifyContext;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    verifyContext.emplace(rovik::CryptProvider::OpenVerifyContext());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<rovik::ByteBuffer> blob = rovik::fuzz::KeyFileBytes(data, size);
    if (!blob)
        return 0;
    try {
        rovik::CryptHash hash(*verifyContext);
        hash.HashData(data, static_cast<std::uint32_t>(size));
        rovik::ByteBuffer signature(SignatureLength);
        std::memset(signature.Data(), 0x5A, SignatureLength);
        rovik::VerifySignature(*verifyContext, hash, signature, *blob);
    } catch (const rovik::Exception&) {
    }
    return 0;
}
