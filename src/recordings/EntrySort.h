#pragma once

// The order of the file manager's rows: folders first, then the chosen column
// in the chosen direction.

#include "recordings/FileEntry.h"

#include <cstdint>

namespace rovik {

enum SortOrder : int { SortAscending = 0, SortDescending = 1 };

// Negative: a first; 0: equal; positive: b first. Details not read yet count as
// absent (no format, no metadata, duration 0). A start time that is no valid
// MS-DOS date and time comes before every valid one.
int CompareEntryColumn(const FileEntry& a, const FileEntry& b, int column);

// A folder before a file whatever the order; otherwise the column comparison,
// reversed for the descending order.
int CompareEntries(const FileEntry& a, const FileEntry& b, int column, int order);

// The list's sort parameter: the order in the upper 16 bits, the column in the lower.
constexpr std::uint32_t PackSortParameter(int column, int order) {
    return (static_cast<std::uint32_t>(order) << 16) |
           (static_cast<std::uint32_t>(column) & 0xFFFF);
}
constexpr int SortColumnOf(std::uint32_t parameter) {
    return static_cast<int>(parameter & 0xFFFF);
}
constexpr int SortOrderOf(std::uint32_t parameter) {
    return static_cast<int>(parameter >> 16);
}

// Columns whose values are known from the folder listing alone.
constexpr bool IsListingColumn(int column) {
    return column == ColumnName || column == ColumnSize || column == ColumnCreated;
}

} // namespace rovik
