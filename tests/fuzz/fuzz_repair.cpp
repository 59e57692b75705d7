// Repair of any bytes: the file keeps its length; nothing changes unless the
// repair reports success, and then only the RIFF size and one 4-byte "data"
// size field.

#include "FuzzCheck.h"
#include "base/Errors.h"
#include "base/MemoryFile.h"
#include "recordings/Repair.h"

#include <algorithm>

using namespace rovik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(L"in.wav", data, size);
    FileEntry entry;
    entry.name = L"in.wav";
    ReadRecordingInfo(entry, file);
    file.Seek64(0, SeekMethod::Begin);
    // Repair also runs on entries the file manager would not offer it for.
    bool repaired = false;
    try {
        repaired = RepairRecording(entry, file);
    } catch (const Exception&) {
    }
    const std::string after(file.Bytes().begin(), file.Bytes().end());
    fuzz::Check(after.size() == size);
    std::size_t first = size, last = 0, outside = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (static_cast<std::uint8_t>(after[i]) == data[i])
            continue;
        if (i >= 4 && i < 8)
            continue;
        ++outside;
        first = std::min(first, i);
        last = i;
    }
    if (!repaired) {
        fuzz::Check(after == std::string(reinterpret_cast<const char*>(data), size));
    } else {
        fuzz::Check(outside == 0 || last - first < 4);
        fuzz::Check(!entry.Has(FileEntry::Unfinished));
    }
    return 0;
}
