/*
 * Keeps its own range, position and colours, and paints a bar shaded row by row, with the filled
 * part in fill_ and the rest in rest_ and the text centred on top. Every setter repaints. The
 * standard progress bar queries for position, range and bar colour are answered from these fields,
 * and text messages are handled by TextCtrl.
 */
#include "ui/controls/TextProgressBar.h"

#include "ui/GdiGuards.h"
#include "ui/controls/TextLabel.h"

#include <commctrl.h>

#include <algorithm>

namespace rovik {

namespace {

// Draws a horizontal band from x0 to x1 shaded row by row.
void ShadeBand(HDC dc, int x0, int x1, int height, Colour colour) {
    // One pen per row, each with the shade ShadeRow gives for that row of the height, so the band
    // gets a vertical gradient.
    for (int y = 0; y < height; ++y) {
        OwnedPen pen(CreatePen(PS_SOLID, 1, ShadeRow(colour, y, height)));
        SelectedObject selected(dc, pen.Get());
        MoveToEx(dc, x0, y, nullptr);
        LineTo(dc, x1, y);
    }
}

} // namespace

void TextProgressBar::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // Clamping between the smaller and larger bound keeps the position valid even when minimum is
    // above maximum.
    position_ = std::clamp(position_, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
    Invalidate();
}

void TextProgressBar::SetPosition(int position) {
    position_ = std::clamp(position, std::min(minimum_, maximum_), std::max(minimum_, maximum_));
    Invalidate();
}

void TextProgressBar::SetFillColour(Colour colour) {
    fill_ = colour;
    Invalidate();
}

void TextProgressBar::SetText(const std::wstring& text) {
    text_ = text;
    Invalidate();
}

LRESULT TextProgressBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PBM_GETPOS:
        return position_;
    case PBM_GETRANGE:
        // As with the standard control, a nonzero wParam asks for the low limit and zero asks for
        // the high limit.
        return wParam ? minimum_ : maximum_;
    case PBM_GETBARCOLOR:
        return static_cast<LRESULT>(fill_);
    default:
        return TextCtrl::WindowProc(message, wParam, lParam);
    }
}

void TextProgressBar::Draw(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    // A disabled bar shows only the face colour: no fill and no text.
    if (!IsEnabled()) {
        return;
    }
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    if (maximum_ != minimum_) {
        // The product is taken in 64 bits so that large ranges cannot overflow. For example, range
        // 0..200, position 50 and width 120 give x = 30. A reversed range still yields a share
        // between 0 and 1, because the position lies between the bounds.
        int x = static_cast<int>(static_cast<long long>(position_ - minimum_) * width /
                                 (maximum_ - minimum_));
        ShadeBand(dc, 0, x, height, fill_);
        // At full position x equals the width, and no rest band is drawn.
        if (x < width) {
            ShadeBand(dc, x, width, height, rest_);
        }
    }
    if (!text_.empty()) {
        SelectedObject font(dc, OwnFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColour_);
        RECT rect = client;
        DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &rect,
                  TextLabel::CentredFlags);
    }
}

} // namespace rovik
