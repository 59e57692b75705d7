#pragma once

// The integrity timeline: the whole data length of a recording as one bar,
// intact stretches and gaps in their own colours, ring seams marked, the times
// at both ends beneath. A click on a stretch tells the parent through
// WM_COMMAND with StretchClicked; ClickedStretch() then names it.

#include "ui/TimelineGeometry.h"
#include "ui/controls/DoubleBufferedCtrl.h"

#include <string>
#include <vector>

namespace rovik {

class TimelineStrip : public DoubleBufferedCtrl {
public:
    // The notification code of a click on a stretch.
    static constexpr WORD StretchClicked = 0x0100;

    static constexpr Colour IntactColour = MakeColour(88, 178, 88);
    static constexpr Colour MissingColour = MakeColour(214, 64, 56);
    static constexpr Colour RingGapColour = MakeColour(232, 184, 64);
    static constexpr Colour EmptyColour = MakeColour(224, 224, 224);
    static constexpr Colour SeamColour = MakeColour(32, 64, 192);
    static constexpr Colour SelectionColour = MakeColour(0, 0, 0);

    // The total length and the times at both ends; no stretches yet.
    void SetExtent(std::uint32_t total, const std::wstring& startText, const std::wstring& endText);
    // The stretches (in data order) and the ring seams, data positions.
    void SetStretches(std::vector<TimelineStretch> stretches, std::vector<std::uint32_t> seams);
    // Frames the stretch (-1: none).
    void Select(int index);
    int ClickedStretch() const { return clicked_; }

protected:
    void Draw(HDC dc, const RECT& client) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    TimelineMetrics Metrics() const;
    void DrawSelection(HDC dc, const std::vector<Box>& boxes, int width) const;

    std::uint32_t total_ = 0;
    std::wstring startText_;
    std::wstring endText_;
    std::vector<TimelineStretch> stretches_;
    std::vector<std::uint32_t> seams_;
    int selected_ = -1;
    int clicked_ = -1;
};

} // namespace rovik
