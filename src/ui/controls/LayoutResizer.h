#pragma once

#include "ui/ControlGeometry.h"

#include <windows.h>

#include <vector>

namespace rovik {

// Moves and sizes a dialog's controls with the dialog by fixed percentages. The
// sizes taken at Init follow the dialog when it moves to a screen of another DPI.
class LayoutResizer {
public:
    void Init(HWND parent);
    void Add(int id, int moveX, int moveY, int growX, int growY);
    void AddSizeGrip();
    void Apply() const;
    void Limit(MINMAXINFO& info) const;
    void Clear() { items_.clear(); }

private:
    struct ResizeItem {
        HWND window = nullptr;
        ResizeRule rule;
    };
    void AddWindow(HWND window, int moveX, int moveY, int growX, int growY);
    // A length taken at Init's DPI, at the dialog's DPI now.
    int AtCurrentDpi(int length) const;

    HWND parent_ = nullptr;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    int dpi_ = DefaultDpi;
    std::vector<ResizeItem> items_; // newest first
};

} // namespace rovik
