/*
 * Walks a RIFF WAVE file's chunks with one cursor, next_. ReadHeader rewinds, checks the three
 * header fields and sets the cursor past them. Each Next reads the chunk header at the cursor,
 * works out how much of the body the file holds, and moves the cursor past the body or leaves it
 * empty to end the walk.
 */
#include "recordings/RiffChunkReader.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "recordings/RecordingFormat.h"

#include <algorithm>

namespace rovik {

// The size is taken once, so a file that grows after construction is walked only to its old
// length.
RiffChunkReader::RiffChunkReader(RandomAccessFile& file) : file_(file), fileSize_(file.Size64()) {}

bool RiffChunkReader::ReadField(std::uint32_t& value) {
    std::uint8_t bytes[4];
    if (file_.Read(bytes, sizeof bytes) != sizeof bytes)
        return false;
    value = LoadLe32(bytes);
    return true;
}

RiffChunkReader::Header RiffChunkReader::ReadHeader() {
    next_.reset();
    file_.Seek64(0, SeekMethod::Begin);
    std::uint32_t value = 0;
    if (!ReadField(value))
        return Header::CutShort;
    if (value != RiffId)
        return Header::NotWave;
    if (!ReadField(value))
        return Header::CutShort;
    riffSize_ = value;
    if (!ReadField(value))
        return Header::CutShort;
    if (value != WaveId)
        return Header::NotWave;
    next_ = RiffHeaderSize;
    return Header::Wave;
}

std::optional<RiffChunk> RiffChunkReader::Next() {
    if (!next_)
        return std::nullopt;
    const std::int64_t at = *next_;
    // The cursor is cleared first, so every early return below ends the walk.
    next_.reset();
    if (at + ChunkHeaderSize > fileSize_)
        return std::nullopt;
    RiffChunk chunk;
    file_.Seek64(at, SeekMethod::Begin);
    if (!ReadField(chunk.id) || !ReadField(chunk.size))
        return std::nullopt;
    chunk.body = at + ChunkHeaderSize;
    const std::int64_t room = fileSize_ - chunk.body;
    // With a 100-byte file and a "data" chunk at 12 claiming 200 bytes, room is 80: held becomes
    // 80 and the cursor stays empty.
    if (chunk.size <= room) {
        chunk.held = chunk.size;
        next_ = chunk.body + chunk.size;
    } else if (chunk.id == DataChunkId) {
        chunk.held = static_cast<std::uint32_t>(room);
    } else {
        return std::nullopt;
    }
    return chunk;
}

void RiffChunkReader::ThrowFileEnds() const {
    // An end of file is no failure of the system: there is no code to explain.
    throw FileException(FileOperation::Read, file_.Name(), 0);
}

} // namespace rovik
