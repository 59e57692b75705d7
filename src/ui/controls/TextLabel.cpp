/*
 * Paints a single text in the control's own font, inset by a scaled margin and laid out with the
 * chosen DrawText flags. A disabled label is drawn twice to look embossed.
 */
#include "ui/controls/TextLabel.h"

#include "base/Errors.h"
#include "ui/GdiGuards.h"

#include <cstdarg>

namespace rovik {

// Formats printf-style into text_ and repaints; the flags set by SetFlags apply at the next paint.
void TextLabel::SetText(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    text_ = FormatTextV(format, args);
    va_end(args);
    Invalidate();
}

void TextLabel::Draw(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    if (text_.empty()) {
        return;
    }
    SelectedObject font(dc, OwnFont());
    RECT rect = client;
    int margin = Scaled(TextMargin);
    InflateRect(&rect, -margin, -margin);
    SetBkMode(dc, TRANSPARENT);
    int length = static_cast<int>(text_.size());
    if (IsEnabled()) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, text_.c_str(), length, &rect, flags_);
    } else {
        // First a highlight copy shifted one scaled pixel down and right, then the shadow-coloured
        // text at the true position over it, which leaves a light edge below and to the right.
        RECT moved = rect;
        int emboss = Scaled(1);
        OffsetRect(&moved, emboss, emboss);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextW(dc, text_.c_str(), length, &moved, flags_);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
        DrawTextW(dc, text_.c_str(), length, &rect, flags_);
    }
}

} // namespace rovik
