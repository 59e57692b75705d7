#pragma once

#include "ui/controls/DoubleBufferedCtrl.h"

namespace rovik {

// A trackbar painted by hand: a sunken track and a push-button thumb, driven by
// the mouse, the keys and the wheel, telling its owner through WM_HSCROLL or
// WM_VSCROLL as a trackbar does.
class TrackSlider : public DoubleBufferedCtrl {
public:
    void SetRange(int minimum, int maximum);
    // Clamps to the range; true when the position changed.
    bool SetPosition(int position);
    void SetSteps(int line, int page);
    int Position() const { return position_; }
    // The track in this control's client coordinates.
    RECT TrackRect() const;

    // Scroll codes sent to the owner.
    static constexpr WORD CodeDragging = 5; // SB_THUMBTRACK
    static constexpr WORD CodeReleased = 4; // SB_THUMBPOSITION

protected:
    void Draw(HDC dc, const RECT& client) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool Vertical() const;
    RECT ThumbRect() const;
    // The thumb less its frame: where the focus caret stands.
    RECT CaretRect() const;
    void Notify(WORD code) const;
    void PlaceCaret() const;
    bool SetFromPoint(int x, int y);
    bool OnKey(WPARAM key);

    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int line_ = 1;
    int page_ = 10;
};

} // namespace rovik
