#include "crypto/Digest.h"

#include "base/BinaryFile.h"
#include "base/Progress.h"
#include "crypto/CryptService.h"

#include <cstring>
#include <vector>

namespace rovik {

namespace {

std::uint32_t Rotl(std::uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}
std::uint32_t Rotr(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}
std::uint32_t LoadBe32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}
void StoreBe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// The Merkle-Damgård framing both hashes share: 64-byte blocks, then 0x80, zeros
// and the bit length as a big-endian 64-bit number.
template <class Hash>
void Absorb(Hash& hash, std::array<std::uint8_t, 64>& buffer, std::size_t& buffered,
            std::uint64_t& length, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    length += size;
    if (buffered > 0) {
        const std::size_t take = std::min(size, buffer.size() - buffered);
        std::memcpy(buffer.data() + buffered, p, take);
        buffered += take;
        p += take;
        size -= take;
        if (buffered < buffer.size())
            return;
        hash(buffer.data());
        buffered = 0;
    }
    for (; size >= buffer.size(); p += buffer.size(), size -= buffer.size())
        hash(p);
    std::memcpy(buffer.data(), p, size);
    buffered = size;
}

template <class Hash>
void Pad(Hash& hash, std::array<std::uint8_t, 64>& buffer, std::size_t buffered,
         std::uint64_t length) {
    buffer[buffered++] = 0x80;
    if (buffered > 56) {
        std::memset(buffer.data() + buffered, 0, buffer.size() - buffered);
        hash(buffer.data());
        buffered = 0;
    }
    std::memset(buffer.data() + buffered, 0, 56 - buffered);
    const std::uint64_t bits = length * 8;
    StoreBe32(buffer.data() + 56, static_cast<std::uint32_t>(bits >> 32));
    StoreBe32(buffer.data() + 60, static_cast<std::uint32_t>(bits));
    hash(buffer.data());
}

constexpr std::uint32_t Sha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

} // namespace

Sha1::Sha1() : state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

void Sha1::Block(const std::uint8_t* p) {
    std::uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBe32(p + 4 * i);
    for (int i = 16; i < 80; ++i)
        w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        const std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

void Sha1::Update(const void* data, std::size_t size) {
    auto block = [this](const std::uint8_t* p) { Block(p); };
    Absorb(block, buffer_, buffered_, length_, data, size);
}

std::array<std::uint8_t, Sha1::DigestSize> Sha1::Finish() {
    auto block = [this](const std::uint8_t* p) { Block(p); };
    Pad(block, buffer_, buffered_, length_);
    std::array<std::uint8_t, DigestSize> out;
    for (std::size_t i = 0; i < state_.size(); ++i)
        StoreBe32(out.data() + 4 * i, state_[i]);
    return out;
}

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Block(const std::uint8_t* p) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = LoadBe32(p + 4 * i);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        const std::uint32_t t1 = h + s1 + ((e & f) ^ (~e & g)) + Sha256K[i] + w[i];
        const std::uint32_t s0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        const std::uint32_t t2 = s0 + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

void Sha256::Update(const void* data, std::size_t size) {
    auto block = [this](const std::uint8_t* p) { Block(p); };
    Absorb(block, buffer_, buffered_, length_, data, size);
}

std::array<std::uint8_t, Sha256::DigestSize> Sha256::Finish() {
    auto block = [this](const std::uint8_t* p) { Block(p); };
    Pad(block, buffer_, buffered_, length_);
    std::array<std::uint8_t, DigestSize> out;
    for (std::size_t i = 0; i < state_.size(); ++i)
        StoreBe32(out.data() + 4 * i, state_[i]);
    return out;
}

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
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

} // namespace rovik
