// The arithmetic behind the painted controls, the layout resizer and the main
// window's battery bar.

#include "ui/ControlGeometry.h"

#include <gtest/gtest.h>

namespace rovik {
namespace {

TEST(BatteryLook, ColourAndCaptionFollowThePercentBands) {
    struct Case {
        std::uint8_t level;
        int percent;
        Colour colour;
    };
    const Case cases[] = {
        {0, 0, LowBatteryColour},      {38, 14, LowBatteryColour},  {39, 15, MediumBatteryColour},
        {76, 29, MediumBatteryColour}, {77, 30, GoodBatteryColour}, {255, 100, GoodBatteryColour},
    };
    for (const Case& c : cases) {
        int step = ChargingStep;
        BatteryLook look = BatteryLookFor(c.level, false, step);
        EXPECT_EQ(look.value, c.percent) << int(c.level);
        EXPECT_EQ(look.colour, c.colour) << int(c.level);
        EXPECT_EQ(look.caption, std::to_wstring(c.percent) + L"%") << int(c.level);
        EXPECT_EQ(step, ChargingStep) << "a discharging battery leaves the animation alone";
    }
}

TEST(BatteryLook, ChargingStepsTwentyToHundredAndStartsAgain) {
    int step = ChargingStep;
    const int expected[] = {20, 40, 60, 80, 100, 20, 40};
    for (int value : expected) {
        BatteryLook look = BatteryLookFor(200, true, step);
        EXPECT_EQ(look.value, value);
        EXPECT_EQ(look.colour, MakeColour(255, 255, 0));
        EXPECT_EQ(look.caption, L"Заряжается");
    }
}

TEST(LevelMeter, SmallMeterHasTheMinimumPitch) {
    // 115 x 10: thickness 8, pitch 2 * 8 / 3 = 5 raised to 10, segments 9 wide.
    MeterLook look;
    look.value = 100;
    auto segments = MeterSegments(look, 115, 10, false);
    ASSERT_GE(segments.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(segments[i].box, (Box{1 + 10 * int(i), 1, 10 + 10 * int(i), 9}));
    }
}

TEST(LevelMeter, SegmentsLightUpToTheValueAndTurnOverAboveTheMarker) {
    MeterLook look;
    look.minimum = 42;
    look.maximum = 90;
    look.marker = 84;
    look.value = 42;
    EXPECT_TRUE(MeterSegments(look, 200, 12, false).empty());

    look.value = 90;
    auto segments = MeterSegments(look, 200, 12, false);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front().colour, look.normal);
    EXPECT_EQ(segments.back().colour, look.over);
    // Every segment is lit: the last one reaches the far end of the track.
    EXPECT_GE(segments.back().box.right, 200 - 12);
}

TEST(LevelMeter, TheLastSegmentFadesIntoTheBackground) {
    MeterLook look; // 0..100, marker 100
    look.value = 5;
    auto segments = MeterSegments(look, 102, 12, false); // length 100, pitch 10: 0..10 first
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].colour, BlendColours(look.normal, 5, look.background, 5));
}

TEST(LayoutResizer, TwoControlsShareTheGrowthWithoutDrift) {
    ResizeRule first{0, 100, 50, 0, 10, 100, 60, 20};
    ResizeRule second{50, 100, 50, 0, 80, 100, 60, 20};
    // The dialog grows by 3 pixels in width and 10 in height.
    EXPECT_EQ(ResizedPlacement(first, 3, 10), (Placement{10, 110, 62, 20}));
    EXPECT_EQ(ResizedPlacement(second, 3, 10), (Placement{82, 110, 61, 20}));
    // The second control's right edge moves exactly with the dialog.
    for (int dx = 0; dx < 40; ++dx) {
        Placement p = ResizedPlacement(second, dx, 0);
        EXPECT_EQ(p.x + p.width, 140 + dx) << dx;
    }
}

TEST(TrackSlider, GeometryRoundTripsAndClampsAtTheEnds) {
    SliderRange range{-10, 30};
    // Horizontal 200 x 20: thumb 10 wide, travel 190.
    EXPECT_EQ(SliderThumb(200, 20, false, range, -10), (Box{0, 0, 10, 20}));
    EXPECT_EQ(SliderThumb(200, 20, false, range, 30), (Box{190, 0, 200, 20}));
    EXPECT_EQ(SliderTrack(200, 20, false), (Box{3, 8, 197, 12}));
    for (int position = -10; position <= 30; ++position) {
        Box thumb = SliderThumb(200, 20, false, range, position);
        int centre = thumb.left + 5;
        EXPECT_EQ(SliderPositionFromPoint(200, 20, false, range, centre, 10), position);
    }
    // Vertical: the maximum is at the top.
    EXPECT_EQ(SliderThumb(20, 200, true, range, 30).top, 0);
    EXPECT_EQ(SliderThumb(20, 200, true, range, -10).top, 190);
}

TEST(Dpi, LengthsScaleToTheNearestPixelAndThinLinesStayVisible) {
    struct Case {
        int length;
        int dpi;
        int pixels;
    };
    const Case cases[] = {
        {1, 96, 1},    {3, 96, 3},    {1, 120, 1},   {1, 144, 2},   {3, 144, 5},
        {16, 144, 24}, {32, 144, 48}, {16, 120, 20}, {16, 192, 32}, {16, 0, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleForDpi(c.length, c.dpi), c.pixels) << c.length << " at " << c.dpi;
    }
}

// A control twice the size at 200 % looks as it does at 100 %, only larger: the
// same segments in the same colours at twice the places, the track twice as thick.
TEST(Dpi, MeterAndTrackAtTwiceTheDpiAreTheSameDrawingTwiceAsLarge) {
    MeterLook look;
    look.value = 73;
    look.marker = 50;
    for (bool vertical : {false, true}) {
        int length = 122;
        int thickness = 12;
        int w = vertical ? thickness : length;
        int h = vertical ? length : thickness;
        auto normal = MeterSegments(look, w, h, vertical);
        auto large = MeterSegments(look, 2 * w, 2 * h, vertical, 2 * DefaultDpi);
        ASSERT_EQ(large.size(), normal.size()) << vertical;
        for (size_t i = 0; i < normal.size(); ++i) {
            const Box& n = normal[i].box;
            const Box& l = large[i].box;
            EXPECT_EQ(large[i].colour, normal[i].colour) << i;
            // The one-pixel gap between segments stays one pixel.
            int along = vertical ? l.Height() : l.Width();
            int alongNormal = vertical ? n.Height() : n.Width();
            EXPECT_EQ(along, 2 * alongNormal + 1) << i;
            EXPECT_EQ(vertical ? l.Width() : l.Height(), 2 * (vertical ? n.Width() : n.Height()));
            EXPECT_EQ(l.left, 2 * n.left) << i;
            EXPECT_EQ(l.top, 2 * n.top) << i;
        }
    }
    Box track = SliderTrack(200, 20, false);
    EXPECT_EQ(SliderTrack(400, 40, false, 2 * DefaultDpi),
              (Box{2 * track.left, 2 * track.top, 2 * track.right, 2 * track.bottom}));
}

TEST(MulDiv32, RoundsHalvesAwayFromZeroAndRefusesZeroDivisor) {
    EXPECT_EQ(MulDiv32(5, 1, 2), 3);
    EXPECT_EQ(MulDiv32(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv32(7, 3, 4), 5);
    EXPECT_EQ(MulDiv32(1, 1, 0), -1);
    EXPECT_EQ(MulDiv32(0x40000000, 4, 1), -1);
}

TEST(ShadeRow, BrightestAQuarterDown) {
    const Colour c = MakeColour(200, 100, 40);
    EXPECT_EQ(ShadeRow(c, 4, 16), c);
    EXPECT_EQ(ShadeRow(c, 0, 16), MakeColour(150, 75, 30));
    EXPECT_EQ(ShadeRow(c, 15, 16), MakeColour(62, 31, 12));
}

} // namespace
TEST(ScaleImage, AveragesCoveredPixelsByAreaAndAlpha) {
    // A 2 x 1 image: opaque red beside a transparent pixel whose colour must not bleed.
    const Image32 image{2, 1, {0xFFFF0000u, 0x0000FF00u}};
    const Image32 half = ScaleImage(image, 1, 1);
    EXPECT_EQ(half.pixels[0], 0x80FF0000u) << "half covered, still pure red";

    // Upscaling by 1.5: the middle pixel straddles both source pixels half and half.
    const Image32 wide = ScaleImage({2, 1, {0xFF0000FFu, 0xFFFF0000u}}, 3, 1);
    EXPECT_EQ(wide.pixels[0], 0xFF0000FFu);
    EXPECT_EQ(wide.pixels[1] & 0xFF00FF00u, 0xFF000000u);
    EXPECT_NEAR(static_cast<int>(wide.pixels[1] >> 16 & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(wide.pixels[1] & 0xFF), 128, 1);
    EXPECT_EQ(wide.pixels[2], 0xFFFF0000u);

    // The same size gives the same pixels; an empty source gives transparent ones.
    const Image32 ball{2, 2, {0x11223344u, 0xFF000000u, 0x80FFFFFFu, 0u}};
    EXPECT_EQ(ScaleImage(ball, 2, 2).pixels, ball.pixels);
    EXPECT_EQ(ScaleImage({}, 2, 2).pixels, std::vector<std::uint32_t>(4, 0u));
}

} // namespace rovik
