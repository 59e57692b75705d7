/*
 * Keeps the control's text in text_ and answers the window text messages from it rather than from
 * the underlying control. A set text is stored and repainted but never forwarded, so the original
 * control's own text stays as it was. Every other message goes on to the double-buffered base.
 */
#include "ui/controls/TextCtrl.h"

#include <algorithm>

namespace rovik {

LRESULT TextCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
        // A null text pointer clears the text.
        text_ = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        Invalidate();
        return TRUE;
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(text_.size());
    case WM_GETTEXT: {
        // Readers (accessibility tools, tests) see the text that is drawn.
        if (wParam == 0 || !lParam) {
            return 0;
        }
        // wParam is the buffer size in characters, including the terminator. With a 5-character
        // buffer and the text "Hello world", 4 characters are copied, the fifth slot gets L'\0',
        // and 4 is returned.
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

} // namespace rovik
