/*
 * Writes output through a temporary file that is later moved over its target. CheckTarget refuses
 * a target that is a link, a folder or a non-regular file. CreateTemporary exclusively creates a
 * hidden, randomly named file in the target's folder, so that Place's rename or link stays within
 * one file system. Place either renames over the target or links without replacing it, then syncs
 * the folder. RemoveTemporary deletes a leftover temporary without throwing or disturbing errno.
 */
#include "base/OutputPlacement.h"

#include "base/Errors.h"
#include "base/Unicode.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace rovik::output {

namespace {

// Names tried before giving up when others are taken.
constexpr int TemporaryAttempts = 100;

// Examples: "a.txt" gives ".", "/a" gives "/", and "x/y/z" gives "x/y".
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TemporaryName(const std::string& folder, std::mt19937_64& random) {
    static constexpr char Digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string name = folder + "/.rovik-";
    std::uint64_t bits = random();
    // Takes ten base-36 digits from the low end of one random 64-bit value, giving a name like
    // "folder/.rovik-<10 digits>.tmp".
    for (int i = 0; i < 10; ++i, bits /= 36)
        name.push_back(Digits[bits % 36]);
    return name + ".tmp";
}

} // namespace

void CheckTarget(const std::wstring& target) {
    struct stat st {};
    if (::lstat(PathToNative(target).c_str(), &st) != 0)
        return; // a missing target is the usual case; other troubles show at the rename
    // lstat does not follow links, so a link target is refused here instead of being written
    // through.
    if (S_ISLNK(st.st_mode))
        throw FileException(FileOperation::Open, target, ELOOP);
    if (S_ISDIR(st.st_mode))
        throw FileException(FileOperation::Open, target, EISDIR);
    if (!S_ISREG(st.st_mode))
        throw FileException(FileOperation::Open, target, ENOTSUP);
}

NativeFileHandle CreateTemporary(const std::wstring& target, FileMode mode,
                                 std::wstring& temporary) {
    const std::string folder = FolderOf(PathToNative(target));
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        const std::string name = TemporaryName(folder, random);
        // O_EXCL fails on any existing name, and O_NOFOLLOW refuses a link planted at that name.
        // Only EEXIST, a name collision, leads to another try.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              static_cast<mode_t>(mode));
        if (fd >= 0) {
            temporary = PathFromNative(name);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    // Reached after 100 collisions or after the first other error from open.
    throw FileException(FileOperation::Open, target);
}

bool Place(const std::wstring& temporary, const std::wstring& target, bool replace) {
    const std::string from = PathToNative(temporary);
    const std::string to = PathToNative(target);
    if (replace) {
        if (::rename(from.c_str(), to.c_str()) != 0)
            throw FileException(FileOperation::Write, target);
    } else {
        // link fails on an existing name, where rename would replace it.
        if (::link(from.c_str(), to.c_str()) != 0) {
            // When not replacing, an existing target returns false, and the temporary is left for
            // the caller to remove.
            if (errno == EEXIST)
                return false;
            throw FileException(FileOperation::Write, target);
        }
        ::unlink(from.c_str());
    }
    // The new name itself reaches the disk with the folder.
    const int folder = ::open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// noexcept and catch-all, so that converting the path cannot throw during cleanup. errno is
// restored so that an earlier error is still reported.
void RemoveTemporary(const std::wstring& temporary) noexcept {
    try {
        if (!temporary.empty()) {
            const int saved = errno;
            ::unlink(PathToNative(temporary).c_str());
            errno = saved;
        }
    } catch (...) {
    }
}

} // namespace rovik::output
