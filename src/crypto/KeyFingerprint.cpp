/*
 * Turns an RSA public key file's contents into its DER SubjectPublicKeyInfo and the SHA-256
 * fingerprint of that DER. Element writes one tag-length-content item. Integer turns a
 * little-endian number from the key blob into a DER INTEGER through Element. SubjectPublicKeyInfo
 * nests these items from the innermost out. KeyFingerprint hashes the result and formats the
 * digest as spaced hex groups.
 */
#include "crypto/KeyFingerprint.h"

#include "base/Errors.h"
#include "crypto/Digest.h"
#include "crypto/KeyBlob.h"

#include <algorithm>
#include <cwctype>

namespace rovik {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t IntegerTag = 0x02;
constexpr std::uint8_t BitStringTag = 0x03;
constexpr std::uint8_t SequenceTag = 0x30;
// AlgorithmIdentifier { rsaEncryption (1.2.840.113549.1.1.1), NULL }.
constexpr std::uint8_t RsaAlgorithm[] = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                         0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};
// Hex digits per group. A 32-byte digest gives 64 digits, so 16 groups.
constexpr std::size_t GroupDigits = 4;

// The length uses short form up to 127 bytes, and otherwise 0x80 plus the count of big-endian
// length bytes. For 300 bytes of content the header is the tag, 0x82, 0x01, 0x2C.
Bytes Element(std::uint8_t tag, const Bytes& content) {
    Bytes out{tag};
    const std::size_t length = content.size();
    if (length < 0x80) {
        out.push_back(static_cast<std::uint8_t>(length));
    } else {
        Bytes digits;
        for (std::size_t rest = length; rest > 0; rest >>= 8)
            digits.insert(digits.begin(), static_cast<std::uint8_t>(rest));
        out.push_back(static_cast<std::uint8_t>(0x80 | digits.size()));
        out.insert(out.end(), digits.begin(), digits.end());
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// A non-negative INTEGER from a little-endian number: leading zeros dropped, one
// zero put back where the top bit would make it negative.
Bytes Integer(const std::uint8_t* littleEndian, std::size_t size) {
    Bytes bigEndian(littleEndian, littleEndian + size);
    std::reverse(bigEndian.begin(), bigEndian.end());
    const auto first =
        std::find_if(bigEndian.begin(), bigEndian.end(), [](std::uint8_t b) { return b != 0; });
    Bytes content(first, bigEndian.end());
    // An all-zero number keeps one zero byte. Little-endian {0x01,0x00,0x01,0x00} gives content 01
    // 00 01, while a lone 0x80 becomes 00 80.
    if (content.empty() || content.front() & 0x80)
        content.insert(content.begin(), 0);
    return Element(IntegerTag, content);
}

} // namespace

std::vector<std::uint8_t> SubjectPublicKeyInfo(const ByteBuffer& publicKey) {
    if (!keyblob::IsPublicKey(publicKey))
        throw TextException(keyblob::PublicKeyFileText);
    constexpr std::uint32_t ExponentOffset = 16;
    const std::uint8_t* p = publicKey.Data();
    // The bytes from RsaHeaderSize to the end give the modulus, and the 4 bytes at offset 16 give
    // the public exponent; both are little-endian in the blob.
    Bytes rsaKey = Integer(p + keyblob::RsaHeaderSize, publicKey.Length() - keyblob::RsaHeaderSize);
    const Bytes exponent = Integer(p + ExponentOffset, 4);
    rsaKey.insert(rsaKey.end(), exponent.begin(), exponent.end());
    Bytes bits{0}; // no unused bits
    // The inner SEQUENCE { modulus, exponent } goes inside the BIT STRING, which follows the
    // algorithm identifier in the outer SEQUENCE.
    const Bytes sequence = Element(SequenceTag, rsaKey);
    bits.insert(bits.end(), sequence.begin(), sequence.end());
    Bytes info(std::begin(RsaAlgorithm), std::end(RsaAlgorithm));
    const Bytes bitString = Element(BitStringTag, bits);
    info.insert(info.end(), bitString.begin(), bitString.end());
    return Element(SequenceTag, info);
}

std::wstring KeyFingerprint(const ByteBuffer& publicKey) {
    const Bytes der = SubjectPublicKeyInfo(publicKey);
    Sha256 sha;
    sha.Update(der.data(), der.size());
    const auto digest = sha.Finish();
    std::wstring hex = HexText(digest.data(), digest.size());
    std::wstring out;
    for (std::size_t i = 0; i < hex.size(); ++i) {
        // A space goes before every fourth digit after the first, so index 4 starts the second
        // group. towupper upper-cases the digits whatever case HexText returns.
        if (i > 0 && i % GroupDigits == 0)
            out += L' ';
        out += static_cast<wchar_t>(std::towupper(hex[i]));
    }
    return out;
}

} // namespace rovik
