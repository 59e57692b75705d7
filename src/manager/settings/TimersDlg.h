#pragma once

// The timers workflow: reads the recorder's five timers, lists them with their
// state and next switch-on as the recorder's clock runs, edits one at a time in
// the timer setup dialog and writes back, on OK, the timers that changed.

#include <windows.h>

namespace rovik {

class RecorderLink;

void ShowTimersDialog(HWND owner, RecorderLink& link);

} // namespace rovik
