/*
 * Keeps a dialog's controls placed as the dialog is resized. Init records the parent's client
 * size, window size and DPI. Adding a control records its rectangle in client coordinates,
 * together with its move and grow percentages. Apply measures how far the client has grown beyond
 * the recorded size and moves every control in one deferred batch. All recorded lengths are
 * rescaled from Init's DPI to the current one, so Init must come before any Add, and Add before
 * Apply.
 */
#include "ui/controls/LayoutResizer.h"

#include "ui/Dpi.h"

namespace rovik {

void LayoutResizer::Init(HWND parent) {
    parent_ = parent;
    // Every length recorded from here on is in pixels at this DPI. AtCurrentDpi converts them
    // later.
    dpi_ = static_cast<int>(WindowDpi(parent));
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
    // Passing the rectangle as two POINTs maps both corners from screen coordinates into the
    // parent's client coordinates.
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
    // Inserted at the front, so items_ stays newest first.
    items_.insert(items_.begin(), item);
}

void LayoutResizer::Add(int id, int moveX, int moveY, int growX, int growY) {
    // GetDlgItem gives null for an unknown id, and AddWindow ignores a null window.
    AddWindow(GetDlgItem(parent_, id), moveX, moveY, growX, growY);
}

void LayoutResizer::AddSizeGrip() {
    if (!parent_) {
        return;
    }
    RECT client{};
    GetClientRect(parent_, &client);
    // The grip is created covering the whole client. SBS_SIZEBOXBOTTOMRIGHTALIGN shrinks it to the
    // system size, in the bottom-right corner of that rectangle.
    HWND grip = CreateWindowExW(0, L"SCROLLBAR", nullptr,
                                WS_CHILD | WS_VISIBLE | SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN,
                                0, 0, client.right, client.bottom, parent_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(-1)),
                                GetModuleHandleW(nullptr), nullptr);
    if (!grip) {
        return;
    }
    // It moves fully with both edges and never grows, so it stays in the corner.
    AddWindow(grip, 100, 100, 0, 0);
    // Raised to the top of the z-order, so that controls stretching into the corner do not cover
    // it.
    SetWindowPos(grip, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void LayoutResizer::Apply() const {
    if (!parent_ || items_.empty()) {
        return;
    }
    RECT client{};
    GetClientRect(parent_, &client);
    // dx and dy are the growth beyond the Init size at today's DPI. Example: a client 400 wide at
    // 96 DPI, now 660 wide on a 144-DPI screen, gives dx = 660 - 600 = 60.
    int dx = client.right - client.left - AtCurrentDpi(clientWidth_);
    int dy = client.bottom - client.top - AtCurrentDpi(clientHeight_);
    // All moves are applied together at EndDeferWindowPos. If any DeferWindowPos fails, the handle
    // becomes null, and the remaining moves and the final call are skipped.
    HDWP positions = BeginDeferWindowPos(static_cast<int>(items_.size()));
    for (const ResizeItem& item : items_) {
        ResizeRule rule = item.rule;
        rule.left = AtCurrentDpi(rule.left);
        rule.top = AtCurrentDpi(rule.top);
        rule.width = AtCurrentDpi(rule.width);
        rule.height = AtCurrentDpi(rule.height);
        Placement p = ResizedPlacement(rule, dx, dy);
        if (positions) {
            // A control's old picture is not carried along: a status line that
            // moves from under a growing list would otherwise show the list's
            // pixels (Wine left it blank when a window was maximized).
            positions = DeferWindowPos(positions, item.window, nullptr, p.x, p.y, p.width, p.height,
                                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
        }
    }
    if (positions) {
        EndDeferWindowPos(positions);
    }
}

void LayoutResizer::Limit(MINMAXINFO& info) const {
    // The dialog cannot be dragged smaller than its size at Init, rescaled to the current DPI.
    info.ptMinTrackSize.x = AtCurrentDpi(windowWidth_);
    info.ptMinTrackSize.y = AtCurrentDpi(windowHeight_);
}

int LayoutResizer::AtCurrentDpi(int length) const {
    int dpi = static_cast<int>(WindowDpi(parent_));
    // At an unchanged DPI, the length is returned untouched, with no rounding. Otherwise it is
    // scaled by dpi / dpi_: for example, 100 at 96 DPI becomes 150 at 144.
    return dpi == dpi_ ? length : MulDiv32(length, dpi, dpi_);
}

} // namespace rovik
