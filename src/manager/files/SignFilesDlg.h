#pragma once

// Signing many files at once (the file manager's sign command): each file gets
// its own signature file, path + ".dsg". Empty files are skipped with one
// notice; existing signatures are replaced only when the user agrees once for
// the whole batch; a cancel keeps the signatures finished before it.

#include <windows.h>

#include <string>
#include <vector>

namespace rovik {

// paths: full paths of files (no folders). Shows its own messages.
void ShowSignFilesDialog(HWND owner, const std::vector<std::wstring>& paths);

} // namespace rovik
