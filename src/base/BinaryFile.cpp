#include "base/BinaryFile.h"

// The parts of the file object and the folder lister that are the same on every
// platform; the platform calls live in win32/ and posix/.

namespace rovik {

BinaryFile::~BinaryFile() {
    Close();
}

bool FileFinder::IsDotEntry() const {
    return entry_.IsDirectory() && (entry_.name == L"." || entry_.name == L"..");
}

} // namespace rovik
