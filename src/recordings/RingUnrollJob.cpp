#include "recordings/RingUnrollJob.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/SafeOutputFile.h"
#include "base/Unicode.h"
#include "recordings/PlatformFiles.h"
#include "recordings/RecordingFormat.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace rovik {

namespace {

// The signature path keeps its suffix within the platform's 260-character paths.
constexpr std::size_t SignatureBaseLength = 254;

[[noreturn]] void ThrowCorrupt() {
    throw TextException(CorruptRingSourceText);
}

class KeyContainerSigner : public UnrollSigner {
public:
    explicit KeyContainerSigner(const wchar_t* containerName)
        : container_(CryptProvider::OpenKeyContainer(containerName)), hash_(container_) {}

    void HashData(const std::uint8_t* bytes, std::uint32_t count) override {
        hash_.HashData(bytes, count);
    }
    ByteBuffer SignHash() override { return rovik::SignHash(container_, hash_); }

private:
    CryptProvider container_;
    CryptHash hash_;
};

void CopyStretch(RandomAccessFile& source, RandomAccessFile& destination, UnrollSigner* signer,
                 std::uint32_t count, Progress& progress) {
    std::array<std::uint8_t, UnrollBlockSize> block;
    while (count > 0) {
        const std::uint32_t k = std::min(count, UnrollBlockSize);
        if (source.Read(block.data(), k) < k)
            ThrowCorrupt();
        if (signer != nullptr)
            signer->HashData(block.data(), k);
        destination.WriteExact(block.data(), k);
        count -= k;
        progress.Advance(k);
        progress.ThrowIfCancelled();
    }
}

} // namespace

RingLayout ReadRingLayout(RandomAccessFile& source) {
    // The ring's positions are 32-bit: a larger file is no ring recording.
    const std::int64_t size64 = source.Size64();
    if (size64 > std::numeric_limits<std::uint32_t>::max())
        ThrowCorrupt();
    RingLayout layout;
    layout.size = static_cast<std::uint32_t>(size64);
    std::array<std::uint8_t, RingHeaderSize>& header = layout.header;
    if (source.Read(header.data(), RingHeaderSize) < RingHeaderSize)
        ThrowCorrupt();
    if (LoadLe32(&header[RingDataIdOffset]) != DataChunkId ||
        LoadLe32(&header[RingWaveOffset]) != WaveId)
        ThrowCorrupt();
    layout.blockAlign = LoadLe16(&header[RingBlockAlignOffset]);
    if (layout.blockAlign == 0)
        ThrowCorrupt();

    std::uint32_t fieldOffset = 0;
    if (LoadLe32(&header[RingMetadataIdOffset]) == MetadataChunkId)
        fieldOffset = RingStartFieldOffset;
    else if (LoadLe32(&header[RingMetadataIdOffsetLongFormat]) == MetadataChunkId)
        fieldOffset = RingStartFieldOffsetLongFormat;
    else
        ThrowCorrupt();
    layout.ringStart = RingStart(LoadLe32(&header[fieldOffset]));
    // The unrolled file is a plain recording: its ring start is cleared.
    StoreLe32(&header[fieldOffset], 0);
    if (layout.ringStart > layout.size || layout.ringStart < RingHeaderSize)
        ThrowCorrupt();
    return layout;
}

void WriteUnrolled(RandomAccessFile& source, const RingLayout& layout,
                   RandomAccessFile& destination, UnrollSigner* signer, Progress& progress) {
    if (signer != nullptr)
        signer->HashData(layout.header.data(), RingHeaderSize);
    destination.WriteExact(layout.header.data(), RingHeaderSize);
    // The older audio, from the ring start to the end, in whole frames; then the
    // newer audio from the area's start up to the ring start.
    source.Seek64(layout.ringStart, SeekMethod::Begin);
    CopyStretch(source, destination, signer,
                (layout.size - layout.ringStart) / layout.blockAlign * layout.blockAlign, progress);
    source.Seek64(RingHeaderSize, SeekMethod::Begin);
    CopyStretch(source, destination, signer, layout.ringStart - RingHeaderSize, progress);
}

std::unique_ptr<UnrollSigner> MakeKeyContainerSigner(const wchar_t* containerName) {
    return std::make_unique<KeyContainerSigner>(containerName);
}

RingUnrollJob::RingUnrollJob(std::wstring sourcePath, std::wstring destinationPath, bool sign)
    : sourcePath_(std::move(sourcePath)), destinationPath_(std::move(destinationPath)), sign_(sign),
      signerFactory_([] { return MakeKeyContainerSigner(); }) {}

std::wstring RingUnrollJob::SignaturePath() const {
    return SignatureFilePath(destinationPath_.substr(0, SignatureBaseLength));
}

void RingUnrollJob::Work(Progress& progress) noexcept {
    try {
        Unroll(progress);
        outcome_ = Outcome::Succeeded;
    } catch (const CancelException&) {
        // Nothing was committed: the outputs' old contents, if any, are untouched.
        outcome_ = Outcome::Cancelled;
    } catch (const Exception& e) {
        std::wstring text;
        e.Describe(text);
        progress.SetError(std::move(text));
        outcome_ = Outcome::Failed;
    } catch (const std::exception& e) {
        progress.SetError(FromUtf8(e.what()));
        outcome_ = Outcome::Failed;
    }
}

void RingUnrollJob::Unroll(Progress& progress) {
    // The signature's name is cut to fit the platform's paths; a cut name is
    // one that checking would never look for.
    if (sign_ && destinationPath_.size() > SignatureBaseLength)
        throw FormattedException(SignatureNameTooLongText, destinationPath_.c_str(),
                                 static_cast<unsigned>(SignatureBaseLength));

    BinaryFile source(sourcePath_, FileAccess::ReadExisting);
    const RingLayout layout = ReadRingLayout(source);

    // Creating an output replaces the file: never the source itself.
    if (IsSameFile(sourcePath_, destinationPath_))
        throw FormattedException(SameFileText, destinationPath_.c_str());
    if (sign_ && IsSameFile(sourcePath_, SignaturePath()))
        throw FormattedException(SameFileText, SignaturePath().c_str());

    SafeOutputFile output(destinationPath_);
    progress.SetTotal(layout.size);

    std::unique_ptr<UnrollSigner> signer;
    std::optional<SafeOutputFile> signature;
    if (sign_) {
        signer = signerFactory_();
        signature.emplace(SignaturePath());
    }
    WriteUnrolled(source, layout, output.File(), signer.get(), progress);

    ByteBuffer bytes;
    if (signer) {
        bytes = signer->SignHash();
        signature->WriteExact(bytes.Data(), bytes.Length());
    }
    // Both outputs are whole before either replaces an old file.
    output.Commit();
    if (signature)
        signature->Commit();
    source.Close();
}

} // namespace rovik
