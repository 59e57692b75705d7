#pragma once

// The layout of the key BLOBs in key files, as the Windows cryptographic provider
// writes them: an 8-byte header (type, version, reserved, key algorithm), then
// the RSA header (magic, bit length, public exponent) and the key numbers in
// little-endian order. Both implementations check files with these helpers
// before they hand them to the cryptographic library.

#include "crypto/CryptService.h"

#include <cstdint>
#include <functional>

namespace rovik::keyblob {

inline constexpr std::uint8_t PublicKeyBlobType = 6;           // PUBLICKEYBLOB
inline constexpr std::uint8_t PrivateKeyBlobType = 7;          // PRIVATEKEYBLOB
inline constexpr std::uint8_t BlobVersion = 2;                 // CUR_BLOB_VERSION
inline constexpr std::uint32_t SignatureKeyAlgorithm = 0x2400; // CALG_RSA_SIGN
inline constexpr std::uint32_t ExchangeKeyAlgorithm = 0xA400;  // CALG_RSA_KEYX
inline constexpr std::uint32_t PublicKeyMagic = 0x31415352;    // "RSA1"
inline constexpr std::uint32_t PrivateKeyMagic = 0x32415352;   // "RSA2"

// The part of a private key file that stays in the clear: the BLOBHEADER.
inline constexpr std::uint32_t BlobHeaderSize = 8;
// BLOBHEADER and RSAPUBKEY together.
inline constexpr std::uint32_t RsaHeaderSize = 20;
inline constexpr std::uint32_t KeyAlgorithmOffset = 4;

// The RC4 key that protects private key files is this many bits long.
inline constexpr std::uint32_t PasswordKeyBits = 128;

// What the user is told about a key file that holds no usable key.
inline constexpr wchar_t PublicKeyFileText[] = L"Ошибка. Возможно, файл открытого ключа поврежден.";
inline constexpr wchar_t PrivateKeyFileText[] =
    L"Ошибка. Возможно, введен неправильный пароль или файл закрытого ключа поврежден.";

struct RsaBlobHeader {
    std::uint8_t type = 0;
    std::uint8_t version = 0;
    std::uint32_t keyAlgorithm = 0;
    std::uint32_t magic = 0;
    std::uint32_t bitLength = 0;
};

// false when the buffer is shorter than the two headers.
bool ReadHeader(const ByteBuffer& blob, RsaBlobHeader& header);

// A clear PRIVATEKEYBLOB of a signature key pair whose length fits its bit length.
bool IsPrivateSignatureKey(const ByteBuffer& blob);
// A PUBLICKEYBLOB of an RSA key whose length fits its bit length.
bool IsPublicKey(const ByteBuffer& blob);

// A signature, as a little-endian number, below the modulus of a public key BLOB
// (IsPublicKey). Only such numbers can be signatures under that key.
bool IsBelowModulus(const ByteBuffer& signature, const ByteBuffer& publicKey);

// The PUBLICKEYBLOB of a clear private key BLOB (IsPrivateSignatureKey): its
// headers retyped and its modulus, as the provider exports the public half.
ByteBuffer PublicHalf(const ByteBuffer& clearPrivateKey);

void SetKeyAlgorithm(ByteBuffer& blob, std::uint32_t algorithm);

// Feeds what the password key is derived from to a new hash: the salt word
// KeyContainerName, then the password's UTF-16LE code units (nothing for an empty
// or null password).
void HashPasswordKeyMaterial(CryptHash& hash, const wchar_t* password);

// The clear PRIVATEKEYBLOB of a private key file: a copy of the file whose part
// after BlobHeaderSize decrypt turns back into the clear. Anything but a private
// signature key throws TextException(PrivateKeyFileText): a wrong password shows
// as a wrong magic, a public key file as a wrong type.
ByteBuffer
DecryptPrivateKeyFile(const ByteBuffer& file,
                      const std::function<void(std::uint8_t* data, std::uint32_t length)>& decrypt);

// UTF-16LE code units of a text, without a terminating zero (wchar_t is UTF-32
// outside Windows: characters beyond the BMP become surrogate pairs).
ByteBuffer Utf16LeBytes(const wchar_t* text);

} // namespace rovik::keyblob
