#include "watermark/WatermarkScheme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace rovik {
namespace {

// Bit by bit, the way the CRC is defined.
std::uint16_t ReferenceCrc(const std::uint8_t* data, std::size_t size) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<std::uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

TEST(WatermarkCrc, CheckValueAndEveryLengthAgainstBitwiseDefinition) {
    const char* check = "123456789";
    EXPECT_EQ(Crc16Xmodem(reinterpret_cast<const std::uint8_t*>(check), std::strlen(check)),
              0x31C3);

    // Every length up to beyond the 8- and 16-byte steps, whole windows, and
    // continuation from a previous value.
    std::vector<std::uint8_t> data(800);
    std::uint32_t seed = 12345;
    for (auto& byte : data) {
        seed = seed * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(seed >> 16);
    }
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 100; ++size)
        sizes.push_back(size);
    // Around the 64-byte steps of the long runs' four accumulators.
    for (const std::size_t size : {127, 128, 129, 143, 144, 191, 192, 193, 255, 256, 257})
        sizes.push_back(size);
    for (const std::size_t size : {511, 512, 513, 767, 768, 800})
        sizes.push_back(size);
    for (const std::size_t size : sizes) {
        EXPECT_EQ(Crc16Xmodem(data.data(), size), ReferenceCrc(data.data(), size)) << size;
        const std::size_t half = size / 2;
        EXPECT_EQ(Crc16Xmodem(data.data() + half, size - half, Crc16Xmodem(data.data(), half)),
                  ReferenceCrc(data.data(), size))
            << size;
    }
}

TEST(WatermarkScrambler, DescramblerUndoesScramblerAndResynchronises) {
    std::vector<std::uint32_t> bits(500);
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = (i * 7 + i / 3) % 5 == 0;

    Scrambler scrambler;
    Descrambler same;
    Descrambler wrongStart(~ScramblerInitialHistory);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const std::uint32_t stored = scrambler.Next(bits[i]);
        EXPECT_EQ(same.Next(stored), bits[i]) << i;
        // A wrong history spoils at most the first ScramblerTapLong + 1 bits.
        const std::uint32_t out = wrongStart.Next(stored);
        if (i > ScramblerTapLong) {
            EXPECT_EQ(out, bits[i]) << i;
        }
    }
}

} // namespace
} // namespace rovik
