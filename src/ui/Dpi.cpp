#include "ui/Dpi.h"

namespace rovik {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);

// Present from Windows 10 (1607); looked up once so that older systems still start.
GetDpiForWindowFunction DpiForWindowFunction() {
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
    if (GetDpiForWindowFunction function = DpiForWindowFunction(); function && window) {
        if (UINT dpi = function(window); dpi != 0) {
            return dpi;
        }
    }
    HDC dc = GetDC(window);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) {
        ReleaseDC(window, dc);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : static_cast<UINT>(DefaultDpi);
}

OwnedIcon LoadIconForDpi(HINSTANCE module, int id, int logicalSize, UINT dpi) {
    int size = ScaleForDpi(logicalSize, static_cast<int>(dpi));
    return OwnedIcon(static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

void WindowIcons::Apply(HWND window, HINSTANCE module, int id) {
    UINT dpi = WindowDpi(window);
    OwnedIcon large = LoadIconForDpi(module, id, LargeIconSize, dpi);
    OwnedIcon small = LoadIconForDpi(module, id, SmallIconSize, dpi);
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large.Get()));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
    // The window now shows the new icons; the old ones go at the end of this scope.
    large_ = std::move(large);
    small_ = std::move(small);
}

ImageList CreateImageListForDpi(UINT dpi, int logicalSize) {
    int size = ScaleForDpi(logicalSize, static_cast<int>(dpi));
    return ImageList(ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 8, 8));
}

} // namespace rovik
