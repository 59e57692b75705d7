// Unrolling any bytes: the source is never written; a success gives exactly
// the header with the ring start cleared, the older and the newer audio; a
// failure or a cancel leaves no output behind (the source does not change
// while it is read, so every failure comes before the outputs are created).

#include "RecordingFuzzFile.h"
#include "recordings/RecordingFormat.h"
#include "recordings/RingUnrollJob.h"

#include <memory>

using namespace rovik;

namespace {

class CountingSigner : public UnrollSigner {
public:
    explicit CountingSigner(std::string& fed) : fed_(fed) {}
    void HashData(const std::uint8_t* bytes, std::uint32_t count) override {
        fed_.append(reinterpret_cast<const char*>(bytes), count);
    }
    ByteBuffer SignHash() override { return ByteBuffer(1); }

private:
    std::string& fed_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::wstring source = fuzz::WriteInput("in.rng", data, size);
    const std::wstring destination = FromUtf8(fuzz::FuzzFolder() + "/out.wav");
    // The last byte chooses signing and an early cancel.
    const std::uint8_t mode = size > 0 ? data[size - 1] : 0;
    const bool sign = (mode & 1) != 0;
    const bool cancel = (mode & 2) != 0;

    std::string fed;
    Progress progress;
    RingUnrollJob job(source, destination, sign);
    job.SetSignerFactory([&fed] { return std::make_unique<CountingSigner>(fed); });
    if (cancel)
        progress.RequestCancel();
    job.Work(progress);

    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::Check(fuzz::ReadBack(source) == input);
    switch (job.Result()) {
    case RingUnrollJob::Outcome::Succeeded: {
        const std::string out = fuzz::ReadBack(destination);
        const std::uint32_t field = LoadLe32(data + RingMetadataIdOffset) == MetadataChunkId
                                        ? RingStartFieldOffset
                                        : RingStartFieldOffsetLongFormat;
        const std::uint32_t ringStart = RingStart(LoadLe32(data + field));
        const std::uint16_t blockAlign = LoadLe16(data + RingBlockAlignOffset);
        std::string expected = input.substr(0, RingHeaderSize);
        expected.replace(field, 4, 4, '\0');
        expected += input.substr(ringStart, (size - ringStart) / blockAlign * blockAlign);
        expected += input.substr(RingHeaderSize, ringStart - RingHeaderSize);
        fuzz::Check(out == expected);
        fuzz::Check(!sign || fed == out);
        fuzz::Check(progress.Done() == out.size() - RingHeaderSize);
        break;
    }
    case RingUnrollJob::Outcome::Cancelled:
    case RingUnrollJob::Outcome::Failed:
        fuzz::Check(!fuzz::Exists(destination));
        fuzz::Check(!fuzz::Exists(job.SignaturePath()));
        break;
    case RingUnrollJob::Outcome::NotRun:
        fuzz::Check(false);
    }
    fuzz::RemoveIfPresent(destination);
    fuzz::RemoveIfPresent(job.SignaturePath());
    return 0;
}
