/*
 * Reads and checks a recording's headers for audio processing. The RIFF walk must give a "fmt "
 * chunk first with a decodable format, then a non-empty "data" chunk after any others. The audio's
 * offset, length, sample count and duration are worked out from these, and a file with no audio is
 * refused.
 */
#include "recordings/WaveFileInfo.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "recordings/RiffChunkReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace rovik {

namespace {

constexpr const wchar_t* UnknownFormatText = L"%ls\nНеизвестный формат файла.";
constexpr const wchar_t* NoAudioText = L"%ls\nФайл не содержит аудио данных.";

constexpr std::uint32_t MillisecondsPerSecond = 1000;
constexpr std::uint32_t MaxChannels = 2;

[[noreturn]] void ThrowUnknownFormat(const std::wstring& path) {
    throw FormattedException(UnknownFormatText, path.c_str());
}

} // namespace

// For example, 16-bit PCM stereo passes only with nBlockAlign 4, and 8-bit A-law mono only with
// nBlockAlign 1.
bool IsDecodableFormat(const WaveFormat& format) {
    bool widthAccepted = false;
    switch (format.formatTag) {
    case FormatTagPcm:
        widthAccepted = format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                        format.bitsPerSample == 24 || format.bitsPerSample == 32;
        break;
    case FormatTagALaw:
    case FormatTagMuLaw:
        widthAccepted = format.bitsPerSample == 8;
        break;
    default:
        break;
    }
    return widthAccepted && format.channels >= 1 && format.channels <= MaxChannels &&
           format.blockAlign == format.channels * format.bitsPerSample / BitsPerByte &&
           format.samplesPerSec != 0;
}

WaveFileInfo WaveFileInfo::Read(const std::wstring& path) {
    BinaryFile file(path, FileAccess::ReadExisting);
    return Read(file);
}

WaveFileInfo WaveFileInfo::Read(RandomAccessFile& file) {
    const std::wstring& path = file.Name();
    WaveFileInfo info;
    info.path = path;
    // A WAVE file cannot address more than 4 GiB; a larger file reads as that much.
    const std::int64_t size64 = file.Size64();
    // The size is clamped rather than refused, so the checks below bound offsets against at most 4
    // GiB minus one.
    info.fileSize = static_cast<std::uint32_t>(
        std::min<std::int64_t>(size64, std::numeric_limits<std::uint32_t>::max()));

    RiffChunkReader chunks(file);
    // Both throwing cases leave through [[noreturn]] functions, so none falls through.
    switch (chunks.ReadHeader()) {
    case RiffChunkReader::Header::Wave:
        break;
    case RiffChunkReader::Header::NotWave:
        ThrowUnknownFormat(path);
    case RiffChunkReader::Header::CutShort:
        chunks.ThrowFileEnds();
    }

    // The format chunk comes first.
    const std::optional<RiffChunk> formatChunk = chunks.Next();
    if (!formatChunk)
        chunks.ThrowFileEnds();
    // A format chunk of 16 or more bytes is accepted; only its first 16 bytes are read.
    if (formatChunk->id != FormatChunkId || formatChunk->size < WaveFormat::Size)
        ThrowUnknownFormat(path);
    std::uint8_t formatBytes[WaveFormat::Size];
    // Next left the file at the chunk's body, so this reads the format block itself.
    file.ReadExact(formatBytes, sizeof formatBytes);
    info.format = WaveFormat::Parse(formatBytes);
    if (!IsDecodableFormat(info.format))
        ThrowUnknownFormat(path);

    std::optional<RiffChunk> data;
    while (!data) {
        const std::optional<RiffChunk> chunk = chunks.Next();
        if (!chunk)
            chunks.ThrowFileEnds();
        // A zero-size chunk, "data" included, refuses the file.
        if (chunk->size == 0)
            ThrowUnknownFormat(path);
        if (chunk->id == DataChunkId)
            data = chunk;
    }

    // Past 4 GiB a file has no 32-bit data offset.
    if (data->body > static_cast<std::int64_t>(info.fileSize))
        throw FormattedException(NoAudioText, path.c_str());
    info.dataOffset = static_cast<std::uint32_t>(data->body);
    info.dataLength = data->held;
    // held is already cut to the real file's end; this cuts it again to the clamped fileSize for
    // files past 4 GiB.
    if (static_cast<std::uint64_t>(info.dataOffset) + info.dataLength > info.fileSize)
        info.dataLength = info.fileSize - info.dataOffset;

    info.bytesPerSample = info.format.bitsPerSample / BitsPerByte;
    info.sampleCount = info.dataLength / info.bytesPerSample;
    // Computed in double so the product cannot overflow 32 bits: 88200 bytes at nBlockAlign 4 and
    // 22050 Hz give 88200 × 1000 / 4 / 22050 = 1000 ms.
    const double milliseconds =
        std::trunc(static_cast<double>(info.dataLength) * MillisecondsPerSecond /
                   info.format.blockAlign / info.format.samplesPerSec);
    // Saturates at the largest 32-bit value instead of wrapping.
    info.duration = milliseconds >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
                        ? std::numeric_limits<std::uint32_t>::max()
                        : static_cast<std::uint32_t>(milliseconds);
    // A sample count or duration that rounds down to zero counts as no audio.
    if (info.sampleCount == 0 || info.duration == 0)
        throw FormattedException(NoAudioText, path.c_str());
    return info;
}

} // namespace rovik
