#pragma once

// The About box: the program's name, its version from the exe's own version
// resource, and a link to the maker's site.

#include <windows.h>

namespace rovik {

// The maker's site that the About box's link opens.
inline constexpr const wchar_t* MakerSiteAddress = L"https://www.vorlent-labs.example/";

void ShowAboutDialog(HWND owner);

} // namespace rovik
