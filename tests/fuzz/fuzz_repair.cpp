// Repair of any bytes: the file keeps its length; nothing changes unless the
// repair reports success, and then only the RIFF size and one 4-byte "data"
// size field.

#include "FuzzCheck.h"
#include "base/Errors.h"
#include "base/MemoryFile.h"
#include "recordings/Repair.h"

#include <algorithm>
#include <string_view>

using namespace rovik;

namespace {

constexpr std::size_t RiffSizeField = 4;
constexpr std::size_t FieldBytes = 4;

} // namespace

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
    const std::string_view before(reinterpret_cast<const char*>(data), size);
    std::string after(file.Bytes().begin(), file.Bytes().end());
    fuzz::Check(after.size() == size);
    if (!repaired) {
        fuzz::Check(after == before);
        return 0;
    }
    fuzz::Check(!entry.Has(FileEntry::Unfinished));
    // Beside the RIFF size, the bytes that changed lie within one 4-byte field.
    // (Whole-string comparisons: a loop over every byte would cost more than the
    // repair itself.)
    if (size > RiffSizeField)
        after.replace(RiffSizeField, FieldBytes, before.substr(RiffSizeField, FieldBytes));
    const std::size_t first = static_cast<std::size_t>(
        std::mismatch(after.begin(), after.end(), before.begin()).first - after.begin());
    fuzz::Check(first + FieldBytes >= size || std::string_view(after).substr(first + FieldBytes) ==
                                                  before.substr(first + FieldBytes));
    return 0;
}
