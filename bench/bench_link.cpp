// Round trips of ReadPowerState (one opcode byte out, two bytes back) through the
// recorder link, timed one by one.
//
//   bench_link PORT [COUNT]

#include "base/Errors.h"
#include "base/Unicode.h"
#include "device/RecorderLink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace rovik;

namespace {
// Number of timed round trips when COUNT is left out.
constexpr int DefaultCount = 1000;
// These round trips run first and are not timed, so the samples come only from calls made after
// the link has already answered.
constexpr int Warmup = 20;
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_link PORT [COUNT]\n");
        return 2;
    }
    // std::atoi gives 0 for text that is not a number, so "abc" is refused by the check below, the
    // same as "0" or "-5".
    const int count = argc > 2 ? std::atoi(argv[2]) : DefaultCount;
    if (count <= 0) {
        std::fprintf(stderr, "bench_link: COUNT must be positive\n");
        return 2;
    }
    RecorderLink link(NamedPortTransport(FromUtf8(argv[1])));
    if (!link.Open()) {
        std::fprintf(stderr, "bench_link: no recorder at %s\n", argv[1]);
        return 1;
    }
    try {
        for (int i = 0; i < Warmup; ++i)
            link.ReadPowerState();
        std::vector<double> micros;
        micros.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            link.ReadPowerState();
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::sort(micros.begin(), micros.end());
        // Nearest lower rank over the sorted samples. With 1000 samples, q = 0.99 gives index
        // floor(0.99 * 999) = 989 and q = 0.5 gives 499. count is at least 1, so size() - 1 cannot
        // wrap.
        const auto at = [&](double q) {
            return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
        };
        std::printf("ReadPowerState x%d: median %.1f us, p90 %.1f us, p99 %.1f us, max %.1f us\n",
                    count, at(0.5), at(0.9), at(0.99), micros.back());
        // Median over a one-millisecond budget: a median of 250 us prints 0.250.
        std::printf("median / 1 ms budget: %.3f\n", at(0.5) / 1000.0);
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_link: %s\n", ToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
