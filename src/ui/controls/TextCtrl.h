#pragma once

// A painted control that shows a text: keeps it itself and answers the window
// text messages with it, so that readers see what is drawn.

#include "ui/controls/DoubleBufferedCtrl.h"

#include <string>

namespace rovik {

class TextCtrl : public DoubleBufferedCtrl {
public:
    const std::wstring& Text() const { return text_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::wstring text_;
};

} // namespace rovik
