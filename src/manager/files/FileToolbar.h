#pragma once

// The file manager's toolbar: created at run time with the eight images of
// bitmap 142; its buttons send the commands of the context menu.

#include "recordings/FileManagerRules.h"
#include "ui/Dpi.h"

#include <windows.h>

#include <commctrl.h>

#include <functional>

namespace rovik {

class FileToolbar {
public:
    FileToolbar() = default;
    FileToolbar(const FileToolbar&) = delete;
    FileToolbar& operator=(const FileToolbar&) = delete;

    // Creates the toolbar with its top-left corner at (x, y) of the parent's
    // client area; returns its size (up to the last button's right and bottom edges).
    SIZE Create(HWND parent, int x, int y);
    // Disables the selection buttons, then enables those the rule allows.
    void Enable(const std::function<bool(FileCommand)>& allowed);
    HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
    ImageList images_;
};

} // namespace rovik
