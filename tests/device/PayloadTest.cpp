// The wire payloads of the recording settings, timers and PIN, and the values
// derived from them.

#include "device/Pin.h"
#include "device/RecorderLink.h"
#include "device/RecordingSettings.h"
#include "device/TimerRecord.h"

#include <gtest/gtest.h>

using namespace rovik;

namespace {

// Each digit fills the next nibble from the most significant end and the rest stay F, so "7" gives
// 0x7FFFFFFF; nine digits give the same wire value as None.
TEST(PinValue, EachCharacterIsANibbleAndUnusedNibblesAreF) {
    const struct {
        const wchar_t* text;
        std::uint32_t wire;
    } cases[] = {
        {L"", 0xFFFFFFFF},         {L"123456789", 0xFFFFFFFF}, {L"7", 0x7FFFFFFF},
        {L"12345678", 0x12345678}, {L"0000", 0x0000FFFF},      {L"00000000", 0x00000000},
        {L"99999999", 0x99999999}, {L"1234", 0x1234FFFF},      {L"12x4", 0x0012FFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PinValue::FromText(c.text).wire, c.wire) << "\"" << c.text << "\"";
    EXPECT_TRUE(PinValue::FromText(L"").IsNone());
    // Leading zeros count: 0x0000FFFF and 0x00000000 differ.
    EXPECT_NE(PinValue::FromText(L"0000"), PinValue::FromText(L"00000000"));
    EXPECT_EQ(PinValue::None().wire, 0xFFFFFFFFu);
}

TEST(RecordingPayloads, GainModesAndSignedLevels) {
    // -18 encodes as 0xEE and 41 as 0x29; manual uses mode byte 0.
    EXPECT_EQ(EncodeGain({-18, 41, true}), (GainPayload{0xEE, 0x29, 0}));
    EXPECT_EQ(EncodeGain({0, 0, false}), (GainPayload{0, 0, GainModeAutomatic}));
    // 0x7F decodes as 127.
    EXPECT_EQ(DecodeGain({0xEE, 0x7F, 0}), (GainSettings{-18, 127, true}));
    // Every mode byte except 0 reads as automatic.
    for (const std::uint8_t mode : {1, 3, 255})
        EXPECT_FALSE(DecodeGain({0, 0, mode}).manual) << int{mode};
    EXPECT_EQ(GainScaleFor(4).min, -18);
    EXPECT_EQ(GainScaleFor(3).min, 0);
    EXPECT_EQ(GainScaleFor(0).max, 59);
}

TEST(RecordingPayloads, FlagsAndCountsReadLeniently) {
    // Only a channel count of 1 reads as mono.
    EXPECT_TRUE(DecodeSources({1, 2, 1}).mono);
    for (const std::uint8_t count : {0, 2, 3})
        EXPECT_FALSE(DecodeSources({1, 2, count}).mono) << int{count};
    EXPECT_EQ(EncodeSources({3, 4, false}), (SourcesPayload{3, 4, 2}));
    // Any set bit in the flag, here 0x80, reads as enabled; the encoded duration is little-endian.
    EXPECT_TRUE(DecodeRing({0, 0, 0, 0, 0x80}).enabled);
    EXPECT_EQ(EncodeRing({0x01020304, true}), (RingPayload{4, 3, 2, 1, 1}));
    // 0x03FF is 1023, 0x0258 is 600, and flag 7 reads as enabled.
    EXPECT_EQ(DecodeAcousticStart({0xFF, 0x03, 0x58, 0x02, 7}), (AcousticStart{1023, 600, true}));
}

TEST(RecordingPayloads, LevelsAndThresholdInDecibels) {
    const struct {
        std::uint16_t raw;
        int db;
    } levels[] = {{0, 0}, {1, 0}, {9, 19}, {10, 20}, {316, 49}, {317, 50}, {65535, 96}};
    for (const auto& c : levels)
        EXPECT_EQ(LevelToDb(c.raw), c.db) << c.raw;
    // Two 16-bit little-endian levels: 10 reads 20 dB and 0xFFFF reads 96 dB.
    EXPECT_EQ(DecodeLevels({10, 0, 0xFF, 0xFF}).left, 20);
    EXPECT_EQ(DecodeLevels({10, 0, 0xFF, 0xFF}).right, 96);
    const struct {
        std::uint32_t threshold;
        int db;
    } thresholds[] = {{0, -31}, {31, -31}, {32, -30}, {512, -15}, {992, 0}, {1023, 0}};
    for (const auto& c : thresholds)
        EXPECT_EQ(ThresholdDb(c.threshold), c.db) << c.threshold;
}

TEST(RecordingPayloads, MaxRingDurationFromRateEncodingAndChannels) {
    EXPECT_EQ(MaxRingDuration(2, 0, true), 268435u); // 8000 Hz A-law mono
    EXPECT_EQ(MaxRingDuration(0, 5, false), 12173u); // 44100 Hz PCM16 stereo
    EXPECT_EQ(MaxRingDuration(1, 7, false), 3728u);  // 96000 Hz PCM24 stereo
    EXPECT_EQ(MaxRingDuration(9, 0, true), 268435u); // unknown encoding: one byte
    // Rate index 8 has no value, so no duration is given.
    EXPECT_EQ(MaxRingDuration(0, 8, false), std::nullopt);
}

TEST(TimerPayload, FlagsAndLittleEndianFields) {
    const TimerRecord timer{0x11223344, 0x55667788, 0x99AABBCC, true, false, true};
    const TimerPayload bytes = EncodeTimer(timer);
    // The flag byte 0x05 comes first, then three 32-bit little-endian fields.
    EXPECT_EQ(bytes, (TimerPayload{0x05, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0xCC, 0xBB,
                                   0xAA, 0x99}));
    EXPECT_EQ(DecodeTimer(bytes), timer);
    TimerPayload noisy = bytes;
    noisy[0] = 0xFA; // priority only, among undefined bits
    const TimerRecord read = DecodeTimer(noisy);
    EXPECT_TRUE(read.priority);
    EXPECT_FALSE(read.enabled);
    EXPECT_FALSE(read.repeat);
}

TEST(TimerPayload, NextSwitchOn) {
    const auto repeating = [](RecorderTime start, std::uint32_t period) {
        return TimerRecord{start, 60, period, true, false, true};
    };
    // At the start itself the start is returned; 1007200, two periods in, gives the third period
    // at 1010800, and one second earlier gives 1007200.
    EXPECT_EQ(NextSwitchOn(repeating(1000000, 3600), 1000000), 1000000u);
    EXPECT_EQ(NextSwitchOn(repeating(1000000, 3600), 1007200), 1010800u);
    EXPECT_EQ(NextSwitchOn(repeating(1000000, 3600), 1007199), 1007200u);
    // Once the start has passed, a zero period or a timer that does not repeat has no next
    // switch-on.
    EXPECT_EQ(NextSwitchOn(repeating(1000000, 0), 1000001), std::nullopt);
    EXPECT_EQ(NextSwitchOn(TimerRecord{1000000, 60, 3600, true, false, false}, 1000001),
              std::nullopt);
    // Unsigned 32-bit arithmetic: the next switch-on may wrap.
    EXPECT_EQ(NextSwitchOn(repeating(0xFFFFF000, 0x2000), 0xFFFFF001), 0x00001000u);
}

TEST(PowerStateDisplay, BatteryPercentTruncates) {
    const struct {
        std::uint8_t level;
        unsigned percent;
    } cases[] = {{0, 0}, {38, 14}, {39, 15}, {76, 29}, {77, 30}, {254, 99}, {255, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(BatteryPercent(c.level), c.percent) << int{c.level};
}

} // namespace
