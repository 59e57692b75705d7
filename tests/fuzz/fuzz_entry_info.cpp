// The tolerant reader on any bytes never fails, never reports more audio than
// the bytes hold, and every column of what it found can be described.

#include "FuzzCheck.h"
#include "base/MemoryFile.h"
#include "recordings/FileEntry.h"

#include <algorithm>

using namespace rovik;

namespace {

constexpr int CellCapacity = 8;

// A column in full and in a list cell too narrow for it: the cell shows the
// text's start.
void CheckColumn(const FileEntry& entry, int column) {
    const std::wstring full = DescribeEntry(entry, column);
    wchar_t small[CellCapacity];
    DescribeEntry(entry, column, small, CellCapacity);
    const std::wstring cell(small);
    fuzz::Check(cell.size() == std::min<std::size_t>(full.size(), CellCapacity - 1));
    fuzz::Check(full.compare(0, cell.size(), cell) == 0);
}

FileEntry EntryOfFile(std::size_t size) {
    FileEntry entry;
    entry.name = L"in.wav";
    entry.size = size;
    return entry;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The name and the creation time come from the folder, never from the
    // bytes: their columns read the same for every input.
    const FileEntry entry = EntryOfFile(0);
    CheckColumn(entry, ColumnName);
    CheckColumn(entry, ColumnCreated);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(L"in.wav", data, size);
    FileEntry entry = EntryOfFile(size);
    // A file in memory never fails a read: whatever the bytes, no exception.
    ReadRecordingInfo(entry, file);
    if (entry.Has(FileEntry::DurationKnown) && entry.Has(FileEntry::FormatValid))
        fuzz::Check(static_cast<std::uint64_t>(entry.duration) * entry.format.blockAlign *
                        entry.format.samplesPerSec <=
                    size);
    if (entry.Has(FileEntry::FormatValid))
        fuzz::Check(entry.format.blockAlign != 0 && entry.format.samplesPerSec != 0);
    for (int column = 0; column < EntryColumnCount; ++column) {
        if (column != ColumnName && column != ColumnCreated)
            CheckColumn(entry, column);
    }
    return 0;
}
