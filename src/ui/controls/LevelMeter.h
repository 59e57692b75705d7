#pragma once

#include "ui/controls/DoubleBufferedCtrl.h"

namespace rovik {

// A segmented level meter (a progress bar's place, vertical with PBS_VERTICAL):
// segments up to the value, turning over above the marker.
class LevelMeter : public DoubleBufferedCtrl {
public:
    void SetRange(int minimum, int maximum);
    void SetValue(int value);
    void SetMarker(int marker);
    void SetColours(Colour background, Colour normal, Colour over);

protected:
    void Draw(HDC dc, const RECT& client) override;
    // Answers the progress bar's position query with the value, so readers see what is drawn.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    MeterLook look_;

private:
    int Clamp(int v) const;
};

} // namespace rovik
