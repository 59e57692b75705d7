#pragma once

// What the file manager knows about one listed file: the folder listing's data,
// completed by the tolerant reader of recordings, and the texts of its columns.

#include "base/BinaryFile.h"
#include "base/TextFormat.h"
#include "recordings/PlatformFiles.h"
#include "recordings/RecordingFormat.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rovik {

struct FileEntry {
    // Bits of flags.
    enum : std::uint8_t {
        FormatValid = 0x01,     // format holds a usable format block
        DurationKnown = 0x02,   // duration holds the audio's length
        MetadataPresent = 0x04, // metadata holds the recorder's chunk
        Unrollable = 0x08,      // a ring recording that can be unrolled
        IconKnown = 0x10,       // icon was looked up (successfully or not)
        Truncated = 0x40,       // the data chunk claims more than the file holds
        Unfinished = 0x80,      // the RIFF size is 0 (or all ones): the recording was never closed
    };

    FileTime creationTime = 0; // UTC
    std::uint64_t size = 0;
    std::uint32_t attributes = 0;
    std::int32_t icon = -1; // index in the system's small icon list
    Duration duration = 0;  // seconds, with DurationKnown
    WaveFormat format;
    RecordingMetadata metadata;
    std::uint8_t flags = 0;
    std::wstring name; // without the folder

    static FileEntry FromFound(const FoundEntry& found);

    bool IsDirectory() const { return (attributes & FileAttributeDirectory) != 0; }
    bool Has(std::uint8_t flag) const { return (flags & flag) == flag; }
    // The same version of a file: equal creation times and sizes.
    bool SameVersion(const FileEntry& other) const {
        return creationTime == other.creationTime && size == other.size;
    }
};

// A name the recorder gives its recordings: longer than 4 characters and ending
// in ".wav" or ".rng" in any case.
bool IsRecordingName(const std::wstring& name);

// Fills in format, metadata, duration and flags as far as the file allows. Never
// fails: a file it cannot read keeps what was found up to that point.
void ReadEntryInfo(FileEntry& entry, const std::wstring& directory) noexcept;

// The same reader on an open file, for callers that must tell a file that ends
// early (what was found is kept) from one the system cannot read (the
// FileException goes on). The duration is that of the audio the file holds,
// however much its data chunk claims.
void ReadRecordingInfo(FileEntry& entry, RandomAccessFile& file);

// The file manager's columns.
enum EntryColumn : int {
    ColumnName = 0,
    ColumnSize = 1,
    ColumnCreated = 2,
    ColumnFormat = 3,
    ColumnDuration = 4,
    ColumnStart = 5,
    ColumnSource = 6,
    ColumnParameters = 7,
    ColumnSerialNumber = 8,
    EntryColumnCount = 9
};

// The column's heading.
const wchar_t* EntryColumnHeading(int column);

// The column's text for an entry, written by the buffer output rule (cut to the
// capacity and terminated); empty when the entry has nothing for the column.
void DescribeEntry(const FileEntry& entry, int column, wchar_t* buffer, int capacity);
std::wstring DescribeEntry(const FileEntry& entry, int column);

// Texts the columns are made of, for other views of the same data.
// The text of the "Формат" column for a format ("ИКМ 16 бит, 8 кГц, моно"); empty
// for an encoding or channel count it does not know.
std::wstring FormatColumnText(const WaveFormat& format);
// The encoding's name ("ИКМ"), or nullptr for an unknown tag.
const wchar_t* EncodingName(std::uint16_t formatTag);
// The text of a source byte: "Нет" or the sources' names joined by ", ".
std::wstring SourceText(std::uint8_t sources);
// The names of the set parameter flags joined by ", ".
std::wstring ParametersText(std::uint16_t parameters);

// The recording's start as a file time of the recorder's wall clock (no time
// zone), from the MS-DOS date and time; nothing when they are not a valid date
// and time.
std::optional<FileTime> RecordingStartTime(const RecordingMetadata& metadata);
std::optional<FileTime> DecodeDosDateTime(std::uint16_t date, std::uint16_t time);

} // namespace rovik
