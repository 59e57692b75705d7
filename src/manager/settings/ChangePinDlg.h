#pragma once

// The change-PIN dialog: the current PIN, the new one twice.

#include <windows.h>

namespace rovik {

class RecorderLink;

void ShowChangePinDialog(HWND owner, RecorderLink& link);

} // namespace rovik
