#pragma once

#include "ui/controls/LevelMeter.h"

namespace rovik {

// A level meter with a strip across its middle that shows where the marker lies.
class ThresholdMeter : public LevelMeter {
protected:
    void Draw(HDC dc, const RECT& client) override;
};

} // namespace rovik
