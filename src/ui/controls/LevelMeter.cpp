/*
 * Paints a segmented level meter in a progress bar's place. The setters keep value and marker
 * inside the range and repaint only when something changes. Draw takes the segment boxes and
 * colours from MeterSegments for the current size, orientation and DPI. PBM_GETPOS is answered
 * with the drawn value.
 */
#include "ui/controls/LevelMeter.h"

#include <commctrl.h>

#include <algorithm>

namespace rovik {

int LevelMeter::Clamp(int v) const {
    return std::clamp(v, look_.minimum, look_.maximum);
}

void LevelMeter::SetRange(int minimum, int maximum) {
    // An empty or reversed range is ignored, so Clamp's bounds stay ordered.
    if (maximum > minimum) {
        look_.minimum = minimum;
        look_.maximum = maximum;
    }
}

void LevelMeter::SetValue(int value) {
    value = Clamp(value);
    // An unchanged value skips the repaint, so frequent updates at the same level cost nothing.
    if (value != look_.value) {
        look_.value = value;
        Invalidate();
    }
}

void LevelMeter::SetMarker(int marker) {
    marker = Clamp(marker);
    if (marker != look_.marker) {
        look_.marker = marker;
        Invalidate();
    }
}

void LevelMeter::SetColours(Colour background, Colour normal, Colour over) {
    look_.background = background;
    look_.normal = normal;
    look_.over = over;
    Invalidate();
}

LRESULT LevelMeter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PBM_GETPOS) {
        return look_.value;
    }
    return DoubleBufferedCtrl::WindowProc(message, wParam, lParam);
}

void LevelMeter::Draw(HDC dc, const RECT& client) {
    if (!IsEnabled()) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
        return;
    }
    FillSolid(dc, client, look_.background);
    bool vertical = (GetWindowLongPtrW(Handle(), GWL_STYLE) & PBS_VERTICAL) != 0;
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    int dpi = Dpi();
    for (const MeterSegment& segment : MeterSegments(look_, width, height, vertical, dpi)) {
        FillSolid(dc, ToRect(segment.box), segment.colour);
    }
    // A frame of one 96-DPI pixel, scaled, is painted in the background colour over the far end of
    // the meter: the top strip when vertical, the right strip otherwise.
    int frame = ScaleForDpi(1, dpi);
    RECT end = vertical ? RECT{0, 0, width, frame} : RECT{width - frame, 0, width, height};
    FillSolid(dc, end, look_.background);
}

} // namespace rovik
