#pragma once

// How the timers list shows a timer at a given recorder time, and how the timer
// setup window turns what the user typed into a timer's lengths.

#include "device/TimerRecord.h"

#include <cstdint>
#include <string>

namespace rovik {

// The images of the timers list (bitmap 147), in their order there.
enum class TimerBall { Grey = 0, Green = 1, Red = 2 };

// Grey while disabled; green while the timer will still switch on (its start
// lies ahead, or it repeats with a period); red once it never will again.
TimerBall TimerBallAt(const TimerRecord& timer, RecorderTime now);

// The columns of the timers list, in order.
enum class TimerColumn { Name, Priority, Start, Duration, Period, NextSwitchOn };
constexpr int TimerColumnCount = 6;

// The text of one cell of timer number index (0-based) at now. A disabled timer
// shows only its name.
std::wstring TimerCellText(const TimerRecord& timer, unsigned index, TimerColumn column,
                           RecorderTime now);

// What the timer setup window's five number edits hold, read as signed numbers.
struct TimerLengthsEntry {
    int durationHours = 0;
    int durationMinutes = 0;
    int periodDays = 0;
    int periodHours = 0;
    int periodMinutes = 0;
};

// The edits' picture of a timer's lengths: whole minutes (a duration of 90 s
// shows as 0 hours 1 minute).
TimerLengthsEntry TimerLengthsOf(const TimerRecord& timer);

// The longest duration and period a timer may have.
constexpr std::uint32_t MaxTimerDuration = 1000 * 3600; // 1000 hours
constexpr std::uint32_t MaxTimerPeriod = 365 * 86400;   // 365 days

enum class TimerEntryFault { None, Duration, Period };

// Stores the entry's duration and period in timer, whether or not they are
// checked; checks the duration of an enabled timer and the period of an enabled
// repeating one. A length beyond 32 bits is stored as the largest one.
TimerEntryFault ApplyTimerLengths(const TimerLengthsEntry& entry, TimerRecord& timer);

constexpr const wchar_t* WrongTimerDurationText = L"Неправильная длительность.";
constexpr const wchar_t* WrongTimerPeriodText = L"Неправильный период повтора.";

} // namespace rovik
