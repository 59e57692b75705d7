// Unrolling a large ring recording, for bench/unroll.sh:
//   bench_unroll make RING MEGABYTES   writes a ring recording of that size
//   bench_unroll run RING OUT [--sign] unrolls it and prints the seconds taken

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/Unicode.h"
#include "recordings/RecordingFormat.h"
#include "recordings/RingUnrollJob.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace rovik;

namespace {

// The unit for MEGABYTES, and also the size of the filler block that is written at a time.
constexpr std::uint32_t Megabyte = 1024 * 1024;
// 8000 Hz mono 16-bit PCM: two bytes per frame, which gives 16000 bytes per second.
constexpr std::uint32_t SampleRate = 8000;
constexpr std::uint16_t BlockAlign = 2;

// Hashes nothing: the run measures the copy alone.
class NullSigner : public UnrollSigner {
public:
    // Ignores the data it is given, and SignHash returns a one-byte buffer, so an unroll run with
    // --sign does no hashing work.
    void HashData(const std::uint8_t*, std::uint32_t) override {}
    ByteBuffer SignHash() override { return ByteBuffer(1); }
};

// Fills a zeroed header buffer of RingHeaderSize bytes field by field, then adds data up to size
// bytes in total by repeating a 1 MiB pattern.
int Make(const std::string& path, std::uint32_t megabytes) {
    const std::uint32_t size = megabytes * Megabyte;
    std::uint8_t header[RingHeaderSize] = {};
    StoreLe32(header, RiffId);
    // The RIFF size counts everything after the RIFF chunk header itself.
    StoreLe32(header + 4, size - ChunkHeaderSize);
    StoreLe32(header + RingWaveOffset, WaveId);
    StoreLe32(header + 12, FormatChunkId);
    StoreLe32(header + 16, WaveFormat::Size);
    WaveFormat format;
    format.formatTag = FormatTagPcm;
    format.channels = 1;
    format.samplesPerSec = SampleRate;
    format.avgBytesPerSec = SampleRate * BlockAlign;
    format.blockAlign = BlockAlign;
    format.bitsPerSample = 16;
    format.Store(header + RingFormatOffset);
    StoreLe32(header + RingMetadataIdOffset, MetadataChunkId);
    // The metadata chunk's length is the space between its body and the id of the data chunk.
    StoreLe32(header + RingMetadataIdOffset + 4, RingDataIdOffset - RingMetadataBodyOffset);
    RecordingMetadata metadata;
    metadata.parameters = ParameterRing;
    // Two thirds of the whole file size, in integer steps. For 10 MiB: 10485760 / 3 = 3495253,
    // times 2 is 6990506, which is passed to StoredRingStart.
    metadata.ringStart = StoredRingStart(size / 3 * 2 / 2 * 2); // two thirds in, even
    metadata.Store(header + RingMetadataBodyOffset);
    StoreLe32(header + RingDataIdOffset, DataChunkId);
    // The data chunk holds every byte after the header.
    StoreLe32(header + RingDataIdOffset + 4, size - RingHeaderSize);

    BinaryFile file(FromUtf8(path), FileAccess::CreateAlways);
    file.WriteExact(header, RingHeaderSize);
    std::vector<std::uint8_t> block(Megabyte);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    std::uint32_t left = size - RingHeaderSize;
    // Writes whole megabytes and then the remainder, so the last write is size - RingHeaderSize
    // modulo Megabyte bytes when that is not zero.
    while (left > 0) {
        const std::uint32_t n = std::min<std::uint32_t>(left, Megabyte);
        file.WriteExact(block.data(), n);
        left -= n;
    }
    return 0;
}

int Run(const std::string& ring, const std::string& out, bool sign) {
    Progress progress;
    RingUnrollJob job(FromUtf8(ring), FromUtf8(out), sign);
    // The factory stands in for the job's own signer, so a run with --sign still times the copy
    // with signing calls but without real hashing.
    job.SetSignerFactory([] { return std::make_unique<NullSigner>(); });
    const auto start = std::chrono::steady_clock::now();
    job.Work(progress);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The job reports failure through Result and the progress error text, not by throwing.
    if (job.Result() != RingUnrollJob::Outcome::Succeeded) {
        std::fprintf(stderr, "bench_unroll: %s\n", ToUtf8(progress.ErrorText()).c_str());
        return 1;
    }
    std::printf("%.3f\n", took.count());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The words after the program's name.
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "make")
            return Make(args[1], static_cast<std::uint32_t>(std::stoul(args[2])));
        if ((args.size() == 3 || args.size() == 4) && args[0] == "run")
            return Run(args[1], args[2], args.size() == 4 && args[3] == "--sign");
    } catch (const Exception& e) {
        std::fprintf(stderr, "bench_unroll: %s\n", ToUtf8(e.Message()).c_str());
        return 1;
    }
    // Reached for any other command line, including make or run with the wrong number of words.
    std::fputs("Usage: bench_unroll make RING MEGABYTES | run RING OUT [--sign]\n", stderr);
    return 2;
}
