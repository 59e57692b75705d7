#pragma once

// The About box: the program's name, its version from the exe's own version
// resource, and a link to the maker's site.

#include "ui/Dialog.h"

namespace rovik {

// The maker's site that the About box's link opens.
inline constexpr const wchar_t* MakerSiteAddress = L"https://www.vorlent-labs.example/";

class AboutDlg : public Dialog {
public:
    AboutDlg();

protected:
    bool OnInitDialog() override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
};

} // namespace rovik
