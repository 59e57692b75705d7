#pragma once

// The three key workflows of the main window's group "Ключи": the public key
// out to a file, the whole key pair out under a password, and a key pair in
// from such a file (it replaces the user's pair). Each shows its own messages.

#include <windows.h>

namespace rovik {

void ExportPublicKeyFile(HWND owner);
void ExportPrivateKeyFile(HWND owner);
void ImportPrivateKeyFile(HWND owner);

} // namespace rovik
