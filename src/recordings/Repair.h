#pragma once

// Completing, in place, a recording that was never closed (RIFF size 0): its
// RIFF size and "data" size are set from the file's length. Nothing else in the
// file changes.

#include "recordings/FileEntry.h"

#include <string>

namespace rovik {

// Repairs directory\entry.name. true: both size fields were written, and the
// entry's duration is updated and its Unfinished flag cleared. false: the file
// is no RIFF WAVE file, is shorter than 8 bytes or has a zero-size chunk before
// "data"; it is left untouched. Throws Exception when the file cannot be opened
// for writing, ends inside a chunk header or a write fails (a failure after the
// first field leaves the "data" size written and the RIFF size not).
bool RepairRecording(FileEntry& entry, const std::wstring& directory);
// The same on a file already open for reading and writing.
bool RepairRecording(FileEntry& entry, RandomAccessFile& file);

} // namespace rovik
