#pragma once

// Path pieces as the platform cuts them: on Windows "\" and "/" both separate
// and "C:" opens a drive, elsewhere only "/" separates. Every cut keeps a root
// with its folder, so the folder of "C:\a.wav" is "C:\" and of "/a.wav" is "/".

#include <cstddef>
#include <string>

namespace rovik {

// The path less its last element; empty when the path has no folder part.
std::wstring FolderPart(const std::wstring& path);
// The last element of the path; the whole path when it has no folder part.
std::wstring FileNamePart(const std::wstring& path);
// Where the extension of a file name starts (at its dot), as the shell's path
// functions find it: the last dot that no blank follows, so "Запись 12.03 утро"
// has none. npos when there is none.
std::size_t ExtensionStart(const std::wstring& name);
// The file name without its extension.
std::wstring NameWithoutExtension(const std::wstring& name);
// Joins a folder and a name with the platform's separator; a rooted name stays as it is.
std::wstring CombinePath(const std::wstring& folder, const std::wstring& name);

} // namespace rovik
