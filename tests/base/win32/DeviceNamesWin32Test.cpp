// Names that open a device rather than a file on a disk: a reader would wait on
// the console or read nothing for ever, so the file object refuses them.

#include "base/BinaryFile.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

using namespace rovik;

namespace {

TEST(BinaryFileWin32, RefusesDevicesByName) {
    for (const wchar_t* name : {L"NUL", L"\\\\.\\NUL", L"CONIN$"}) {
        SCOPED_TRACE(testing::Message() << static_cast<const void*>(name));
        try {
            BinaryFile file(name, FileAccess::ReadExisting);
            ADD_FAILURE() << "opened";
        } catch (const NotRegularFileException& e) {
            EXPECT_EQ(e.FileName(), name);
            EXPECT_NE(e.Message().find(NotRegularFileText), std::wstring::npos);
        } catch (const FileException&) {
            // A device the environment does not have at all (no console) is
            // refused by the system itself: still no file opened.
        }
    }
}

} // namespace
