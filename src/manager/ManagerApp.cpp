/*
 * Runs the manager as a single instance. Run registers the common controls and COM, then a named
 * mutex tells whether another copy exists. The first copy shows the main dialog modally, with
 * service mode taken from the command tail. A later copy asks every top-level dialog window with a
 * registered message and brings forward the one that answers; if none does, it tells the user. COM
 * is uninitialised only when its initialisation succeeded.
 */
#include "manager/ManagerApp.h"

#include "device/RecorderLink.h"
#include "manager/ManagerDlg.h"
#include "ui/Messages.h"

#include <commctrl.h>
#include <objbase.h>

#include <clocale>
#include <cwctype>

namespace rovik {

namespace {

constexpr const wchar_t* AlreadyRunningText = L"Другой экземпляр программы уже работает.";
constexpr const wchar_t* DialogClassName = L"#32770";
constexpr int ClassNameCapacity = 32;
// The wait per window; SMTO_ABORTIFHUNG skips hung windows without waiting.
constexpr UINT InstanceQueryTimeout = 250; // ms

struct InstanceSearch {
    UINT message = 0;
    HWND found = nullptr;
};

// Only standard dialog class windows are asked. A running copy is recognised by answering with the
// message's own value, and returning FALSE stops the enumeration.
BOOL CALLBACK FindInstanceWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<InstanceSearch*>(data);
    wchar_t className[ClassNameCapacity] = L"";
    // Names longer than the buffer are truncated and can never equal the dialog class.
    GetClassNameW(window, className, ClassNameCapacity);
    if (lstrcmpW(className, DialogClassName) != 0) {
        return TRUE;
    }
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, search->message, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                            InstanceQueryTimeout, &answer) &&
        answer == search->message) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

// The whole tail must be the word, compared without regard to case: extra spaces or further
// arguments make it false.
bool IsServiceWord(const std::wstring& commandTail) {
    const std::wstring word = ServiceWord;
    if (commandTail.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::towupper(commandTail[i]) != std::towupper(word[i])) {
            return false;
        }
    }
    return true;
}

ManagerApp::ManagerApp() {
    std::setlocale(LC_ALL, "rus");
    // Numbers are set back to the C locale, so they format and parse with a period as the decimal
    // point.
    std::setlocale(LC_NUMERIC, "C");
}

ManagerApp::~ManagerApp() {
    if (instanceMutex_) {
        CloseHandle(instanceMutex_);
    }
}

void ManagerApp::ActivateRunningCopy() const {
    InstanceSearch search;
    search.message = instanceMessage_;
    EnumWindows(FindInstanceWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
        MessageBoxW(nullptr, AlreadyRunningText, ProgramTitle().c_str(), MB_OK);
        return;
    }
    // If the other copy has a popup open, that popup gets the focus instead of the main dialog.
    SetForegroundWindow(GetLastActivePopup(search.found));
    if (IsIconic(search.found)) {
        ShowWindow(search.found, SW_RESTORE);
    }
}

int ManagerApp::Run(const std::wstring& commandTail) {
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES | ICC_DATE_CLASSES |
                                                      ICC_LINK_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    // The folder picker's new style needs COM on this thread.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

    instanceMessage_ = RegisterWindowMessageA(InstanceText);
    // Clearing the code first keeps an earlier error from being read as this call's. Any non-zero
    // code, not only ERROR_ALREADY_EXISTS, takes the already-running path.
    SetLastError(0);
    instanceMutex_ = CreateMutexA(nullptr, FALSE, InstanceMutexName);
    if (GetLastError() != 0) {
        ActivateRunningCopy();
    } else {
        serviceMode_ = IsServiceWord(commandTail);
        ManagerDlg dialog(TheLink(), instanceMessage_, serviceMode_);
        dialog.DoModal(nullptr);
    }
    // S_FALSE also counts as success, and it too needs the matching CoUninitialize.
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return 0;
}

} // namespace rovik
