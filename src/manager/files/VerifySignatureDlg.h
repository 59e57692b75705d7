#pragma once

// Checking a file against its detached signature and the signer's public key
// file. The dialog stays open for further checks; its three fields come back
// the next time it opens.

#include <windows.h>

namespace rovik {

void ShowVerifySignatureDialog(HWND owner);

} // namespace rovik
