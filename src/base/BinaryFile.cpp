// The parts of the file object and the folder lister that are the same on every
// platform; the platform calls live in win32/ and posix/.

#include "base/BinaryFile.h"

#include "base/Errors.h"

namespace rovik {

BinaryFile::~BinaryFile() {
    Close();
}

bool FileFinder::IsDotEntry() const {
    return entry_.IsDirectory() && (entry_.name == L"." || entry_.name == L"..");
}

bool FileExists(const std::wstring& path) {
    try {
        BinaryFile file(path, FileAccess::ReadExisting);
        return true;
    } catch (const FileException&) {
        return false;
    }
}

} // namespace rovik
