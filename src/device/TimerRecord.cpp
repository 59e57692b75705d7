/*
 * Packs a recording timer into its 13-byte wire form and back, and computes when a timer next
 * switches on.
 */
#include "device/TimerRecord.h"

#include "base/ByteOrder.h"

namespace rovik {

namespace {

constexpr std::size_t StartOffset = 1;
constexpr std::size_t DurationOffset = 5;
constexpr std::size_t PeriodOffset = 9;

} // namespace

TimerPayload EncodeTimer(const TimerRecord& timer) {
    TimerPayload out{};
    // Byte 0 holds the flags, followed by start, duration and period as 32-bit little-endian
    // fields at offsets 1, 5 and 9.
    out[0] = static_cast<std::uint8_t>((timer.enabled ? TimerFlagEnabled : 0) |
                                       (timer.priority ? TimerFlagPriority : 0) |
                                       (timer.repeat ? TimerFlagRepeat : 0));
    StoreLe32(&out[StartOffset], timer.start);
    StoreLe32(&out[DurationOffset], timer.duration);
    StoreLe32(&out[PeriodOffset], timer.period);
    return out;
}

TimerRecord DecodeTimer(const TimerPayload& bytes) {
    TimerRecord timer;
    timer.enabled = (bytes[0] & TimerFlagEnabled) != 0;
    timer.priority = (bytes[0] & TimerFlagPriority) != 0;
    timer.repeat = (bytes[0] & TimerFlagRepeat) != 0;
    timer.start = LoadLe32(&bytes[StartOffset]);
    timer.duration = LoadLe32(&bytes[DurationOffset]);
    timer.period = LoadLe32(&bytes[PeriodOffset]);
    return timer;
}

std::optional<RecorderTime> NextSwitchOn(const TimerRecord& timer, RecorderTime now) {
    if (timer.start >= now)
        return timer.start;
    // A zero period would divide by zero, so such a timer has no next switch-on once its start has
    // passed. Example: start 100, period 60, now 220 gives 120 / 60 + 1 = 3 periods, so 280.
    if (timer.repeat && timer.period != 0)
        return static_cast<RecorderTime>(timer.start +
                                         ((now - timer.start) / timer.period + 1) * timer.period);
    return std::nullopt;
}

} // namespace rovik
