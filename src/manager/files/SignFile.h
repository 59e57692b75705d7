#pragma once

// Signing one recording chosen in the main window: the user names the
// signature file, the recording is hashed with progress and the signature
// written; a failed write lets the user choose another name.

#include <windows.h>

#include <string>

namespace rovik {

void SignOneFile(HWND owner, const std::wstring& path);

} // namespace rovik
