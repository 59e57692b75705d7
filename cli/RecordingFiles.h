#pragma once

// What the recording commands (info, unroll, repair) share: a file named on the
// command line as the file manager lists it.

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Unicode.h"
#include "mp3/Mp3OutputPath.h"
#include "recordings/FileEntry.h"

#include <cerrno>
#include <string>

namespace rovik::cli {

struct ListedFile {
    std::wstring directory;
    FileEntry entry;
};

// The folder listing's entry for a path, completed by the entry reader. Throws
// FileException (Open) when the folder holds no such name.
inline ListedFile ListFile(const std::string& utf8Path) {
    const std::wstring path = FromUtf8(utf8Path);
    ListedFile listed;
    listed.directory = FolderPart(path);
    if (listed.directory.empty())
        listed.directory = L".";
    const std::wstring name = FileNamePart(path);
    FileFinder finder;
    while (finder.Next(listed.directory)) {
        if (finder.Entry().name == name) {
            listed.entry = FileEntry::FromFound(finder.Entry());
            ReadEntryInfo(listed.entry, listed.directory);
            return listed;
        }
    }
    throw FileException(FileOperation::Open, path, ENOENT);
}

} // namespace rovik::cli
