// The integrity timeline's arithmetic: where stretches land on the strip, that
// no cut vanishes however long the recording, which stretch a click means, and
// the sizes at other DPIs.

#include "ui/TimelineGeometry.h"

#include <gtest/gtest.h>

namespace rovik {
namespace {

const Box Bar{4, 4, 404, 22}; // 400 pixels wide

TEST(TimelineGeometry, PositionsMapOntoTheBarWithoutOverflow) {
    struct Case {
        std::uint32_t position;
        std::uint32_t total;
        int x;
    };
    const Case cases[] = {
        {0, 1000, 4},
        {500, 1000, 204},
        {999, 1000, 403},
        {1000, 1000, 404},
        {2000, 1000, 404}, // past the end: the right edge
        {5, 0, 404},       // no data at all
        // Four-gigabyte data: the product needs 64 bits.
        {0xFFFFFFF0u, 0xFFFFFFFFu, 403},
        {0x80000000u, 0xFFFFFFFFu, 204},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimelineX(c.position, c.total, Bar), c.x) << c.position << " of " << c.total;
    }
}

TEST(TimelineGeometry, StretchesTileTheBarAndAShortCutStaysVisible) {
    // An hour at 16 000 bytes per second with a 768-byte gap in the middle: the
    // gap is far below one pixel but must stay visible, at least 3 pixels wide.
    const std::uint32_t total = 57'600'000;
    const std::vector<TimelineStretch> stretches = {
        {0, 28'800'000, StretchKind::Intact},
        {28'800'000, 28'800'768, StretchKind::Missing},
        {28'800'768, total, StretchKind::Intact},
    };
    const std::vector<Box> boxes = StretchBoxes(stretches, total, Bar, 3);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], (Box{4, 4, 204, 22}));
    EXPECT_EQ(boxes[1], (Box{203, 4, 206, 22}));
    EXPECT_EQ(boxes[2].left, 204);
    EXPECT_EQ(boxes[2].right, 404);

    // Short stretches at the very ends stay inside the bar.
    const std::vector<Box> ends = StretchBoxes({{0, 0, StretchKind::Missing},
                                                {0, total, StretchKind::Intact},
                                                {total, total, StretchKind::Missing}},
                                               total, Bar, 3);
    EXPECT_EQ(ends[0], (Box{4, 4, 7, 22}));
    EXPECT_EQ(ends[2], (Box{401, 4, 404, 22}));
    // A minimum wider than the bar is the bar.
    EXPECT_EQ(StretchBoxes({{5, 6, StretchKind::Missing}}, 10, {0, 0, 2, 1}, 3)[0],
              (Box{0, 0, 2, 1}));
}

TEST(TimelineGeometry, AClickFindsItsStretchAndTheShortOneWins) {
    const std::uint32_t total = 57'600'000;
    const std::vector<TimelineStretch> stretches = {
        {0, 28'800'000, StretchKind::Intact},
        {28'800'000, 28'800'768, StretchKind::Missing},
        {28'800'768, total, StretchKind::Intact},
    };
    struct Case {
        int x;
        int y;
        int stretch;
    };
    const Case cases[] = {
        // The widened gap [203, 206) wins over both neighbours that reach into it.
        {4, 10, 0},   {202, 10, 0},  {203, 10, 1}, {205, 10, 1},
        {206, 10, 2}, {403, 21, 2},  {3, 10, -1},  {404, 10, -1}, // beside the bar
        {100, 3, -1}, {100, 22, -1},                              // above and below it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StretchAt(stretches, total, Bar, 3, c.x, c.y), c.stretch) << c.x << "," << c.y;
    }
    EXPECT_EQ(StretchAt({}, total, Bar, 3, 100, 10), -1);
    EXPECT_EQ(StretchAt(stretches, 0, Bar, 3, 100, 10), -1);
}

TEST(TimelineGeometry, SizesFollowTheWindowDpi) {
    const TimelineMetrics at96 = TimelineMetricsAt(96);
    const TimelineMetrics at144 = TimelineMetricsAt(144);
    const TimelineMetrics at192 = TimelineMetricsAt(192);
    EXPECT_EQ(at144.barHeight * 2, at96.barHeight * 3);
    EXPECT_EQ(at192.barHeight, at96.barHeight * 2);
    EXPECT_EQ(at192.seamOverhang, at96.seamOverhang * 2);
    EXPECT_EQ(at192.outline, at96.outline * 2);
    EXPECT_EQ(at192.minStretch, at96.minStretch * 2);
    // An unknown DPI counts as 96.
    EXPECT_EQ(TimelineMetricsAt(0).barHeight, at96.barHeight);

    // The bar leaves room for the seam marks on every side and fits a low client.
    const Box bar = TimelineBar(500, 60, at192);
    EXPECT_EQ(bar.left, at192.seamOverhang);
    EXPECT_EQ(bar.right, 500 - at192.seamOverhang);
    EXPECT_EQ(bar.top, at192.seamOverhang);
    EXPECT_EQ(bar.Height(), at192.barHeight);
    EXPECT_LE(TimelineBar(500, 10, at192).bottom, 10);
}

} // namespace
} // namespace rovik
