#pragma once

// File and folder choice through the platform's common dialogs.

#include <windows.h>

#include <string>

namespace rovik {

// A prepared open or save dialog. The filter uses '|' between its parts
// ("Звуковые файлы (*.wav)|*.wav|Все файлы (*.*)|*.*|"); fileName is the
// proposed name before and the chosen path after a confirmed dialog.
struct FileDialog {
    bool save = false;
    HWND owner = nullptr;
    std::wstring filter;
    std::wstring defaultExtension;
    DWORD flags = 0;
    std::wstring fileName;
};

// Runs the dialog. An initial path naming a folder becomes the initial folder;
// otherwise its folder part does when that folder exists. A non-empty title
// replaces the default one. The current directory is kept. When the platform
// rejects the proposed file name, the dialog is shown once more with an empty
// name. Returns true when the user confirmed a file.
bool RunFileDialog(FileDialog& dialog, const std::wstring& initialPath, const std::wstring& title);

// The title of a folder choice that names no purpose of its own.
inline constexpr wchar_t ChooseFolderTitle[] = L"Выберите каталог";

// Lets the user pick a file-system folder, starting at initialFolder; true and
// the folder in folder when one was chosen.
bool BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                     std::wstring& folder);

} // namespace rovik
