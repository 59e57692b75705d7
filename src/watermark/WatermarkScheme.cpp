#include "watermark/WatermarkScheme.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ROVIK_CRC_CLMUL 1
#include <immintrin.h>
#endif

namespace rovik {

namespace {

constexpr std::uint16_t CrcPolynomial = 0x1021;
// Bytes taken per step by the sliced loop.
constexpr std::size_t CrcSlices = 8;

// Table k holds the CRC of a byte followed by k zero bytes, so that eight bytes
// can be folded in at once ("slicing by 8").
struct CrcTables {
    std::uint16_t t[CrcSlices][256];

    constexpr CrcTables() : t{} {
        for (unsigned v = 0; v < 256; ++v) {
            auto crc = static_cast<std::uint16_t>(v << 8);
            for (int bit = 0; bit < 8; ++bit)
                crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ CrcPolynomial
                                                                : crc << 1);
            t[0][v] = crc;
        }
        for (std::size_t k = 1; k < CrcSlices; ++k)
            for (unsigned v = 0; v < 256; ++v) {
                const std::uint16_t prev = t[k - 1][v];
                t[k][v] = static_cast<std::uint16_t>((prev << 8) ^ t[0][prev >> 8]);
            }
    }
};

constexpr CrcTables Tables;

std::uint16_t TableCrc(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
    const auto& t = Tables.t;
    while (size >= CrcSlices) {
        const unsigned x0 = data[0] ^ (crc >> 8);
        const unsigned x1 = data[1] ^ (crc & 0xFF);
        crc = static_cast<std::uint16_t>(t[7][x0] ^ t[6][x1] ^ t[5][data[2]] ^ t[4][data[3]] ^
                                         t[3][data[4]] ^ t[2][data[5]] ^ t[1][data[6]] ^
                                         t[0][data[7]]);
        data += CrcSlices;
        size -= CrcSlices;
    }
    for (; size > 0; --size, ++data)
        crc = static_cast<std::uint16_t>((crc << 8) ^ t[0][(crc >> 8) ^ *data]);
    return crc;
}

#if ROVIK_CRC_CLMUL

// Long runs are folded 16 bytes at a time with carry-less multiplication. The
// data is a polynomial whose first byte's most significant bit is the highest
// term; the accumulator A (128 bits, byte-reversed so that bit 127 is that bit)
// stays congruent to the data folded so far, modulo the CRC polynomial:
//     A * x^128 + B = A.hi * x^192 + A.lo * x^128 + B.
// At the end, the CRC of the 16 bytes of A is the CRC of the data.

constexpr std::size_t FoldBytes = 16;
constexpr std::size_t MinFoldSize = 2 * FoldBytes;
// Long runs are first folded in four interleaved accumulators, 64 bytes a step:
// one accumulator's multiplications wait for the previous step's, four keep the
// multiplier busy. A watermark window (512 bytes) is such a run.
constexpr std::size_t Lanes = 4;
constexpr std::size_t LaneStep = Lanes * FoldBytes;
constexpr std::size_t MinLaneSize = 2 * LaneStep;

// x^n modulo x^16 + CrcPolynomial.
constexpr std::uint64_t PowerOfX(unsigned n) {
    std::uint32_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & 0x10000)
            r ^= 0x10000 | CrcPolynomial;
    }
    return r;
}
// A * x^128 for one 16-byte step, A * x^512 for a step of the four accumulators.
constexpr std::uint64_t FoldHigh = PowerOfX(192);
constexpr std::uint64_t FoldLow = PowerOfX(128);
constexpr std::uint64_t LaneFoldHigh = PowerOfX(512 + 64);
constexpr std::uint64_t LaneFoldLow = PowerOfX(512);

__attribute__((target("pclmul,ssse3"))) inline __m128i LoadReversed(const std::uint8_t* data) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), reverse);
}

// a * x^(distance) + next, with the constants of that distance.
__attribute__((target("pclmul,ssse3"))) inline __m128i Fold(__m128i a, __m128i constants,
                                                            __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(a, constants, 0x11),
                                       _mm_clmulepi64_si128(a, constants, 0x00)),
                         next);
}

__attribute__((target("pclmul,ssse3"))) std::uint16_t
FoldedCrc(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
    const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i constants =
        _mm_set_epi64x(static_cast<long long>(FoldHigh), static_cast<long long>(FoldLow));
    // The initial register value enters as the first two bytes' XOR.
    __m128i a =
        _mm_xor_si128(LoadReversed(data), _mm_set_epi64x(static_cast<long long>(crc) << 48, 0));
    if (size >= MinLaneSize) {
        const __m128i laneConstants = _mm_set_epi64x(static_cast<long long>(LaneFoldHigh),
                                                     static_cast<long long>(LaneFoldLow));
        __m128i b = LoadReversed(data + FoldBytes);
        __m128i c = LoadReversed(data + 2 * FoldBytes);
        __m128i d = LoadReversed(data + 3 * FoldBytes);
        data += LaneStep;
        size -= LaneStep;
        for (; size >= LaneStep; data += LaneStep, size -= LaneStep) {
            a = Fold(a, laneConstants, LoadReversed(data));
            b = Fold(b, laneConstants, LoadReversed(data + FoldBytes));
            c = Fold(c, laneConstants, LoadReversed(data + 2 * FoldBytes));
            d = Fold(d, laneConstants, LoadReversed(data + 3 * FoldBytes));
        }
        a = Fold(Fold(Fold(a, constants, b), constants, c), constants, d);
    } else {
        data += FoldBytes;
        size -= FoldBytes;
    }
    for (; size >= FoldBytes; data += FoldBytes, size -= FoldBytes)
        a = Fold(a, constants, LoadReversed(data));
    std::uint8_t folded[FoldBytes];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(folded), _mm_shuffle_epi8(a, reverse));
    return TableCrc(data, size, TableCrc(folded, FoldBytes, 0));
}

bool HasClmul() {
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
    return has;
}

#endif

} // namespace

std::uint16_t Crc16Xmodem(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
#if ROVIK_CRC_CLMUL
    if (size >= MinFoldSize && HasClmul())
        return FoldedCrc(data, size, crc);
#endif
    return TableCrc(data, size, crc);
}

} // namespace rovik
