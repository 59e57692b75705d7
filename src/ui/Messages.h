#pragma once

// The application's message boxes: the caption is the program's title (the
// exe's file name without extension), the owner is the window active at the
// time, so a box is modal to the open dialog.

#include <windows.h>

#include <string>

#include "base/Errors.h"

namespace rovik {

// The program's title: the exe's file name without directory and extension.
const std::wstring& ProgramTitle();

// Shows text in the application's message box of the given type; returns the
// button pressed.
int AppMessageBox(const std::wstring& text, UINT type);

// Formats the text from a printf-style format (%ls for strings) and shows it.
int MessageBoxFormat(UINT type, const wchar_t* format, ...);

// Shows "<text> <path>" as a completion message.
void ShowDoneWithPath(const std::wstring& text, const std::wstring& path);

// Shows the exception's message in a warning box owned by the active window.
void Show(const Exception& e);

} // namespace rovik
