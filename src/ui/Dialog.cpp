/*
 * Turns Win32 dialog messages into calls on a Dialog object's virtual handlers. DoModal passes the
 * object as DialogBoxParamW's parameter. DialogProc stores it in DWLP_USER on WM_INITDIALOG,
 * fetches it for each later message, and has Dispatch pick a handler and return its answer the way
 * the dialog manager expects. window_ is set on WM_INITDIALOG and cleared on WM_NCDESTROY, and the
 * item helpers all act through it, so they only address controls while the dialog runs.
 */
#include "ui/Dialog.h"

#include "base/Errors.h"
#include "ui/Messages.h"

#include <cstdarg>
#include <vector>

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace rovik {

namespace {

// Messages whose answer a dialog procedure returns itself instead of in DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
    // For these messages the dialog procedure's return value is the answer itself, such as a brush
    // handle. For all others it only says whether the message was handled.
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

} // namespace

HINSTANCE Dialog::ResourceModule() {
    // A null module name gives the handle of the running executable.
    return GetModuleHandleW(nullptr);
}

INT_PTR Dialog::DoModal(HWND owner) {
    return DialogBoxParamW(ResourceModule(), MAKEINTRESOURCEW(templateId_), owner, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

void Dialog::EndDialog(INT_PTR result) {
    if (window_) {
        ::EndDialog(window_, result);
    }
}

bool Dialog::OnButtonClicked(int) {
    return false;
}

bool Dialog::OnCommand(int id, int, HWND) {
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

bool Dialog::OnNotify(const NMHDR&, LRESULT&) {
    return false;
}

void Dialog::OnTimer(UINT_PTR) {}

bool Dialog::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

INT_PTR CALLBACK Dialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* self;
    if (message == WM_INITDIALOG) {
        // WM_INITDIALOG's lParam is the this pointer that DoModal passed; storing it in DWLP_USER
        // ties the window to the object.
        self = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        self->window_ = window;
    } else {
        self = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
    }
    // Messages sent before WM_INITDIALOG find no pointer yet and get FALSE, which leaves them to
    // the dialog manager.
    if (!self) {
        return FALSE;
    }
    INT_PTR handled = FALSE;
    try {
        handled = self->Dispatch(message, wParam, lParam);
    } catch (const Exception& e) {
        // A handler's failure is the user's to read; the dialog stays open.
        Show(e);
        handled = TRUE;
    }
    // After WM_NCDESTROY the handle is dead, so clearing window_ makes Handle return nullptr and
    // EndDialog do nothing.
    if (message == WM_NCDESTROY) {
        self->window_ = nullptr;
    }
    return handled;
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog() ? TRUE : FALSE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // A click goes to OnButtonClicked first and reaches OnCommand only when that handler
        // leaves it.
        if (code == BN_CLICKED && OnButtonClicked(id)) {
            return TRUE;
        }
        return OnCommand(id, code, reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    }
    case WM_NOTIFY: {
        LRESULT result = 0;
        if (!OnNotify(*reinterpret_cast<const NMHDR*>(lParam), result)) {
            return FALSE;
        }
        // WM_NOTIFY answers go through DWLP_MSGRESULT; returning TRUE tells the dialog manager to
        // use that value.
        SetWindowLongPtrW(window_, DWLP_MSGRESULT, result);
        return TRUE;
    }
    case WM_TIMER:
        OnTimer(wParam);
        // Timer messages always count as handled, whatever OnTimer does.
        return TRUE;
    case WM_DPICHANGED:
        // wParam carries the new DPI twice; its high word is the Y value.
        OnDpiChangedMessage(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        // The dialog manager rescales the template's fonts and controls itself.
        return FALSE;
    default: {
        LRESULT result = 0;
        if (!OnMessage(message, wParam, lParam, result)) {
            return FALSE;
        }
        if (AnswersDirectly(message)) {
            return static_cast<INT_PTR>(result);
        }
        SetWindowLongPtrW(window_, DWLP_MSGRESULT, result);
        return TRUE;
    }
    }
}

void Dialog::OnDpiChangedMessage(UINT dpi, const RECT& suggested) {
    // A per-monitor aware window is not moved by the system: it takes the
    // suggested rectangle, which keeps the point under the pointer in place.
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    OnDpiChanged(dpi);
    // Painted controls read the DPI when they paint.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Dialog::FocusItem(int id) const {
    SetFocus(Item(id));
}

void Dialog::FocusItemIfNone(int id) const {
    // The focus is set only when no window of this thread has it.
    if (!GetFocus()) {
        SetFocus(Item(id));
    }
}

void Dialog::ShowItem(int id, bool show) const {
    ShowWindow(Item(id), show ? SW_SHOW : SW_HIDE);
}

void Dialog::EnableItem(int id, bool enable) const {
    EnableWindow(Item(id), enable ? TRUE : FALSE);
}

void Dialog::CheckItem(int id, bool check) const {
    SendItemMessage(id, BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED);
}

bool Dialog::IsItemChecked(int id) const {
    return SendItemMessage(id, BM_GETCHECK) == BST_CHECKED;
}

void Dialog::SetItemText(int id, const std::wstring& text) const {
    SetDlgItemTextW(window_, id, text.c_str());
}

void Dialog::ClearItemText(int id) const {
    SetDlgItemTextW(window_, id, L"");
}

void Dialog::SetItemTextFormat(int id, const wchar_t* format, ...) const {
    va_list args;
    va_start(args, format);
    // The formatted text is built and the argument list ended before the text is set.
    std::wstring text = FormatTextV(format, args);
    va_end(args);
    SetItemText(id, text);
}

std::wstring Dialog::GetItemText(int id) const {
    HWND item = Item(id);
    int length = GetWindowTextLengthW(item);
    // One extra element holds the terminator. The string is cut to the count actually copied,
    // because the length call may report more than the text holds.
    std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1);
    int got = GetWindowTextW(item, buffer.data(), static_cast<int>(buffer.size()));
    return std::wstring(buffer.data(), static_cast<size_t>(got > 0 ? got : 0));
}

RECT Dialog::GetItemRect(int id) const {
    RECT rect{};
    HWND item = Item(id);
    GetWindowRect(item, &rect);
    // GetWindowRect gives screen coordinates; mapping the RECT as two points makes them the
    // dialog's client coordinates, as MoveItem takes.
    MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void Dialog::MoveItem(int id, int x, int y, int width, int height) const {
    // The item is not repainted here; the caller redraws when it has moved everything.
    MoveWindow(Item(id), x, y, width, height, FALSE);
}

void Dialog::ModifyItemStyle(int id, DWORD remove, DWORD add) const {
    HWND item = Item(id);
    DWORD old = static_cast<DWORD>(GetWindowLongPtrW(item, GWL_STYLE));
    DWORD style = (old & ~remove) | add;
    // The style is written only when a bit actually changes.
    if (style != old) {
        SetWindowLongPtrW(item, GWL_STYLE, static_cast<LONG_PTR>(style));
    }
}

LRESULT Dialog::SendItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendDlgItemMessageW(window_, id, message, wParam, lParam);
}

void RepaintNow(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

RedrawPause::RedrawPause(HWND control) : control_(control) {
    // Switching off goes through the control's own handling first and the default handling second,
    // the reverse of the destructor.
    SendMessageW(control_, WM_SETREDRAW, FALSE, 0);
    DefWindowProcW(control_, WM_SETREDRAW, FALSE, 0);
}

RedrawPause::~RedrawPause() {
    // The visible bit first: the control's own handling then lays out its
    // scroll bars for what it now holds.
    DefWindowProcW(control_, WM_SETREDRAW, TRUE, 0);
    SendMessageW(control_, WM_SETREDRAW, TRUE, 0);
    // Invalidating with erase gives the one redraw of everything that changed meanwhile.
    InvalidateRect(control_, nullptr, TRUE);
}

} // namespace rovik
