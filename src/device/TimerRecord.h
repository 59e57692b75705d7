#pragma once

// One of the recorder's five recording timers and its 13-byte wire form.

#include "base/TextFormat.h"

#include <array>
#include <cstdint>
#include <optional>

namespace rovik {

constexpr unsigned TimerCount = 5;

struct TimerRecord {
    RecorderTime start = 0;     // the (first) switch-on
    std::uint32_t duration = 0; // seconds
    std::uint32_t period = 0;   // seconds between switch-ons when repeat is set
    bool enabled = false;
    bool priority = false; // takes precedence over the record button
    bool repeat = false;
    bool operator==(const TimerRecord&) const = default;
};

// Flags byte: the other bits are written as 0 and ignored when read.
constexpr std::uint8_t TimerFlagEnabled = 0x01;
constexpr std::uint8_t TimerFlagPriority = 0x02;
constexpr std::uint8_t TimerFlagRepeat = 0x04;

// Flags, start, duration, period; little-endian.
using TimerPayload = std::array<std::uint8_t, 13>;
TimerPayload EncodeTimer(const TimerRecord& timer);
TimerRecord DecodeTimer(const TimerPayload& bytes);

// The timer's next switch-on as seen at now: the start while it lies ahead,
// else the next period boundary strictly after now for a repeating timer,
// else none. Unsigned 32-bit arithmetic throughout.
std::optional<RecorderTime> NextSwitchOn(const TimerRecord& timer, RecorderTime now);

} // namespace rovik
