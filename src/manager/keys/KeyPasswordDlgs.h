#pragma once

// The two password dialogs of the private key file: typed twice for an
// export, once for an import. A password is used exactly as typed, the empty
// one included. The edit controls are emptied when the dialog ends; the caller
// wipes the password it got (WipeText) once it has used it.

#include <windows.h>

#include <string>

namespace rovik {

// true and the password when the user confirmed it with OK.
bool AskExportPassword(HWND owner, std::wstring& password);
bool AskImportPassword(HWND owner, std::wstring& password);

// Wipes a password when it goes out of scope, on every path.
class PasswordWiper {
public:
    explicit PasswordWiper(std::wstring& password) : password_(password) {}
    ~PasswordWiper();
    PasswordWiper(const PasswordWiper&) = delete;
    PasswordWiper& operator=(const PasswordWiper&) = delete;

private:
    std::wstring& password_;
};

} // namespace rovik
