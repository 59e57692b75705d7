/*
 * Tests RiffChunkReader over RIFF/WAVE byte strings built in memory and wrapped in a MemoryFile.
 * ReadHeader comes first. Next then yields each chunk's id, declared size, bytes actually held and
 * body offset, and leaves the file at the body. Walk turns each chunk into text so a case can list
 * what the walk meets. The header test checks how a wrong or short header is told apart.
 */
#include "recordings/RiffChunkReader.h"

#include "base/ByteOrder.h"
#include "base/Errors.h"
#include "base/MemoryFile.h"
#include "recordings/RecordingFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rovik {
namespace {

std::string Le32(std::uint32_t value) {
    std::uint8_t bytes[4];
    StoreLe32(bytes, value);
    return std::string(bytes, bytes + 4);
}

// The declared size may differ from the body, which lets a case claim more bytes than it holds.
std::string Chunk(const char* id, const std::string& body, std::uint32_t size) {
    return std::string(id, 4) + Le32(size) + body;
}
std::string Chunk(const char* id, const std::string& body) {
    return Chunk(id, body, static_cast<std::uint32_t>(body.size()));
}

// The RIFF size is left at zero, and the walk cases pass without it.
std::string Wave(const std::string& chunks) {
    return "RIFF" + Le32(0) + "WAVE" + chunks;
}

MemoryFile FileOf(const std::string& bytes) {
    return MemoryFile(L"walk.wav", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// What the walk meets, as "id:size/held@body" items.
std::vector<std::string> Walk(const std::string& bytes) {
    MemoryFile file = FileOf(bytes);
    RiffChunkReader chunks(file);
    EXPECT_EQ(chunks.ReadHeader(), RiffChunkReader::Header::Wave);
    std::vector<std::string> met;
    // Next returns an empty result when the walk ends.
    while (const auto chunk = chunks.Next()) {
        std::string id(4, ' ');
        // The id holds the four characters as a little-endian value, so storing it back restores
        // their text.
        StoreLe32(reinterpret_cast<std::uint8_t*>(id.data()), chunk->id);
        met.push_back(id + ":" + std::to_string(chunk->size) + "/" + std::to_string(chunk->held) +
                      "@" + std::to_string(chunk->body));
        // Each chunk leaves the file at its body, so a caller can read the body right away.
        EXPECT_EQ(file.Tell64(), chunk->body);
    }
    return met;
}

// Every reader of recordings ends where this walk ends: a chunk running past the
// file's end stops it, except "data", which is met clipped as the last chunk.
TEST(RiffChunkReader, EndsAtTheFileOrAtAChunkRunningPastIt) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> met;
    };
    // A 16-byte format body puts the first body at 20 and the next header at 36, so a following
    // data body starts at 44.
    const std::string format = Chunk("fmt ", std::string(16, '\0'));
    // With an odd size, junk's 3 bytes end at 23, and the header there puts data's body at 31.
    // Clipped data holds 12 bytes: its 4 body bytes plus the 8-byte rvk5 header after them, which
    // is never met as a chunk.
    const Case cases[] = {
        {"whole file", Wave(format + Chunk("data", "abcd")), {"fmt :16/16@20", "data:4/4@44"}},
        {"odd size: no pad byte before the next header",
         Wave(Chunk("junk", "abc") + Chunk("data", "xy")),
         {"junk:3/3@20", "data:2/2@31"}},
        {"data claiming more than the file holds is clipped and ends the walk",
         Wave(format + Chunk("data", "abcd", 1000) + Chunk("rvk5", "")),
         {"fmt :16/16@20", "data:1000/12@44"}},
        {"data size all ones", Wave(Chunk("data", "ab", 0xFFFFFFFF)), {"data:4294967295/2@20"}},
        {"data header at the very end",
         Wave(format + Chunk("data", "", 8)),
         {"fmt :16/16@20", "data:8/0@44"}},
        {"another chunk past the end stops the walk before it",
         Wave(format + Chunk("LIST", "abcd", 0x80000000) + Chunk("data", "ab")),
         {"fmt :16/16@20"}},
        {"format chunk cut inside its body", Wave(format).substr(0, 30), {}},
        {"file ends inside a chunk header", Wave(format + "dat"), {"fmt :16/16@20"}},
        {"zero-size chunks are met; the reader decides",
         Wave(Chunk("junk", "") + Chunk("data", "")),
         {"junk:0/0@20", "data:0/0@28"}},
        {"no chunks", Wave(""), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Walk(c.bytes), c.met);
    }
}

TEST(RiffChunkReader, HeaderTellsAnotherFileFromACutOne) {
    struct Case {
        std::string bytes;
        RiffChunkReader::Header header;
        std::optional<std::uint32_t> riffSize;
    };
    // Once the RIFF mark and size are read, the size is reported even if the WAVE mark is wrong or
    // cut. A wrong first mark, or fewer than 8 bytes, leaves the size unset.
    const Case cases[] = {
        {"RIFF" + Le32(36) + "WAVE", RiffChunkReader::Header::Wave, 36},
        {"RIFX" + Le32(36) + "WAVE", RiffChunkReader::Header::NotWave, std::nullopt},
        // The size is known before the mark after it is found wrong.
        {"RIFF" + Le32(0) + "AVI ", RiffChunkReader::Header::NotWave, 0},
        {"RIFF" + Le32(0) + "WA", RiffChunkReader::Header::CutShort, 0},
        {"RIF", RiffChunkReader::Header::CutShort, std::nullopt},
        {"", RiffChunkReader::Header::CutShort, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        MemoryFile file = FileOf(c.bytes);
        RiffChunkReader chunks(file);
        EXPECT_EQ(chunks.ReadHeader(), c.header);
        EXPECT_EQ(chunks.RiffSize(), c.riffSize);
        if (c.header != RiffChunkReader::Header::Wave) {
            // After any header other than Wave, Next yields nothing.
            EXPECT_FALSE(chunks.Next());
        }
    }
    MemoryFile file = FileOf("RIFF");
    RiffChunkReader chunks(file);
    try {
        // ThrowFileEnds reports a read failure under the file's name.
        chunks.ThrowFileEnds();
    } catch (const FileException& e) {
        EXPECT_EQ(e.Operation(), FileOperation::Read);
        EXPECT_EQ(e.FileName(), L"walk.wav");
    }
}

} // namespace
} // namespace rovik
