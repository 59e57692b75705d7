#include "recordings/PlatformFiles.h"

#include "base/Unicode.h"

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace rovik {

namespace {
// Seconds from 1601-01-01 to the POSIX epoch.
constexpr std::int64_t UnixEpochSeconds = 11'644'473'600LL;
} // namespace

FileTime ToLocalFileTime(FileTime utc) {
    const auto units = static_cast<std::int64_t>(utc % FileTimeUnitsPerSecond);
    const std::time_t seconds = static_cast<std::time_t>(
        static_cast<std::int64_t>(utc / FileTimeUnitsPerSecond) - UnixEpochSeconds);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr)
        return utc;
    const std::int64_t shifted = static_cast<std::int64_t>(seconds) + local.tm_gmtoff;
    if (shifted < -UnixEpochSeconds)
        return utc;
    return static_cast<FileTime>(shifted + UnixEpochSeconds) * FileTimeUnitsPerSecond +
           static_cast<FileTime>(units);
}

bool IsSameFile(const std::wstring& first, const std::wstring& second) {
    struct stat a {
    }, b{};
    if (::stat(PathToNative(first).c_str(), &a) != 0 ||
        ::stat(PathToNative(second).c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool RemoveFile(const std::wstring& path) noexcept {
    try {
        return ::unlink(PathToNative(path).c_str()) == 0;
    } catch (...) {
        return false;
    }
}

} // namespace rovik
