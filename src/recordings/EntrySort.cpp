/*
 * Orders file-manager rows by one column. CompareEntries puts folders ahead of files, then calls
 * CompareEntryColumn, swapping its arguments for the descending order so folders stay first either
 * way. CompareEntryColumn compares the name, size, creation and duration columns directly. It
 * compares formats only when both entries hold a usable format, and the recorder's columns only
 * when both hold metadata. An entry lacking the needed flag sorts before one that has it.
 */
#include "recordings/EntrySort.h"

namespace rovik {

namespace {

// A three-way result built from operator< alone, so for bools false sorts before true.
template <typename T> int Compare(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Entries without the flag come first; two without are equal. Otherwise 0 and
// decided is false.
int ComparePresence(const FileEntry& a, const FileEntry& b, std::uint8_t flag, bool& decided) {
    const bool hasA = a.Has(flag);
    const bool hasB = b.Has(flag);
    decided = !(hasA && hasB);
    return Compare(hasA, hasB);
}

int CompareFormats(const WaveFormat& a, const WaveFormat& b) {
    if (int c = Compare(a.formatTag, b.formatTag))
        return c;
    if (int c = Compare(a.bitsPerSample, b.bitsPerSample))
        return c;
    if (int c = Compare(a.samplesPerSec, b.samplesPerSec))
        return c;
    return Compare(a.channels, b.channels);
}

int CompareStartTimes(const RecordingMetadata& a, const RecordingMetadata& b) {
    const auto startA = RecordingStartTime(a);
    const auto startB = RecordingStartTime(b);
    // An invalid start sorts before a valid one, and two invalid starts are equal.
    if (!startA || !startB)
        return Compare(startA.has_value(), startB.has_value());
    return Compare(*startA, *startB);
}

// The left source goes in the low byte and the right in the high, so the right source decides
// first: left 1, right 2 gives 0x0201 (513), which sorts after left 2, right 1, giving 0x0102
// (258).
std::uint16_t SourceWord(const RecordingMetadata& metadata) {
    return static_cast<std::uint16_t>(metadata.sourceLeft | (metadata.sourceRight << 8));
}

// An unknown duration counts as 0 and so ties with a zero-length recording.
Duration KnownDuration(const FileEntry& entry) {
    return entry.Has(FileEntry::DurationKnown) ? entry.duration : 0;
}

} // namespace

int CompareEntryColumn(const FileEntry& a, const FileEntry& b, int column) {
    bool decided = false;
    switch (column) {
    case ColumnName:
        return CompareNamesLogically(a.name, b.name);
    case ColumnSize:
        return Compare(a.size, b.size);
    case ColumnCreated:
        return Compare(a.creationTime, b.creationTime);
    case ColumnFormat: {
        const int presence = ComparePresence(a, b, FileEntry::FormatValid, decided);
        return decided ? presence : CompareFormats(a.format, b.format);
    }
    case ColumnDuration:
        return Compare(KnownDuration(a), KnownDuration(b));
    default:
        break;
    }
    // Reached for the recorder's columns and for any unknown column, so an unknown column still
    // orders entries by whether they hold metadata before returning 0.
    const int presence = ComparePresence(a, b, FileEntry::MetadataPresent, decided);
    if (decided)
        return presence;
    switch (column) {
    case ColumnStart:
        return CompareStartTimes(a.metadata, b.metadata);
    case ColumnSource:
        return Compare(SourceWord(a.metadata), SourceWord(b.metadata));
    case ColumnParameters:
        return Compare(a.metadata.parameters, b.metadata.parameters);
    case ColumnSerialNumber:
        return Compare(a.metadata.serialNumber, b.metadata.serialNumber);
    default:
        return 0;
    }
}

int CompareEntries(const FileEntry& a, const FileEntry& b, int column, int order) {
    if (a.IsDirectory() != b.IsDirectory())
        return a.IsDirectory() ? -1 : 1;
    // Swapping the arguments reverses only the column comparison; the folder test above is
    // unaffected by the order.
    return order == SortDescending ? CompareEntryColumn(b, a, column)
                                   : CompareEntryColumn(a, b, column);
}

} // namespace rovik
