#pragma once

// Unrolling a ring recording into an ordinary WAVE file whose audio runs in time
// order, optionally signing the result in the same pass. The worker runs Work
// with the Progress its watcher reads: the total is the source's size once the
// destination exists, the done count the audio bytes copied so far.

#include "base/Progress.h"
#include "crypto/CryptService.h"
#include "recordings/RecordingFormat.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rovik {

class RandomAccessFile;

// Receives every byte written to the unrolled file, in order, and signs them.
class UnrollSigner {
public:
    virtual ~UnrollSigner() = default;
    virtual void HashData(const std::uint8_t* bytes, std::uint32_t count) = 0;
    // The signature of everything hashed; called once, at the end.
    virtual ByteBuffer SignHash() = 0;
};

// Signs with the user's key pair in the named key container (SHA-1).
std::unique_ptr<UnrollSigner>
MakeKeyContainerSigner(const wchar_t* containerName = KeyContainerName);

// The text of every failure caused by the source's content.
inline constexpr wchar_t CorruptRingSourceText[] =
    L"Исходный файл испорчен или имеет недопустимый формат";

// Refusal of a destination whose signature name would be cut ("%ls": the
// destination, "%u": the longest name that still takes ".dsg").
inline constexpr wchar_t SignatureNameTooLongText[] =
    L"%ls\nСлишком длинное имя файла: имя файла подписи было бы обрезано. Для подписи "
    L"путь к файлу может содержать не более %u символов.";

// Audio is copied in blocks of this many bytes; cancel is noticed between blocks.
inline constexpr std::uint32_t UnrollBlockSize = 4096;

// What a ring recording's header says, read and checked.
struct RingLayout {
    // The unrolled file's header: the source's with the ring start cleared.
    std::array<std::uint8_t, RingHeaderSize> header{};
    std::uint32_t size = 0;      // the source's size
    std::uint32_t ringStart = 0; // where the older audio begins
    std::uint16_t blockAlign = 0;
};

// Reads the header of a ring recording from the start of source; anything that
// is no ring recording throws TextException (CorruptRingSourceText).
RingLayout ReadRingLayout(RandomAccessFile& source);

// Writes the unrolled recording to destination: the header, the older audio in
// whole frames, then the newer audio, each byte also to the signer when there is
// one. The progress's done count grows by the audio bytes; a cancel is noticed
// after each block (CancelException). A source shorter than its layout throws
// TextException (CorruptRingSourceText).
void WriteUnrolled(RandomAccessFile& source, const RingLayout& layout,
                   RandomAccessFile& destination, UnrollSigner* signer, Progress& progress);

class RingUnrollJob {
public:
    enum class Outcome { NotRun, Succeeded, Failed, Cancelled };

    using SignerFactory = std::function<std::unique_ptr<UnrollSigner>()>;

    RingUnrollJob(std::wstring sourcePath, std::wstring destinationPath, bool sign);
    RingUnrollJob(const RingUnrollJob&) = delete;
    RingUnrollJob& operator=(const RingUnrollJob&) = delete;

    // Where the signature comes from; the user's key container unless replaced.
    void SetSignerFactory(SignerFactory factory) { signerFactory_ = std::move(factory); }

    // The worker routine. Never throws: a failure's text goes to the progress's
    // error text. The destination and signature are written under temporary
    // names and put in place together at the end, so a failure or a cancel
    // (noticed after each block) leaves both as they were.
    void Work(Progress& progress) noexcept;

    // The unrolling itself: throws Exception, or CancelException; nothing is
    // written to the destination or signature unless it returns.
    void Unroll(Progress& progress);

    // NotRun until Work has ended.
    Outcome Result() const { return outcome_.load(); }
    const std::wstring& SourcePath() const { return sourcePath_; }
    const std::wstring& DestinationPath() const { return destinationPath_; }
    // The signature file: the destination path cut to 254 characters, ".dsg" appended.
    std::wstring SignaturePath() const;

private:
    std::wstring sourcePath_;
    std::wstring destinationPath_;
    bool sign_;
    SignerFactory signerFactory_;
    std::atomic<Outcome> outcome_{Outcome::NotRun};
};

} // namespace rovik
