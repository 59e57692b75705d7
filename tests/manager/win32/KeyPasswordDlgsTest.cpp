// The password dialogs of the private key file hand over exactly what was typed
// (the empty password and spaces included) on OK, nothing on Cancel, and leave
// nothing typed in their edit controls.

#include "manager/keys/KeyPasswordDlgs.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace rovik {
namespace {

using namespace std::chrono_literals;

HWND WaitForDialog(const wchar_t* caption) {
    for (int i = 0; i < 500; ++i) {
        // Visible only once its controls exist and it has initialised them.
        HWND window = FindWindowW(L"#32770", caption);
        if (window && IsWindowVisible(window))
            return window;
        std::this_thread::sleep_for(10ms);
    }
    return nullptr;
}

std::wstring EditText(HWND edit) {
    wchar_t text[256] = L"";
    GetWindowTextW(edit, text, 256);
    return text;
}

struct Typed {
    std::vector<std::pair<int, std::wstring>> edits;
    int button;
};

// Runs ask while a helper types into the dialog and presses a button; the texts
// left in the edits just after the press, once the dialog has handled it, come back.
template <typename Ask>
bool RunTyped(const wchar_t* caption, const Typed& typed, Ask ask, std::wstring& password,
              std::vector<std::wstring>& left) {
    std::vector<HWND> edits;
    std::thread helper([&] {
        HWND window = WaitForDialog(caption);
        if (!window)
            return;
        for (const auto& [id, text] : typed.edits) {
            edits.push_back(GetDlgItem(window, id));
            SetDlgItemTextW(window, id, text.c_str());
        }
        // Sent, not posted: the dialog has handled the press when this returns
        // and its edits still exist.
        for (HWND edit : edits)
            SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(typed.button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, typed.button)));
        for (HWND edit : edits)
            left.push_back(IsWindow(edit) ? EditText(edit) : L"(gone)");
    });
    const bool ok = ask(nullptr, password);
    helper.join();
    return ok;
}

TEST(KeyPasswordDlgs, OkHandsOverExactlyWhatWasTypedAndTheEditsAreEmptied) {
    struct Case {
        const wchar_t* caption;
        Typed typed;
        bool ok;
        std::wstring password;
    };
    const Case cases[] = {
        {L"Экспорт закрытого ключа", {{{1074, L""}, {1075, L""}}, IDOK}, true, L""},
        {L"Экспорт закрытого ключа",
         {{{1074, L" Секрет 1 "}, {1075, L" Секрет 1 "}}, IDOK},
         true,
         L" Секрет 1 "},
        {L"Экспорт закрытого ключа",
         {{{1074, L"abc"}, {1075, L"abc"}}, IDCANCEL},
         false,
         L"before"},
        {L"Импорт закрытого ключа", {{{1075, L""}}, IDOK}, true, L""},
        {L"Импорт закрытого ключа", {{{1075, L"Пароль "}}, IDOK}, true, L"Пароль "},
        {L"Импорт закрытого ключа", {{{1075, L"abc"}}, IDCANCEL}, false, L"before"},
    };
    for (const Case& c : cases) {
        std::wstring password = L"before";
        std::vector<std::wstring> left;
        const bool exporting = c.typed.edits.size() == 2;
        const bool ok = RunTyped(c.caption, c.typed,
                                 exporting ? AskExportPassword : AskImportPassword, password, left);
        EXPECT_EQ(ok, c.ok) << c.caption << " " << c.typed.button;
        EXPECT_EQ(password, c.password) << c.caption;
        for (const std::wstring& text : left)
            EXPECT_TRUE(text.empty() || text == L"(gone)") << c.caption << ": left typed";
    }
}

} // namespace
} // namespace rovik
