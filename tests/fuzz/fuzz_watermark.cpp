// The watermark detector on arbitrary files: preparation, the scan and the
// report must never crash, and the report rows must stay in order.

#include "FuzzCheck.h"
#include "base/Errors.h"
#include "base/MemoryFile.h"
#include "watermark/WatermarkDetector.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace rovik;
    using fuzz::Check;
    try {
        WatermarkDetector detector(std::make_unique<MemoryFile>(L"watermark.wav", data, size));
        Progress progress;
        detector.ScanWatermarks(progress);
        const WatermarkInput& input = detector.Input();
        Check(progress.Done() <= input.dataSize);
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
