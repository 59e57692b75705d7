/*
 * Gives the painted controls flicker-free drawing. WM_PAINT runs the subclass's Draw into an
 * off-screen MemoryCanvas the size of the client, then copies it to the screen in one BitBlt.
 * WM_PRINTCLIENT draws straight into the caller's DC, and background erasing is suppressed. The
 * font and DPI helpers let each Draw use the dialog's font and 96-DPI lengths scaled to the
 * control's DPI.
 */
#include "ui/controls/DoubleBufferedCtrl.h"

#include "ui/Dpi.h"
#include "ui/GdiGuards.h"

namespace rovik {

void FillSolid(HDC dc, const RECT& rect, Colour colour) {
    OwnedBrush brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, brush.Get());
}

HFONT DoubleBufferedCtrl::OwnFont() const {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0));
    // WM_GETFONT yields null when no font was set, so the stock GUI font stands in.
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int DoubleBufferedCtrl::Dpi() const {
    return Handle() ? static_cast<int>(WindowDpi(Handle())) : DefaultDpi;
}

int DoubleBufferedCtrl::Scaled(int length) const {
    return ScaleForDpi(length, Dpi());
}

LRESULT DoubleBufferedCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Handle(), &paint);
        RECT client;
        GetClientRect(Handle(), &client);
        int width = client.right - client.left;
        int height = client.bottom - client.top;
        // A zero-sized client still pairs BeginPaint with EndPaint, so the update region is
        // validated, but nothing is drawn.
        if (width > 0 && height > 0) {
            MemoryCanvas canvas(dc, width, height);
            if (canvas.IsReady()) {
                Draw(canvas.Dc(), client);
                BitBlt(dc, 0, 0, width, height, canvas.Dc(), 0, 0, SRCCOPY);
            }
        }
        EndPaint(Handle(), &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(Handle(), &client);
        Draw(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_ERASEBKGND:
        // Reports the background as erased, so the class brush never flashes before the buffered
        // copy.
        return 1;
    case WM_ENABLE:
        // Draw paints differently when disabled, so the whole client is invalidated, without
        // erasing.
        InvalidateRect(Handle(), nullptr, FALSE);
        return DefaultProc(message, wParam, lParam);
    default:
        return DefaultProc(message, wParam, lParam);
    }
}

} // namespace rovik
