#pragma once

// What the file manager's commands do with the paths it hands them: the
// shell's move, copy and delete, unrolling through the save dialog and the
// progress window, and repair. None of them knows the window's list.

#include "recordings/FileEntry.h"

#include <windows.h>

#include <string>
#include <vector>

namespace rovik {

// The menu text of a command, also its toolbar tooltip; nullptr for other ids.
const wchar_t* FileCommandText(int id);

// Asks for a target folder and moves the paths there through the shell (which
// asks its own questions and shows its own errors). False when no folder was chosen.
bool MoveToChosenFolder(HWND owner, const std::wstring& folder,
                        const std::vector<std::wstring>& paths);
bool CopyToChosenFolder(HWND owner, const std::wstring& folder,
                        const std::vector<std::wstring>& paths);
// Sends the paths to the recycle bin where the volume has one; the shell confirms.
void DeleteThroughShell(HWND owner, const std::vector<std::wstring>& paths);

// Proposes name with ".wav", lets the user choose the output and unrolls into it.
void UnrollWithSaveDialog(HWND owner, const std::wstring& folder, const std::wstring& name,
                          bool sign);

// Repairs folder\entry.name in place; true when the file changed. Failures are
// shown here.
bool RepairShowingErrors(FileEntry& entry, const std::wstring& folder);

// Opens the file with the program the system associates with it.
void OpenWithAssociatedProgram(HWND owner, const std::wstring& folder, const std::wstring& name);

} // namespace rovik
