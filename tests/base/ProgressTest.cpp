// What every watcher draws and every job obeys: the percentage and the cancel request.

#include "base/Progress.h"

#include <gtest/gtest.h>

namespace rovik {
namespace {

TEST(Progress, PercentIsTruncatedAndStaysWithinItsRange) {
    struct Case {
        std::uint64_t total;
        std::uint64_t done;
        int percent;
    };
    const Case cases[] = {
        {0, 0, 0},       // total not known yet
        {0, 500, 0},     // counted before the total was set
        {3, 1, 33},      // truncated, not rounded
        {1000, 999, 99}, // not 100 before the end
        {1000, 1000, 100},
        {1000, 1500, 100},                             // a count past its total
        {6'000'000'000ULL, 3'000'000'000ULL, 50},      // beyond 32 bits
        {1ULL << 56, (1ULL << 56) - (1ULL << 50), 98}, // done × 100 still fits 64 bits
    };
    for (const Case& c : cases) {
        Progress progress;
        progress.SetTotal(c.total);
        progress.SetDone(c.done);
        EXPECT_EQ(progress.Percent(), c.percent) << c.done << " of " << c.total;
    }
}

TEST(Progress, AdvanceAddsToTheDoneCountAndCancelIsThrownOnlyWhenRequested) {
    Progress progress;
    progress.SetDone(10);
    progress.Advance(5);
    progress.Advance(7);
    EXPECT_EQ(progress.Done(), 22u);

    EXPECT_NO_THROW(progress.ThrowIfCancelled());
    progress.RequestCancel();
    EXPECT_TRUE(progress.CancelRequested());
    EXPECT_THROW(progress.ThrowIfCancelled(), CancelException);
}

} // namespace
} // namespace rovik
