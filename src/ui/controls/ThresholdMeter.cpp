/*
 * Paints the base level meter, then a thin strip across its vertical middle: a frame in the
 * background colour, the over colour inside it, and the normal colour from the left edge up to the
 * marker's share of the range. A disabled meter shows only the base drawing.
 */
#include "ui/controls/ThresholdMeter.h"

namespace rovik {

void ThresholdMeter::Draw(HDC dc, const RECT& client) {
    LevelMeter::Draw(dc, client);
    if (!IsEnabled()) {
        return;
    }
    int h = client.bottom - client.top;
    int half = Scaled(2);
    // The strip is 4 scaled pixels high and centred on the middle row.
    RECT strip{client.left, h / 2 - half, client.right, h / 2 + half};
    FillSolid(dc, strip, look_.background);
    int frame = Scaled(1);
    InflateRect(&strip, -frame, -frame);
    FillSolid(dc, strip, look_.over);
    RECT lit = strip;
    // Example: range 0..100, marker 25 and an inner strip 200 wide give 50 lit pixels.
    lit.right = strip.left + MulDiv32(look_.marker - look_.minimum, strip.right - strip.left,
                                      look_.maximum - look_.minimum);
    FillSolid(dc, lit, look_.normal);
}

} // namespace rovik
