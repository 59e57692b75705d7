/*
 * POSIX forms of the platform file helpers. They convert a file time to local time using the zone
 * offset of that moment, tell whether two paths name one file by device and inode, delete a file,
 * and order names with digit runs compared by value.
 */
#include "recordings/PlatformFiles.h"

#include "base/Unicode.h"

#include <ctime>
#include <cwctype>
#include <sys/stat.h>
#include <unistd.h>

namespace rovik {

namespace {
// Seconds from 1601-01-01 to the POSIX epoch.
constexpr std::int64_t UnixEpochSeconds = 11'644'473'600LL;
} // namespace

FileTime ToLocalFileTime(FileTime utc) {
    // FileTime counts FileTimeUnitsPerSecond units from 1601; the sub-second remainder is kept
    // aside and added back after the shift.
    const auto units = static_cast<std::int64_t>(utc % FileTimeUnitsPerSecond);
    const std::time_t seconds = static_cast<std::time_t>(
        static_cast<std::int64_t>(utc / FileTimeUnitsPerSecond) - UnixEpochSeconds);
    std::tm local{};
    // If the local time cannot be found, or the shifted time falls before 1601, the UTC value is
    // returned unchanged.
    if (::localtime_r(&seconds, &local) == nullptr)
        return utc;
    // tm_gmtoff is the offset in seconds east of UTC, so a zone three hours east adds 10800.
    const std::int64_t shifted = static_cast<std::int64_t>(seconds) + local.tm_gmtoff;
    if (shifted < -UnixEpochSeconds)
        return utc;
    return static_cast<FileTime>(shifted + UnixEpochSeconds) * FileTimeUnitsPerSecond +
           static_cast<FileTime>(units);
}

bool IsSameFile(const std::wstring& first, const std::wstring& second) {
    struct stat a {
    }, b{};
    // A path that cannot be stat'ed, such as one not yet created, counts as a different file.
    if (::stat(PathToNative(first).c_str(), &a) != 0 ||
        ::stat(PathToNative(second).c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Any exception from the path conversion becomes false.
bool RemoveFile(const std::wstring& path) noexcept {
    try {
        return ::unlink(PathToNative(path).c_str()) == 0;
    } catch (...) {
        return false;
    }
}

namespace {

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Compares the digit runs at a[i] and b[j] by value and moves both past them.
int CompareNumbers(const std::wstring& a, std::size_t& i, const std::wstring& b, std::size_t& j) {
    // Leading zeros are skipped, so "007" and "7" compare equal and both indices move past their
    // runs.
    while (i < a.size() && a[i] == L'0')
        ++i;
    while (j < b.size() && b[j] == L'0')
        ++j;
    const std::size_t startA = i, startB = j;
    while (i < a.size() && IsDigit(a[i]))
        ++i;
    while (j < b.size() && IsDigit(b[j]))
        ++j;
    const std::size_t lengthA = i - startA, lengthB = j - startB;
    // A longer run is the larger number, so "file9" sorts before "file10"; runs of equal length
    // compare digit by digit.
    if (lengthA != lengthB)
        return lengthA < lengthB ? -1 : 1;
    return a.compare(startA, lengthA, b, startB, lengthB);
}

} // namespace

int CompareNamesLogically(const std::wstring& a, const std::wstring& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            if (const int c = CompareNumbers(a, i, b, j))
                return c < 0 ? -1 : 1;
            continue;
        }
        // Other characters compare case-insensitively through towlower.
        const auto ca = std::towlower(static_cast<wint_t>(a[i]));
        const auto cb = std::towlower(static_cast<wint_t>(b[j]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the longer name sorts after it.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace rovik
