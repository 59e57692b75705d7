/*
 * Cuts a path into folder and file name at the index LastSeparator finds, and finds the extension
 * dot in a bare file name.
 */
#include "base/Paths.h"

namespace rovik {

namespace {

bool IsSeparator(wchar_t c) {
#if defined(_WIN32)
    return c == L'\\' || c == L'/';
#else
    return c == L'/';
#endif
}

// Index of the last separator, or npos.
std::size_t LastSeparator(const std::wstring& path) {
    for (std::size_t i = path.size(); i > 0; --i) {
        if (IsSeparator(path[i - 1])) {
            return i - 1;
        }
    }
#if defined(_WIN32)
    // "C:name": the drive is the folder.
    if (path.size() >= 2 && path[1] == L':') {
        // The colon's index is returned as the separator, so FolderPart gives "C:" and
        // FileNamePart gives "name".
        return 1;
    }
#endif
    return std::wstring::npos;
}

} // namespace

std::wstring FolderPart(const std::wstring& path) {
    const std::size_t separator = LastSeparator(path);
    if (separator == std::wstring::npos) {
        return {};
    }
    // A separator that is the root ("/", "\", "C:\") stays with the folder.
    const bool root = separator == 0 || (separator <= 2 && path.size() >= 2 && path[1] == L':');
    return path.substr(0, root ? separator + 1 : separator);
}

std::wstring FileNamePart(const std::wstring& path) {
    const std::size_t separator = LastSeparator(path);
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

std::size_t ExtensionStart(const std::wstring& name) {
    std::size_t dot = std::wstring::npos;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == L'.') {
            dot = i;
        } else if (name[i] == L' ') {
            // A blank after a dot cancels it until a later dot. ".wav" yields 0, so its name
            // without extension is empty.
            dot = std::wstring::npos;
        }
    }
    return dot;
}

std::wstring NameWithoutExtension(const std::wstring& name) {
    return name.substr(0, ExtensionStart(name));
}

} // namespace rovik
