// The watermark scan of one recording: prints the best wall time of a few runs
// in seconds, the data size and the number of report rows.
//
//   bench_wmscan FILE [RUNS]

#include "base/Errors.h"
#include "base/Unicode.h"
#include "watermark/WatermarkDetector.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_wmscan FILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 1;
    double best = 1e30;
    std::size_t rows = 0;
    std::uint32_t dataSize = 0;
    try {
        for (int run = 0; run < runs; ++run) {
            const auto start = std::chrono::steady_clock::now();
            rovik::WatermarkDetector detector(rovik::FromUtf8(argv[1]));
            rovik::Progress progress;
            detector.ScanWatermarks(progress);
            rows = detector.BuildFragmentReport().size();
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
            dataSize = detector.Input().dataSize;
            if (!progress.ErrorText().empty()) {
                std::fprintf(stderr, "%s\n", rovik::ToUtf8(progress.ErrorText()).c_str());
                return 1;
            }
        }
    } catch (const rovik::Exception& e) {
        std::fprintf(stderr, "%s\n", rovik::ToUtf8(e.Message()).c_str());
        return 1;
    }
    std::printf("%.3f %u %zu\n", best, dataSize, rows);
    return 0;
}
