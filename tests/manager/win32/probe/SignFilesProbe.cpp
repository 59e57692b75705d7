// Runs the batch signing window over the files named on the command line, as
// the file manager's sign command does, for the end-to-end scenarios.
//   signfiles_probe.exe PATH...

#include "manager/files/SignFilesDlg.h"

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    std::vector<std::wstring> paths(argv + 1, argv + argc);
    rovik::ShowSignFilesDialog(nullptr, paths);
    return 0;
}
