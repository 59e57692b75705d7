/*
 * Subclasses a control through the comctl32 subclass API. The object's pointer is stored as
 * reference data, so the one static SubclassProc can forward each message to that object's
 * WindowProc.
 */
#include "ui/SubclassedWindow.h"

#include <commctrl.h>

namespace rovik {

namespace {
// Our one subclass on any control.
constexpr UINT_PTR SubclassId = 1;
} // namespace

bool SubclassedWindow::Attach(HWND parent, int id) {
    return Attach(GetDlgItem(parent, id));
}

// Any earlier control is detached first, so an object holds at most one subclass. window_ is set
// only when installing the subclass succeeded.
bool SubclassedWindow::Attach(HWND window) {
    Detach();
    if (!window ||
        !SetWindowSubclass(window, SubclassProc, SubclassId, reinterpret_cast<DWORD_PTR>(this))) {
        return false;
    }
    window_ = window;
    return true;
}

void SubclassedWindow::Detach() {
    if (window_) {
        RemoveWindowSubclass(window_, SubclassProc, SubclassId);
        window_ = nullptr;
    }
}

void SubclassedWindow::Invalidate() const {
    if (window_) {
        InvalidateRect(window_, nullptr, FALSE);
    }
}

LRESULT SubclassedWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefSubclassProc(window_, message, wParam, lParam);
}

LRESULT CALLBACK SubclassedWindow::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                                LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<SubclassedWindow*>(data);
    // WM_NCDESTROY is the control's last message. The subclass is removed and window_ cleared so a
    // later Detach does not touch the destroyed window, and the message still reaches the
    // control's procedure.
    if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, SubclassProc, SubclassId);
        self->window_ = nullptr;
        return DefSubclassProc(window, message, wParam, lParam);
    }
    return self->WindowProc(message, wParam, lParam);
}

} // namespace rovik
