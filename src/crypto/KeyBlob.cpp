/*
 * Checks and reshapes the provider's RSA key BLOBs: tells a clear private signature key or a
 * public key by type, version, algorithm, magic and exact length, compares a signature with a
 * key's modulus, cuts the public half out of a private key, and supplies the password hash input,
 * the private key file decryption wrapper and UTF-16LE bytes.
 */
#include "crypto/KeyBlob.h"

#include "base/ByteOrder.h"
#include "base/Errors.h"

#include <cstring>
#include <cwchar>
#include <vector>

namespace rovik::keyblob {

namespace {

// Offsets inside the RSA header, after the 8-byte BLOBHEADER.
constexpr std::uint32_t MagicOffset = 8;
constexpr std::uint32_t BitLengthOffset = 12;
constexpr std::uint32_t BitsPerByte = 8;
// A private key holds the modulus and the private exponent at full length and
// five numbers (p, q, dp, dq, qinv) at half length: 9/16 byte per modulus bit.
constexpr std::uint32_t PrivatePartsSixteenths = 9;
// Private bit lengths must split into whole half-length numbers, hence a multiple of 16: 2048 bits
// give 2048/16*9 = 1152 key bytes, 1172 with the headers.
constexpr std::uint32_t HalfByteBits = 16;
// Keys outside these lengths are no keys this program makes or reads.
constexpr std::uint32_t MinKeyBits = 384;
constexpr std::uint32_t MaxKeyBits = 16384;

bool ValidBitLength(std::uint32_t bits, std::uint32_t multiple) {
    return bits >= MinKeyBits && bits <= MaxKeyBits && bits % multiple == 0;
}

} // namespace

bool ReadHeader(const ByteBuffer& blob, RsaBlobHeader& header) {
    if (blob.Length() < RsaHeaderSize)
        return false;
    const std::uint8_t* p = blob.Data();
    header.type = p[0];
    header.version = p[1];
    header.keyAlgorithm = LoadLe32(p + KeyAlgorithmOffset);
    header.magic = LoadLe32(p + MagicOffset);
    header.bitLength = LoadLe32(p + BitLengthOffset);
    return true;
}

bool IsPrivateSignatureKey(const ByteBuffer& blob) {
    RsaBlobHeader h;
    return ReadHeader(blob, h) && h.type == PrivateKeyBlobType && h.version == BlobVersion &&
           h.keyAlgorithm == SignatureKeyAlgorithm && h.magic == PrivateKeyMagic &&
           ValidBitLength(h.bitLength, HalfByteBits) &&
           blob.Length() == RsaHeaderSize + h.bitLength / HalfByteBits * PrivatePartsSixteenths;
}

bool IsPublicKey(const ByteBuffer& blob) {
    RsaBlobHeader h;
    // A public BLOB holds only the modulus after the headers: 2048 bits need 20 + 256 = 276 bytes.
    // Keys of either RSA algorithm pass.
    return ReadHeader(blob, h) && h.type == PublicKeyBlobType && h.version == BlobVersion &&
           (h.keyAlgorithm == SignatureKeyAlgorithm || h.keyAlgorithm == ExchangeKeyAlgorithm) &&
           h.magic == PublicKeyMagic && ValidBitLength(h.bitLength, BitsPerByte) &&
           blob.Length() == RsaHeaderSize + h.bitLength / BitsPerByte;
}

bool IsBelowModulus(const ByteBuffer& signature, const ByteBuffer& publicKey) {
    // Relies on publicKey having passed IsPublicKey, so it is longer than the headers and the rest
    // is the modulus.
    const std::uint32_t length = publicKey.Length() - RsaHeaderSize;
    // Lengths decide first: a shorter signature counts as below, a longer one as not.
    if (signature.Length() != length)
        return signature.Length() < length;
    const std::uint8_t* modulus = publicKey.Data() + RsaHeaderSize;
    // Little-endian, so the comparison starts at the last, most significant byte; the first
    // differing byte decides, and an equal number is not below.
    for (std::uint32_t i = length; i-- > 0;) {
        if (signature.Data()[i] != modulus[i])
            return signature.Data()[i] < modulus[i];
    }
    return false;
}

ByteBuffer PublicHalf(const ByteBuffer& clearPrivateKey) {
    RsaBlobHeader h;
    // After the check ReadHeader cannot fail; it is called to fill in the bit length.
    if (!IsPrivateSignatureKey(clearPrivateKey) || !ReadHeader(clearPrivateKey, h))
        throw TextException(PrivateKeyFileText);
    // The first 20 + bitLength/8 bytes hold the headers and the modulus, which lead the private
    // BLOB too; only the type byte and the magic change, while algorithm and exponent stay.
    ByteBuffer blob(RsaHeaderSize + h.bitLength / BitsPerByte);
    std::memcpy(blob.Data(), clearPrivateKey.Data(), blob.Length());
    blob.Data()[0] = PublicKeyBlobType;
    StoreLe32(blob.Data() + MagicOffset, PublicKeyMagic);
    return blob;
}

void SetKeyAlgorithm(ByteBuffer& blob, std::uint32_t algorithm) {
    // Buffers shorter than the BLOBHEADER are left untouched.
    if (blob.Length() < BlobHeaderSize)
        return;
    StoreLe32(blob.Data() + KeyAlgorithmOffset, algorithm);
}

void HashPasswordKeyMaterial(CryptHash& hash, const wchar_t* password) {
    const ByteBuffer salt = Utf16LeBytes(KeyContainerName);
    hash.HashData(salt.Data(), salt.Length());
    const ByteBuffer typed = Utf16LeBytes(password);
    // An empty or null password adds no bytes, so only the salt is hashed.
    if (typed.Length() != 0)
        hash.HashData(typed.Data(), typed.Length());
}

ByteBuffer DecryptPrivateKeyFile(
    const ByteBuffer& file,
    const std::function<void(std::uint8_t* data, std::uint32_t length)>& decrypt) {
    if (file.Length() <= BlobHeaderSize)
        throw TextException(PrivateKeyFileText);
    // Decryption works on a copy, so the file's buffer stays as it was; the clear BLOBHEADER is
    // not passed to decrypt.
    ByteBuffer blob(file.Length());
    std::memcpy(blob.Data(), file.Data(), file.Length());
    decrypt(blob.Data() + BlobHeaderSize, blob.Length() - BlobHeaderSize);
    // A wrong password shows as a wrong magic; a public key file as a wrong type.
    if (!IsPrivateSignatureKey(blob))
        throw TextException(PrivateKeyFileText);
    return blob;
}

ByteBuffer Utf16LeBytes(const wchar_t* text) {
    constexpr std::uint32_t BmpLimit = 0x10000;
    constexpr std::uint32_t HighSurrogate = 0xD800;
    constexpr std::uint32_t LowSurrogate = 0xDC00;
    constexpr std::uint32_t SurrogateBits = 10;
    constexpr std::uint32_t SurrogateMask = 0x3FF;

    const std::size_t length = text == nullptr ? 0 : std::wcslen(text);
    // Room for the worst case (every character a surrogate pair); the length is
    // then set to what was written by copying into an exact buffer.
    ByteBuffer wide(static_cast<std::uint32_t>(length * 4));
    std::uint32_t used = 0;
    auto put = [&](std::uint32_t unit) {
        wide.Data()[used++] = static_cast<std::uint8_t>(unit);
        wide.Data()[used++] = static_cast<std::uint8_t>(unit >> 8);
    };
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<std::uint32_t>(text[i]);
        // Only with a 4-byte wchar_t: U+1F600 gives v = 0xF600, hence the units 0xD83D and 0xDE00.
        if (sizeof(wchar_t) > 2 && c >= BmpLimit) {
            const std::uint32_t v = c - BmpLimit;
            put(HighSurrogate | (v >> SurrogateBits));
            put(LowSurrogate | (v & SurrogateMask));
        } else {
            put(c);
        }
    }
    // Copying into an exact buffer sets the length; the oversized one zeroes its bytes when it
    // goes out of scope.
    ByteBuffer exact(used);
    for (std::uint32_t i = 0; i < used; ++i)
        exact.Data()[i] = wide.Data()[i];
    return exact;
}

} // namespace rovik::keyblob
