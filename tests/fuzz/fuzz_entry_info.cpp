// The tolerant reader on any bytes never fails, never reports more audio than
// the bytes hold, and every column of what it found can be described.

#include "FuzzCheck.h"
#include "base/MemoryFile.h"
#include "recordings/FileEntry.h"

using namespace rovik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(L"in.wav", data, size);
    FileEntry entry;
    entry.name = L"in.wav";
    entry.size = size;
    // A file in memory never fails a read: whatever the bytes, no exception.
    ReadRecordingInfo(entry, file);
    if (entry.Has(FileEntry::DurationKnown) && entry.Has(FileEntry::FormatValid))
        fuzz::Check(static_cast<std::uint64_t>(entry.duration) * entry.format.blockAlign *
                        entry.format.samplesPerSec <=
                    size);
    if (entry.Has(FileEntry::FormatValid))
        fuzz::Check(entry.format.blockAlign != 0 && entry.format.samplesPerSec != 0);
    wchar_t small[8];
    for (int column = 0; column < EntryColumnCount; ++column) {
        DescribeEntry(entry, column);
        DescribeEntry(entry, column, small, 8);
        fuzz::Check(std::wstring(small).size() < 8);
    }
    return 0;
}
