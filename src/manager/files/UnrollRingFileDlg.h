#pragma once

// The progress window of unrolling a ring recording (dialog 155): it starts the
// unroll job itself, shows its progress and waits for it on Cancel, so that the
// job has removed its partial output before the window closes.

#include <windows.h>

#include <string>

namespace rovik {

// Unrolls source into destination (and destination + ".dsg" when signing).
// IDOK when the job ended (a failure has been shown), IDCANCEL after a cancel.
INT_PTR ShowUnrollRingFileDialog(HWND owner, const std::wstring& source,
                                 const std::wstring& destination, bool sign);

} // namespace rovik
