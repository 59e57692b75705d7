#pragma once

// The recording settings workflow: reads the recorder's settings, applies gain,
// sources, encoding and sample rate while the window is open so the meters show
// their effect, and on OK commits acoustic start, ring, auto detect and
// watermarks; Cancel puts the live settings back.

#include <windows.h>

namespace rovik {

class RecorderLink;

void ShowRecordSetupDialog(HWND owner, RecorderLink& link);

} // namespace rovik
