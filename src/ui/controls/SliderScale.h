#pragma once

#include "ui/controls/DoubleBufferedCtrl.h"

namespace rovik {

class TrackSlider;

struct ScaleMark {
    int position = 0;
    const wchar_t* label = nullptr;
};

// Ticks and labels beside a TrackSlider, lined up with its track.
class SliderScale : public DoubleBufferedCtrl {
public:
    // The table belongs to the caller and must outlive the scale.
    void Bind(const TrackSlider* slider, const ScaleMark* marks, int count, bool ticksAtBottom);

protected:
    void Draw(HDC dc, const RECT& client) override;

private:
    const TrackSlider* slider_ = nullptr;
    const ScaleMark* marks_ = nullptr;
    int count_ = 0;
    bool ticksAtBottom_ = false;
};

} // namespace rovik
