#pragma once

// Key fingerprints: the SHA-256 of the public key's DER SubjectPublicKeyInfo,
// the definition other tools share (openssl pkey -pubout -outform DER |
// sha256sum), so that a fingerprint read out over the phone can be checked
// without this program.

#include "crypto/CryptService.h"

#include <string>
#include <vector>

namespace rovik {

// The DER SubjectPublicKeyInfo (rsaEncryption) of a public key file's contents;
// a file that holds no public key throws TextException with the public key text.
std::vector<std::uint8_t> SubjectPublicKeyInfo(const ByteBuffer& publicKey);

// The fingerprint of a public key file's contents as 16 groups of four
// upper-case hex digits, "3F2A 91C0 ...", short enough to read aloud.
std::wstring KeyFingerprint(const ByteBuffer& publicKey);

} // namespace rovik
