#pragma once

// The base of the painted controls. Each takes over a control placed by a dialog
// template (a static text, progress bar or trackbar) and does all its painting
// through a memory bitmap; messages a control does not handle reach the original
// control's window procedure. Fixed lengths are given at 96 DPI and drawn at the
// window's DPI through Scaled.

#include "ui/ControlGeometry.h"
#include "ui/SubclassedWindow.h"

#include <windows.h>

namespace rovik {

class DoubleBufferedCtrl : public SubclassedWindow {
protected:
    // Paints the whole client rectangle into dc.
    virtual void Draw(HDC dc, const RECT& client) = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsEnabled() const { return Handle() && IsWindowEnabled(Handle()); }
    // The control's own font (the dialog's), or the GUI font when it has none.
    HFONT OwnFont() const;
    // A length given at 96 DPI, at this control's DPI.
    int Scaled(int length) const;
    int Dpi() const;
};

// Fills rect with a solid colour.
void FillSolid(HDC dc, const RECT& rect, Colour colour);

inline RECT ToRect(const Box& box) {
    return RECT{box.left, box.top, box.right, box.bottom};
}

// Labels keep this margin (at 96 DPI) between their edge and their text.
constexpr int TextMargin = 3;

} // namespace rovik
