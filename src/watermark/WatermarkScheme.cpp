#include "watermark/WatermarkScheme.h"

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

} // namespace

std::uint16_t Crc16Xmodem(const std::uint8_t* data, std::size_t size, std::uint16_t crc) {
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

} // namespace rovik
