#pragma once

// The few file-system services the recordings need beyond BinaryFile, with a
// Win32 and a POSIX implementation.

#include "base/TextFormat.h"

#include <string>

namespace rovik {

// A UTC file time as the PC's local wall-clock time.
FileTime ToLocalFileTime(FileTime utc);

// True when both paths name one existing file (also through links); false when
// either does not exist.
bool IsSameFile(const std::wstring& first, const std::wstring& second);

// Refusal of an output that is its own source ("%ls": the output path).
inline constexpr wchar_t SameFileText[] = L"%ls\nНельзя записать результат поверх исходного файла.";

// Deletes a file; false when it could not be deleted. Never throws.
bool RemoveFile(const std::wstring& path) noexcept;

// Names in the order people expect: runs of digits compared as numbers (rec2
// before rec10), letters without regard to case. Negative, 0 or positive.
int CompareNamesLogically(const std::wstring& a, const std::wstring& b);

} // namespace rovik
