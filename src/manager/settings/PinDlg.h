#pragma once

// The PIN entry dialog shown before the main window works with a recorder that
// has a PIN.

#include <windows.h>

namespace rovik {

class RecorderLink;

// Asks for the recorder's PIN until the recorder accepts one; true when it did,
// false when the user closed the dialog.
bool ShowPinDialog(HWND owner, RecorderLink& link);

} // namespace rovik
