/*
 * Sizes window icons, image lists and image strips for a DPI. WindowDpi finds the DPI with
 * GetDpiForWindow when the system has it and falls back to the device context. The loaders scale a
 * logical size, given at 96 DPI, with ScaleForDpi. LoadImageStripForDpi cuts a 32-bit bitmap of
 * square frames side by side into frames, resizes each with ScaleImage and adds it to a list of
 * that size. WindowIcons keeps the icons it sets so they live as long as the window shows them.
 */
#include "ui/Dpi.h"

#include "ui/GdiGuards.h"

#include <algorithm>
#include <cstdlib>

namespace rovik {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

// Present from Windows 10 (1607); looked up once so that older systems still start.
GetDpiForWindowFunction DpiForWindowFunction() {
    // The static is initialised once, on the first call, even when several threads make it.
    static const GetDpiForWindowFunction function = [] {
        HMODULE user = GetModuleHandleW(L"user32.dll");
        return user ? reinterpret_cast<GetDpiForWindowFunction>(
                          reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")))
                    : nullptr;
    }();
    return function;
}

} // namespace

UINT WindowDpi(HWND window) {
    // A null window or a zero answer falls through to the device-context path.
    if (GetDpiForWindowFunction function = DpiForWindowFunction(); function && window) {
        if (UINT dpi = function(window); dpi != 0) {
            return dpi;
        }
    }
    // A null window gets the screen's device context; a failed query ends at 96.
    HDC dc = GetDC(window);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) {
        ReleaseDC(window, dc);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : static_cast<UINT>(DefaultDpi);
}

OwnedIcon LoadIconForDpi(HINSTANCE module, int id, int logicalSize, UINT dpi) {
    // The icon is requested at the scaled size, for example 16 becomes 24 at 144 DPI.
    int size = ScaleForDpi(logicalSize, static_cast<int>(dpi));
    return OwnedIcon(static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

void WindowIcons::Apply(HWND window, HINSTANCE module, int id) {
    UINT dpi = WindowDpi(window);
    OwnedIcon large = LoadIconForDpi(module, id, LargeIconSize, dpi);
    OwnedIcon small = LoadIconForDpi(module, id, SmallIconSize, dpi);
    // The window does not destroy icons given by WM_SETICON, so the members keep them for as long
    // as they are shown.
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large.Get()));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
    // The window now shows the new icons; the old ones go at the end of this scope.
    large_ = std::move(large);
    small_ = std::move(small);
}

ImageList CreateImageListForDpi(UINT dpi, int logicalSize) {
    int size = ScaleForDpi(logicalSize, static_cast<int>(dpi));
    // Images are square and 32-bit with a mask; the list starts with room for 8 and grows by 8.
    return ImageList(ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 8, 8));
}

namespace {

// The pixels of a 32-bit bitmap resource, top row first; empty when it is not 32-bit.
Image32 LoadBitmapPixels(HINSTANCE module, int bitmapId) {
    OwnedBitmap bitmap(static_cast<HBITMAP>(
        LoadImageW(module, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    DIBSECTION section{};
    // GetObjectW fills the whole DIBSECTION only for a DIB section; any other size, depth or
    // missing bits gives an empty image.
    if (!bitmap || GetObjectW(bitmap.Get(), sizeof(section), &section) != sizeof(section) ||
        section.dsBm.bmBitsPixel != 32 || !section.dsBm.bmBits) {
        return {};
    }
    Image32 image{section.dsBm.bmWidth, std::abs(section.dsBm.bmHeight), {}};
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    // A positive stored height means the last row comes first in memory. With height 16, output
    // row 0 is read from stored row 15; bmWidthBytes steps from one stored row to the next.
    const bool bottomUp = section.dsBmih.biHeight > 0;
    const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
    for (int y = 0; y < image.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            bits + static_cast<std::size_t>(bottomUp ? image.height - 1 - y : y) *
                       section.dsBm.bmWidthBytes);
        std::copy(row, row + image.width,
                  image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
    }
    return image;
}

// A top-down 32-bit DIB section holding the image.
OwnedBitmap MakeBitmap(const Image32& image) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width;
    // A negative height makes the section top-down, so rows copy in order. 32-bit rows have no
    // padding, so one copy fills the whole image.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    OwnedBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap && bits) {
        std::copy(image.pixels.begin(), image.pixels.end(), static_cast<std::uint32_t*>(bits));
    }
    return bitmap;
}

} // namespace

ImageList LoadImageStripForDpi(HINSTANCE module, int bitmapId, UINT dpi, int logicalSize) {
    const Image32 strip = LoadBitmapPixels(module, bitmapId);
    // A strip must be at least one frame wide; frames are as wide as the strip is tall.
    if (strip.height <= 0 || strip.width < strip.height) {
        return ImageList();
    }
    // Columns left over after the last whole frame are ignored; an 80 x 16 strip gives 5 frames.
    const int count = strip.width / strip.height;
    const int size = ScaleForDpi(logicalSize, static_cast<int>(dpi));
    // The list is made with the same scaled size as the frames, so every added bitmap fits it; the
    // loop stops if the list could not be created.
    ImageList list = CreateImageListForDpi(dpi, logicalSize);
    for (int i = 0; i < count && list.Get(); ++i) {
        Image32 one{strip.height, strip.height, {}};
        one.pixels.reserve(static_cast<std::size_t>(one.width) * one.height);
        for (int y = 0; y < one.height; ++y) {
            const auto row =
                strip.pixels.begin() + static_cast<std::ptrdiff_t>(y) * strip.width + i * one.width;
            one.pixels.insert(one.pixels.end(), row, row + one.width);
        }
        // Each frame is resized from its stored size to the DPI's size, 16 to 24 at 144 DPI,
        // before it is turned into a bitmap.
        const OwnedBitmap bitmap = MakeBitmap(ScaleImage(one, size, size));
        ImageList_Add(list.Get(), bitmap.Get(), nullptr);
    }
    return list;
}

} // namespace rovik
