#pragma once

// Sizes at the screen's DPI. The program declares itself per-monitor aware, so
// the system no longer stretches its windows; every length drawn by hand is
// given at 96 DPI (100 %) and scaled here to the DPI of the window it is drawn in.

#include "ui/ControlGeometry.h"

#include <windows.h>

#include <commctrl.h>

#include <utility>

namespace rovik {

// The window's DPI: its monitor's on Windows 10 and later, else the screen's.
UINT WindowDpi(HWND window);

// A length given at 96 DPI, at the window's DPI.
inline int ScaleToWindow(HWND window, int length) {
    return ScaleForDpi(length, static_cast<int>(WindowDpi(window)));
}

// The logical sizes of a window's icons at 96 DPI.
constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;

// Owns an icon loaded at a given size.
class OwnedIcon {
public:
    explicit OwnedIcon(HICON icon = nullptr) : icon_(icon) {}
    ~OwnedIcon() {
        if (icon_) {
            DestroyIcon(icon_);
        }
    }
    OwnedIcon(OwnedIcon&& other) noexcept : icon_(std::exchange(other.icon_, nullptr)) {}
    OwnedIcon& operator=(OwnedIcon&& other) noexcept {
        std::swap(icon_, other.icon_);
        return *this;
    }
    OwnedIcon(const OwnedIcon&) = delete;
    OwnedIcon& operator=(const OwnedIcon&) = delete;
    HICON Get() const { return icon_; }

private:
    HICON icon_;
};

// An icon resource at the pixel size of logicalSize at the DPI; the resource's
// nearest image is scaled when it has none of that size.
OwnedIcon LoadIconForDpi(HINSTANCE module, int id, int logicalSize, UINT dpi);

// A window's title-bar and task-switch icons at the window's DPI. Keeps the icons
// for as long as the window shows them; Apply again after the DPI changed.
class WindowIcons {
public:
    void Apply(HWND window, HINSTANCE module, int id);

private:
    OwnedIcon large_;
    OwnedIcon small_;
};

// Owns an image list; a control that takes the list over (a list view without
// LVS_SHAREIMAGELISTS) gets it through Release.
class ImageList {
public:
    explicit ImageList(HIMAGELIST list = nullptr) : list_(list) {}
    ~ImageList() {
        if (list_) {
            ImageList_Destroy(list_);
        }
    }
    ImageList(ImageList&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
    ImageList& operator=(ImageList&& other) noexcept {
        std::swap(list_, other.list_);
        return *this;
    }
    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;
    HIMAGELIST Get() const { return list_; }
    HIMAGELIST Release() { return std::exchange(list_, nullptr); }

private:
    HIMAGELIST list_;
};

// An empty 32-bit image list with a mask for images of logicalSize (at 96 DPI)
// square at the DPI: what toolbars and list views of a window at that DPI show.
ImageList CreateImageListForDpi(UINT dpi, int logicalSize = SmallIconSize);

// An image list of the square images of a 32-bit bitmap resource with alpha,
// laid side by side at logicalSize (at 96 DPI), each scaled to the DPI's size.
// Empty when the resource is missing or not 32-bit.
ImageList LoadImageStripForDpi(HINSTANCE module, int bitmapId, UINT dpi,
                               int logicalSize = SmallIconSize);

} // namespace rovik
