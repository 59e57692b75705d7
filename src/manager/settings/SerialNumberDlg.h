#pragma once

// The service menu's serial number dialog, "Серийный номер": shows the
// recorder's number and writes a new one on OK.

#include <windows.h>

namespace rovik {

class RecorderLink;

// True when a new serial number was written (the link holds it then).
bool ShowSerialNumberDialog(HWND owner, RecorderLink& link);

} // namespace rovik
