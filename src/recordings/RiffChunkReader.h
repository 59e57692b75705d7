#pragma once

// The one walk over the chunks of a RIFF WAVE file that every reader of
// recordings shares, so that they all end at the same place on a damaged file.
//
// Chunks follow each other without RIFF's pad byte after an odd-sized body:
// the recorder writes them that way. A chunk whose body runs past the end of
// the file ends the walk, except "data": a recording cut short or never closed
// still holds its audio up to the file's end, so that chunk is met clipped to
// what the file holds and the walk ends after it.

#include <cstdint>
#include <optional>

namespace rovik {

class RandomAccessFile;

struct RiffChunk {
    std::uint32_t id = 0;
    // As the chunk's header states it.
    std::uint32_t size = 0;
    // File position of the body's first byte.
    std::int64_t body = 0;
    // Body bytes the file holds: the size, or less for a "data" chunk cut short.
    std::uint32_t held = 0;

    bool Truncated() const { return held < size; }
};

class RiffChunkReader {
public:
    // Reads nothing yet; the file is read from its start.
    explicit RiffChunkReader(RandomAccessFile& file);

    enum class Header {
        Wave,     // "RIFF", a size and "WAVE"
        NotWave,  // another mark in either place
        CutShort, // the file ends before the three fields
    };
    // Reads "RIFF", the RIFF size and "WAVE".
    Header ReadHeader();
    // The RIFF size once the header has been read that far (0 or all ones in a
    // recording that was never closed).
    std::optional<std::uint32_t> RiffSize() const { return riffSize_; }

    // The next chunk, with the file positioned at its body; nothing when the
    // walk is over: at the end of the file, inside a chunk header, or at a
    // chunk (not "data") that runs past the end. Only a failing read of the
    // system throws.
    std::optional<RiffChunk> Next();

    // The FileException of a read past the end of the file, for a reader to
    // which a walk that ends without the chunk it needs is a broken file.
    [[noreturn]] void ThrowFileEnds() const;

    // The file walked, for reading a chunk's body.
    RandomAccessFile& File() const { return file_; }

private:
    bool ReadField(std::uint32_t& value);

    RandomAccessFile& file_;
    std::int64_t fileSize_;
    std::optional<std::uint32_t> riffSize_;
    // Where the next chunk header begins; nothing once the walk is over.
    std::optional<std::int64_t> next_;
};

} // namespace rovik
