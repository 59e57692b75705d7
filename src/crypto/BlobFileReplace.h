#pragma once

// The two file-system steps behind WriteBlobFile's whole-or-nothing write, per
// platform: the finished temporary takes the target's place in one rename, and
// a temporary that is not wanted goes away.

#include <string>

namespace rovik {

// Renames temporary over target (replacing it); false when that failed, with the
// system's error code left for a FileException to capture.
bool ReplaceWithTemporary(const std::wstring& temporary, const std::wstring& target) noexcept;

// Deletes a leftover temporary; never throws.
void DiscardTemporary(const std::wstring& temporary) noexcept;

} // namespace rovik
