#pragma once

#include "ui/controls/DoubleBufferedCtrl.h"

namespace rovik {

// Counts seconds down to zero, green while running and grey when stopped;
// disabling it stops and clears the count.
class CountdownLabel : public DoubleBufferedCtrl {
public:
    void Start(unsigned seconds);
    unsigned Count() const { return count_; }

protected:
    void Draw(HDC dc, const RECT& client) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    unsigned count_ = 0;
};

} // namespace rovik
