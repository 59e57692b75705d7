/*
 * Carries out the file manager's file commands through the shell and the recording routines. Move
 * and copy ask for a target folder and hand the paths to SHFileOperationW as zero-separated lists;
 * delete goes through the same path with undo allowed. Unrolling asks for a save name first and
 * then opens the unroll dialog, repair shows its errors, and opening a file uses its associated
 * program. FileCommandText gives each command's caption.
 */
#include "manager/files/FileCommands.h"

#include "FileManagerDlgIds.h"
#include "manager/files/SignatureTexts.h"
#include "manager/files/UnrollRingFileDlg.h"
#include "recordings/FileManagerRules.h"
#include "recordings/Repair.h"
#include "ui/FileDialogs.h"
#include "ui/Messages.h"

#include <commdlg.h>
#include <shellapi.h>

namespace rovik {

namespace {

constexpr const wchar_t* MoveTitle = L"Укажите, куда следует переместить выбранные файлы";
constexpr const wchar_t* CopyTitle = L"Укажите, куда следует копировать выбранные файлы";

struct CommandText {
    int id;
    const wchar_t* text;
};

// Ids not listed get nullptr from FileCommandText.
constexpr CommandText CommandTexts[] = {
    {ID_FILES_UP, L"На уровень вверх"},
    {ID_FILES_REFRESH, L"Обновить"},
    {ID_FILES_CHOOSE_FOLDER, L"Выбрать папку"},
    {ID_FILES_REPAIR, L"Исправить"},
    {ID_FILES_MOVE, L"Переместить"},
    {ID_FILES_COPY, L"Копировать"},
    {ID_FILES_SIGN, L"Подписать"},
    {ID_FILES_DELETE, L"Удалить"},
    {ID_FILES_UNROLL, L"Развернуть"},
    {ID_FILES_UNROLL_AND_SIGN, L"Развернуть и подписать"},
    {ID_FILES_CHECK_INTEGRITY, L"Проверить целостность"},
};

// Each path followed by a zero, and one more zero at the end.
std::wstring ShellPathList(const std::vector<std::wstring>& paths) {
    // For {a, b} the list is a, zero, b, zero, zero; the string holds the zeros itself, and c_str
    // adds one more after them.
    std::wstring list;
    for (const std::wstring& path : paths) {
        list += path;
        list += L'\0';
    }
    list += L'\0';
    return list;
}

void RunShellOperation(HWND owner, UINT operation, const std::vector<std::wstring>& paths,
                       const std::wstring& target, FILEOP_FLAGS flags) {
    const std::wstring from = ShellPathList(paths);
    // An empty target gives no pTo list, as a delete needs.
    const std::wstring to = target.empty() ? std::wstring() : ShellPathList({target});
    SHFILEOPSTRUCTW op{};
    op.hwnd = owner;
    op.wFunc = operation;
    op.pFrom = from.c_str();
    op.pTo = to.empty() ? nullptr : to.c_str();
    op.fFlags = flags;
    // The shell reports its own problems; the caller looks at what is left.
    SHFileOperationW(&op);
}

// False when nothing is selected, before any dialog, and when the folder choice is cancelled; true
// means the shell operation ran, not that every file moved.
bool TransferToChosenFolder(HWND owner, const std::wstring& folder,
                            const std::vector<std::wstring>& paths, const wchar_t* title,
                            UINT operation) {
    if (paths.empty()) {
        return false;
    }
    std::wstring target;
    if (!BrowseForFolder(owner, title, folder, target)) {
        return false;
    }
    RunShellOperation(owner, operation, paths, target, 0);
    return true;
}

} // namespace

const wchar_t* FileCommandText(int id) {
    for (const CommandText& command : CommandTexts) {
        if (command.id == id) {
            return command.text;
        }
    }
    return nullptr;
}

bool MoveToChosenFolder(HWND owner, const std::wstring& folder,
                        const std::vector<std::wstring>& paths) {
    return TransferToChosenFolder(owner, folder, paths, MoveTitle, FO_MOVE);
}

bool CopyToChosenFolder(HWND owner, const std::wstring& folder,
                        const std::vector<std::wstring>& paths) {
    return TransferToChosenFolder(owner, folder, paths, CopyTitle, FO_COPY);
}

void DeleteThroughShell(HWND owner, const std::vector<std::wstring>& paths) {
    if (!paths.empty()) {
        // FOF_ALLOWUNDO sends the files to the Recycle Bin where the shell can.
        RunShellOperation(owner, FO_DELETE, paths, L"", FOF_ALLOWUNDO);
    }
}

// Proposes a .wav name made from the recording's name and, once the user accepts, unrolls folder
// plus name into the chosen file; sign is passed on unchanged.
void UnrollWithSaveDialog(HWND owner, const std::wstring& folder, const std::wstring& name,
                          bool sign) {
    try {
        FileDialog dialog;
        dialog.save = true;
        dialog.defaultExtension = L"wav";
        dialog.fileName = UnrolledFileName(name);
        dialog.flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_ENABLESIZING;
        dialog.filter = RecordingFileFilter;
        if (!RunFileDialog(dialog, L"", L"")) {
            return;
        }
        ShowUnrollRingFileDialog(owner, JoinFolderAndName(folder, name), dialog.fileName, sign);
    } catch (const Exception& e) {
        Show(e);
    }
}

// Errors from the repair are shown and reported as false.
bool RepairShowingErrors(FileEntry& entry, const std::wstring& folder) {
    try {
        return RepairRecording(entry, folder);
    } catch (const Exception& e) {
        Show(e);
        return false;
    }
}

void OpenWithAssociatedProgram(HWND owner, const std::wstring& folder, const std::wstring& name) {
    // The name is opened relative to folder, which is made the working directory; the shell's
    // result is not checked.
    ShellExecuteW(owner, L"open", name.c_str(), nullptr, folder.c_str(), SW_SHOWDEFAULT);
}

} // namespace rovik
