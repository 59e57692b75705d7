// The strict reader on any bytes: a WaveFileInfo that holds together, or an Exception.

#include "FuzzCheck.h"
#include "base/Errors.h"
#include "base/MemoryFile.h"
#include "recordings/WaveFileInfo.h"

using namespace rovik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(L"in.wav", data, size);
    try {
        // Any exception other than rovik::Exception escapes the catch and ends the run as a crash.
        const WaveFileInfo info = WaveFileInfo::Read(file);
        fuzz::Check(info.fileSize == size);
        // Widened to 64 bits so that offset plus length cannot wrap before it is compared with the
        // input size.
        fuzz::Check(static_cast<std::uint64_t>(info.dataOffset) + info.dataLength <= size);
        fuzz::Check(info.sampleCount > 0 && info.duration > 0);
        fuzz::Check(IsDecodableFormat(info.format));
        // Whole samples only: 10 data bytes at 4 bytes per sample give a count of 2.
        fuzz::Check(info.sampleCount == info.dataLength / info.bytesPerSample);
    } catch (const Exception&) {
    }
    return 0;
}
