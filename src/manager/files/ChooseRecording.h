#pragma once

// The main window's choice of a recording for the file workflows (MP3,
// signing, integrity): an open-file dialog over the sound files that starts in
// the folder of the last choice and remembers the new one.

#include <windows.h>

#include <string>

namespace rovik {

// The chosen recording's path; empty when the user cancelled. defaultExtension
// may be nullptr.
std::wstring ChooseRecording(HWND owner, const wchar_t* title, const wchar_t* defaultExtension);

} // namespace rovik
