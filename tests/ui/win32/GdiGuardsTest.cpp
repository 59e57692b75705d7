// The GDI owners: what a painting function selects is put back and what it made
// is deleted, on every way out of its scope.

#include "ui/GdiGuards.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace rovik {
namespace {

TEST(GdiGuards, SelectionIsUndoneAndObjectsDeletedEvenWhenAScopeThrows) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(dc, nullptr);
    // The pen a fresh memory DC starts with, which the guard must restore.
    HGDIOBJ stockPen = GetCurrentObject(dc, OBJ_PEN);
    HPEN made = nullptr;
    try {
        OwnedPen pen(CreatePen(PS_SOLID, 3, RGB(1, 2, 3)));
        made = pen.Get();
        // Declared after the pen, so it is destroyed first and the pen is deselected before its
        // owner deletes it.
        SelectedObject selected(dc, pen.Get());
        EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), made);
        // Leaving the scope by an exception runs both destructors during unwinding.
        throw std::runtime_error("a failed step");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), stockPen);
    // GetObjectType returns 0 for a handle that is no longer a live GDI object.
    EXPECT_EQ(GetObjectType(made), 0u) << "the pen outlived its owner";
    DeleteDC(dc);
}

TEST(GdiGuards, MemoryCanvasHoldsABitmapOfItsSizeAndGivesItBack) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ bitmap = nullptr;
    HDC memory = nullptr;
    {
        MemoryCanvas canvas(screen, 37, 11);
        ASSERT_TRUE(canvas.IsReady());
        memory = canvas.Dc();
        bitmap = GetCurrentObject(memory, OBJ_BITMAP);
        BITMAP info{};
        ASSERT_NE(GetObjectW(bitmap, sizeof(info), &info), 0);
        EXPECT_EQ(info.bmWidth, 37);
        EXPECT_EQ(info.bmHeight, 11);
    }
    ReleaseDC(nullptr, screen);
    // Once the canvas's scope ends, its bitmap and its DC are both gone.
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_EQ(GetObjectType(memory), 0u);
}

} // namespace
} // namespace rovik
