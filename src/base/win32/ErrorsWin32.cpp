/*
 * Maps the program's system-error calls onto the thread's Win32 last-error value, and turns a code
 * into the system's message text.
 */
#include "base/Errors.h"

#include <windows.h>

namespace rovik {

namespace {
// The system message buffer, in characters.
constexpr DWORD SystemTextCapacity = 512;
} // namespace

SystemErrorCode LastSystemError() {
    return GetLastError();
}

void SetLastSystemError(SystemErrorCode code) {
    SetLastError(code);
}

std::wstring SystemErrorText(SystemErrorCode code) {
    // Saved and restored so that fetching a message does not change the last error.
    const DWORD saved = GetLastError();
    wchar_t buffer[SystemTextCapacity];
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, buffer, SystemTextCapacity, nullptr);
    SetLastError(saved);
    // FormatMessageW returns 0 on failure, which gives an empty string.
    return std::wstring(buffer, length);
}

} // namespace rovik
