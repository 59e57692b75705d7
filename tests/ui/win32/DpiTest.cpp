// Images made for a DPI: the toolbar's and lists' image lists and the icons.

#include "ui/Dpi.h"

#include <gtest/gtest.h>

namespace rovik {
namespace {

TEST(Dpi, ImageListsHaveTheDpisPixelSize) {
    struct Case {
        UINT dpi;
        int logical;
        int pixels;
    };
    // Pixels are the logical size scaled by dpi over 96, e.g. 16 at 144 gives 16 * 144 / 96 = 24.
    const Case cases[] = {{96, 16, 16}, {120, 16, 20}, {144, 16, 24}, {192, 16, 32}, {144, 32, 48}};
    for (const Case& c : cases) {
        ImageList list = CreateImageListForDpi(c.dpi, c.logical);
        ASSERT_NE(list.Get(), nullptr);
        int cx = 0;
        int cy = 0;
        ASSERT_TRUE(ImageList_GetIconSize(list.Get(), &cx, &cy));
        EXPECT_EQ(cx, c.pixels) << c.dpi;
        EXPECT_EQ(cy, c.pixels) << c.dpi;
    }
}

TEST(Dpi, AWindowsDpiIsTheScreensWhereNoMonitorSaysOtherwise) {
    // A popup without WS_VISIBLE is never shown; it only gives WindowDpi a window to ask about.
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr);
    HDC screen = GetDC(nullptr);
    // The screen DC's vertical DPI is the value the test expects WindowDpi and ScaleToWindow to
    // follow.
    int screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(static_cast<int>(WindowDpi(window)), screenDpi);
    EXPECT_EQ(ScaleToWindow(window, 16), ScaleForDpi(16, screenDpi));
    DestroyWindow(window);
}

} // namespace
} // namespace rovik
