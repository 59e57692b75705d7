/*
 * Implements the painted dialog controls on one shared base. DoubleBufferedCtrl buffers WM_PAINT
 * through a memory bitmap. TextCtrl keeps the window text in text_, so WM_SETTEXT and WM_GETTEXT
 * see what is drawn. The labels, progress bar, meters, slider scale, slider and countdown each
 * supply a Draw. TrackSlider takes over mouse, wheel and keyboard input and reports moves to its
 * owner as WM_HSCROLL or WM_VSCROLL. SliderScale reads a bound TrackSlider's track rectangle to
 * place its ticks. LayoutResizer moves dialog controls by percentages as the dialog grows.
 */
#include "ui/controls/PaintedControls.h"

#include "base/Errors.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdarg>

namespace rovik {

namespace {

// The control's own window timer of a countdown.
constexpr UINT_PTR CountdownTimer = 1;
constexpr UINT CountdownPeriod = 1000; // ms
constexpr Colour CountdownBackground = 0x3F3F3F;
constexpr Colour CountdownRunning = 0x3FFF3F;
constexpr Colour CountdownStopped = 0xA0A0A0;
// Labels keep this margin between their edge and their text.
constexpr int TextMargin = 3;
// The platform's grey caret instead of a bitmap.
const HBITMAP GreyCaret = reinterpret_cast<HBITMAP>(1);

void FillSolid(HDC dc, const RECT& rect, Colour colour) {
    // The brush is created for each call and deleted after the fill, so nothing is held across
    // paints.
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

RECT ToRect(const Box& box) {
    return RECT{box.left, box.top, box.right, box.bottom};
}

// Draws a horizontal band from x0 to x1 shaded row by row.
void ShadeBand(HDC dc, int x0, int x1, int height, Colour colour) {
    // Each row gets its own pen in the colour ShadeRow gives it, so the band shades from top to
    // bottom. LineTo leaves out x1, so adjacent bands meet without overlapping.
    for (int y = 0; y < height; ++y) {
        HPEN pen = CreatePen(PS_SOLID, 1, ShadeRow(colour, y, height));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x0, y, nullptr);
        LineTo(dc, x1, y);
        // The old pen goes back into the DC before this pen is deleted, since a pen still selected
        // into a DC should not be deleted.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

} // namespace

// ---- DoubleBufferedCtrl ----

HGDIOBJ DoubleBufferedCtrl::SelectOwnFont(HDC dc) const {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0));
    if (!font) {
        font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    // The previous font is returned, so the caller can restore it when its drawing is done.
    return SelectObject(dc, font);
}

LRESULT DoubleBufferedCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Handle(), &paint);
        RECT client;
        GetClientRect(Handle(), &client);
        int width = client.right - client.left;
        int height = client.bottom - client.top;
        // A zero-sized client draws nothing, but BeginPaint and EndPaint still pair up, so the
        // update region is cleared.
        if (width > 0 && height > 0) {
            HDC memory = CreateCompatibleDC(dc);
            HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
            // The bitmap is made compatible with the screen DC, not with the memory DC, whose
            // default bitmap would make it monochrome.
            HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
            Draw(memory, client);
            BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
            // The original bitmap goes back into the memory DC before the bitmap and the DC are
            // deleted.
            SelectObject(memory, oldBitmap);
            DeleteObject(bitmap);
            DeleteDC(memory);
        }
        EndPaint(Handle(), &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(Handle(), &client);
        // WM_PRINTCLIENT passes its target DC in wParam. Drawing goes straight there, unbuffered.
        Draw(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background is erased, so the class brush never flashes before the buffered
        // copy.
        return 1;
    case WM_ENABLE:
        InvalidateRect(Handle(), nullptr, FALSE);
        return DefaultProc(message, wParam, lParam);
    default:
        return DefaultProc(message, wParam, lParam);
    }
}

// ---- TextCtrl ----

LRESULT TextCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
        // A null lParam clears the text. The text is stored here and not passed on to the
        // underlying control.
        text_ = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        Invalidate();
        return TRUE;
    case WM_GETTEXTLENGTH:
        // The length excludes the terminator.
        return static_cast<LRESULT>(text_.size());
    case WM_GETTEXT: {
        // Readers (accessibility tools, tests) see the text that is drawn.
        if (wParam == 0 || !lParam) {
            return 0;
        }
        // wParam counts the terminator: a buffer of 4 receives at most 3 characters plus L'\0'.
        size_t count = std::min(text_.size(), static_cast<size_t>(wParam) - 1);
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        text_.copy(out, count);
        out[count] = L'\0';
        return static_cast<LRESULT>(count);
    }
    default:
        return DoubleBufferedCtrl::WindowProc(message, wParam, lParam);
    }
}

// ---- TextLabel ----

void TextLabel::SetText(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    // printf-style formatting. Each call replaces the whole text and repaints.
    text_ = FormatTextV(format, args);
    va_end(args);
    Invalidate();
}

void TextLabel::Draw(HDC dc, const RECT& client) {
    // The face colour is painted first, so empty text leaves a blank label.
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    if (text_.empty()) {
        return;
    }
    HGDIOBJ oldFont = SelectOwnFont(dc);
    RECT rect = client;
    InflateRect(&rect, -TextMargin, -TextMargin);
    SetBkMode(dc, TRANSPARENT);
    if (IsEnabled()) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &rect, flags_);
    } else {
        // Disabled text is drawn embossed: first in the highlight colour, shifted one pixel down
        // and right, then in the shadow colour on top at the original place.
        RECT moved = rect;
        OffsetRect(&moved, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &moved, flags_);
        SetTextColor(dc, GetSysColor(COLOR_BTNSHADOW));
        DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &rect, flags_);
    }
    SelectObject(dc, oldFont);
}

// ---- TextProgressBar ----

void TextProgressBar::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    // The bounds may come in either order. The position is clamped between the smaller and the
    // larger one.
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
        // A nonzero wParam asks for the low bound, and zero asks for the high bound.
        return wParam ? minimum_ : maximum_;
    case PBM_GETBARCOLOR:
        return static_cast<LRESULT>(fill_);
    default:
        return TextCtrl::WindowProc(message, wParam, lParam);
    }
}

void TextProgressBar::Draw(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    if (!IsEnabled()) {
        return;
    }
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    // An equal minimum and maximum draws no bar and avoids dividing by zero. Example: range
    // 0..200, position 50 and width 120 give x = 50*120/200 = 30, so fill covers 0..30 and rest
    // covers 30..120.
    if (maximum_ != minimum_) {
        // The 64-bit product keeps a wide range times the width from overflowing before the
        // division.
        int x = static_cast<int>(static_cast<long long>(position_ - minimum_) * width /
                                 (maximum_ - minimum_));
        ShadeBand(dc, 0, x, height, fill_);
        // At the full position, x equals width, and no rest band is drawn.
        if (x < width) {
            ShadeBand(dc, x, width, height, rest_);
        }
    }
    if (!text_.empty()) {
        HGDIOBJ oldFont = SelectOwnFont(dc);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColour_);
        RECT rect = client;
        // The text is centred over the whole client, with no margin.
        DrawTextW(dc, text_.c_str(), static_cast<int>(text_.size()), &rect,
                  TextLabel::CentredFlags);
        SelectObject(dc, oldFont);
    }
}

// ---- LevelMeter ----

int LevelMeter::Clamp(int v) const {
    return std::clamp(v, look_.minimum, look_.maximum);
}

void LevelMeter::SetRange(int minimum, int maximum) {
    // An empty or reversed range is ignored, so Clamp always has ordered bounds.
    if (maximum > minimum) {
        look_.minimum = minimum;
        look_.maximum = maximum;
    }
}

void LevelMeter::SetValue(int value) {
    value = Clamp(value);
    // Repaints only when the clamped value changes.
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

void LevelMeter::Draw(HDC dc, const RECT& client) {
    if (!IsEnabled()) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
        return;
    }
    FillSolid(dc, client, look_.background);
    bool vertical = (GetWindowLongPtrW(Handle(), GWL_STYLE) & PBS_VERTICAL) != 0;
    int width = client.right - client.left;
    int height = client.bottom - client.top;
    for (const MeterSegment& segment : MeterSegments(look_, width, height, vertical)) {
        FillSolid(dc, ToRect(segment.box), segment.colour);
    }
    // The last row of pixels (vertical) or the last column (horizontal) is repainted in the
    // background colour over the segments.
    RECT end = vertical ? RECT{0, 0, width, 1} : RECT{width - 1, 0, width, height};
    FillSolid(dc, end, look_.background);
}

void ThresholdMeter::Draw(HDC dc, const RECT& client) {
    // Draws the meter first, then a thin strip across the middle showing where the marker falls
    // within the range.
    LevelMeter::Draw(dc, client);
    if (!IsEnabled()) {
        return;
    }
    int h = client.bottom - client.top;
    // A strip 4 pixels high, centred vertically: a background frame, then one pixel in from it the
    // over colour, and from the minimum up to the marker the normal colour. Example: height 20,
    // width 102, range 0..100 and marker 25 give a strip at rows 8..12, an inner area of 1..101 by
    // 9..11, and a lit right edge of 1 + 25*100/100 = 26.
    RECT strip{client.left, h / 2 - 2, client.right, h / 2 + 2};
    FillSolid(dc, strip, look_.background);
    InflateRect(&strip, -1, -1);
    FillSolid(dc, strip, look_.over);
    RECT lit = strip;
    lit.right = strip.left + MulDiv32(look_.marker - look_.minimum, strip.right - strip.left,
                                      look_.maximum - look_.minimum);
    FillSolid(dc, lit, look_.normal);
}

// ---- SliderScale ----

void SliderScale::Bind(const TrackSlider* slider, const ScaleMark* marks, int count,
                       bool ticksAtBottom) {
    // Only pointers are kept. The slider and the marks must outlive this scale, and count must not
    // exceed the length of the marks array.
    slider_ = slider;
    marks_ = marks;
    count_ = count;
    ticksAtBottom_ = ticksAtBottom;
}

void SliderScale::Draw(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    // Only the face is drawn until a slider with a window and at least one mark is bound.
    if (!slider_ || !slider_->Handle() || count_ < 1) {
        return;
    }
    RECT track = slider_->TrackRect();
    // The track's inner area, 2 pixels in from its sunken edge, is mapped from the slider's client
    // coordinates into this control's.
    InflateRect(&track, -2, -2);
    MapWindowPoints(slider_->Handle(), Handle(), reinterpret_cast<POINT*>(&track), 2);
    int trackWidth = track.right - track.left;
    if (trackWidth <= 0) {
        return;
    }
    HGDIOBJ oldFont = SelectOwnFont(dc);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkMode(dc, TRANSPARENT);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    int h = client.bottom - client.top;
    int shortTick = h / 6 + 1;
    int longTick = h / 3 - 1;
    // The first and last marks' positions define the two ends of the track. Example: marks at 0,
    // 50 and 100 on a track starting at 10 with width 200 land at 10, 110 and 210.
    int first = marks_[0].position;
    int last = marks_[count_ - 1].position;
    for (int i = 0; i < count_; ++i) {
        const ScaleMark& mark = marks_[i];
        int x = track.left + MulDiv32(mark.position - first, trackWidth, last - first);
        // Labelled marks get the long tick and their text, and the others get a short tick. With a
        // height of 30, the short tick is 6 pixels and the long one 9.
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
            // Each label is centred on its tick, one pixel to the right, and sits just past the
            // end of the long tick.
            int left = x - size.cx / 2 + 1;
            int top = ticksAtBottom_ ? client.bottom - longTick - size.cy : client.top + longTick;
            TextOutW(dc, left, top, label.c_str(), static_cast<int>(label.size()));
        }
    }
    // The pen and the font are restored, then the pen is deleted. The font belongs to the dialog
    // and is kept.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldFont);
}

// ---- TrackSlider ----

bool TrackSlider::Vertical() const {
    // A slider without a window counts as horizontal.
    return Handle() && (GetWindowLongPtrW(Handle(), GWL_STYLE) & TBS_VERT) != 0;
}

RECT TrackSlider::TrackRect() const {
    RECT client{};
    if (Handle()) {
        GetClientRect(Handle(), &client);
    }
    // Only the client's size matters, since GetClientRect's origin is 0,0.
    return ToRect(SliderTrack(client.right, client.bottom, Vertical()));
}

RECT TrackSlider::ThumbRect() const {
    RECT client{};
    GetClientRect(Handle(), &client);
    return ToRect(
        SliderThumb(client.right, client.bottom, Vertical(), {minimum_, maximum_}, position_));
}

void TrackSlider::SetRange(int minimum, int maximum) {
    // An empty or reversed range is ignored. A valid range re-clamps the position through
    // SetPosition and repaints even when the position stays the same.
    if (maximum > minimum) {
        minimum_ = minimum;
        maximum_ = maximum;
        SetPosition(position_);
        Invalidate();
    }
}

bool TrackSlider::SetPosition(int position) {
    // Returns whether the clamped position moved, so callers notify the owner only for real
    // changes.
    position = std::clamp(position, minimum_, maximum_);
    if (position == position_) {
        return false;
    }
    position_ = position;
    // The caret follows the thumb only while this slider has focus, since only then does it own a
    // caret.
    if (Handle() && GetFocus() == Handle()) {
        PlaceCaret();
    }
    Invalidate();
    return true;
}

void TrackSlider::SetSteps(int line, int page) {
    line_ = line;
    page_ = page;
}

void TrackSlider::PlaceCaret() const {
    RECT thumb = ThumbRect();
    // The caret sits 2 pixels inside the thumb, matching where WM_SETFOCUS created it.
    InflateRect(&thumb, -2, -2);
    SetCaretPos(thumb.left, thumb.top);
}

void TrackSlider::Notify(WORD code) const {
    // Scroll notifications go to the owner, or to the parent when there is no owner, with the
    // slider's handle in lParam.
    HWND owner = GetWindow(Handle(), GW_OWNER);
    if (!owner) {
        owner = GetParent(Handle());
    }
    // SendNotifyMessage does not wait for a receiver in another thread.
    SendNotifyMessageW(owner, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0),
                       reinterpret_cast<LPARAM>(Handle()));
}

bool TrackSlider::SetFromPoint(int x, int y) {
    RECT client;
    GetClientRect(Handle(), &client);
    // SliderPositionFromPoint turns the point into a position in the range. SetPosition then
    // clamps it and reports whether it moved.
    return SetPosition(SliderPositionFromPoint(client.right, client.bottom, Vertical(),
                                               {minimum_, maximum_}, x, y));
}

bool TrackSlider::OnKey(WPARAM key) {
    bool vertical = Vertical();
    // On a vertical slider, Page Up, Up and Home raise the position toward the maximum. On a
    // horizontal slider, Page Up, Left and Home lower it toward the minimum.
    int target = position_;
    switch (key) {
    case VK_PRIOR:
        target = vertical ? position_ + page_ : position_ - page_;
        break;
    case VK_NEXT:
        target = vertical ? position_ - page_ : position_ + page_;
        break;
    case VK_END:
        target = vertical ? minimum_ : maximum_;
        break;
    case VK_HOME:
        target = vertical ? maximum_ : minimum_;
        break;
    // Left and Right move nothing on a vertical slider but still count as handled, as Up does on a
    // horizontal one.
    case VK_LEFT:
        if (!vertical) {
            target = position_ - line_;
        }
        break;
    case VK_RIGHT:
        if (!vertical) {
            target = position_ + line_;
        }
        break;
    case VK_UP:
        if (vertical) {
            target = position_ + line_;
        }
        break;
    case VK_DOWN:
        // Down on a horizontal slider is left unhandled and goes to the underlying control.
        if (!vertical) {
            return false;
        }
        target = position_ - line_;
        break;
    default:
        return false;
    }
    // A key that moves the position sends CodeReleased as a finished move. A key that moves
    // nothing is still reported as handled.
    if (SetPosition(target)) {
        Notify(CodeReleased);
    }
    return true;
}

void TrackSlider::Draw(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    RECT track = TrackRect();
    // The track and thumb are drawn as system edges. DFCS_ADJUSTRECT shrinks thumb to the area
    // inside its frame, which the disabled pattern then covers.
    DrawEdge(dc, &track, EDGE_SUNKEN, BF_RECT);
    RECT thumb = ThumbRect();
    DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
    if (!IsEnabled()) {
        // When disabled, the inside of the thumb is covered by a brush built from an 8×8
        // monochrome bitmap. PATCOPY paints its bits in the current text and background colours,
        // which are set here to highlight and face and restored afterwards.
        static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA,
                                        0x5555, 0xAAAA, 0x5555, 0xAAAA};
        HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, pattern);
        HBRUSH brush = CreatePatternBrush(bitmap);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        PatBlt(dc, thumb.left, thumb.top, thumb.right - thumb.left, thumb.bottom - thumb.top,
               PATCOPY);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
        SelectObject(dc, oldBrush);
        // The brush is deselected before the brush and its bitmap are deleted.
        DeleteObject(brush);
        DeleteObject(bitmap);
    }
}

LRESULT TrackSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS: {
        RECT thumb = ThumbRect();
        InflateRect(&thumb, -2, -2);
        // A caret the size of the thumb's inner area is created on each focus and destroyed when
        // focus is lost, since a window owns a caret only while focused.
        CreateCaret(Handle(), GreyCaret, thumb.right - thumb.left, thumb.bottom - thumb.top);
        SetCaretPos(thumb.left, thumb.top);
        ShowCaret(Handle());
        return 0;
    }
    case WM_KILLFOCUS:
        HideCaret(Handle());
        DestroyCaret();
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(Handle());
        // Capture keeps mouse moves coming while dragging outside the slider. The press falls
        // through, so the thumb jumps to the point at once.
        SetCapture(Handle());
        [[fallthrough]];
    case WM_MOUSEMOVE:
        // Only moves during this slider's capture drag the thumb, and CodeDragging is sent only
        // when the position changes.
        if (GetCapture() == Handle() && SetFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
            Notify(CodeDragging);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == Handle()) {
            ReleaseCapture();
            // The release notifies once at the end of a drag, whether or not the last move changed
            // the position.
            Notify(CodeReleased);
        }
        return 0;
    case WM_RBUTTONDOWN:
        SetFocus(Handle());
        return 0;
    case WM_CAPTURECHANGED:
        // The trackbar underneath would announce an end of tracking of its own.
        return 0;
    case WM_KEYUP:
        // Likewise for the release of a key this slider handles.
        if (wParam != VK_DOWN || Vertical()) {
            switch (wParam) {
            case VK_PRIOR:
            case VK_NEXT:
            case VK_END:
            case VK_HOME:
            case VK_LEFT:
            case VK_RIGHT:
            case VK_UP:
            case VK_DOWN:
                return 0;
            default:
                break;
            }
        }
        return DefaultProc(message, wParam, lParam);
    case WM_KEYDOWN:
        if (OnKey(wParam)) {
            return 0;
        }
        return DefaultProc(message, wParam, lParam);
    case WM_MOUSEWHEEL: {
        // Ctrl+wheel moves by a page, and the plain wheel by a line. Wheel forward lowers a
        // horizontal slider and raises a vertical one, as Page Up does.
        int step = (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) ? page_ : line_;
        bool forward = GET_WHEEL_DELTA_WPARAM(wParam) > 0;
        int target = (forward != Vertical()) ? position_ - step : position_ + step;
        if (SetPosition(target)) {
            Notify(CodeReleased);
        }
        return 0;
    }
    default:
        return DoubleBufferedCtrl::WindowProc(message, wParam, lParam);
    }
}

// ---- CountdownLabel ----

void CountdownLabel::Start(unsigned seconds) {
    count_ = seconds;
    if (Handle()) {
        if (seconds != 0) {
            SetTimer(Handle(), CountdownTimer, CountdownPeriod, nullptr);
        } else {
            KillTimer(Handle(), CountdownTimer);
        }
    }
    Invalidate();
}

LRESULT CountdownLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == CountdownTimer) {
        // Guards the unsigned count against wrapping on a tick that arrives at zero.
        if (count_ > 0) {
            --count_;
        }
        if (count_ == 0) {
            KillTimer(Handle(), CountdownTimer);
        }
        Invalidate();
        return 0;
    }
    // Enabling or disabling stops and clears the countdown. The base class then repaints.
    if (message == WM_ENABLE) {
        count_ = 0;
        KillTimer(Handle(), CountdownTimer);
    }
    return DoubleBufferedCtrl::WindowProc(message, wParam, lParam);
}

void CountdownLabel::Draw(HDC dc, const RECT& client) {
    if (!IsEnabled()) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
        return;
    }
    FillSolid(dc, client, CountdownBackground);
    HGDIOBJ oldFont = SelectOwnFont(dc);
    RECT rect = client;
    // The text keeps TextMargin pixels from each edge, unscaled.
    InflateRect(&rect, -TextMargin, -TextMargin);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, count_ != 0 ? CountdownRunning : CountdownStopped);
    std::wstring text = FormatText(L"%u", count_);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, TextLabel::CentredFlags);
    SelectObject(dc, oldFont);
}

// ---- LayoutResizer ----

void LayoutResizer::Init(HWND parent) {
    // The sizes are kept as pixels from this moment. Apply and Limit use them as they are.
    parent_ = parent;
    RECT client{};
    RECT window{};
    GetClientRect(parent, &client);
    GetWindowRect(parent, &window);
    clientWidth_ = client.right - client.left;
    clientHeight_ = client.bottom - client.top;
    windowWidth_ = window.right - window.left;
    windowHeight_ = window.bottom - window.top;
}

void LayoutResizer::AddWindow(HWND window, int moveX, int moveY, int growX, int growY) {
    if (!window || !parent_) {
        return;
    }
    RECT rect{};
    GetWindowRect(window, &rect);
    // Both corners are mapped from screen coordinates into the parent's client coordinates.
    MapWindowPoints(HWND_DESKTOP, parent_, reinterpret_cast<POINT*>(&rect), 2);
    ResizeItem item;
    item.window = window;
    item.rule = {moveX,
                 moveY,
                 growX,
                 growY,
                 rect.left,
                 rect.top,
                 rect.right - rect.left,
                 rect.bottom - rect.top};
    items_.insert(items_.begin(), item);
}

void LayoutResizer::Add(int id, int moveX, int moveY, int growX, int growY) {
    AddWindow(GetDlgItem(parent_, id), moveX, moveY, growX, growY);
}

void LayoutResizer::AddSizeGrip() {
    if (!parent_) {
        return;
    }
    RECT client{};
    GetClientRect(parent_, &client);
    // Created covering the whole client. SBS_SIZEBOXBOTTOMRIGHTALIGN shrinks the grip to the
    // system size in the bottom-right corner.
    HWND grip = CreateWindowExW(0, L"SCROLLBAR", nullptr,
                                WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                                0, 0, client.right, client.bottom, parent_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1)),
                                GetModuleHandleW(nullptr), nullptr);
    if (!grip) {
        return;
    }
    // Moves fully with both edges and never grows. It is then raised above the other controls so
    // nothing covers it.
    AddWindow(grip, 100, 100, 0, 0);
    SetWindowPos(grip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void LayoutResizer::Apply() const {
    if (!parent_ || items_.empty()) {
        return;
    }
    RECT client{};
    GetClientRect(parent_, &client);
    // dx and dy are the client's growth since Init. A client 400 wide at Init and 520 now gives dx
    // 120, which ResizedPlacement shares out by each control's percentages.
    int dx = client.right - client.left - clientWidth_;
    int dy = client.bottom - client.top - clientHeight_;
    // If any DeferWindowPos fails, the handle becomes null, and the remaining moves and
    // EndDeferWindowPos are skipped.
    HDWP positions = BeginDeferWindowPos(static_cast<int>(items_.size()));
    for (const ResizeItem& item : items_) {
        Placement p = ResizedPlacement(item.rule, dx, dy);
        if (positions) {
            positions = DeferWindowPos(positions, item.window, nullptr, p.x, p.y, p.width, p.height,
                                       SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (positions) {
        EndDeferWindowPos(positions);
    }
}

void LayoutResizer::Limit(MINMAXINFO& info) const {
    // The dialog cannot be dragged smaller than its window size at Init.
    info.ptMinTrackSize.x = windowWidth_;
    info.ptMinTrackSize.y = windowHeight_;
}

} // namespace rovik
