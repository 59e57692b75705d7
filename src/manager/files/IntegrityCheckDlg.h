#pragma once

// The integrity check of one recording: its watermark scanned on a worker
// thread while the window shows how far it has got, then the intact fragments
// and the labelled gaps as a timeline and a table.

#include <windows.h>

#include <string>

namespace rovik {

// Checks the recording at path in a modal window over owner. A file that
// cannot be checked is refused with a warning before any window opens.
void ShowIntegrityCheckDialog(HWND owner, const std::wstring& path);

} // namespace rovik
