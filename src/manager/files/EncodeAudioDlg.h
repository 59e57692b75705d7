#pragma once

// The MP3 conversion of a recording: what the recording is, the bit rate with
// the size it gives, where the MP3 goes, and any number of conversions until
// the user closes the dialog.

#include <windows.h>

#include <string>

namespace rovik {

// Opens the conversion dialog over owner for the recording at path. A file the
// conversion cannot read is refused with a warning before any window opens.
void ShowEncodeAudioDialog(HWND owner, const std::wstring& path);

} // namespace rovik
