#pragma once

// What the recording commands (info, unroll, repair) share: a file named on the
// command line as the file manager lists it.

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Paths.h"
#include "base/Unicode.h"
#include "recordings/FileEntry.h"

#include <cerrno>
#include <string>

namespace rovik::cli {

struct ListedFile {
    std::wstring directory;
    FileEntry entry;
};

// The folder listing's entry for a path, completed by the entry reader. Unlike
// the file manager's tolerant listing, a file the system will not open or read
// (no permission, a pipe or a device, a read error) is a FileException with the
// system's text, never taken for a file that holds no recording.
inline ListedFile ListFile(const std::string& nativePath) {
    const std::wstring path = PathFromNative(nativePath);
    ListedFile listed;
    listed.directory = FolderPart(path);
    if (listed.directory.empty())
        listed.directory = L".";
    BinaryFile file(path, FileAccess::ReadExisting);
    const std::wstring name = FileNamePart(path);
    if (const auto found = FindEntry(path)) {
        listed.entry = FileEntry::FromFound(*found);
    } else {
        // Gone between the opening and the look-up: what the open file says.
        listed.entry.name = name;
        listed.entry.size = static_cast<std::uint64_t>(file.Size64());
        listed.entry.attributes = FileAttributeNormal;
    }
    if (IsRecordingName(name))
        ReadRecordingInfo(listed.entry, file);
    return listed;
}

} // namespace rovik::cli
