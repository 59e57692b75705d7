#pragma once

// The main window's firmware update: the choice of the image, the transfer
// under its progress window, and the outcome.

#include <windows.h>

namespace rovik {

class RecorderLink;

void UpdateFirmware(HWND owner, RecorderLink& link);

} // namespace rovik
