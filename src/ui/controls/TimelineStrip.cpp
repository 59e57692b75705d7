/*
 * Paints the timeline bar from stored state: the total length, the stretches with their kinds, the
 * seam positions, the selected index and the two end texts. Each paint and each click computes the
 * bar and the stretch boxes from the client size and the DPI metrics, so both always agree.
 * SetExtent resets the stretches and the selection, so SetStretches has to follow it. A left click
 * on a stretch stores its index in clicked_ before WM_COMMAND is sent, so the parent can read
 * ClickedStretch() while it handles the notification.
 */
#include "ui/controls/TimelineStrip.h"

#include "ui/GdiGuards.h"

#include <windowsx.h>

namespace rovik {

namespace {

void Fill(HDC dc, const Box& box, Colour colour) {
    FillSolid(dc, ToRect(box), colour);
}

// Missing, and any kind not listed, falls through to the missing colour.
Colour ColourOf(StretchKind kind) {
    switch (kind) {
    case StretchKind::Intact:
        return TimelineStrip::IntactColour;
    case StretchKind::RingGap:
        return TimelineStrip::RingGapColour;
    case StretchKind::Missing:
        break;
    }
    return TimelineStrip::MissingColour;
}

constexpr Colour EdgeColour = MakeColour(64, 64, 64);

} // namespace

void TimelineStrip::SetExtent(std::uint32_t total, const std::wstring& startText,
                              const std::wstring& endText) {
    total_ = total;
    startText_ = startText;
    endText_ = endText;
    // A new extent invalidates any earlier stretches, seams and selection.
    stretches_.clear();
    seams_.clear();
    selected_ = -1;
    Invalidate();
}

void TimelineStrip::SetStretches(std::vector<TimelineStretch> stretches,
                                 std::vector<std::uint32_t> seams) {
    stretches_ = std::move(stretches);
    seams_ = std::move(seams);
    selected_ = -1;
    Invalidate();
}

// Repaints only when the index changes; -1, or any index past the boxes, draws no frame.
void TimelineStrip::Select(int index) {
    if (index != selected_) {
        selected_ = index;
        Invalidate();
    }
}

TimelineMetrics TimelineStrip::Metrics() const {
    return TimelineMetricsAt(Dpi());
}

void TimelineStrip::Draw(HDC dc, const RECT& client) {
    Fill(dc, {client.left, client.top, client.right, client.bottom}, GetSysColor(COLOR_BTNFACE));
    const TimelineMetrics metrics = Metrics();
    const Box bar = TimelineBar(client.right, client.bottom, metrics);

    Fill(dc, bar, EmptyColour);
    const std::vector<Box> boxes = StretchBoxes(stretches_, total_, bar, metrics.minStretch);
    // A stretch widened to stay visible is drawn after the others and after the
    // selection's frame, so that neither hides it.
    std::vector<bool> widened(boxes.size());
    // A stretch counts as widened when its natural pixel width on the bar is below minStretch.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const int natural =
            TimelineX(stretches_[i].end, total_, bar) - TimelineX(stretches_[i].begin, total_, bar);
        widened[i] = natural < metrics.minStretch;
    }
    // Two passes: normal stretches first, then the selection frame, then the widened stretches on
    // top of both.
    for (bool drawingWidened : {false, true}) {
        if (drawingWidened) {
            DrawSelection(dc, boxes, metrics.outline);
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (widened[i] != drawingWidened) {
                continue;
            }
            Fill(dc, boxes[i], ColourOf(stretches_[i].kind));
            // Adjacent fragments (a cut without a gap) stay apart by a line.
            if (i > 0 && boxes[i].left > bar.left) {
                Fill(dc, {boxes[i].left, bar.top, boxes[i].left + 1, bar.bottom}, EdgeColour);
            }
        }
    }
    const OwnedBrush edge(CreateSolidBrush(EdgeColour));
    const RECT frame = ToRect(bar);
    FrameRect(dc, &frame, edge.Get());

    for (std::uint32_t seam : seams_) {
        // Seams beyond the total length have no place on the bar and are skipped.
        if (seam > total_) {
            continue;
        }
        // Marks above and below the bar leave the stretches' colours in view.
        const int left = TimelineX(seam, total_, bar) - metrics.outline / 2;
        // With an outline of 3 and a seam at x = 100, the mark covers x 99 to 102.
        const int right = left + metrics.outline;
        Fill(dc, {left, bar.top - metrics.seamOverhang, right, bar.top}, SeamColour);
        Fill(dc, {left, bar.bottom, right, bar.bottom + metrics.seamOverhang}, SeamColour);
    }

    const SelectedObject font(dc, OwnFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // Both end texts share one rectangle below the seam marks and the gap: the start text is
    // aligned left, the end text right.
    RECT text{bar.left, bar.bottom + metrics.seamOverhang + metrics.textGap, bar.right,
              client.bottom};
    // Unclipped: the platform may measure the last glyph a pixel or two short.
    const UINT flags = DT_SINGLELINE | DT_TOP | DT_NOPREFIX | DT_NOCLIP;
    DrawTextW(dc, startText_.c_str(), static_cast<int>(startText_.size()), &text, flags | DT_LEFT);
    DrawTextW(dc, endText_.c_str(), static_cast<int>(endText_.size()), &text, flags | DT_RIGHT);
}

void TimelineStrip::DrawSelection(HDC dc, const std::vector<Box>& boxes, int width) const {
    // Any out-of-range index, including -1, draws nothing.
    if (selected_ < 0 || static_cast<std::size_t>(selected_) >= boxes.size()) {
        return;
    }
    // Around the stretch's box, so that a short stretch keeps its colour inside.
    const Box& s = boxes[static_cast<std::size_t>(selected_)];
    // The frame lies outside the box on all four sides. With width 2, a box starting at 50 gets
    // its left bar from 48 to 50.
    const Box b{s.left - width, s.top - width, s.right + width, s.bottom + width};
    const Colour c = SelectionColour;
    Fill(dc, {b.left, b.top, b.right, b.top + width}, c);
    Fill(dc, {b.left, b.bottom - width, b.right, b.bottom}, c);
    Fill(dc, {b.left, b.top, b.left + width, b.bottom}, c);
    Fill(dc, {b.right - width, b.top, b.right, b.bottom}, c);
}

LRESULT TimelineStrip::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        // The whole bar scales with the width: redraw all of it.
        Invalidate();
        return DoubleBufferedCtrl::WindowProc(message, wParam, lParam);
    case WM_NCHITTEST:
        // A static control lets clicks through to its parent; this one takes them.
        return HTCLIENT;
    // Uses the same bar geometry as Draw, so the hit matches what is on screen. A click that
    // misses every stretch leaves clicked_ unchanged and sends nothing.
    case WM_LBUTTONDOWN: {
        RECT client{};
        GetClientRect(Handle(), &client);
        const TimelineMetrics metrics = Metrics();
        const Box bar = TimelineBar(client.right, client.bottom, metrics);
        const int hit = StretchAt(stretches_, total_, bar, metrics.minStretch, GET_X_LPARAM(lParam),
                                  GET_Y_LPARAM(lParam));
        if (hit >= 0) {
            clicked_ = hit;
            HWND parent = GetParent(Handle());
            const int id = GetDlgCtrlID(Handle());
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, StretchClicked),
                         reinterpret_cast<LPARAM>(Handle()));
        }
        return 0;
    }
    default:
        return DoubleBufferedCtrl::WindowProc(message, wParam, lParam);
    }
}

} // namespace rovik
