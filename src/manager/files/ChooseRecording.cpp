/*
 * Shows an open-file dialog for existing recordings that starts in the folder stored under
 * Main/FilesDir, and stores the chosen file's folder back there.
 */
#include "manager/files/ChooseRecording.h"

#include "base/Paths.h"
#include "manager/files/SignatureTexts.h"
#include "ui/FileDialogs.h"
#include "ui/Profile.h"

#include <commdlg.h>

namespace rovik {

namespace {

constexpr const wchar_t* MainSection = L"Main";
constexpr const wchar_t* FilesDirValue = L"FilesDir";

} // namespace

std::wstring ChooseRecording(HWND owner, const wchar_t* title, const wchar_t* defaultExtension) {
    FileDialog dialog;
    dialog.owner = owner;
    dialog.filter = RecordingFileFilter;
    dialog.flags = OFN_FILEMUSTEXIST | OFN_READONLY;
    if (defaultExtension) {
        dialog.defaultExtension = defaultExtension;
    }
    // On cancel the stored folder stays as it was and the empty path tells the caller.
    if (!RunFileDialog(dialog, GetProfileText(MainSection, FilesDirValue), title)) {
        return L"";
    }
    WriteProfileText(MainSection, FilesDirValue, FolderPart(dialog.fileName));
    return dialog.fileName;
}

} // namespace rovik
