// The watermark detector on arbitrary files: preparation, the scan and the
// report must never crash, and the report rows must stay in order.

#include "app/BinaryFile.h"
#include "app/Errors.h"
#include "watermark/WatermarkDetector.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Every input goes through this one scratch file, removed when the fuzzer ends.
struct ScratchFile {
    std::string path = "/tmp/rovik-fuzz-watermark-" + std::to_string(::getpid()) + ".wav";
    ~ScratchFile() { std::remove(path.c_str()); }
};

const std::wstring& InputPath() {
    static const ScratchFile scratch;
    static const std::wstring path(scratch.path.begin(), scratch.path.end());
    return path;
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rovik;
    {
        BinaryFile file(InputPath(), FileAccess::CreateAlways);
        file.WriteExact(data, static_cast<std::uint32_t>(size));
    }
    try {
        WatermarkDetector detector(InputPath());
        detector.ScanWatermarks();
        const WatermarkInput& input = detector.Input();
        Check(detector.Position() <= input.dataSize);
        Check(detector.Fragments().count <= MaxWatermarkFragments);
        std::uint32_t prev = 0;
        for (const ReportRow& row : detector.BuildFragmentReport()) {
            Check(row.begin <= row.end && row.begin >= prev);
            prev = row.end;
            FormatPosition(row.end - row.begin, input.bytesPerSecond);
        }
    } catch (const Exception&) {
        // A file that cannot be checked.
    }
    return 0;
}
