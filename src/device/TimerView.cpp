/*
 * Maps a timer record to what the timers list shows, and converts between its stored lengths in
 * seconds and the setup window's day, hour and minute edits. TimerBallAt picks the row's image,
 * and TimerCellText builds each cell's text; only the ball and the next switch-on column depend on
 * now. TimerLengthsOf splits stored seconds into whole minutes, and ApplyTimerLengths goes back
 * the other way. It stores first and checks after, so a reported fault still leaves the clamped
 * lengths in the record.
 */
#include "device/TimerView.h"

#include "base/Errors.h"

#include <algorithm>

namespace rovik {

namespace {

constexpr const wchar_t* PriorityText = L"Да";

// A length typed into the edits, as the 32-bit value the recorder takes.
std::uint32_t StoredLength(std::int64_t seconds) {
    // Out-of-range lengths are pinned, not wrapped: -60 becomes 0, and 5000000000 becomes
    // 4294967295.
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(seconds, 0, UINT32_MAX));
}

} // namespace

TimerBall TimerBallAt(const TimerRecord& timer, RecorderTime now) {
    if (!timer.enabled)
        return TimerBall::Grey;
    // A start equal to now still counts as ahead. A repeating timer with period 0 turns red once
    // its start has passed.
    if (timer.start >= now || (timer.repeat && timer.period != 0))
        return TimerBall::Green;
    return TimerBall::Red;
}

std::wstring TimerCellText(const TimerRecord& timer, unsigned index, TimerColumn column,
                           RecorderTime now) {
    // The name comes before the enabled check, so disabled rows still show it; index 0 shows as
    // number 1.
    if (column == TimerColumn::Name)
        return FormatText(L"Таймер %u", index + 1);
    std::wstring text;
    if (!timer.enabled)
        return text;
    switch (column) {
    case TimerColumn::Priority:
        if (timer.priority)
            text = PriorityText;
        break;
    case TimerColumn::Start:
        FormatRecorderDateTime(timer.start, text);
        break;
    case TimerColumn::Duration:
        FormatDurationWords(timer.duration, text);
        break;
    case TimerColumn::Period:
        if (timer.repeat)
            FormatDurationWords(timer.period, text);
        break;
    case TimerColumn::NextSwitchOn:
        if (const auto next = NextSwitchOn(timer, now))
            FormatRecorderDateTime(*next, text);
        break;
    // Already returned above; listed so that every enumerator has a case.
    case TimerColumn::Name:
        break;
    }
    return text;
}

TimerLengthsEntry TimerLengthsOf(const TimerRecord& timer) {
    TimerLengthsEntry entry;
    // Worked example: a duration of 5430 s gives 1 hour and 30 minutes, and its leftover seconds
    // are dropped.
    entry.durationHours = static_cast<int>(timer.duration / SecondsPerHour);
    entry.durationMinutes = static_cast<int>((timer.duration % SecondsPerHour) / SecondsPerMinute);
    entry.periodDays = static_cast<int>(timer.period / SecondsPerDay);
    entry.periodHours = static_cast<int>((timer.period % SecondsPerDay) / SecondsPerHour);
    // Taking the remainder by the hour, not by the day, is enough here, because days are whole
    // hours. A period of 90061 s gives 1 day, 1 hour and 1 minute.
    entry.periodMinutes = static_cast<int>((timer.period % SecondsPerHour) / SecondsPerMinute);
    return entry;
}

TimerEntryFault ApplyTimerLengths(const TimerLengthsEntry& entry, TimerRecord& timer) {
    // The sum is built in 64 bits, so even the largest int hours times 3600 cannot overflow.
    // Negative edits give a negative length, which is stored as 0.
    const std::int64_t duration =
        (std::int64_t{entry.durationHours} * 60 + entry.durationMinutes) * SecondsPerMinute;
    const std::int64_t period =
        ((std::int64_t{entry.periodDays} * 24 + entry.periodHours) * 60 + entry.periodMinutes) *
        SecondsPerMinute;
    timer.duration = StoredLength(duration);
    timer.period = StoredLength(period);
    // The duration is checked before the period, so when both are wrong only Duration is reported.
    // A disabled timer never faults, and an enabled one with a zero duration does.
    if (timer.enabled && (duration <= 0 || duration > MaxTimerDuration))
        return TimerEntryFault::Duration;
    if (timer.enabled && timer.repeat && (period <= 0 || period > MaxTimerPeriod))
        return TimerEntryFault::Period;
    return TimerEntryFault::None;
}

} // namespace rovik
