#pragma once

#include "ui/controls/TextCtrl.h"

namespace rovik {

// A static text painted without flicker; greyed and embossed when disabled.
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

} // namespace rovik
