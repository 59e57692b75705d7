// Unrolling any bytes: the source is never written; a success gives exactly
// the header with the ring start cleared, the older and the newer audio, and
// the signer sees those very bytes. (That a failure or a cancel leaves no
// output behind is the safe output's part, tested with the job on disk.)

#include "FuzzCheck.h"
#include "base/Errors.h"
#include "base/MemoryFile.h"
#include "recordings/RecordingFormat.h"
#include "recordings/RingUnrollJob.h"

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
    // The last byte chooses signing and an early cancel.
    const std::uint8_t mode = size > 0 ? data[size - 1] : 0;
    const bool sign = (mode & 1) != 0;
    const bool cancel = (mode & 2) != 0;

    MemoryFile source(L"in.rng", data, size);
    MemoryFile destination(L"out.wav", nullptr, 0);
    std::string fed;
    CountingSigner signer(fed);
    Progress progress;
    if (cancel)
        progress.RequestCancel();
    bool succeeded = false;
    try {
        const RingLayout layout = ReadRingLayout(source);
        WriteUnrolled(source, layout, destination, sign ? &signer : nullptr, progress);
        succeeded = true;
    } catch (const CancelException&) {
    } catch (const Exception&) {
    }

    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::Check(std::string(source.Bytes().begin(), source.Bytes().end()) == input);
    if (!succeeded)
        return 0;
    const std::string out(destination.Bytes().begin(), destination.Bytes().end());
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
    return 0;
}
