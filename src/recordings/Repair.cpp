/*
 * Completes an unclosed recording in place. The file's length must fit the 32-bit size fields and
 * its header must read as RIFF WAVE. The chunks are then walked until "data", and its size and the
 * RIFF size are overwritten from the length. Only those two fields and the entry's duration and
 * flags change.
 */
#include "recordings/Repair.h"

#include "base/BinaryFile.h"
#include "base/Paths.h"
#include "recordings/RiffChunkReader.h"

#include <limits>
#include <optional>

namespace rovik {

namespace {

// Writes value little-endian at the file's current position.
void WriteUint32(RandomAccessFile& file, std::uint32_t value) {
    std::uint8_t bytes[4];
    StoreLe32(bytes, value);
    file.WriteExact(bytes, sizeof bytes);
}

} // namespace

bool RepairRecording(FileEntry& entry, const std::wstring& directory) {
    BinaryFile file(CombinePath(directory, entry.name), FileAccess::ReadWriteExisting);
    return RepairRecording(entry, file);
}

bool RepairRecording(FileEntry& entry, RandomAccessFile& file) {
    const std::int64_t size64 = file.Size64();
    // The size fields are 32-bit: a larger file cannot be described by them.
    if (size64 < ChunkHeaderSize || size64 > std::numeric_limits<std::uint32_t>::max())
        return false;
    const auto size = static_cast<std::uint32_t>(size64);

    RiffChunkReader chunks(file);
    switch (chunks.ReadHeader()) {
    case RiffChunkReader::Header::Wave:
        break;
    case RiffChunkReader::Header::NotWave:
        return false;
    case RiffChunkReader::Header::CutShort:
        chunks.ThrowFileEnds();
    }

    for (;;) {
        const std::optional<RiffChunk> chunk = chunks.Next();
        if (!chunk)
            chunks.ThrowFileEnds();
        if (chunk->id == DataChunkId) {
            const std::int64_t sizeField = chunk->body - ChunkSizeFieldSize;
            // For a 1044-byte file whose "data" body starts at 44, the data size becomes 1000 and
            // the RIFF size 1036: the length less "RIFF" and its size field.
            const auto dataSize = static_cast<std::uint32_t>(size - chunk->body);
            file.Seek64(sizeField, SeekMethod::Begin);
            WriteUint32(file, dataSize);
            file.Seek64(RiffSizeOffset, SeekMethod::Begin);
            WriteUint32(file, size - ChunkHeaderSize);
            if (entry.Has(FileEntry::FormatValid))
                entry.duration = dataSize / entry.format.blockAlign / entry.format.samplesPerSec;
            entry.flags &= static_cast<std::uint8_t>(~FileEntry::Unfinished);
            return true;
        }
        // A zero-size chunk met before "data" ends the repair without writing anything.
        if (chunk->size == 0)
            return false;
    }
}

} // namespace rovik
