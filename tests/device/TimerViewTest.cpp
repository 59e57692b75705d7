// What the timers list shows for a timer at a recorder time, and how the timer
// setup window's edits become a timer's lengths and which of them it refuses.

#include "device/TimerView.h"

#include <gtest/gtest.h>

using namespace rovik;

namespace {

// Times and lengths count in seconds, as 90 * 60 showing as 1 h 30 min bears out.
constexpr RecorderTime Now = 1007200;

// Formats a time into a fresh buffer so it can be compared with cell texts.
std::wstring DateTimeText(RecorderTime t) {
    std::wstring text;
    FormatRecorderDateTime(t, text);
    return text;
}

// A disabled timer is grey. An enabled one is green while a switch-on lies ahead and red once none
// does; a start equal to now still counts as ahead. A repeating timer with a nonzero period next
// switches on at the first start + k * period after now. From 1000000 with period 3600, now
// 1007200 is exactly two periods in, so the next is 1010800; at 1007199 it is 1007200.
TEST(TimerView, BallAndNextSwitchOnFollowTheClock) {
    const struct {
        const char* what;
        TimerRecord timer;
        RecorderTime now;
        TimerBall ball;
        RecorderTime next; // 0: none
    } cases[] = {
        {"disabled, start ahead", {Now + 60, 60, 0, false, false, false}, Now, TimerBall::Grey, 0},
        {"start equals now", {Now, 60, 0, true, false, false}, Now, TimerBall::Green, Now},
        {"start passed, once", {Now - 1, 60, 0, true, false, false}, Now, TimerBall::Red, 0},
        {"start passed, repeat, period 0",
         {Now - 1, 60, 0, true, false, true},
         Now,
         TimerBall::Red,
         0},
        {"period boundary at now: a full period on",
         {1000000, 60, 3600, true, false, true},
         1007200,
         TimerBall::Green,
         1010800},
        {"one second before the boundary",
         {1000000, 60, 3600, true, false, true},
         1007199,
         TimerBall::Green,
         1007200},
        {"period without repeat counts for nothing",
         {Now - 1, 60, 3600, true, false, false},
         Now,
         TimerBall::Red,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TimerBallAt(c.timer, c.now), c.ball);
        // When there is no next switch-on, the column shows empty text.
        EXPECT_EQ(TimerCellText(c.timer, 0, TimerColumn::NextSwitchOn, c.now),
                  c.next ? DateTimeText(c.next) : L"");
    }
}

TEST(TimerView, CellTextsOfEnabledAndDisabledTimers) {
    // The fields in order are start, duration, period, enabled, priority and repeat.
    TimerRecord timer{Now + 86400, 90 * 60, 86400 + 2 * 3600, true, true, true};
    // Names number the timers from 1, so index 2 shows as timer 3.
    EXPECT_EQ(TimerCellText(timer, 2, TimerColumn::Name, Now), L"Таймер 3");
    EXPECT_EQ(TimerCellText(timer, 2, TimerColumn::Priority, Now), L"Да");
    EXPECT_EQ(TimerCellText(timer, 2, TimerColumn::Start, Now), DateTimeText(Now + 86400));
    EXPECT_EQ(TimerCellText(timer, 2, TimerColumn::Duration, Now), L"1 час 30 минут");
    EXPECT_EQ(TimerCellText(timer, 2, TimerColumn::Period, Now), L"1 день 2 часа");

    timer.priority = false;
    timer.repeat = false;
    EXPECT_EQ(TimerCellText(timer, 2, TimerColumn::Priority, Now), L"");
    EXPECT_EQ(TimerCellText(timer, 2, TimerColumn::Period, Now), L"") << "no period without repeat";

    // A disabled timer shows only its name; every other column is empty.
    timer.enabled = false;
    EXPECT_EQ(TimerCellText(timer, 4, TimerColumn::Name, Now), L"Таймер 5");
    for (TimerColumn column : {TimerColumn::Priority, TimerColumn::Start, TimerColumn::Duration,
                               TimerColumn::Period, TimerColumn::NextSwitchOn})
        EXPECT_EQ(TimerCellText(timer, 4, column, Now), L"") << static_cast<int>(column);
}

TEST(TimerLengths, EditsShowWholeMinutesAndOkStoresThem) {
    // A duration that is no whole number of minutes is shown and stored cut to minutes,
    // so the timer counts as changed once OK is pressed.
    TimerRecord timer{
        Now, 3600 + 59 * 60 + 30, 365 * 86400 + 23 * 3600 + 59 * 60 + 59, true, false, false};
    // 7170 s is 1 h 59 min 30 s and is shown as 1 h 59 min. The period's 365 d 23 h 59 min 59 s
    // loses its seconds the same way.
    const TimerLengthsEntry entry = TimerLengthsOf(timer);
    EXPECT_EQ(entry.durationHours, 1);
    EXPECT_EQ(entry.durationMinutes, 59);
    EXPECT_EQ(entry.periodDays, 365);
    EXPECT_EQ(entry.periodHours, 23);
    EXPECT_EQ(entry.periodMinutes, 59);
    const TimerRecord read = timer;
    // Applying the unedited entry stores 7140 s, so the record no longer equals the one read.
    EXPECT_EQ(ApplyTimerLengths(entry, timer), TimerEntryFault::None);
    EXPECT_EQ(timer.duration, 3600u + 59 * 60);
    EXPECT_NE(timer, read);
}

// While enabled, the duration must be above zero and at most 1000 h, and it is checked first. With
// repeat, the period must be above zero and at most 365 days. Minutes are not capped at 59: 90
// typed minutes make 5400 s and pass.
TEST(TimerLengths, LimitsOfDurationAndPeriod) {
    const auto entry = [](int h, int m, int d, int ph, int pm) {
        return TimerLengthsEntry{h, m, d, ph, pm};
    };
    const struct {
        const char* what;
        bool enabled, repeat;
        TimerLengthsEntry entry;
        TimerEntryFault fault;
    } cases[] = {
        {"999 h 59 min", true, false, entry(999, 59, 0, 0, 0), TimerEntryFault::None},
        {"1000 h exactly", true, false, entry(1000, 0, 0, 0, 0), TimerEntryFault::None},
        {"1000 h 1 min", true, false, entry(1000, 1, 0, 0, 0), TimerEntryFault::Duration},
        {"1001 h", true, false, entry(1001, 0, 0, 0, 0), TimerEntryFault::Duration},
        {"zero duration", true, false, entry(0, 0, 0, 0, 0), TimerEntryFault::Duration},
        {"90 minutes typed", true, false, entry(0, 90, 0, 0, 0), TimerEntryFault::None},
        {"negative typed", true, false, entry(-1, 0, 0, 0, 0), TimerEntryFault::Duration},
        {"365 days", true, true, entry(1, 0, 365, 0, 0), TimerEntryFault::None},
        {"365 days 1 min", true, true, entry(1, 0, 365, 0, 1), TimerEntryFault::Period},
        {"zero period", true, true, entry(1, 0, 0, 0, 0), TimerEntryFault::Period},
        {"duration checked before period", true, true, entry(0, 0, 0, 0, 0),
         TimerEntryFault::Duration},
        {"any period without repeat", true, false, entry(1, 0, 400, 0, 0), TimerEntryFault::None},
        {"nothing checked while disabled", false, true, entry(5000, 0, 999, 0, 0),
         TimerEntryFault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The entry replaces both lengths, so the record starts with zeros.
        TimerRecord timer{Now, 0, 0, c.enabled, false, c.repeat};
        EXPECT_EQ(ApplyTimerLengths(c.entry, timer), c.fault);
    }
}

TEST(TimerLengths, ADisabledTimerKeepsWhatWasTypedWithinThirtyTwoBits) {
    TimerRecord timer{Now, 60, 60, false, false, false};
    // A disabled timer is not checked, and the lengths are stored as typed: 1001 h 30 min is
    // 3605400 s, and 400 d 1 h 2 min is 34563720 s.
    EXPECT_EQ(ApplyTimerLengths({1001, 30, 400, 1, 2}, timer), TimerEntryFault::None);
    EXPECT_EQ(timer.duration, 1001u * 3600 + 30 * 60);
    EXPECT_EQ(timer.period, 400u * 86400 + 3600 + 120);
    // Five digits of days do not fit 32 bits: the largest length, not a wrapped one.
    EXPECT_EQ(ApplyTimerLengths({0, 0, 99999, 0, 0}, timer), TimerEntryFault::None);
    // 99999 days is 8639913600 s, more than 4294967295.
    EXPECT_EQ(timer.period, UINT32_MAX);
}

} // namespace
