#pragma once

// Small owners for GDI objects, so that every select is undone and every object
// deleted on every path out of a painting function, exceptions included.

#include <windows.h>

#include <utility>

namespace rovik {

// Owns a pen, brush, font or bitmap and deletes it at the end of the scope. Must
// not be selected into a DC any longer by then: declare it before its SelectedObject.
template <typename Handle> class GdiObject {
public:
    explicit GdiObject(Handle handle = nullptr) : handle_(handle) {}
    ~GdiObject() {
        if (handle_) {
            DeleteObject(handle_);
        }
    }
    GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    GdiObject& operator=(GdiObject&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    Handle handle_;
};

using OwnedPen = GdiObject<HPEN>;
using OwnedBrush = GdiObject<HBRUSH>;
using OwnedFont = GdiObject<HFONT>;
using OwnedBitmap = GdiObject<HBITMAP>;

// Selects an object into a DC for the scope and puts the previous one back.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object)
        : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    ~SelectedObject() {
        if (previous_) {
            SelectObject(dc_, previous_);
        }
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// A memory DC compatible with a target DC, holding a bitmap of the given size.
class MemoryCanvas {
public:
    MemoryCanvas(HDC target, int width, int height)
        : dc_(CreateCompatibleDC(target)), bitmap_(CreateCompatibleBitmap(target, width, height)),
          selected_(dc_, bitmap_.Get()) {}
    ~MemoryCanvas() = default;
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    HDC Dc() const { return dc_.Get(); }
    bool IsReady() const { return dc_.Get() && bitmap_; }

private:
    struct DcOwner {
        explicit DcOwner(HDC dc) : dc(dc) {}
        ~DcOwner() {
            if (dc) {
                DeleteDC(dc);
            }
        }
        DcOwner(const DcOwner&) = delete;
        DcOwner& operator=(const DcOwner&) = delete;
        HDC Get() const { return dc; }
        operator HDC() const { return dc; }
        HDC dc;
    };
    // Destroyed in reverse: the bitmap is deselected, then deleted, then the DC.
    DcOwner dc_;
    OwnedBitmap bitmap_;
    SelectedObject selected_;
};

} // namespace rovik
