#pragma once

// Painted controls. Each takes over a control placed by a dialog template
// (a static text, progress bar or trackbar) and does all its painting through
// a memory bitmap; messages a control does not handle reach the original
// control's window procedure.

#include "ui/ControlGeometry.h"
#include "ui/SubclassedWindow.h"

#include <windows.h>

#include <string>
#include <vector>

namespace rovik {

class DoubleBufferedCtrl : public SubclassedWindow {
protected:
    // Paints the whole client rectangle into dc.
    virtual void Draw(HDC dc, const RECT& client) = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsEnabled() const { return Handle() && IsWindowEnabled(Handle()); }
    // Selects the control's own font into dc; returns the previous one.
    HGDIOBJ SelectOwnFont(HDC dc) const;
};

class TextCtrl : public DoubleBufferedCtrl {
public:
    const std::wstring& Text() const { return text_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::wstring text_;
};

class TextLabel : public TextCtrl {
public:
    static constexpr UINT LeftFlags =
        DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOCLIP | DT_NOPREFIX;
    static constexpr UINT CentredFlags =
        DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;

    void SetFlags(UINT flags) { flags_ = flags; }
    void SetText(const wchar_t* format, ...);

protected:
    void Draw(HDC dc, const RECT& client) override;

private:
    UINT flags_ = LeftFlags;
};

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

class LevelMeter : public DoubleBufferedCtrl {
public:
    void SetRange(int minimum, int maximum);
    void SetValue(int value);
    void SetMarker(int marker);
    void SetColours(Colour background, Colour normal, Colour over);

protected:
    void Draw(HDC dc, const RECT& client) override;
    MeterLook look_;

private:
    int Clamp(int v) const;
};

class ThresholdMeter : public LevelMeter {
protected:
    void Draw(HDC dc, const RECT& client) override;
};

class TrackSlider;

struct ScaleMark {
    int position = 0;
    const wchar_t* label = nullptr;
};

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

// Moves and sizes a dialog's controls with the dialog by fixed percentages.
class LayoutResizer {
public:
    void Init(HWND parent);
    void Add(int id, int moveX, int moveY, int growX, int growY);
    void AddSizeGrip();
    void Apply() const;
    void Limit(MINMAXINFO& info) const;
    void Clear() { items_.clear(); }

private:
    struct ResizeItem {
        HWND window = nullptr;
        ResizeRule rule;
    };
    void AddWindow(HWND window, int moveX, int moveY, int growX, int growY);

    HWND parent_ = nullptr;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    int windowWidth_ = 0;
    int windowHeight_ = 0;
    std::vector<ResizeItem> items_; // newest first
};

} // namespace rovik
