#pragma once

// The file manager's rules apart from its window: which commands the selection
// allows, the status line texts, the checks on the stored window state and on
// path lengths, and the name proposed for an unrolled recording.

#include "recordings/FileEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rovik {

enum class FileCommand {
    GoUp,
    Refresh,
    ChooseFolder,
    Repair,
    Move,
    Copy,
    Sign,
    Delete,
    Unroll,
    UnrollAndSign,
    CheckIntegrity,
};

// What the commands need to know about the selected rows.
struct SelectionState {
    std::size_t selected = 0;
    bool hasFile = false;         // some selected row is not a folder
    bool firstRepairable = false; // the first selected row is an unfinished, readable recording
    bool singleUnrollable = false;
    bool singleFile = false;
    bool readOnlyVolume = false;
};

// The selected entries in list order.
SelectionState DescribeSelection(const std::vector<const FileEntry*>& selected,
                                 bool readOnlyVolume);

// An entry repair can complete: format and duration known, RIFF size 0.
bool IsRepairable(const FileEntry& entry);

// The toolbar offers fewer commands than the menu: nothing on a read-only
// volume but copy, and the integrity check only where writing is possible.
bool ToolbarCommandEnabled(FileCommand command, const SelectionState& state);
bool MenuCommandEnabled(FileCommand command, const SelectionState& state);

// Count and total size of files (folders are not counted).
struct FileTotals {
    unsigned count = 0;
    std::uint64_t bytes = 0;
    void Add(const FileEntry& entry) {
        ++count;
        bytes += entry.size;
    }
};
std::wstring AllFilesText(const FileTotals& totals);
// Empty when no file is selected.
std::wstring SelectedFilesText(const FileTotals& totals);

// A window rectangle as stored: usable when it has a size and its top-left
// corner lies on the screen.
struct StoredRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};
bool IsStoredRectUsable(const StoredRect& rect, int screenWidth, int screenHeight);

// A column width as stored (a 32-bit number, -1 when absent): 100 unless positive.
int ColumnWidthFromStored(std::uint32_t stored);
inline constexpr int DefaultColumnWidth = 100;

// The longest path the system calls take, in characters, without the terminator.
inline constexpr std::size_t MaxPathLength = 259;
// The folder and name joined as the list joins them.
std::wstring JoinFolderAndName(const std::wstring& folder, const std::wstring& name);
// True when folder\name fits MaxPathLength.
bool FitsPathLimit(const std::wstring& folder, const std::wstring& name);
// The message for a folder or name that does not fit ("%ls": the path, cut).
inline constexpr wchar_t PathTooLongText[] =
    L"%ls\nСлишком длинный путь: программа работает с путями не длиннее 259 символов.";

// The output name proposed for unrolling a recording: its name with the
// extension replaced by ".wav" (appended when it has none).
std::wstring UnrolledFileName(const std::wstring& name);

} // namespace rovik
