#pragma once

// The service menu's debug text: read from the recorder, then shown in the
// dialog "Отладочная информация".

#include <windows.h>

namespace rovik {

class RecorderLink;

// Reads the recorder's debug text and shows it; a failed read is shown instead.
void ShowDebugInfo(HWND owner, RecorderLink& link);

} // namespace rovik
