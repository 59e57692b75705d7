/*
 * Integer and floating arithmetic behind the painted controls, kept free of windows: rounding
 * multiply-divide, DPI scaling, colour blending and shading, level-meter segments, slider track,
 * thumb and hit positions, layout resizing, battery bar looks and area-weighted image scaling.
 * MulDiv32 underlies ScaleForDpi, the meter and the slider, and ScaleForDpi sizes frames, tracks
 * and minimum sizes, so their rounding decides every pixel position. The only state is the
 * animation step that the caller keeps and passes to BatteryLookFor.
 */
#include "ui/ControlGeometry.h"

#include "base/Errors.h"
#include "device/RecorderLink.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace rovik {

namespace {
constexpr int MinSliderSide = 8;
constexpr int MinMeterThickness = 6;
constexpr int MinMeterLength = 2;
constexpr int MinMeterPitch = 10;
constexpr int MaxChargingStep = 100;
} // namespace

int MulDiv32(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    // The product of two ints always fits in long long, so only the final quotient can overflow.
    long long product = static_cast<long long>(a) * b;
    long long half = std::llabs(static_cast<long long>(c)) / 2;
    bool negative = (product < 0) != (c < 0);
    // Adding half the divisor to the magnitude rounds to nearest, halves away from zero. For 5 * 3
    // / 2: (15 + 1) / 2 = 8, and for -5 * 3 / 2 the sign is put back to give -8.
    long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
    long long result = negative ? -magnitude : magnitude;
    if (result > INT_MAX || result < INT_MIN) {
        return -1;
    }
    return static_cast<int>(result);
}

Colour BlendColours(Colour a, int wa, Colour b, int wb) {
    // A zero weight sum returns a unchanged instead of dividing by zero.
    int total = wa + wb;
    if (total == 0) {
        return a;
    }
    auto mix = [&](unsigned ca, unsigned cb) {
        // Integer division truncates. For a red 200 at weight 1 and b red 100 at weight 3: (200 +
        // 300) / 4 = 125.
        return static_cast<unsigned>(
            (static_cast<long long>(ca) * wa + static_cast<long long>(cb) * wb) / total);
    };
    return MakeColour(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)),
                      mix(BlueOf(a), BlueOf(b)));
}

Colour ShadeRow(Colour c, int y, int h) {
    if (h <= 0) {
        return c;
    }
    // d is the distance from row h / 4, where the band is brightest. For h = 8, row 2 gives d = 0
    // (full colour) and row 0 gives d = 2, scaling each channel by 6 / 8.
    int d = std::abs(y + h / 4 - h / 2);
    auto channel = [&](unsigned v) { return static_cast<unsigned>(v * (h - d) / h); };
    return MakeColour(channel(RedOf(c)), channel(GreenOf(c)), channel(BlueOf(c)));
}

int ScaleForDpi(int length, int dpi) {
    // At 96 DPI the length is returned as is. Otherwise MulDiv32 rounds, so a one-pixel frame
    // becomes 2 at 144 DPI (1.5) and stays 1 at 120 DPI (1.25).
    if (dpi < 1 || dpi == DefaultDpi) {
        return length;
    }
    return MulDiv32(length, dpi, DefaultDpi);
}

std::vector<MeterSegment> MeterSegments(const MeterLook& look, int width, int height, bool vertical,
                                        int dpi) {
    std::vector<MeterSegment> segments;
    // Segments run along the long axis inside a frame on both sides. pitch is the step between
    // segment starts, and each box is one pixel shorter than pitch, which leaves a gap.
    int frame = ScaleForDpi(1, dpi);
    int thickness =
        std::max((vertical ? width : height) - 2 * frame, ScaleForDpi(MinMeterThickness, dpi));
    int length = std::max((vertical ? height : width) - 2 * frame, MinMeterLength);
    int pitch = std::max(2 * thickness / 3, ScaleForDpi(MinMeterPitch, dpi));
    int previousEnd = look.minimum;
    int range = look.maximum - look.minimum;
    // The condition never changes inside the loop; it only skips the loop when value is not above
    // minimum. The loop ends through the break once a segment reaches value.
    for (int i = frame; look.minimum < look.value; i += pitch) {
        // end is the meter value at the far side of this segment. For a horizontal 102 x 20 meter
        // at 96 DPI over 0..100: frame 1, length 100, thickness 18, pitch 12, so segments end at
        // 12, 24, 36 and so on.
        int end = std::min(look.minimum + MulDiv32(i - frame + pitch, range, length), look.maximum);
        Colour colour;
        if (end <= look.marker) {
            colour = look.normal;
        } else if (previousEnd >= look.marker) {
            colour = look.over;
        } else {
            // A segment that straddles the marker mixes normal and over in proportion to the parts
            // below and above the marker.
            colour =
                BlendColours(look.normal, look.marker - previousEnd, look.over, end - look.marker);
        }
        if (end > look.value) {
            // The last segment fades toward background by how far it passes value. With value 30,
            // the segment from 24 to 36 gets equal weights 6 and 6, which is half lit.
            colour =
                BlendColours(colour, look.value - previousEnd, look.background, end - look.value);
        }
        MeterSegment segment;
        segment.colour = colour;
        if (vertical) {
            // Vertical meters fill from the bottom, so i counts up from the bottom edge.
            segment.box = {frame, height - i - pitch, frame + thickness, height - i - 1};
        } else {
            segment.box = {i, frame, i + pitch - 1, frame + thickness};
        }
        segments.push_back(segment);
        previousEnd = end;
        if (end >= look.value) {
            break;
        }
    }
    return segments;
}

Box SliderTrack(int w, int h, bool vertical, int dpi) {
    w = std::max(w, MinSliderSide);
    h = std::max(h, MinSliderSide);
    // The track is 2 * half thick, 4 pixels at 96 DPI, centred across the control. Along the
    // control it runs from a quarter of the thumb-side value in from each end. For w 100 and h 20
    // at 96 DPI: {3, 8, 97, 12}.
    int half = ScaleForDpi(2, dpi);
    if (vertical) {
        return {w / 2 - half, w / 4 - half, w / 2 + half, h - (w / 2 - w / 4) + half};
    }
    return {h / 4 - half, h / 2 - half, w - (h / 2 - h / 4) + half, h / 2 + half};
}

Box SliderThumb(int w, int h, bool vertical, SliderRange range, int position) {
    w = std::max(w, MinSliderSide);
    h = std::max(h, MinSliderSide);
    int span = range.maximum - range.minimum;
    if (vertical) {
        // The thumb is w / 2 tall and moves over h - w / 2 pixels. Top is counted down from that
        // limit, so maximum sits at the top and minimum at the bottom.
        int top = (h - w / 2) - MulDiv32(position - range.minimum, h - w / 2, span);
        return {0, top, w, top + w / 2};
    }
    // For w 100, h 20 and range 0..100, position 50 gives left = 50 * 90 / 100 = 45 and thumb {45,
    // 0, 55, 20}.
    int left = MulDiv32(position - range.minimum, w - h / 2, span);
    return {left, 0, left + h / 2, h};
}

int SliderPositionFromPoint(int w, int h, bool vertical, SliderRange range, int x, int y) {
    w = std::max(w, MinSliderSide);
    h = std::max(h, MinSliderSide);
    int span = range.maximum - range.minimum;
    if (vertical) {
        // The inverse of SliderThumb, measured from the thumb centre's lowest place. The result is
        // not clamped, so a point beyond either end of the track gives a value outside the range.
        return range.minimum + MulDiv32(h - (w / 2 - w / 4) - y, span, h - w / 2);
    }
    // With w 100 and h 20, x = 50 (the centre of the thumb at 45) gives (50 - 5) * 100 / 90 = 50,
    // back to the position.
    return range.minimum + MulDiv32(x - h / 4, span, w - h / 2);
}

Placement ResizedPlacement(const ResizeRule& rule, int dx, int dy) {
    // Growth rounds to nearest only for a control that does not move. When it also moves, growth
    // truncates so that the moved edge and the far edge together follow dx. For moveX 50, growX 50
    // and dx 3: x moves (150 + 50) / 100 = 2 and width grows 150 / 100 = 1, so the right edge
    // moves by the full 3.
    int rx = rule.moveX > 0 ? 0 : 50;
    int ry = rule.moveY > 0 ? 0 : 50;
    Placement p;
    p.x = rule.left + (rule.moveX * dx + 50) / 100;
    p.y = rule.top + (rule.moveY * dy + 50) / 100;
    p.width = rule.width + (rule.growX * dx + rx) / 100;
    p.height = rule.height + (rule.growY * dy + ry) / 100;
    return p;
}

BatteryLook BatteryLookFor(std::uint8_t chargeLevel, bool charging, int& animationStep) {
    BatteryLook look;
    if (charging) {
        look.colour = ChargingColour;
        // The bar shows the current step, then the step advances by ChargingStep. A step that
        // passes MaxChargingStep restarts at ChargingStep, so from 20 the bar shows 20, 40, 60,
        // 80, 100, 20 and so on.
        look.value = animationStep;
        animationStep += ChargingStep;
        if (animationStep > MaxChargingStep) {
            animationStep = ChargingStep;
        }
        look.caption = ChargingText;
        return look;
    }
    unsigned percent = BatteryPercent(chargeLevel);
    // Below 15 % is low and 15 to 29 % is medium; the caption reads like "42%".
    if (percent < LowBatteryBelow) {
        look.colour = LowBatteryColour;
    } else if (percent < MediumBatteryBelow) {
        look.colour = MediumBatteryColour;
    } else {
        look.colour = GoodBatteryColour;
    }
    look.value = static_cast<int>(percent);
    look.caption = FormatText(L"%u%%", percent);
    return look;
}

namespace {

// How much of source cell [i, i + 1) the span [from, to) covers.
double Overlap(int i, double from, double to) {
    // For cell 1 and span [0.5, 1.5) the covered part is 0.5. A span missing the cell gives 0, not
    // a negative value.
    return std::max(0.0, std::min<double>(i + 1, to) - std::max<double>(i, from));
}

} // namespace

Image32 ScaleImage(const Image32& image, int width, int height) {
    Image32 out{width, height,
                std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
    // The output is allocated before this check, so an empty source gives a target of the asked
    // size with every pixel 0.
    if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0) {
        return out;
    }
    // sx and sy are source pixels per target pixel. Each target pixel covers the source span [x *
    // sx, (x + 1) * sx), which can start and end inside a source pixel.
    const double sx = static_cast<double>(image.width) / width;
    const double sy = static_cast<double>(image.height) / height;
    for (int y = 0; y < height; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < width; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double area = 0, alpha = 0, red = 0, green = 0, blue = 0;
            // Loops start at the floor of the span's start and stop at its end or the image edge.
            // Partly covered cells get fractional weight through Overlap.
            for (int j = static_cast<int>(y0); j < image.height && j < y1; ++j) {
                const double wy = Overlap(j, y0, y1);
                for (int i = static_cast<int>(x0); i < image.width && i < x1; ++i) {
                    const double w = wy * Overlap(i, x0, x1);
                    const std::uint32_t p =
                        image.pixels[static_cast<std::size_t>(j) * image.width + i];
                    // Colour sums are weighted by alpha, so a fully transparent pixel adds area
                    // but no colour.
                    const double a = (p >> 24) * w;
                    area += w;
                    alpha += a;
                    red += ((p >> 16) & 0xFF) * a;
                    green += ((p >> 8) & 0xFF) * a;
                    blue += (p & 0xFF) * a;
                }
            }
            // A target pixel whose sources are all transparent stays 0.
            if (alpha <= 0 || area <= 0) {
                continue;
            }
            const auto channel = [](double v) {
                return static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0));
            };
            // Alpha is averaged over the covered area, and colour over alpha. Shrinking two opaque
            // red and two transparent pixels to one gives alpha 510 / 4, rounded to 128, and red
            // 255.
            out.pixels[static_cast<std::size_t>(y) * width + x] =
                channel(alpha / area) << 24 | channel(red / alpha) << 16 |
                channel(green / alpha) << 8 | channel(blue / alpha);
        }
    }
    return out;
}

} // namespace rovik
