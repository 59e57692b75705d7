/*
 * Shows message boxes captioned with the program's title and owned by the active window. The title
 * is derived once from the executable's path. The formatting and exception helpers all end in
 * AppMessageBox.
 */
#include "ui/Messages.h"

#include "base/Errors.h"
#include "base/Paths.h"

#include <cstdarg>
#include <vector>

namespace rovik {

namespace {

// The buffer doubles until GetModuleFileNameW returns fewer characters than it holds, which means
// no truncation. A failure gives an empty title.
std::wstring TitleFromModule() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return L"";
        }
        if (length < path.size()) {
            return NameWithoutExtension(FileNamePart(std::wstring(path.data(), length)));
        }
        path.resize(path.size() * 2);
    }
}

} // namespace

const std::wstring& ProgramTitle() {
    // The title is computed on first use and then kept for the life of the process.
    static const std::wstring title = TitleFromModule();
    return title;
}

int AppMessageBox(const std::wstring& text, UINT type) {
    return MessageBoxW(GetActiveWindow(), text.c_str(), ProgramTitle().c_str(), type);
}

int MessageBoxFormat(UINT type, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::wstring text = FormatTextV(format, args);
    va_end(args);
    return AppMessageBox(text, type);
}

void ShowDoneWithPath(const std::wstring& text, const std::wstring& path) {
    MessageBoxFormat(MB_OK | MB_ICONINFORMATION, L"%ls %ls", text.c_str(), path.c_str());
}

void Show(const Exception& e) {
    const std::wstring text = e.Message();
    AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace rovik
