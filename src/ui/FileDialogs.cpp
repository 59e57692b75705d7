/*
 * Wraps the platform's open, save and folder dialogs. RunFileDialog converts the '|' filter to the
 * NUL-separated form, picks an initial folder and shows the dialog at most twice. A
 * CurrentDirectoryKeeper puts the current directory back afterwards. BrowseForFolder hands the
 * initial folder to BrowseCallback through lParam and turns the chosen item list into a path.
 */
#include "ui/FileDialogs.h"

#include "base/Paths.h"

#include <cderr.h>
#include <commdlg.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <vector>

namespace rovik {

namespace {

// Paths handed to and taken from the platform dialogs are this long at most.
constexpr size_t PathLimit = MAX_PATH;

// A missing path gives INVALID_FILE_ATTRIBUTES, which has the directory bit set, so that value is
// ruled out first.
bool IsFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Restores the process's current directory when it goes out of scope.
class CurrentDirectoryKeeper {
public:
    // The first call returns the length including the terminator. Success returns less than that,
    // so on any other result nothing is saved and the destructor restores nothing.
    CurrentDirectoryKeeper() {
        DWORD length = GetCurrentDirectoryW(0, nullptr);
        if (length > 0) {
            std::vector<wchar_t> buffer(length);
            if (GetCurrentDirectoryW(length, buffer.data()) < length) {
                saved_ = buffer.data();
            }
        }
    }
    ~CurrentDirectoryKeeper() {
        if (!saved_.empty()) {
            SetCurrentDirectoryW(saved_.c_str());
        }
    }
    CurrentDirectoryKeeper(const CurrentDirectoryKeeper&) = delete;
    CurrentDirectoryKeeper& operator=(const CurrentDirectoryKeeper&) = delete;

private:
    std::wstring saved_;
};

// On BFFM_INITIALIZED the initial folder's string pointer is sent back with wParam TRUE, marking
// it as a path. A zero lParam leaves the default selection.
int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    if (message == BFFM_INITIALIZED && data) {
        SendMessageW(window, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

} // namespace

bool RunFileDialog(FileDialog& dialog, const std::wstring& initialPath, const std::wstring& title) {
    std::wstring initialFolder;
    if (!initialPath.empty()) {
        if (IsFolder(initialPath)) {
            initialFolder = initialPath;
        } else {
            // If the folder part does not exist, initialFolder stays empty and the dialog picks
            // its own start.
            std::wstring folder = FolderPart(initialPath).substr(0, PathLimit);
            if (!folder.empty() && IsFolder(folder)) {
                initialFolder = folder;
            }
        }
    }
    // With the appended NUL and the string's terminator, the list ends in a double NUL even
    // without a trailing '|'. For example, "A|*.a" becomes "A\0*.a\0\0".
    std::wstring filter = dialog.filter;
    for (wchar_t& c : filter) {
        if (c == L'|') {
            c = L'\0';
        }
    }
    filter.push_back(L'\0');

    // There is one slot more than PathLimit, so a proposed name cut to PathLimit still ends in a
    // terminator.
    std::vector<wchar_t> name(PathLimit + 1, L'\0');
    dialog.fileName.copy(name.data(), std::min(dialog.fileName.size(), PathLimit));

    CurrentDirectoryKeeper keeper;
    // Only FNERR_INVALIDFILENAME retries, with a cleared name. A cancel leaves
    // CommDlgExtendedError at 0 and returns false at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = dialog.owner ? dialog.owner : GetActiveWindow();
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = name.data();
        ofn.nMaxFile = static_cast<DWORD>(name.size());
        ofn.lpstrInitialDir = initialFolder.empty() ? nullptr : initialFolder.c_str();
        ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
        ofn.lpstrDefExt =
            dialog.defaultExtension.empty() ? nullptr : dialog.defaultExtension.c_str();
        ofn.Flags = dialog.flags | OFN_EXPLORER | OFN_ENABLESIZING;
        BOOL ok = dialog.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
        if (ok) {
            dialog.fileName = name.data();
            return true;
        }
        if (CommDlgExtendedError() != FNERR_INVALIDFILENAME) {
            return false;
        }
        name.assign(name.size(), L'\0');
    }
    return false;
}

bool BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& initialFolder,
                     std::wstring& folder) {
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseCallback;
    info.lParam = initialFolder.empty() ? 0 : reinterpret_cast<LPARAM>(initialFolder.c_str());
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    if (!list) {
        return false;
    }
    wchar_t path[MAX_PATH] = {};
    // The shell's item list is freed whether or not a file-system path could be read from it.
    BOOL ok = SHGetPathFromIDListW(list, path);
    CoTaskMemFree(list);
    if (!ok) {
        return false;
    }
    folder = path;
    return true;
}

} // namespace rovik
