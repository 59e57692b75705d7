/*
 * Runs the About box as a modal dialog. At start it fills the version line from the exe's fixed
 * file version and creates a SysLink control in the placeholder's rectangle. It also sets the
 * dialog's icon at the dialog's DPI and sets it again on every DPI change. A click or Enter on the
 * link opens the maker's site through the shell. icon_ keeps the loaded icon alive while the
 * static control shows it.
 */
#include "manager/AboutDlg.h"

#include "AboutDlgIds.h"
#include "CommonIds.h"
#include "ui/Dialog.h"
#include "ui/Dpi.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

namespace rovik {

namespace {

constexpr const wchar_t* LinkText = L"<a>Vorlent Labs</a>";
constexpr const wchar_t* VersionFormat = L"Версия %u.%u, сборка %u";

// The exe's own file version, false when it cannot be read.
bool ReadOwnVersion(VS_FIXEDFILEINFO& info) {
    // A null module means the exe itself.
    HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    if (!resource) {
        return false;
    }
    DWORD size = SizeofResource(nullptr, resource);
    HGLOBAL loaded = LoadResource(nullptr, resource);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    // A lock failure or an empty resource gives no version, and the version line keeps its
    // template text.
    if (!data || size == 0) {
        return false;
    }
    // VerQueryValueW wants a writable copy of the block.
    std::vector<BYTE> copy(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    void* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(copy.data(), L"\\", &fixed, &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        return false;
    }
    info = *static_cast<const VS_FIXEDFILEINFO*>(fixed);
    return true;
}

class AboutDlg : public Dialog {
public:
    AboutDlg() : Dialog(IDD_ABOUT) {}

protected:
    bool OnInitDialog() override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    void OnDpiChanged(UINT dpi) override;

private:
    // The template's icon loads at the screen's size; this one is at the dialog's DPI.
    void ShowIconAtDpi();

    // The previous icon is released only after the static control has been given its replacement.
    OwnedIcon icon_;
};

} // namespace

bool AboutDlg::OnInitDialog() {
    VS_FIXEDFILEINFO info{};
    if (ReadOwnVersion(info)) {
        SetItemTextFormat(IDC_ABOUT_VERSION, VersionFormat, HIWORD(info.dwFileVersionMS),
                          LOWORD(info.dwFileVersionMS), HIWORD(info.dwFileVersionLS));
    }
    // The SysLink class must be registered before CreateWindowExW can create one.
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_LINK_CLASS};
    InitCommonControlsEx(&classes);
    RECT place = GetItemRect(IDC_ABOUT_LINK_PLACE);
    HWND link = CreateWindowExW(
        0, L"SysLink", LinkText, WS_CHILD | WS_VISIBLE | WS_TABSTOP, place.left, place.top,
        place.right - place.left, place.bottom - place.top, Handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_ABOUT_LINK)), ResourceModule(), nullptr);
    if (link) {
        // Without this the control would draw in the system font instead of the dialog's; FALSE
        // skips the redraw.
        SendMessageW(link, WM_SETFONT, SendMessageW(Handle(), WM_GETFONT, 0, 0), FALSE);
    }
    ShowIconAtDpi();
    return true;
}

void AboutDlg::ShowIconAtDpi() {
    // Only the first child with the icon style is updated.
    for (HWND child = GetWindow(Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            OwnedIcon icon =
                LoadIconForDpi(ResourceModule(), IDI_MANAGER, LargeIconSize, WindowDpi(Handle()));
            // If loading fails, the control keeps its current icon and icon_ is unchanged.
            if (icon.Get()) {
                SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(icon.Get()), 0);
                icon_ = std::move(icon);
            }
            return;
        }
    }
}

void AboutDlg::OnDpiChanged(UINT) {
    ShowIconAtDpi();
}

bool AboutDlg::OnNotify(const NMHDR& header, LRESULT& result) {
    // Handles both a mouse click and the Enter key; every other notification is left to the
    // default handling by returning false.
    if (header.idFrom == IDC_ABOUT_LINK && (header.code == NM_CLICK || header.code == NM_RETURN)) {
        ShellExecuteW(nullptr, L"open", MakerSiteAddress, nullptr, nullptr, SW_SHOW);
        result = 0;
        return true;
    }
    return false;
}

void ShowAboutDialog(HWND owner) {
    AboutDlg dialog;
    dialog.DoModal(owner);
}

} // namespace rovik
