/*
 * Maps a recording's data positions to pixel columns on the timeline bar, and maps a clicked point
 * back to a stretch. The fixed 96-DPI lengths are scaled first, and the bar is placed inside the
 * client from them. Each stretch's ends are then spread proportionally across the bar. Short
 * stretches are widened around their midpoint, and a hit test picks the narrowest widened box
 * under the point.
 */
#include "ui/TimelineGeometry.h"

#include <algorithm>

namespace rovik {

namespace {
constexpr int BarHeight = 18;
constexpr int SeamOverhang = 4;
constexpr int TextGap = 3;
constexpr int Outline = 2;
constexpr int MinStretch = 4;
} // namespace

TimelineMetrics TimelineMetricsAt(int dpi) {
    // The braced list fills TimelineMetrics's fields in declaration order, so these five values
    // must stay in that order.
    return {ScaleForDpi(BarHeight, dpi), ScaleForDpi(SeamOverhang, dpi), ScaleForDpi(TextGap, dpi),
            ScaleForDpi(Outline, dpi), ScaleForDpi(MinStretch, dpi)};
}

Box TimelineBar(int width, int height, const TimelineMetrics& metrics) {
    const int side = metrics.seamOverhang;
    const int top = metrics.seamOverhang;
    // bottom is top + barHeight unless the client is shorter. max(height, top) keeps bottom from
    // rising above top: with top 4 and barHeight 18, height 10 gives bottom 10, and height 2 gives
    // bottom 4, an empty bar.
    const int bottom = std::min(top + metrics.barHeight, std::max(height, top));
    // right never falls left of left: width 6 with side 4 gives right 4, a zero-wide bar.
    return {side, top, std::max(width - side, side), bottom};
}

int TimelineX(std::uint32_t position, std::uint32_t total, const Box& bar) {
    // A zero total would divide by zero, so it returns the right edge, as do positions at or past
    // the end.
    if (total == 0 || position >= total) {
        return bar.right;
    }
    // The 64-bit product keeps position × width from overflowing. Example: position 250 of total
    // 1000 on a bar from 4 to 404 gives 250*400/1000 = 100, so column 104.
    const std::uint64_t offset =
        static_cast<std::uint64_t>(position) * static_cast<std::uint64_t>(bar.Width()) / total;
    return bar.left + static_cast<int>(offset);
}

std::vector<Box> StretchBoxes(const std::vector<TimelineStretch>& stretches, std::uint32_t total,
                              const Box& bar, int minWidth) {
    // Keeps minWidth between 1 and the bar's width, so that a widened box fits on the bar.
    minWidth = std::clamp(minWidth, 1, std::max(bar.Width(), 1));
    std::vector<Box> boxes;
    boxes.reserve(stretches.size());
    for (const TimelineStretch& s : stretches) {
        int left = TimelineX(s.begin, total, bar);
        int right = TimelineX(s.end, total, bar);
        if (right - left < minWidth) {
            // Widens around the midpoint, then slides the box back inside the bar. With bar 4..404
            // and minWidth 4, a stretch at 402..403 has centre 402, so left clamps from 400 to at
            // most 400, giving 400..404.
            const int centre = (left + right) / 2;
            left = std::clamp(centre - minWidth / 2, bar.left, bar.right - minWidth);
            right = left + minWidth;
        }
        boxes.push_back({left, bar.top, right, bar.bottom});
    }
    return boxes;
}

int StretchAt(const std::vector<TimelineStretch>& stretches, std::uint32_t total, const Box& bar,
              int minWidth, int x, int y) {
    // Points above or below the bar, and an empty recording, hit nothing.
    if (y < bar.top || y >= bar.bottom || total == 0) {
        return -1;
    }
    const std::vector<Box> boxes = StretchBoxes(stretches, total, bar, minWidth);
    int hit = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        if (x < b.left || x >= b.right) {
            continue;
        }
        // The narrowest box containing x wins. On equal widths, the earlier index is kept.
        if (hit < 0 || b.Width() < boxes[static_cast<std::size_t>(hit)].Width()) {
            hit = static_cast<int>(i);
        }
    }
    return hit;
}

} // namespace rovik
