#pragma once

// The arithmetic of the integrity timeline: where each stretch of a recording's
// data lies on a strip of pixels, which stretch a click hits, and how large the
// strip's parts are at a window's DPI. Kept apart from any window so that it can
// be checked on every platform.

#include "ui/ControlGeometry.h"

#include <cstdint>
#include <vector>

namespace rovik {

// What a stretch of the data is: intact watermark, a gap where it is missing,
// or a gap the ring recording itself explains (its seam, the wrapped start).
enum class StretchKind { Intact, Missing, RingGap };

struct TimelineStretch {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    StretchKind kind = StretchKind::Missing;
};

// Lengths in pixels at a window's DPI.
struct TimelineMetrics {
    int barHeight = 0;    // the coloured bar
    int seamOverhang = 0; // a seam mark reaches this far above and below the bar
    int textGap = 0;      // between the bar and the end times
    int outline = 0;      // width of the selected stretch's frame and of a seam mark
    int minStretch = 0;   // the narrowest a stretch is drawn, so that no cut disappears
};
TimelineMetrics TimelineMetricsAt(int dpi);

// The bar inside a client of width × height: the full width less the seam
// marks' overhang on both sides, at the top below the overhang; the end times go
// beneath it.
Box TimelineBar(int width, int height, const TimelineMetrics& metrics);

// The pixel column of a data position on the bar (position ≥ total gives the right edge).
int TimelineX(std::uint32_t position, std::uint32_t total, const Box& bar);

// The bar's box for each stretch, in the same order. A stretch narrower than
// minWidth pixels is widened to it around its place (kept inside the bar), so
// that a short cut in a long recording still shows.
std::vector<Box> StretchBoxes(const std::vector<TimelineStretch>& stretches, std::uint32_t total,
                              const Box& bar, int minWidth);

// The index of the stretch under the point, or -1. Where widened boxes overlap,
// the narrower one wins, so that a short stretch between long ones can be hit.
int StretchAt(const std::vector<TimelineStretch>& stretches, std::uint32_t total, const Box& bar,
              int minWidth, int x, int y);

} // namespace rovik
