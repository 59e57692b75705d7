#pragma once

// Unrolling a ring recording into an ordinary WAVE file whose audio runs in time
// order, optionally signing the result in the same pass. This is the job and the
// state that the progress window (dialog 155) shares with its worker thread:
// the worker runs Work; the window reads done and total and sets cancelRequested.

#include "crypto/CryptService.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rovik {

class BinaryFile;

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

// Audio is copied in blocks of this many bytes; cancel is noticed between blocks.
inline constexpr std::uint32_t UnrollBlockSize = 4096;

class RingUnrollJob {
public:
    // Thrown by the worker to leave the copy when cancel was requested.
    class CancelException {};

    enum class Outcome { NotRun, Succeeded, Failed, Cancelled };

    using SignerFactory = std::function<std::unique_ptr<UnrollSigner>()>;

    RingUnrollJob(std::wstring sourcePath, std::wstring destinationPath, bool sign);
    RingUnrollJob(const RingUnrollJob&) = delete;
    RingUnrollJob& operator=(const RingUnrollJob&) = delete;

    // Where the signature comes from; the user's key container unless replaced.
    void SetSignerFactory(SignerFactory factory) { signerFactory_ = std::move(factory); }

    // The worker routine. Never throws: a failure's text goes to errorText and the
    // files written so far stay; a cancel removes the destination and signature
    // files that this run created.
    void Work() noexcept;

    // The unrolling itself: throws Exception, or CancelException with the
    // partial files left for the caller.
    void Unroll();

    // NotRun until Work has ended.
    Outcome Result() const { return outcome_.load(); }
    const std::wstring& SourcePath() const { return sourcePath_; }
    const std::wstring& DestinationPath() const { return destinationPath_; }
    // The signature file: the destination path cut to 254 characters, ".dsg" appended.
    std::wstring SignaturePath() const;

    // Shared with the window: the source size once the destination exists, and
    // the audio bytes copied so far. Written by the worker only.
    std::atomic<std::uint32_t> total{0};
    std::atomic<std::uint32_t> done{0};
    // Written by the window only.
    std::atomic<bool> cancelRequested{false};
    // The failure's message; read only after the worker has ended.
    std::wstring errorText;

private:
    void CopyStretch(BinaryFile& source, BinaryFile& destination, UnrollSigner* signer,
                     std::uint32_t count);

    std::wstring sourcePath_;
    std::wstring destinationPath_;
    bool sign_;
    SignerFactory signerFactory_;
    bool destinationCreated_ = false;
    bool signatureCreated_ = false;
    std::atomic<Outcome> outcome_{Outcome::NotRun};
};

} // namespace rovik
