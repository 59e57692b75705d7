#pragma once

// The timer setup dialog: edits one timer (on, priority, repeat, start, duration,
// period) and hands it back on OK once its lengths are sound.

#include "device/TimerRecord.h"

#include <windows.h>

namespace rovik {

class RecorderLink;

// Edits timer; true (and timer changed) when the user pressed OK. The link gives
// the recorder's current time for the "recorder time" button.
bool ShowTimerSetupDialog(HWND owner, const RecorderLink& link, TimerRecord& timer);

} // namespace rovik
