#include "manager/settings/DebugInfoDlg.h"

#include "DebugInfoDlgIds.h"
#include "base/Errors.h"
#include "device/RecorderLink.h"
#include "ui/Dialog.h"
#include "ui/Messages.h"

#include <string>

namespace rovik {

namespace {

// The recorder's bytes as 8-bit text, each line feed a line break of the edit.
std::string EditText(const std::wstring& debugText) {
    std::string text;
    text.reserve(debugText.size());
    for (const wchar_t c : debugText) {
        if (c == L'\n') {
            text += '\r';
        }
        text += static_cast<char>(c);
    }
    return text;
}

class DebugInfoDlg : public Dialog {
public:
    explicit DebugInfoDlg(std::string text) : Dialog(IDD_DEBUG_INFO), text_(std::move(text)) {}

protected:
    bool OnInitDialog() override {
        // The recorder's bytes in the system's code page, as the recorder wrote them.
        SetDlgItemTextA(Handle(), IDC_DEBUG_TEXT, text_.c_str());
        FocusItem(IDCANCEL);
        return false;
    }

private:
    std::string text_;
};

} // namespace

void ShowDebugInfo(HWND owner, RecorderLink& link) {
    std::wstring text;
    try {
        text = link.ReadDebugInfo();
    } catch (const Exception& e) {
        Show(e);
        return;
    }
    DebugInfoDlg dialog(EditText(text));
    dialog.DoModal(owner);
}

} // namespace rovik
