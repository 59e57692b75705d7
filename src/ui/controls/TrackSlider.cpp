/*
 * Implements a painted slider that keeps its own range, position and step sizes. It takes the
 * mouse, the keyboard and the wheel, and while focused shows a grey caret inside the thumb.
 * Changes are reported to the owner (or, when there is none, to the parent) as WM_HSCROLL or
 * WM_VSCROLL, depending on the TBS_VERT style. Dragging sends CodeDragging on each move and
 * CodeReleased on button up. Key and wheel changes send CodeReleased only when the position
 * actually moved. Track and thumb geometry come from the shared slider helpers, using the current
 * client size.
 */
#include "ui/controls/TrackSlider.h"

#include "ui/GdiGuards.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace rovik {

namespace {

// The platform's grey caret instead of a bitmap.
const HBITMAP GreyCaret = reinterpret_cast<HBITMAP>(1);

} // namespace

// The orientation is read from the window style on every call, so a style change takes effect at
// once.
bool TrackSlider::Vertical() const {
    return Handle() && (GetWindowLongPtrW(Handle(), GWL_STYLE) & TBS_VERT) != 0;
}

RECT TrackSlider::TrackRect() const {
    RECT client{};
    if (Handle()) {
        GetClientRect(Handle(), &client);
    }
    // Without a window the client is empty, and the track is computed for a zero size.
    return ToRect(SliderTrack(client.right, client.bottom, Vertical(), Dpi()));
}

RECT TrackSlider::ThumbRect() const {
    RECT client{};
    GetClientRect(Handle(), &client);
    return ToRect(
        SliderThumb(client.right, client.bottom, Vertical(), {minimum_, maximum_}, position_));
}

void TrackSlider::SetRange(int minimum, int maximum) {
    // A range where maximum is not above minimum is ignored; otherwise the current position is
    // clamped into the new range.
    if (maximum > minimum) {
        minimum_ = minimum;
        maximum_ = maximum;
        SetPosition(position_);
        Invalidate();
    }
}

bool TrackSlider::SetPosition(int position) {
    position = std::clamp(position, minimum_, maximum_);
    // Reports false when clamping leaves the position where it was, so callers send no
    // notification.
    if (position == position_) {
        return false;
    }
    position_ = position;
    // The caret exists only while the slider has focus, so it is moved only then.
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

RECT TrackSlider::CaretRect() const {
    RECT thumb = ThumbRect();
    // The caret is the thumb shrunk by 2 scaled pixels on every side.
    int frame = Scaled(2);
    InflateRect(&thumb, -frame, -frame);
    return thumb;
}

void TrackSlider::PlaceCaret() const {
    RECT caret = CaretRect();
    SetCaretPos(caret.left, caret.top);
}

void TrackSlider::Notify(WORD code) const {
    HWND owner = GetWindow(Handle(), GW_OWNER);
    if (!owner) {
        owner = GetParent(Handle());
    }
    // SendNotifyMessage sends at once to a window of this thread and posts to any other thread
    // without waiting. The scroll code is in the low word of wParam and the position word is 0, so
    // owners should read Position().
    SendNotifyMessageW(owner, Vertical() ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0),
                       reinterpret_cast<LPARAM>(Handle()));
}

bool TrackSlider::SetFromPoint(int x, int y) {
    RECT client;
    GetClientRect(Handle(), &client);
    return SetPosition(SliderPositionFromPoint(client.right, client.bottom, Vertical(),
                                               {minimum_, maximum_}, x, y));
}

// Returns true for every key it owns, even when the position does not move. A vertical slider
// ignores Left and Right; a horizontal one passes Down on to the default procedure and ignores Up.
bool TrackSlider::OnKey(WPARAM key) {
    bool vertical = Vertical();
    int target = position_;
    switch (key) {
    case VK_PRIOR:
        // On a vertical slider Page Up, Home and Up raise the value; on a horizontal one they
        // lower it, and End goes to the maximum.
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
        if (!vertical) {
            return false;
        }
        target = position_ - line_;
        break;
    default:
        return false;
    }
    // SetPosition clamps, so a step past either end stops at the bound.
    if (SetPosition(target)) {
        Notify(CodeReleased);
    }
    return true;
}

void TrackSlider::Draw(HDC dc, const RECT& client) {
    FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
    RECT track = TrackRect();
    DrawEdge(dc, &track, EDGE_SUNKEN, BF_RECT);
    RECT thumb = ThumbRect();
    DrawFrameControl(dc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
    if (!IsEnabled()) {
        // An 8×8 checkerboard in a monochrome bitmap, used as a pattern brush, hatches the thumb
        // of a disabled slider.
        static const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA,
                                        0x5555, 0xAAAA, 0x5555, 0xAAAA};
        OwnedBitmap bitmap(CreateBitmap(8, 8, 1, 1, pattern));
        OwnedBrush brush(CreatePatternBrush(bitmap.Get()));
        SelectedObject selected(dc, brush.Get());
        // A monochrome pattern takes its two colours from the text and background colours, so
        // these are set for the blit and restored after it.
        COLORREF oldText = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        COLORREF oldBack = SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        PatBlt(dc, thumb.left, thumb.top, thumb.right - thumb.left, thumb.bottom - thumb.top,
               PATCOPY);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
    }
}

LRESULT TrackSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Creates a grey caret the size of the shrunken thumb and shows it at the thumb.
    case WM_SETFOCUS: {
        RECT caret = CaretRect();
        CreateCaret(Handle(), GreyCaret, caret.right - caret.left, caret.bottom - caret.top);
        SetCaretPos(caret.left, caret.top);
        ShowCaret(Handle());
        return 0;
    }
    case WM_KILLFOCUS:
        // The caret is destroyed again when focus leaves, which is why SetPosition moves it only
        // while focused.
        HideCaret(Handle());
        DestroyCaret();
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(Handle());
        SetCapture(Handle());
        // Falls through so that the thumb jumps to the click point at once, using the capture just
        // taken.
        [[fallthrough]];
    case WM_MOUSEMOVE:
        // Movement changes the position only while the slider holds the capture, that is, during a
        // drag started here.
        if (GetCapture() == Handle() && SetFromPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) {
            Notify(CodeDragging);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == Handle()) {
            // Releasing the capture raises WM_CAPTURECHANGED, which is swallowed below, so the end
            // of a drag is announced only by this CodeReleased.
            ReleaseCapture();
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
        // Key releases are swallowed for exactly the keys OnKey handles. Down on a horizontal
        // slider, and every other key, goes to DefaultProc.
        return DefaultProc(message, wParam, lParam);
    case WM_KEYDOWN:
        if (OnKey(wParam)) {
            return 0;
        }
        return DefaultProc(message, wParam, lParam);
    case WM_MOUSEWHEEL: {
        // Holding Ctrl scrolls a page at a time, otherwise a line.
        int step = (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) ? page_ : line_;
        bool forward = GET_WHEEL_DELTA_WPARAM(wParam) > 0;
        // A horizontal slider moves left (lower) when the wheel turns forward, while a vertical
        // one moves up (higher). For example, horizontal at 40 with a line step of 1 goes to 39.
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

} // namespace rovik
