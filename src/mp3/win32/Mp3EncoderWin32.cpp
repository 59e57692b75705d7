// Mp3Encoder over lame_enc.dll, loaded at run time through its BladeEnc entry points.

#include "mp3/Mp3Encoder.h"

#include "base/Errors.h"

#include <windows.h>

#include <type_traits>

namespace rovik {

namespace {

// The DLL's own types: BE_ERR and DWORD are 32 bits wide on Windows.
using BeError = unsigned long;
using BeStream = void*;
// Any BeError other than this value is treated as a failure.
constexpr BeError BeSuccess = 0;

using BeInitStream = BeError (*)(void* config, DWORD* samples, DWORD* bufferSize, BeStream* stream);
using BeEncodeChunk = BeError (*)(BeStream stream, DWORD samples, short* pcm, unsigned char* output,
                                  DWORD* written);
using BeDeinitStream = BeError (*)(BeStream stream, unsigned char* output, DWORD* written);
using BeCloseStream = BeError (*)(BeStream stream);
using BeVersion = void (*)(void* version);
using BeWriteVbrHeader = BeError (*)(const char* fileName);

// BE_VERSION: 265 bytes; room to spare for a library that writes more.
constexpr std::size_t VersionRecordSize = 512;
// Byte offsets of the engine's major and minor numbers in the version record.
constexpr std::size_t VersionEngineMajor = 2;
constexpr std::size_t VersionEngineMinor = 3;

struct ModuleRelease {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModuleHandle = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleRelease>;

[[noreturn]] void ThrowInitFailed() {
    throw FormattedException(LameInitFailedText, LameLibraryName);
}

// Looks up an export by name and casts it to the given signature. A missing export throws the
// init-failed text; because Resolve runs in Library's initialiser list, the module member that is
// already built frees the DLL.
template <typename Function> Function Resolve(HMODULE module, const char* name) {
    const FARPROC address = GetProcAddress(module, name);
    if (address == nullptr) {
        ThrowInitFailed();
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

HMODULE LoadLame() {
    // Loaded by bare file name, so the Windows DLL search order decides which copy is used.
    const HMODULE module = LoadLibraryW(LameLibraryName);
    if (module == nullptr) {
        throw FormattedException(LameLoadFailedText, LameLibraryName);
    }
    return module;
}

} // namespace

struct Mp3Encoder::Library {
    // An open encoder stream, closed through the library that opened it.
    struct Stream {
        // Set before the stream is opened, so that the destructor can close a handle the library
        // returns even from a failed init.
        BeCloseStream close = nullptr;
        BeStream handle = nullptr;
        Stream() = default;
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        // A null handle means no stream was opened, and nothing is closed.
        ~Stream() {
            if (handle != nullptr) {
                close(handle);
            }
        }
    };

    // Declared first so that it is released last, after the stream.
    ModuleHandle module;
    // Resolved in the initialiser list in declaration order; the first export that is missing
    // throws, and the ones after it are never looked up.
    BeInitStream initStream;
    BeEncodeChunk encodeChunk;
    BeDeinitStream deinitStream;
    BeCloseStream closeStream;
    BeVersion version;
    BeWriteVbrHeader writeVbrHeader;
    Stream stream;
    // Filled by beInitStream: the samples per chunk (all channels counted together) and the byte
    // size the output buffer needs.
    DWORD chunkSize = 0;
    DWORD outputSize = 0;

    explicit Library(const Mp3Settings& settings)
        : module(LoadLame()), initStream(Resolve<BeInitStream>(module.get(), "beInitStream")),
          encodeChunk(Resolve<BeEncodeChunk>(module.get(), "beEncodeChunk")),
          deinitStream(Resolve<BeDeinitStream>(module.get(), "beDeinitStream")),
          closeStream(Resolve<BeCloseStream>(module.get(), "beCloseStream")),
          version(Resolve<BeVersion>(module.get(), "beVersion")),
          writeVbrHeader(Resolve<BeWriteVbrHeader>(module.get(), "beWriteVBRHeader")) {
        // Zeroed first, so any bytes the library does not write read as 0, and a record left
        // unwritten fails the version check.
        std::array<std::uint8_t, VersionRecordSize> record{};
        version(record.data());
        // Example: engine 3.97 gives 3 × 256 + 97 = 0x361, which is below 0x0362 and is rejected.
        const std::uint32_t engine = static_cast<std::uint32_t>(record[VersionEngineMajor]) << 8 |
                                     record[VersionEngineMinor];
        if (engine < LameMinimumEngineVersion) {
            throw FormattedException(LameVersionText, LameLibraryName);
        }

        // Built on the stack; it lives until beInitStream returns, which receives its address as
        // void*.
        LameConfig config = MakeLameConfig(settings);
        stream.close = closeStream;
        // The library may hand out a stream even when it then refuses the
        // settings; Stream closes whatever it was given.
        const BeError result = initStream(config.data(), &chunkSize, &outputSize, &stream.handle);
        // A zero chunk size or buffer size is rejected too, because Mp3Encoder sizes samples_,
        // raw_ and output_ from these values.
        if (result != BeSuccess || chunkSize == 0 || outputSize == 0) {
            ThrowInitFailed();
        }
    }
};

// If Library throws, no buffer is allocated; its members that were already built close the stream
// and free the module.
Mp3Encoder::Mp3Encoder(const Mp3Settings& settings, std::uint32_t bytesPerSample)
    : library_(std::make_unique<Library>(settings)), chunkSize_(library_->chunkSize),
      samples_(chunkSize_), raw_(static_cast<std::size_t>(chunkSize_) * bytesPerSample),
      output_(library_->outputSize) {}

Mp3Encoder::~Mp3Encoder() = default;

std::uint32_t Mp3Encoder::EncodeChunk(std::uint32_t count) {
    DWORD written = 0;
    // count is passed as given, all channels counted together as ChunkSize counts them; the bytes
    // land at the start of output_, and written holds how many there are.
    if (library_->encodeChunk(library_->stream.handle, count, samples_.data(), output_.data(),
                              &written) != BeSuccess) {
        // Encoding failures use the init-failed text as well.
        ThrowInitFailed();
    }
    return written;
}

std::uint32_t Mp3Encoder::FinishStream() {
    DWORD written = 0;
    // Writes what the encoder still holds into output_, which has the size beInitStream gave.
    if (library_->deinitStream(library_->stream.handle, output_.data(), &written) != BeSuccess) {
        ThrowInitFailed();
    }
    return written;
}

} // namespace rovik
