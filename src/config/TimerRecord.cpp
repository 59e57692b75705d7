/*
 * Packs a TimerRecord into its fixed payload and back: byte 0 holds the enabled, priority and
 * repeat flags, followed by start, duration and period as little-endian 32-bit numbers.
 * NextSwitchOn finds a timer's next start time from these fields.
 */
#include "config/TimerRecord.h"

namespace rovik {

namespace {

std::uint32_t GetU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void PutU32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Offsets follow the flags byte: start in bytes 1 to 4, duration in 5 to 8, period in 9 to 12.
constexpr std::size_t StartOffset = 1;
constexpr std::size_t DurationOffset = 5;
constexpr std::size_t PeriodOffset = 9;

} // namespace

TimerPayload EncodeTimer(const TimerRecord& timer) {
    TimerPayload out{};
    out[0] = static_cast<std::uint8_t>((timer.enabled ? TimerFlagEnabled : 0) |
                                       (timer.priority ? TimerFlagPriority : 0) |
                                       (timer.repeat ? TimerFlagRepeat : 0));
    PutU32(&out[StartOffset], timer.start);
    PutU32(&out[DurationOffset], timer.duration);
    PutU32(&out[PeriodOffset], timer.period);
    return out;
}

TimerRecord DecodeTimer(const TimerPayload& bytes) {
    TimerRecord timer;
    timer.enabled = (bytes[0] & TimerFlagEnabled) != 0;
    timer.priority = (bytes[0] & TimerFlagPriority) != 0;
    timer.repeat = (bytes[0] & TimerFlagRepeat) != 0;
    timer.start = GetU32(&bytes[StartOffset]);
    timer.duration = GetU32(&bytes[DurationOffset]);
    timer.period = GetU32(&bytes[PeriodOffset]);
    return timer;
}

std::optional<RecorderTime> NextSwitchOn(const TimerRecord& timer, RecorderTime now) {
    if (timer.start >= now)
        return timer.start;
    // A past repeating timer jumps to the first later occurrence: start 100, period 30, now 170
    // gives (70/30+1)*30 = 90 past start, so 190; a period of zero counts as no repeat.
    if (timer.repeat && timer.period != 0)
        return static_cast<RecorderTime>(timer.start +
                                         ((now - timer.start) / timer.period + 1) * timer.period);
    return std::nullopt;
}

} // namespace rovik
