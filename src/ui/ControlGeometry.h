#pragma once

// The arithmetic of the painted controls and the layout resizer, apart from
// any window so that it can be checked on every platform.

#include <cstdint>
#include <string>
#include <vector>

namespace rovik {

// A colour as 0x00BBGGRR.
using Colour = std::uint32_t;

constexpr Colour MakeColour(unsigned red, unsigned green, unsigned blue) {
    return static_cast<Colour>(red | (green << 8) | (blue << 16));
}
constexpr unsigned RedOf(Colour c) {
    return c & 0xFF;
}
constexpr unsigned GreenOf(Colour c) {
    return (c >> 8) & 0xFF;
}
constexpr unsigned BlueOf(Colour c) {
    return (c >> 16) & 0xFF;
}

struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Box&) const = default;
};

// a * b / c rounded to the nearest integer (halves away from zero); -1 when c is
// 0 or the result does not fit, as the platform's MulDiv.
int MulDiv32(int a, int b, int c);

// The DPI that lengths drawn by hand are given at (100 %).
constexpr int DefaultDpi = 96;

// A length given at 96 DPI, at dpi; rounded to the nearest pixel, halves up, so
// that a one-pixel line stays visible at every scale. A dpi below 1 counts as 96.
int ScaleForDpi(int length, int dpi);

// Per channel (a * wa + b * wb) / (wa + wb).
Colour BlendColours(Colour a, int wa, Colour b, int wb);

// The colour of pixel row y of a shaded band of height h in colour c: brightest
// a quarter of the way down.
Colour ShadeRow(Colour c, int y, int h);

// One lit segment of a level meter.
struct MeterSegment {
    Box box;
    Colour colour = 0;
};

struct MeterLook {
    int minimum = 0;
    int maximum = 100;
    int value = 0;
    int marker = 100;
    Colour background = 0x3F3F3F;
    Colour normal = 0x3FFF3F;
    Colour over = 0x3F3FFF;
};

// The segments a meter of the given client size lights, in drawing order; the
// frame and the smallest segment are given at 96 DPI and drawn at dpi.
std::vector<MeterSegment> MeterSegments(const MeterLook& look, int width, int height, bool vertical,
                                        int dpi = DefaultDpi);

// Slider geometry for a client of width w and height h (each taken as at least 8).
struct SliderRange {
    int minimum = 0;
    int maximum = 100;
};
// The track's thickness is given at 96 DPI and drawn at dpi.
Box SliderTrack(int w, int h, bool vertical, int dpi = DefaultDpi);
Box SliderThumb(int w, int h, bool vertical, SliderRange range, int position);
int SliderPositionFromPoint(int w, int h, bool vertical, SliderRange range, int x, int y);

// A control registered with the layout resizer: four percentages and its
// initial rectangle (left and top in the parent's client coordinates).
struct ResizeRule {
    int moveX = 0;
    int moveY = 0;
    int growX = 0;
    int growY = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};
// Where the control goes (left and top in the parent's client coordinates) and
// how large it is after the parent's client area grew by dx and dy.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Placement&) const = default;
};
Placement ResizedPlacement(const ResizeRule& rule, int dx, int dy);

// A 32-bit image, one 0xAARRGGBB value per pixel with straight alpha, rows top down.
struct Image32 {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};
// The image at another size: each new pixel averages the old pixels it covers,
// weighted by the area covered and by their alpha, so that edges stay smooth and
// transparent pixels lend no colour.
Image32 ScaleImage(const Image32& image, int width, int height);

// The main window's battery bar.
constexpr Colour ChargingColour = MakeColour(255, 255, 0);
constexpr Colour LowBatteryColour = MakeColour(255, 96, 96);
constexpr Colour MediumBatteryColour = MakeColour(255, 196, 96);
constexpr Colour GoodBatteryColour = MakeColour(96, 255, 96);
constexpr unsigned LowBatteryBelow = 15;
constexpr unsigned MediumBatteryBelow = 30;
// The charging animation steps by this from this up to 100, then starts again.
constexpr int ChargingStep = 20;

struct BatteryLook {
    Colour colour = 0;
    int value = 0;
    std::wstring caption;
};
// The look for a charge level (0..255) and charging flag; a charging look
// takes the animation step and advances it.
BatteryLook BatteryLookFor(std::uint8_t chargeLevel, bool charging, int& animationStep);

} // namespace rovik
