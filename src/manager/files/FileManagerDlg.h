#pragma once

// The file manager (dialog 141): one folder at a time in a list whose recording
// details are read on a timer after the rows are shown, sorted by any column,
// with the commands on the selection from a toolbar and a context menu.

#include <windows.h>

namespace rovik {

// Runs the file manager modally over owner.
void ShowFileManagerDialog(HWND owner);

} // namespace rovik
