#pragma once

// Takes over a control placed by a dialog template: after Attach the object's
// WindowProc sees every message first; what it does not handle goes on to the
// control's own window procedure through DefaultProc.

#include <windows.h>

namespace rovik {

class SubclassedWindow {
public:
    SubclassedWindow() = default;
    virtual ~SubclassedWindow() { Detach(); }
    SubclassedWindow(const SubclassedWindow&) = delete;
    SubclassedWindow& operator=(const SubclassedWindow&) = delete;

    // Subclasses the control id of parent; returns false when there is none.
    bool Attach(HWND parent, int id);
    bool Attach(HWND window);
    void Detach();

    HWND Handle() const { return window_; }
    bool IsAttached() const { return window_ != nullptr; }
    void Invalidate() const;

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefaultProc(message, wParam, lParam);
    }
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);

    HWND window_ = nullptr;
};

} // namespace rovik
