#pragma once

// The firmware update's progress window, "Обновление прошивки": the transfer
// runs on a worker while the window shows how far it got. The window has no
// buttons and ignores Escape and the close command: a transfer stopped half way
// leaves a recorder that may not start.

#include <windows.h>

#include <string>

namespace rovik {

class RecorderLink;

// Checks the image at path first (throws on a file that is no firmware image,
// before anything is sent), then writes it into the recorder and reads every
// block back under the window. A failed transfer's message is shown here.
// True when the recorder holds exactly the image.
bool RunFirmwareUpdate(HWND owner, RecorderLink& link, const std::wstring& path);

} // namespace rovik
