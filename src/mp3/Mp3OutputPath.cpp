#include "mp3/Mp3OutputPath.h"

#include "base/BinaryFile.h"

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
        return 1;
    }
#endif
    return std::wstring::npos;
}

// The start of the extension in a file name as the shell's path functions find
// it: the last dot that no blank follows ("Запись 12.03 утро" has none).
std::size_t ExtensionStart(const std::wstring& name) {
    std::size_t dot = std::wstring::npos;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == L'.') {
            dot = i;
        } else if (name[i] == L' ') {
            dot = std::wstring::npos;
        }
    }
    return dot;
}

std::wstring FirstPathText(const std::wstring& text) {
    return text.substr(0, MaxPathText);
}

} // namespace

std::wstring RemoveBlanks(const std::wstring& text) {
    const std::size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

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

std::wstring ProposedMp3Name(const std::wstring& sourcePath) {
    std::wstring name = FileNamePart(FirstPathText(sourcePath));
    const std::size_t extension = ExtensionStart(name);
    if (extension != std::wstring::npos) {
        name.erase(extension);
    }
    return name + Mp3Extension;
}

OutputPath BuildOutputPath(const std::wstring& nameText, bool useSourceFolder,
                           const std::wstring& sourceText, const std::wstring& folderText) {
    const std::wstring text = RemoveBlanks(FirstPathText(nameText));
    std::wstring folder = FolderPart(text);
    std::wstring name = FileNamePart(text);
    if (folder.empty()) {
        if (useSourceFolder) {
            folder = FolderPart(RemoveBlanks(FirstPathText(sourceText)));
        } else {
            folder = RemoveBlanks(FirstPathText(folderText));
            if (folder.empty()) {
                return {{}, OutputPathProblem::NoFolder};
            }
        }
    }
    if (name.empty() || name.front() == L'.') {
        return {{}, OutputPathProblem::NoName};
    }
    if (ExtensionStart(name) == std::wstring::npos) {
        name += Mp3Extension;
    }
    return {folder.empty() ? name : CombinePath(folder, name), OutputPathProblem::None};
}

} // namespace rovik
