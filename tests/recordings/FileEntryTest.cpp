/*
 * Tests how directory entries of recordings are recognised, read and described. IsRecordingName
 * and RingStart are tested on their own, ReadEntryInfo on files written to a temporary folder,
 * ReadRecordingInfo on in-memory files, and DescribeEntry on its column texts. Recordings come
 * from the fixture's BuildRecording and a recipe, and some are then spoiled byte by byte, so each
 * case pins which FileEntry flags and which duration a file shape yields. ReadEntry is the common
 * path: it writes the bytes, fills name and size as a listing would, then reads the entry.
 */
#include "recordings/FileEntry.h"
#include "device/RecordingSettings.h"

#include "base/Errors.h"
#include "base/MemoryFile.h"

#include "RecordingFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace rovik {
namespace {

using fixture::BuildRecording;
using fixture::MakeMetadata;
using fixture::RecordingRecipe;
using test::TempDir;

// The size is taken from the bytes, so a case that cuts the file also shrinks the size the reader
// is given.
FileEntry ReadEntry(const TempDir& dir, const std::wstring& name, const std::string& bytes) {
    dir.WriteFile(name, bytes);
    FileEntry entry;
    entry.name = name;
    entry.size = bytes.size();
    ReadEntryInfo(entry, dir.Path());
    return entry;
}

// The start column is compared with this text of the same moment, made by the same formatter,
// rather than with a text written out by hand.
std::wstring LocalText(FileTime time) {
    wchar_t buffer[128];
    FormatDateTime(time, buffer, 128);
    return buffer;
}

// The last extension must be wav or rng in any letter case, and a stem must come before it. So
// ".wav" and "wav" fail, and so do "a.wav.dsg" and "a wav", while a Cyrillic stem passes.
TEST(RecordingName, NeedsAStemAndARecordingExtension) {
    const struct {
        const wchar_t* name;
        bool recording;
    } cases[] = {
        {L"A.WAV", true},  {L"song.rng", true},   {L"x.Rng", true},  {L".wav", false},
        {L"wav", false},   {L"a.wave", false},    {L"a.mp3", false}, {L"a.wav.dsg", false},
        {L"a wav", false}, {L"запись.WaV", true}, {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRecordingName(c.name), c.recording) << c.recording;
}

// The stored word has its two 16-bit halves swapped and counts 2-byte words. Bytes 00 00 28 00
// load as 0x00280000, swap to 0x28 = 40 and double to 80. Bytes 01 00 00 00 swap to 0x10000 = 65
// 536 and double to 131 072.
TEST(RingStart, SwapsTheHalvesAndCountsWords) {
    const std::uint8_t eighty[] = {0x00, 0x00, 0x28, 0x00};
    const std::uint8_t high[] = {0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(RingStart(LoadLe32(eighty)), 80u);
    EXPECT_EQ(RingStart(LoadLe32(high)), 131'072u);
    // StoredRingStart turns a start back into the stored word, so the round trip returns the even
    // starts checked here.
    EXPECT_EQ(RingStart(StoredRingStart(580)), 580u);
    EXPECT_EQ(RingStart(StoredRingStart(0x12345678)), 0x12345678u);
}

TEST(EntryInfo, RecorderFileFillsEveryColumn) {
    TempDir dir;
    RecordingRecipe recipe;
    // Serial 40123, the sound-start and timer parameters, and two sources are set. The metadata
    // chunk is what gives MetadataPresent and the source, parameter and serial columns.
    recipe.metadata =
        MakeMetadata(2024, 3, 5, 14, 7, 8, 40123, ParameterSoundStart | ParameterTimerStart,
                     SourceExternalMic1 | SourceLineIn2, 0);
    const FileEntry entry = ReadEntry(dir, L"REC001.WAV", BuildRecording(recipe));

    EXPECT_EQ(entry.flags,
              FileEntry::FormatValid | FileEntry::DurationKnown | FileEntry::MetadataPresent);
    // 16-bit mono at 8 kHz is 16 000 bytes a second, so the recipe's audio reads as one second.
    EXPECT_EQ(entry.duration, 1u);
    EXPECT_EQ(DescribeEntry(entry, ColumnName), L"REC001.WAV");
    EXPECT_EQ(DescribeEntry(entry, ColumnSize), L"16 КБ"); // 16 080 bytes, rounded up
    EXPECT_EQ(DescribeEntry(entry, ColumnFormat), L"ИКМ 16 бит, 8 кГц, моно");
    EXPECT_EQ(DescribeEntry(entry, ColumnDuration), L"0:00:01");
    CalendarTime start;
    start.year = 2024;
    start.month = 3;
    start.day = 5;
    start.hour = 14;
    start.minute = 7;
    start.second = 8;
    EXPECT_EQ(DescribeEntry(entry, ColumnStart), LocalText(CalendarToFileTime(start)));
    // A mono file lists its set sources joined by commas, without left and right labels.
    EXPECT_EQ(DescribeEntry(entry, ColumnSource), L"Внешний микрофон 1, Линейный вход 2");
    EXPECT_EQ(DescribeEntry(entry, ColumnParameters), L"Акустопуск, Таймер");
    EXPECT_EQ(DescribeEntry(entry, ColumnSerialNumber), L"40123");
}

TEST(EntryInfo, FlagsFollowWhatTheFileHolds) {
    struct Case {
        const char* name;
        std::function<void(RecordingRecipe&)> shape;
        std::function<void(std::string&)> spoil;
        std::uint8_t flags;
        Duration duration;
    };
    const auto none = [](std::string&) {};
    const std::uint8_t all =
        FileEntry::FormatValid | FileEntry::DurationKnown | FileEntry::MetadataPresent;
    // Flags beyond the format need the file to reach them. Cutting at 40 bytes, four past the
    // format chunk, or at 60, inside the metadata, leaves only FormatValid. A spoiled RIFF id
    // clears everything, a spoiled WAVE id keeps only Unfinished, and a float tag clears all
    // flags.
    const Case cases[] = {
        {"plain WAVE without metadata", [](RecordingRecipe&) {}, none,
         FileEntry::FormatValid | FileEntry::DurationKnown, 1},
        {"three channels still count as a format", [](RecordingRecipe& s) { s.channels = 3; }, none,
         FileEntry::FormatValid | FileEntry::DurationKnown, 1},
        {"float samples are no format", [](RecordingRecipe& s) { s.formatTag = 3; }, none, 0, 0},
        {"empty data chunk", [](RecordingRecipe& s) { s.dataSize = 0; }, none,
         FileEntry::FormatValid | FileEntry::DurationKnown, 0},
        {"unfinished",
         [](RecordingRecipe& s) {
             // An unfinished recording keeps its other flags, but its duration comes out as 0.
             s.unfinished = true;
             s.metadata = MakeMetadata(2024, 1, 1, 0, 0, 0, 1, 0, 1, 0);
         },
         none, all | FileEntry::Unfinished, 0},
        {"ring recording",
         [](RecordingRecipe& s) {
             s.metadata = MakeMetadata(2024, 1, 1, 0, 0, 0, 1, 0, 1, 0);
             // The recipe's ring start of 580 makes the entry Unrollable.
             s.ringStart = 580;
         },
         none, all | FileEntry::Unrollable, 1},
        {"ring flag with a stored start below 40",
         [](RecordingRecipe& s) {
             // The next two cases set only one of the two conditions: the ring flag with a stored
             // start of 39, or a stored start of 40 without the flag. Neither makes the entry
             // Unrollable.
             s.metadata = MakeMetadata(2024, 1, 1, 0, 0, 0, 1, ParameterRing, 1, 0);
             s.metadata->ringStart = 39;
         },
         none, all, 1},
        {"stored start 40 without the ring flag",
         [](RecordingRecipe& s) {
             s.metadata = MakeMetadata(2024, 1, 1, 0, 0, 0, 1, 0, 1, 0);
             s.metadata->ringStart = 40;
         },
         none, all, 1},
        {"data before the format has no duration",
         [](RecordingRecipe& s) {
             // The spoil step below expects this 10-byte chunk right after the 24-byte format
             // chunk, at offset 36.
             s.extraChunks.push_back({DataChunkId, "xx"});
         },
         [](std::string& b) {
             // Move the extra "data" chunk in front of "fmt ": swap the 10-byte
             // chunk with the 24-byte format chunk.
             const std::string format = b.substr(12, 24);
             // After the swap the recording's own data chunk still comes after the format, and the
             // entry still reads one second.
             const std::string data = b.substr(36, 10);
             b.replace(12, 34, data + format);
         },
         FileEntry::FormatValid | FileEntry::DurationKnown, 1},
        {"not RIFF", [](RecordingRecipe&) {}, [](std::string& b) { b[0] = 'r'; }, 0, 0},
        {"not WAVE keeps the unfinished mark", [](RecordingRecipe& s) { s.unfinished = true; },
         [](std::string& b) { b[8] = 'w'; }, FileEntry::Unfinished, 0},
        {"file ends after the format", [](RecordingRecipe&) {},
         [](std::string& b) { b.resize(40); }, FileEntry::FormatValid, 0},
        {"metadata cut short",
         [](RecordingRecipe& s) { s.metadata = MakeMetadata(2024, 1, 1, 0, 0, 0, 1, 0, 1, 0); },
         [](std::string& b) { b.resize(60); }, FileEntry::FormatValid, 0},
        {"zero-size chunk stops the walk",
         [](RecordingRecipe& s) {
             // The walk stops at the zero-length chunk, before any data is reached, so only
             // FormatValid remains.
             s.extraChunks.push_back({ChunkId("junk"), ""});
         },
         none, FileEntry::FormatValid, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRecipe recipe;
        c.shape(recipe);
        std::string bytes = BuildRecording(recipe);
        c.spoil(bytes);
        const FileEntry entry = ReadEntry(dir, L"case.wav", bytes);
        EXPECT_EQ(entry.flags, c.flags);
        // Cases without DurationKnown have their expected duration left unchecked.
        if (entry.Has(FileEntry::DurationKnown)) {
            EXPECT_EQ(entry.duration, c.duration);
        }
    }
}

// A copy cut short and a recording never closed claim audio the file does not
// hold: the duration is that of the audio there, and the flags say which it is.
TEST(EntryInfo, DurationIsWhatTheFileHolds) {
    struct Case {
        const char* name;
        std::uint32_t frames;
        std::optional<std::uint32_t> dataSize;
        std::size_t cutTo; // 0: whole
        bool riffAllOnes;
        std::uint8_t extraFlags;
        Duration duration;
    };
    // Traced with 16-bit mono at 8 kHz, 16 000 bytes a second. 8000 frames are 1 s. A data size of
    // 48 000 claims 3 s, but a 1000-byte file holds under one. 32 000 frames cut at 44 + 16 100
    // leave 16 100 bytes of audio, one whole second. A size past the file marks Truncated, or
    // Unfinished when the RIFF size is all ones as well.
    const Case cases[] = {
        {"intact", 16000, std::nullopt, 0, false, 0, 2},
        {"data size all ones in a closed file", 8000, 0xFFFFFFFF, 0, false, FileEntry::Truncated,
         1},
        {"1000 bytes claiming 3 seconds", 8000, 48000, 1000, false, FileEntry::Truncated, 0},
        {"cut inside the audio", 32000, std::nullopt, 44 + 16000 + 100, false, FileEntry::Truncated,
         1},
        {"never closed: RIFF and data sizes all ones", 8000, 0xFFFFFFFF, 0, true,
         FileEntry::Unfinished, 1},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRecipe recipe;
        recipe.frames = c.frames;
        recipe.dataSize = c.dataSize;
        std::string bytes = BuildRecording(recipe);
        if (c.cutTo != 0)
            bytes.resize(c.cutTo);
        // Sets the RIFF size field, bytes 4 to 7, to all ones.
        if (c.riffAllOnes)
            bytes.replace(4, 4, 4, '\xFF');
        const FileEntry entry = ReadEntry(dir, L"case.wav", bytes);
        EXPECT_EQ(entry.flags, FileEntry::FormatValid | FileEntry::DurationKnown | c.extraFlags);
        EXPECT_EQ(entry.duration, c.duration);
    }
}

// A duration belongs to the format it was worked out from. Found by fuzzing:
// 28 bytes of 8-bit audio at 1 sample/s, then a second format of 3-byte samples
// at 1 sample/s, read as 28 seconds of 3-byte frames: 84 bytes of audio in a
// file of 120.
TEST(EntryInfo, LaterFormatChunkDropsTheDurationOfTheFormerOne) {
    // Writes the low width bytes of value, least significant first.
    const auto le = [](std::uint32_t value, int width) {
        std::string bytes;
        for (int i = 0; i < width; ++i)
            bytes += static_cast<char>(value >> (8 * i));
        return bytes;
    };
    // A 16-byte PCM mono format at one sample a second, so the byte rate equals the block size and
    // each block lasts one second.
    const auto format = [&](std::uint16_t blockAlign, std::uint16_t bits) {
        return "fmt " + le(16, 4) + le(FormatTagPcm, 2) + le(1, 2) + le(1, 4) + le(blockAlign, 4) +
               le(blockAlign, 2) + le(bits, 2);
    };
    // The first format has 1-byte blocks and 28 bytes of data after it. The second has 3-byte
    // blocks and no data of its own in this head.
    const std::string head = "RIFF" + le(112, 4) + "WAVE" + format(1, 8) + "data" + le(28, 4) +
                             std::string(28, 'x') + format(3, 24);
    const struct {
        const char* name;
        std::string bytes;
        std::uint8_t flags;
        Duration duration;
    } cases[] = {
        {"no data after the second format", head, FileEntry::FormatValid, 0},
        {"data after it counts with it", head + "data" + le(6, 4) + "123456",
         FileEntry::FormatValid | FileEntry::DurationKnown, 2},
    };
    // In both cases the later format replaces the earlier one, and only data after it gives a
    // duration: 6 bytes over 3-byte blocks at one block a second make 2 seconds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile file(L"two.wav", std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
        FileEntry entry;
        ReadRecordingInfo(entry, file);
        EXPECT_EQ(entry.flags, c.flags);
        EXPECT_EQ(entry.duration, c.duration);
        EXPECT_EQ(entry.format.blockAlign, 3);
    }
}

// A file whose reads fail after some bytes, as a failing disk does.
class FailingFile : public MemoryFile {
public:
    FailingFile(std::string bytes, std::size_t failAt)
        : MemoryFile(L"failing.wav", std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
          failAt_(failAt) {}
    // A read that would end past failAt_ throws before reading anything. One that ends exactly at
    // failAt_ still succeeds, so failAt 0 fails the very first read.
    std::uint32_t Read(void* buffer, std::uint32_t count) override {
        if (static_cast<std::size_t>(Tell64()) + count > failAt_)
            throw FileException(FileOperation::Read, Name(), EIO);
        return MemoryFile::Read(buffer, count);
    }

private:
    std::size_t failAt_;
};

// A read error is no file without a recording: the checked reader passes it
// on, the file manager's listing keeps what was found, as before.
TEST(EntryInfo, ReadErrorIsPassedOnNotTakenForTheEnd) {
    RecordingRecipe recipe;
    recipe.metadata = MakeMetadata(2024, 1, 1, 0, 0, 0, 1, 0, 1, 0);
    const std::string bytes = BuildRecording(recipe);
    // Each fail point, from the first byte up to 40, must come out as the thrown FileException
    // with EIO on a read, not as an entry that merely lacks flags.
    for (const std::size_t failAt : {0, 4, 12, 20, 40}) {
        SCOPED_TRACE(failAt);
        FailingFile file(bytes, failAt);
        FileEntry entry;
        entry.name = L"failing.wav";
        try {
            ReadRecordingInfo(entry, file);
            ADD_FAILURE() << "no exception";
        } catch (const FileException& e) {
            EXPECT_EQ(e.Code(), static_cast<SystemErrorCode>(EIO));
            EXPECT_EQ(e.Operation(), FileOperation::Read);
        }
    }
    // The same bytes whole, from memory, read as from disk.
    MemoryFile whole(L"whole.wav", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    FileEntry fromMemory;
    // Reading from memory and reading from disk must agree on flags, duration and serial for the
    // same bytes.
    ReadRecordingInfo(fromMemory, whole);
    TempDir dir;
    const FileEntry fromDisk = ReadEntry(dir, L"whole.wav", bytes);
    EXPECT_EQ(fromMemory.flags, fromDisk.flags);
    EXPECT_EQ(fromMemory.duration, fromDisk.duration);
    EXPECT_EQ(fromMemory.metadata.serialNumber, fromDisk.metadata.serialNumber);
}

// Flags stay 0 for a name that is no recording, for a folder even with a recording name, and for a
// file that is not there. A folder's size column is empty.
TEST(EntryInfo, FoldersAndOtherNamesAreNotRead) {
    TempDir dir;
    const std::string bytes = BuildRecording(RecordingRecipe{});
    EXPECT_EQ(ReadEntry(dir, L".wav", bytes).flags, 0);
    EXPECT_EQ(ReadEntry(dir, L"rec.bin", bytes).flags, 0);
    EXPECT_NE(ReadEntry(dir, L"A.WAV", bytes).flags, 0);

    FileEntry folder;
    folder.name = L"A.WAV";
    folder.attributes = FileAttributeDirectory;
    ReadEntryInfo(folder, dir.Path());
    EXPECT_EQ(folder.flags, 0);
    EXPECT_EQ(DescribeEntry(folder, ColumnSize), L"");

    FileEntry missing;
    missing.name = L"gone.wav";
    ReadEntryInfo(missing, dir.Path());
    EXPECT_EQ(missing.flags, 0);
}

TEST(EntryColumns, TextsOfFormatsSourcesAndParameters) {
    FileEntry entry;
    entry.flags = FileEntry::FormatValid | FileEntry::MetadataPresent;
    entry.format.formatTag = FormatTagPcm;
    entry.format.channels = 2;
    entry.format.bitsPerSample = 24;
    entry.format.samplesPerSec = 44100;
    entry.metadata.sourceLeft = SourceInternalMic;
    entry.metadata.sourceRight = SourceLineIn1;
    // Bits outside the known parameters, here 0xFF00, add no text.
    entry.metadata.parameters = ParameterSoundStart | ParameterRing | 0xFF00;
    // A stereo file names its sources per side, and 44 100 Hz is shown as whole kilohertz.
    EXPECT_EQ(DescribeEntry(entry, ColumnFormat), L"ИКМ 24 бита, 44 кГц, стерео");
    EXPECT_EQ(DescribeEntry(entry, ColumnSource),
              L"Левый: Внутренний микрофон; Правый: Линейный вход 1");
    EXPECT_EQ(DescribeEntry(entry, ColumnParameters), L"Акустопуск, Кольцо");

    entry.format.formatTag = FormatTagALaw;
    entry.format.channels = 1;
    entry.format.bitsPerSample = 8;
    entry.format.samplesPerSec = 8000;
    entry.metadata.sourceLeft = 0;
    entry.metadata.parameters = 0;
    EXPECT_EQ(DescribeEntry(entry, ColumnFormat), L"А-закон 8 бит, 8 кГц, моно");
    // A source of 0 reads as none, and no parameters give empty text.
    EXPECT_EQ(DescribeEntry(entry, ColumnSource), L"Нет");
    EXPECT_EQ(DescribeEntry(entry, ColumnParameters), L"");

    entry.format.formatTag = FormatTagMuLaw;
    entry.metadata.sourceLeft = 0xFF; // bits 5-7 carry nothing
    EXPECT_EQ(DescribeEntry(entry, ColumnFormat), L"Мю-закон 8 бит, 8 кГц, моно");
    EXPECT_EQ(DescribeEntry(entry, ColumnSource),
              L"Внутренний микрофон, Внешний микрофон 1, Внешний микрофон 2, Линейный вход 1, "
              L"Линейный вход 2");

    // Three channels or an unknown format tag give no format text, even with FormatValid set.
    entry.format.channels = 3;
    EXPECT_EQ(DescribeEntry(entry, ColumnFormat), L"");
    entry.format.channels = 1;
    entry.format.formatTag = 2;
    EXPECT_EQ(DescribeEntry(entry, ColumnFormat), L"");

    // Without the flags the columns stay empty.
    entry.flags = 0;
    // Every column after the name needs its flag. A column number past the last also gives empty
    // text.
    for (int column = ColumnFormat; column < EntryColumnCount; ++column)
        EXPECT_EQ(DescribeEntry(entry, column), L"") << column;
    EXPECT_EQ(DescribeEntry(entry, EntryColumnCount), L"");
}

TEST(EntryColumns, StartTimeNeedsAValidDosDateAndTime) {
    FileEntry entry;
    entry.flags = FileEntry::MetadataPresent;
    const struct {
        int year, month, day, hour, minute, second;
        bool valid;
    } cases[] = {
        {2024, 2, 29, 23, 59, 58, true}, {2023, 2, 29, 12, 0, 0, false},
        {2024, 13, 1, 12, 0, 0, false},  {2024, 0, 1, 12, 0, 0, false},
        {2024, 1, 0, 12, 0, 0, false},   {2024, 1, 1, 24, 0, 0, false},
        {2024, 1, 1, 12, 60, 0, false},  {2024, 1, 1, 12, 0, 60, false},
        {1980, 1, 1, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        entry.metadata =
            MakeMetadata(c.year, c.month, c.day, c.hour, c.minute, c.second, 0, 0, 0, 0);
        EXPECT_EQ(DescribeEntry(entry, ColumnStart).empty(), !c.valid)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
            << c.second;
    }
}

TEST(EntryColumns, BufferOutputIsCutAndTerminated) {
    FileEntry entry;
    entry.name = L"долгое имя.wav";
    wchar_t buffer[5] = {L'x', L'x', L'x', L'x', L'x'};
    // With room for 5 wide characters the name is cut to 4 and terminated. An empty text still
    // overwrites the buffer with a terminator.
    DescribeEntry(entry, ColumnName, buffer, 5);
    EXPECT_STREQ(buffer, L"долг");
    DescribeEntry(entry, ColumnFormat, buffer, 5);
    EXPECT_STREQ(buffer, L"");
}

} // namespace
} // namespace rovik
