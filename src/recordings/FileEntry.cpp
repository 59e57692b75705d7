/*
 * Completes a listed file's entry from the recording itself and turns an entry into the texts of
 * its columns. ReadEntryInfo opens only files with a recording name and hands them to
 * ReadRecordingInfo. That reader walks the RIFF chunks, keeping the format, the recorder's
 * metadata and a duration worked out from the data chunk, with flags telling which of these hold.
 * ColumnText reads those flags to decide which columns have any text, and both DescribeEntry
 * overloads go through it. The MS-DOS start date and time are decoded and checked here, so sorting
 * and display agree on which starts are valid.
 */
#include "recordings/FileEntry.h"

#include "base/Errors.h"
#include "base/Paths.h"
#include "device/RecordingSettings.h"
#include "recordings/RiffChunkReader.h"

#include <algorithm>
#include <cwctype>

namespace rovik {

namespace {

// Both extensions have this length, and IsRecordingName compares exactly this many trailing
// characters.
constexpr std::size_t RecordingExtensionLength = 4;
constexpr const wchar_t* RecordingExtensions[] = {L".wav", L".rng"};

// Raw stored ring starts below this cannot point past the ring header.
constexpr std::uint32_t MinStoredRingStart = 40;

constexpr std::uint16_t MaxChannels = 2;
constexpr std::uint32_t HertzPerKilohertz = 1000;
// Each channel's source text is built in a buffer of this many characters.
constexpr int SourceTextCapacity = 256;
// Large enough for every column: a name, two source texts and the separators.
constexpr int DescribeCapacity = 1024;

constexpr const wchar_t* ListSeparator = L", ";
constexpr const wchar_t* NoSourceText = L"Нет";
constexpr const wchar_t* KilohertzText = L"кГц";
constexpr const wchar_t* LeftChannelText = L"Левый";
constexpr const wchar_t* RightChannelText = L"Правый";

constexpr const wchar_t* ParameterNames[] = {L"Акустопуск", L"Кольцо", L"Таймер"};

constexpr const wchar_t* ColumnHeadings[EntryColumnCount] = {
    L"Имя",          L"Размер",   L"Дата создания", L"Формат",         L"Длительность",
    L"Время старта", L"Источник", L"Параметры",     L"Серийный номер",
};

// MS-DOS date and time fields.
constexpr std::uint32_t DosYearBase = 1980;
constexpr std::uint32_t DosDayMask = 0x1F;
constexpr std::uint32_t DosMonthShift = 5;
constexpr std::uint32_t DosMonthMask = 0x0F;
constexpr std::uint32_t DosYearShift = 9;
constexpr std::uint32_t DosSecondsMask = 0x1F;
constexpr std::uint32_t DosMinuteShift = 5;
constexpr std::uint32_t DosMinuteMask = 0x3F;
constexpr std::uint32_t DosHourShift = 11;
constexpr std::uint32_t MonthsPerYear = 12;
constexpr std::uint32_t HoursPerDay = 24;
constexpr std::uint32_t MinutesPerHour = SecondsPerHour / SecondsPerMinute;

// Gregorian rule: 2000 is a leap year, 2100 is not.
bool IsLeapYear(std::uint32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12; DecodeDosDateTime checks the month before this indexes the table.
std::uint32_t DaysInMonth(std::uint32_t year, std::uint32_t month) {
    constexpr std::uint32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Only a format passing this gets FormatValid, and its nonzero blockAlign and samplesPerSec are
// the divisors of the duration worked out from the data chunk.
bool IsFormatUsable(const WaveFormat& format) {
    return (format.formatTag == FormatTagPcm || format.formatTag == FormatTagALaw ||
            format.formatTag == FormatTagMuLaw) &&
           format.channels != 0 && format.blockAlign != 0 && format.samplesPerSec != 0;
}

// Bit i is named by names[i], and set bits at or above N are ignored. Parameters 0b101 give the
// localized names of bits 0 and 2 joined by ", ", and no set bit gives an empty text.
template <std::size_t N>
std::wstring JoinSetBits(std::uint32_t bits, const wchar_t* const (&names)[N]) {
    std::wstring text;
    for (std::size_t bit = 0; bit < N; ++bit) {
        if ((bits & (1u << bit)) == 0)
            continue;
        if (!text.empty())
            text += ListSeparator;
        text += Localized(names[bit]);
    }
    return text;
}

// A source text as the column builds it: in its own buffer of fixed capacity.
std::wstring ChannelSourceText(std::uint8_t sources) {
    wchar_t buffer[SourceTextCapacity];
    CopyToBuffer(SourceText(sources), buffer, SourceTextCapacity);
    // A source text longer than the buffer comes back cut, as CopyToBuffer cuts it.
    return buffer;
}

std::wstring ColumnText(const FileEntry& entry, int column) {
    switch (column) {
    case ColumnName:
        return entry.name;
    case ColumnSize: {
        // Folders have no size text.
        if (entry.IsDirectory())
            return {};
        wchar_t buffer[DescribeCapacity];
        FormatKilobytes(entry.size, buffer, DescribeCapacity);
        return buffer;
    }
    case ColumnCreated: {
        wchar_t buffer[DescribeCapacity];
        // The creation time is held in UTC and shown in the PC's local time, unlike the start
        // column.
        FormatDateTime(ToLocalFileTime(entry.creationTime), buffer, DescribeCapacity);
        return buffer;
    }
    case ColumnFormat:
        return entry.Has(FileEntry::FormatValid) ? FormatColumnText(entry.format) : std::wstring();
    case ColumnDuration: {
        if (!entry.Has(FileEntry::DurationKnown))
            return {};
        wchar_t buffer[DescribeCapacity];
        FormatClockDuration(entry.duration, buffer, DescribeCapacity);
        return buffer;
    }
    case ColumnStart: {
        if (!entry.Has(FileEntry::MetadataPresent))
            return {};
        // The recorder's clock is a wall clock: shown as stored, no time-zone shift.
        const auto start = RecordingStartTime(entry.metadata);
        if (!start)
            return {};
        wchar_t buffer[DescribeCapacity];
        FormatDateTime(*start, buffer, DescribeCapacity);
        return buffer;
    }
    case ColumnSource:
        // Has requires every bit passed, so this column needs both metadata and a usable format;
        // the format's channel count chooses one or two sources.
        if (!entry.Has(FileEntry::MetadataPresent | FileEntry::FormatValid))
            return {};
        // With more than one channel, both sources are shown with their channel labels; a single
        // channel shows only the left source, unlabelled.
        if (entry.format.channels > 1)
            return Localized(LeftChannelText) + L": " +
                   ChannelSourceText(entry.metadata.sourceLeft) + L"; " +
                   Localized(RightChannelText) + L": " +
                   ChannelSourceText(entry.metadata.sourceRight);
        return ChannelSourceText(entry.metadata.sourceLeft);
    case ColumnParameters:
        return entry.Has(FileEntry::MetadataPresent) ? ParametersText(entry.metadata.parameters)
                                                     : std::wstring();
    case ColumnSerialNumber:
        return entry.Has(FileEntry::MetadataPresent)
                   ? FormatText(L"%u", unsigned{entry.metadata.serialNumber})
                   : std::wstring();
    default:
        return {};
    }
}

} // namespace

std::wstring FormatColumnText(const WaveFormat& format) {
    const wchar_t* encoding = EncodingName(format.formatTag);
    // Only a known tag with 1 or 2 channels gives text; anything else gives an empty text.
    if (encoding == nullptr || format.channels < 1 || format.channels > MaxChannels)
        return {};
    // The sample rate is shown in whole kilohertz, truncated: 11025 Hz shows as 11.
    return FormatText(L"%ls %u %ls, %u %ls, %ls", Localized(encoding).c_str(),
                      unsigned{format.bitsPerSample},
                      CountedNoun(format.bitsPerSample, PluralUnit::Bit).c_str(),
                      format.samplesPerSec / HertzPerKilohertz, Localized(KilohertzText).c_str(),
                      Localized(format.channels == 1 ? L"моно" : L"стерео").c_str());
}

FileEntry FileEntry::FromFound(const FoundEntry& found) {
    // Only the listing's fields are copied, and flags start at 0, so every detail column starts
    // empty until ReadEntryInfo runs.
    FileEntry entry;
    entry.creationTime = found.creationTime;
    entry.size = found.size;
    entry.attributes = found.attributes;
    entry.name = found.name;
    return entry;
}

bool IsRecordingName(const std::wstring& name) {
    // The name must be longer than the extension, so ".wav" alone is not a recording name.
    if (name.size() <= RecordingExtensionLength)
        return false;
    const std::wstring_view tail =
        std::wstring_view(name).substr(name.size() - RecordingExtensionLength);
    for (const wchar_t* extension : RecordingExtensions) {
        bool equal = true;
        // Each name character is lowered before it is compared with the lowercase extension, so
        // "REC1.WAV" matches.
        for (std::size_t i = 0; i < RecordingExtensionLength && equal; ++i)
            equal =
                std::towlower(static_cast<wint_t>(tail[i])) == static_cast<wint_t>(extension[i]);
        if (equal)
            return true;
    }
    return false;
}

void ReadEntryInfo(FileEntry& entry, const std::wstring& directory) noexcept {
    // Folders and files without a recording name are never opened.
    if (entry.IsDirectory() || !IsRecordingName(entry.name))
        return;
    // Errors of either exception family end the read silently, and fields already set stay as they
    // are.
    try {
        BinaryFile file(CombinePath(directory, entry.name), FileAccess::ReadExisting);
        ReadRecordingInfo(entry, file);
    } catch (const Exception&) {
        // A file that cannot be read keeps what was found.
    } catch (const std::exception&) {
    }
}

void ReadRecordingInfo(FileEntry& entry, RandomAccessFile& file) {
    // Every body is read with Read, which fails only when the system does: a
    // short count is the end of the file, and what was found so far stands.
    std::uint8_t bytes[std::max(WaveFormat::Size, RecordingMetadata::Size)];
    // One buffer serves both blocks and is sized for the larger; a short read counts as failure.
    const auto read = [&file, &bytes](std::uint32_t count) {
        return file.Read(bytes, count) == count;
    };
    RiffChunkReader chunks(file);
    const RiffChunkReader::Header header = chunks.ReadHeader();
    // Recorders write the RIFF size when they close a recording; before that
    // it is 0 (or all ones).
    if (const auto riffSize = chunks.RiffSize();
        riffSize && (*riffSize == 0 || *riffSize == UnknownChunkSize))
        entry.flags |= FileEntry::Unfinished;
    if (header != RiffChunkReader::Header::Wave)
        return;
    constexpr std::uint8_t Complete =
        FileEntry::FormatValid | FileEntry::DurationKnown | FileEntry::MetadataPresent;
    // Chunks are taken in file order, and a later chunk of the same kind overwrites what an
    // earlier one set.
    while (const std::optional<RiffChunk> chunk = chunks.Next()) {
        // Format and metadata chunks shorter than their block are passed over.
        if (chunk->id == FormatChunkId && chunk->size >= WaveFormat::Size) {
            // A short read of the format block ends the scan, keeping earlier findings.
            if (!read(WaveFormat::Size))
                return;
            const WaveFormat format = WaveFormat::Parse(bytes);
            // A duration holds only with the format it was worked out from.
            if (format != entry.format) {
                entry.duration = 0;
                entry.flags &= static_cast<std::uint8_t>(~FileEntry::DurationKnown);
            }
            entry.format = format;
            // The flag always describes the format held, so a later unusable
            // format chunk cannot leave a zero divisor behind a set flag.
            if (IsFormatUsable(entry.format))
                entry.flags |= FileEntry::FormatValid;
            else
                entry.flags &= static_cast<std::uint8_t>(~FileEntry::FormatValid);
        } else if (chunk->id == MetadataChunkId && chunk->size >= RecordingMetadata::Size) {
            // A short metadata read leaves the metadata and its flag as they were.
            if (read(RecordingMetadata::Size)) {
                entry.metadata = RecordingMetadata::Parse(bytes);
                // Unrollable is set only for ring recordings whose stored ring start is at least
                // 40. Otherwise it is cleared, even if an earlier metadata chunk set it.
                const bool ring = (entry.metadata.parameters & ParameterRing) != 0 &&
                                  entry.metadata.ringStart >= MinStoredRingStart;
                if (ring)
                    entry.flags |= FileEntry::Unrollable;
                else
                    entry.flags &= static_cast<std::uint8_t>(~FileEntry::Unrollable);
                entry.flags |= FileEntry::MetadataPresent;
            }
        } else if (chunk->id == DataChunkId && entry.Has(FileEntry::FormatValid)) {
            // A copy cut short or a recording never closed claims audio that is
            // not there: the duration is that of what the file holds.
            if (chunk->Truncated() && !entry.Has(FileEntry::Unfinished))
                entry.flags |= FileEntry::Truncated;
            // The duration is in whole seconds of the bytes actually held: 32000 bytes at
            // blockAlign 2 and 8000 samples per second give 32000 / 2 / 8000 = 2, and any
            // remainder is dropped. A data chunk met before any usable format is skipped.
            entry.duration = chunk->held / entry.format.blockAlign / entry.format.samplesPerSec;
            entry.flags |= FileEntry::DurationKnown;
        }
        // The scan stops once format, duration and metadata all hold, or after a chunk of size 0,
        // so the rest of the file is not walked.
        if (entry.Has(Complete) || chunk->size == 0)
            return;
    }
}

const wchar_t* EntryColumnHeading(int column) {
    // A column outside 0 to EntryColumnCount - 1 gets an empty heading.
    return column >= 0 && column < EntryColumnCount ? ColumnHeadings[column] : L"";
}

void DescribeEntry(const FileEntry& entry, int column, wchar_t* buffer, int capacity) {
    CopyToBuffer(L"", buffer, capacity);
    CopyToBuffer(ColumnText(entry, column), buffer, capacity);
}

std::wstring DescribeEntry(const FileEntry& entry, int column) {
    // The same text, without a buffer or capacity limit.
    return ColumnText(entry, column);
}

const wchar_t* EncodingName(std::uint16_t formatTag) {
    switch (formatTag) {
    case FormatTagPcm:
        return L"ИКМ";
    case FormatTagALaw:
        return L"А-закон";
    case FormatTagMuLaw:
        return L"Мю-закон";
    default:
        return nullptr;
    }
}

std::wstring SourceText(std::uint8_t sources) {
    // A source byte of 0 gets the "none" text; otherwise each set bit is named from SourceNames.
    return sources == 0 ? Localized(NoSourceText) : JoinSetBits(sources, SourceNames);
}

std::wstring ParametersText(std::uint16_t parameters) {
    return JoinSetBits(parameters, ParameterNames);
}

std::optional<FileTime> DecodeDosDateTime(std::uint16_t date, std::uint16_t time) {
    CalendarTime calendar;
    // Date bits 0–4 are the day, bits 5–8 the month and bits 9–15 the years after 1980. Time bits
    // 0–4 are the seconds halved, bits 5–10 the minute and bits 11–15 the hour. A time of 21450
    // splits into hour 10 (21450 >> 11), minute 30 and seconds field 10, which is 20 seconds.
    calendar.year = static_cast<std::uint16_t>(DosYearBase + (date >> DosYearShift));
    calendar.month = static_cast<std::uint16_t>((date >> DosMonthShift) & DosMonthMask);
    calendar.day = static_cast<std::uint16_t>(date & DosDayMask);
    calendar.hour = static_cast<std::uint16_t>(time >> DosHourShift);
    calendar.minute = static_cast<std::uint16_t>((time >> DosMinuteShift) & DosMinuteMask);
    // Only even seconds can be stored; a seconds field of 30 gives 60 and is rejected below.
    calendar.second = static_cast<std::uint16_t>((time & DosSecondsMask) * 2);
    // Month 0 or 13 and up, day 0, a day past the month's end (29 February outside leap years),
    // hour 24 and up and minute 60 and up all give nothing.
    if (calendar.month < 1 || calendar.month > MonthsPerYear || calendar.day < 1 ||
        calendar.day > DaysInMonth(calendar.year, calendar.month) || calendar.hour >= HoursPerDay ||
        calendar.minute >= MinutesPerHour || calendar.second >= SecondsPerMinute)
        return std::nullopt;
    return CalendarToFileTime(calendar);
}

std::optional<FileTime> RecordingStartTime(const RecordingMetadata& metadata) {
    // The stored wall-clock time is used as it is, with no time-zone conversion.
    return DecodeDosDateTime(metadata.startDate, metadata.startTime);
}

} // namespace rovik
