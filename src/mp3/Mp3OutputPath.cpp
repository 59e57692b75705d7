/*
 * Derives the output name and path from the dialog's texts: each field is cut to MaxPathText
 * characters and trimmed, then split into folder and name with the path helpers.
 */
#include "mp3/Mp3OutputPath.h"

#include "base/BinaryFile.h"
#include "base/Paths.h"

namespace rovik {

namespace {

std::wstring FirstPathText(const std::wstring& text) {
    // substr clamps the length, so a shorter text comes back whole and a 300-character text
    // becomes 259 characters.
    return text.substr(0, MaxPathText);
}

} // namespace

std::wstring RemoveBlanks(const std::wstring& text) {
    const std::size_t first = text.find_first_not_of(L" \t");
    // An all-blank or empty text has no first non-blank character and becomes empty.
    if (first == std::wstring::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

std::wstring ProposedMp3Name(const std::wstring& sourcePath) {
    std::wstring name = FileNamePart(FirstPathText(sourcePath));
    const std::size_t extension = ExtensionStart(name);
    // When ExtensionStart finds no extension, the whole name is kept and ".mp3" is appended to it.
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
    // Checked after the folder, so a missing folder is reported before a missing name.
    if (name.empty() || name.front() == L'.') {
        return {{}, OutputPathProblem::NoName};
    }
    if (ExtensionStart(name) == std::wstring::npos) {
        name += Mp3Extension;
    }
    // With useSourceFolder and a source text that has no folder part, folder stays empty and the
    // bare name is returned.
    return {folder.empty() ? name : CombinePath(folder, name), OutputPathProblem::None};
}

} // namespace rovik
