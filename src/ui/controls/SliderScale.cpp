/*
 * Draws a tick for every mark in the bound table, and a label for each mark that has one, beside a
 * slider. The marks are spaced linearly so that the first mark falls at the left end of the
 * slider's track and the last mark at its right end. Bind only stores its arguments; each paint
 * reads the slider's current track, so the scale follows the slider when it is moved or resized.
 */
#include "ui/controls/SliderScale.h"

#include "ui/GdiGuards.h"
#include "ui/controls/TrackSlider.h"

#include <string>

namespace rovik {

void SliderScale::Bind(const TrackSlider* slider, const ScaleMark* marks, int count,
                       bool ticksAtBottom) {
    slider_ = slider;
    marks_ = marks;
    count_ = count;
    ticksAtBottom_ = ticksAtBottom;
}

void SliderScale::Draw(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    // Without a live slider or at least one mark, only the face colour is painted.
    if (!slider_ || !slider_->Handle() || count_ < 1) {
        return;
    }
    RECT track = slider_->TrackRect();
    int inset = Scaled(2);
    InflateRect(&track, -inset, -inset);
    // The track comes from the slider's own client coordinates; mapping its two corner points
    // moves it into this control's coordinates, so the ticks line up even though the two windows
    // sit apart.
    MapWindowPoints(slider_->Handle(), Handle(), reinterpret_cast<POINT*>(&track), 2);
    int trackWidth = track.right - track.left;
    if (trackWidth <= 0) {
        return;
    }
    SelectedObject font(dc, OwnFont());
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkMode(dc, TRANSPARENT);
    OwnedPen pen(CreatePen(PS_SOLID, Scaled(1), GetSysColor(COLOR_BTNTEXT)));
    SelectedObject selectedPen(dc, pen.Get());
    int h = client.bottom - client.top;
    // Ticks scale with the control's height: at 30 pixels a plain tick is 6 long and a labelled
    // tick 9.
    int shortTick = h / 6 + 1;
    int longTick = h / 3 - 1;
    int first = marks_[0].position;
    int last = marks_[count_ - 1].position;
    for (int i = 0; i < count_; ++i) {
        const ScaleMark& mark = marks_[i];
        // Worked case: marks at 0, 50 and 100 on a track from 10 to 210 (width 200) give x = 10,
        // 110 and 210.
        int x = track.left + MulDiv32(mark.position - first, trackWidth, last - first);
        int tick = mark.label ? longTick : shortTick;
        if (ticksAtBottom_) {
            MoveToEx(dc, x, client.bottom, nullptr);
            LineTo(dc, x, client.bottom - tick);
        } else {
            MoveToEx(dc, x, client.top, nullptr);
            LineTo(dc, x, client.top + tick);
        }
        if (mark.label) {
            std::wstring label = mark.label;
            SIZE size{};
            GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size);
            int left = x - size.cx / 2 + 1;
            // The label sits past the end of the long tick, either above it (ticks at the bottom)
            // or below it (ticks at the top), and is centred on the tick's x.
            int top = ticksAtBottom_ ? client.bottom - longTick - size.cy : client.top + longTick;
            TextOutW(dc, left, top, label.c_str(), static_cast<int>(label.size()));
        }
    }
}

} // namespace rovik
