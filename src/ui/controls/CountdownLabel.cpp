/*
 * Paints a seconds countdown and keeps the window text equal to the drawn number. Start sets the
 * count and either arms or cancels a one-second window timer. Each matching WM_TIMER tick lowers
 * the count and kills the timer at zero. Enabling or disabling the window clears the count and
 * stops the timer, and the base class then repaints. Draw and the text messages both read count_,
 * and both show nothing while the control is disabled.
 */
#include "ui/controls/CountdownLabel.h"

#include "base/Errors.h"
#include "ui/GdiGuards.h"
#include "ui/controls/TextLabel.h"

#include <algorithm>
#include <string>

namespace rovik {

namespace {

// The control's own window timer of a countdown.
constexpr UINT_PTR CountdownTimer = 1;
constexpr UINT CountdownPeriod = 1000; // ms
constexpr Colour CountdownBackground = 0x3F3F3F;
constexpr Colour CountdownRunning = 0x3FFF3F;
constexpr Colour CountdownStopped = 0xA0A0A0;

} // namespace

// Without a window handle, only the count is stored, and no timer runs for it.
void CountdownLabel::Start(unsigned seconds) {
    count_ = seconds;
    if (Handle()) {
        if (seconds != 0) {
            // SetTimer with an id already in use replaces that timer, so restarting does not stack
            // ticks.
            SetTimer(Handle(), CountdownTimer, CountdownPeriod, nullptr);
        } else {
            KillTimer(Handle(), CountdownTimer);
        }
    }
    Invalidate();
}

LRESULT CountdownLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == CountdownTimer) {
        // Guards against a tick after the count reached zero, which would wrap the unsigned count.
        if (count_ > 0) {
            --count_;
        }
        if (count_ == 0) {
            KillTimer(Handle(), CountdownTimer);
        }
        Invalidate();
        return 0;
    }
    // WM_ENABLE comes both on enabling and on disabling, so either one clears the count. The
    // message then goes on to the base, which repaints.
    if (message == WM_ENABLE) {
        count_ = 0;
        KillTimer(Handle(), CountdownTimer);
    }
    // Readers of the window text see the count that is drawn.
    if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH) {
        // A disabled control reports empty text, matching Draw, which paints no number then.
        const std::wstring text = IsEnabled() ? FormatText(L"%u", count_) : std::wstring();
        if (message == WM_GETTEXTLENGTH) {
            return static_cast<LRESULT>(text.size());
        }
        auto* buffer = reinterpret_cast<wchar_t*>(lParam);
        // A null buffer or a zero size leaves nowhere to write, not even the terminator.
        if (!buffer || wParam == 0) {
            return 0;
        }
        // wParam counts the terminator: the text "120" with wParam 3 copies "12" and returns 2.
        const size_t copied = std::min(text.size(), static_cast<size_t>(wParam) - 1);
        text.copy(buffer, copied);
        buffer[copied] = L'\0';
        return static_cast<LRESULT>(copied);
    }
    return DoubleBufferedCtrl::WindowProc(message, wParam, lParam);
}

void CountdownLabel::Draw(HDC dc, const RECT& client) {
    if (!IsEnabled()) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_3DFACE));
        return;
    }
    FillSolid(dc, client, CountdownBackground);
    SelectedObject font(dc, OwnFont());
    RECT rect = client;
    int margin = Scaled(TextMargin);
    InflateRect(&rect, -margin, -margin);
    SetBkMode(dc, TRANSPARENT);
    // A running count and a stopped count differ only in text colour. Zero is drawn as "0".
    SetTextColor(dc, count_ != 0 ? CountdownRunning : CountdownStopped);
    std::wstring text = FormatText(L"%u", count_);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, TextLabel::CentredFlags);
}

} // namespace rovik
