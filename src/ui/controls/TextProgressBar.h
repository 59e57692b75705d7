#pragma once

#include "ui/controls/TextCtrl.h"

namespace rovik {

// A progress bar with a shaded fill and a centred text over it.
class TextProgressBar : public TextCtrl {
public:
    void SetRange(int minimum, int maximum);
    void SetPosition(int position);
    void SetFillColour(Colour colour);
    void SetText(const std::wstring& text);
    int Position() const { return position_; }
    Colour FillColour() const { return fill_; }

protected:
    void Draw(HDC dc, const RECT& client) override;
    // Also answers the progress bar's own queries (position, range, bar colour).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Colour textColour_ = 0x000000;
    Colour fill_ = 0x00FF00;
    Colour rest_ = 0xFFFFFF;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
};

} // namespace rovik
