#pragma once

// The main window's firmware update: the choice of the image, the transfer
// under its progress window, and the outcome.

#include <windows.h>

namespace rovik {

class RecorderLink;

// The file dialogs' filter for firmware images, read or written.
inline constexpr wchar_t FirmwareFileFilter[] =
    L"Файлы прошивки (*.bin)|*.bin|Все файлы (*.*)|*.*|";

void UpdateFirmware(HWND owner, RecorderLink& link);

} // namespace rovik
