// A 512 KiB firmware update (2048 blocks written and read back) through the
// recorder link, timed as a whole. Its floor is the eight one-second pauses
// after the first block of each 64 KiB page; the budget allows two seconds more.
//
//   bench_firmware PORT

#include "base/Errors.h"
#include "base/MemoryFile.h"
#include "base/Unicode.h"
#include "device/FirmwareTransfer.h"
#include "device/RecorderLink.h"

#include <chrono>
#include <cstdio>

using namespace rovik;

namespace {
constexpr std::size_t ImageSize = 512 * 1024;
constexpr double PauseSeconds =
    (ImageSize / FirmwareBlockSize / FirmwareBlocksPerPage) * (SectorPauseTime / 1000.0);
constexpr double BudgetSeconds = PauseSeconds + 2.0;
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_firmware PORT\n");
        return 2;
    }
    RecorderLink link(NamedPortTransport(FromUtf8(argv[1])));
    if (!link.Open()) {
        std::fprintf(stderr, "bench_firmware: no recorder at %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> image(ImageSize);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 31 + i / 977);
    image[0] = FirmwareMagic & 0xFF;
    image[1] = FirmwareMagic >> 8;
    try {
        FirmwareUpdateJob job(std::make_unique<MemoryFile>(L"bench.bin", std::move(image)));
        Progress progress;
        const auto start = std::chrono::steady_clock::now();
        job.Run(link, progress);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("firmware update, %u blocks: %.2f s (%.0f s of it pauses, %.2f s transfer)\n",
                    job.BlockCount(), seconds, PauseSeconds, seconds - PauseSeconds);
        std::printf("time / %.0f s budget: %.3f\n", BudgetSeconds, seconds / BudgetSeconds);
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_firmware: %s\n", ToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
