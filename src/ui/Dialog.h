#pragma once

// The dialog layer: a modal dialog over a resource template whose handlers are
// virtual member functions, with the item helpers every dialog uses to address
// its controls by id.

#include <windows.h>

#include <string>

namespace rovik {

class Dialog {
public:
    explicit Dialog(int templateId) : templateId_(templateId) {}
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Runs the dialog modally over owner; returns the value given to EndDialog,
    // or -1 when the dialog could not be created.
    INT_PTR DoModal(HWND owner);

    // The window while the dialog runs, else nullptr.
    HWND Handle() const { return window_; }

    // The module whose resources hold every template (the exe itself).
    static HINSTANCE ResourceModule();

protected:
    // Handlers; each runs on the dialog's thread. A rovik::Exception escaping
    // from one is shown in a warning box and the dialog stays open.

    // Returns true to let the system give the focus to the first control.
    virtual bool OnInitDialog() { return true; }
    // A button was clicked (BN_CLICKED). Returns true when handled; a click it
    // leaves goes on to OnCommand, so OK and Cancel still reach OnOK and OnCancel.
    virtual bool OnButtonClicked(int id);
    // Every command no button handler took. Returns true when handled. The
    // default sends IDOK to OnOK and IDCANCEL to OnCancel.
    virtual bool OnCommand(int id, int code, HWND control);
    // Returns true when handled; result is the answer (DWLP_MSGRESULT).
    virtual bool OnNotify(const NMHDR& header, LRESULT& result);
    virtual void OnTimer(UINT_PTR timerId);
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // Every other message; returns true when handled, result is the answer (a
    // brush for WM_CTLCOLOR*, which the layer returns directly as the platform wants).
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window has moved to a screen of another DPI and taken the size the
    // system suggested; reload what was made at a DPI's size (icons, image lists).
    virtual void OnDpiChanged(UINT) {}

    void EndDialog(INT_PTR result);

    // Dialog item helpers.
    HWND Item(int id) const { return GetDlgItem(window_, id); }
    void FocusItem(int id) const;
    void FocusItemIfNone(int id) const;
    void ShowItem(int id, bool show) const;
    void EnableItem(int id, bool enable) const;
    void DisableItemIf(int id, bool disable) const { EnableItem(id, !disable); }
    void CheckItem(int id, bool check) const;
    bool IsItemChecked(int id) const;
    void SetItemText(int id, const std::wstring& text) const;
    void ClearItemText(int id) const;
    void SetItemTextFormat(int id, const wchar_t* format, ...) const;
    std::wstring GetItemText(int id) const;
    RECT GetItemRect(int id) const;
    void MoveItem(int id, int x, int y, int width, int height) const;
    void ModifyItemStyle(int id, DWORD remove, DWORD add) const;
    LRESULT SendItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void OnDpiChangedMessage(UINT dpi, const RECT& suggested);

    int templateId_;
    HWND window_ = nullptr;
};

// Draws the window and its children at once, before a long job holds its
// thread: what a closed dialog covered is not left unpainted meanwhile.
void RepaintNow(HWND window);

// Switches a control's redrawing off for a scope and back on, with one redraw,
// at its end. The system's default handling of WM_SETREDRAW also clears the
// visible bit; a control that keeps that message to itself (Wine's list view
// does) would otherwise update its scroll bars for every row added meanwhile,
// which made filling a list of ten thousand rows up to fifteen times slower on
// a busy machine.
class RedrawPause {
public:
    explicit RedrawPause(HWND control);
    ~RedrawPause();
    RedrawPause(const RedrawPause&) = delete;
    RedrawPause& operator=(const RedrawPause&) = delete;

private:
    HWND control_;
};

} // namespace rovik
