#pragma once

// The platform half of SafeOutputFile; nothing else calls these.

#include "base/BinaryFile.h"
#include "base/SafeOutputFile.h"

#include <string>

namespace rovik::output {

// Refuses a target that is a link or exists as anything but a regular file
// (FileException, Open, naming the target).
void CheckTarget(const std::wstring& target);

// Creates a new file of the given mode under an unused temporary name in the
// target's folder, never through a link; returns its handle and sets temporary.
NativeFileHandle CreateTemporary(const std::wstring& target, FileMode mode,
                                 std::wstring& temporary);

// Puts the closed temporary in the target's place in one step. replace false:
// returns false when the target exists by now (the temporary is left).
bool Place(const std::wstring& temporary, const std::wstring& target, bool replace);

// Deletes the temporary; never throws.
void RemoveTemporary(const std::wstring& temporary) noexcept;

} // namespace rovik::output
