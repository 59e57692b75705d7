#pragma once

// An output that appears whole or not at all. The bytes go to a new file under a
// temporary name in the target's folder; Commit flushes it and renames it over the
// target in one step. Until then the target keeps whatever it held, and an object
// destroyed without Commit (a failure, a cancel) removes its temporary, so a run
// that ends early leaves neither a partial file nor a changed old one.
//
// The target's last component is never followed: a target that is a symbolic
// link is refused rather than replaced, since the user who planted the link
// expects the writing to reach its far end and somebody else may have planted it
// to aim the writing elsewhere; neither is served by silently swapping the link
// for a file. A target that exists but is no regular file (a folder, a device, a
// pipe) is refused too: renaming over it would replace the device node itself.
//
//   SafeOutputFile out(path, PrivateFileMode);
//   out.File().WriteExact(bytes, count);
//   out.Commit();
//
// Every failure is a FileException naming the target with the system's text.

#include "base/BinaryFile.h"

#include <string>

namespace rovik {

// Permission bits of a new output on POSIX; Windows ignores them.
using FileMode = unsigned;
constexpr FileMode OrdinaryFileMode = 0666; // less the user's umask
constexpr FileMode PrivateFileMode = 0600;  // keys: readable by the owner only

class SafeOutputFile {
public:
    // Checks the target and creates the temporary beside it.
    explicit SafeOutputFile(std::wstring targetPath, FileMode mode = OrdinaryFileMode);
    // Removes the temporary unless Commit succeeded; never throws.
    ~SafeOutputFile();
    SafeOutputFile(const SafeOutputFile&) = delete;
    SafeOutputFile& operator=(const SafeOutputFile&) = delete;

    // The temporary, open for writing; closed by Commit.
    BinaryFile& File() { return file_; }
    void WriteExact(const void* buffer, std::uint32_t count) { file_.WriteExact(buffer, count); }

    // Flushes the temporary to the disk and puts it in the target's place,
    // replacing an existing target. Throws and leaves the target as it was on failure.
    void Commit();
    // The same, but an existing target wins: false (and the temporary gone) when
    // the target exists by now.
    bool CommitIfAbsent();

    const std::wstring& TargetPath() const { return target_; }
    const std::wstring& TemporaryPath() const { return temporary_; }
    bool Committed() const { return committed_; }

private:
    bool Finish(bool replace);

    std::wstring target_;
    std::wstring temporary_;
    BinaryFile file_;
    bool committed_ = false;
};

} // namespace rovik
