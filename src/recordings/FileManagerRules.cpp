/*
 * Applies the file manager's rules to the selected entries: which commands are enabled, the
 * status-line texts, and checks on stored window state, path lengths and unrolled names.
 * DescribeSelection condenses the selection once into a SelectionState, which both command checks
 * read. The menu check decides its own commands and passes every other one to the toolbar check.
 */
#include "recordings/FileManagerRules.h"

#include "base/Errors.h"

namespace rovik {

namespace {

constexpr const wchar_t* AllFilesFormat = L"Всего файлов: %u, суммарный размер: ";
constexpr const wchar_t* SelectedFilesFormat = L"Выделено файлов: %u, суммарный размер: ";
constexpr const wchar_t* UnrolledExtension = L".wav";

std::wstring TotalsText(const wchar_t* format, const FileTotals& totals) {
    // The count is formatted first, and FormatByteSize is then given the same string together with
    // the byte total.
    std::wstring text = FormatText(format, totals.count);
    FormatByteSize(totals.bytes, text);
    return text;
}

} // namespace

bool IsRepairable(const FileEntry& entry) {
    // All three bits must be set: a usable format, a known duration and an unclosed RIFF.
    return entry.Has(FileEntry::FormatValid | FileEntry::DurationKnown | FileEntry::Unfinished);
}

SelectionState DescribeSelection(const std::vector<const FileEntry*>& selected,
                                 bool readOnlyVolume) {
    SelectionState state;
    state.selected = selected.size();
    state.readOnlyVolume = readOnlyVolume;
    // Any non-folder row sets hasFile. Only the first row is tested for repair, and the single-row
    // fields stay false unless exactly one row is selected.
    for (const FileEntry* entry : selected)
        state.hasFile = state.hasFile || !entry->IsDirectory();
    if (!selected.empty())
        state.firstRepairable = IsRepairable(*selected.front());
    if (selected.size() == 1) {
        state.singleUnrollable = selected.front()->Has(FileEntry::Unrollable);
        state.singleFile = !selected.front()->IsDirectory();
    }
    return state;
}

bool ToolbarCommandEnabled(FileCommand command, const SelectionState& state) {
    const bool any = state.selected > 0;
    // With nothing selected or a read-only volume, only navigation stays enabled, plus copy when
    // something is selected.
    const bool writable = any && !state.readOnlyVolume;
    switch (command) {
    case FileCommand::GoUp:
    case FileCommand::Refresh:
    case FileCommand::ChooseFolder:
        return true;
    case FileCommand::Copy:
        return any;
    case FileCommand::Move:
    case FileCommand::Delete:
        return writable;
    case FileCommand::Sign:
        return writable && state.hasFile;
    case FileCommand::CheckIntegrity:
        // On the toolbar the integrity check also needs a writable volume and one selected file;
        // the menu asks only for one file.
        return writable && state.hasFile && state.singleFile;
    default:
        // Repair, Unroll and UnrollAndSign land here and are always disabled on the toolbar.
        return false; // not on the toolbar
    }
}

bool MenuCommandEnabled(FileCommand command, const SelectionState& state) {
    switch (command) {
    case FileCommand::Repair:
        // Only the first selected row's repairability is considered, however many rows are
        // selected.
        return state.selected > 0 && !state.readOnlyVolume && state.hasFile &&
               state.firstRepairable;
    case FileCommand::Unroll:
    case FileCommand::UnrollAndSign:
        return state.singleUnrollable;
    case FileCommand::CheckIntegrity:
        return state.singleFile;
    default:
        return ToolbarCommandEnabled(command, state);
    }
}

std::wstring AllFilesText(const FileTotals& totals) {
    return TotalsText(AllFilesFormat, totals);
}

std::wstring SelectedFilesText(const FileTotals& totals) {
    return totals.count == 0 ? std::wstring() : TotalsText(SelectedFilesFormat, totals);
}

bool IsStoredRectUsable(const StoredRect& rect, int screenWidth, int screenHeight) {
    // Needs a positive width and height and some overlap with the screen: right above 0 and left
    // below the screen width, and the same vertically. A rectangle from -50 to 20 still counts.
    return rect.right > 0 && rect.left < rect.right && rect.left < screenWidth && rect.bottom > 0 &&
           rect.top < rect.bottom && rect.top < screenHeight;
}

int ColumnWidthFromStored(std::uint32_t stored) {
    // Read as signed, so the stored -1 (0xFFFFFFFF), every value from 0x80000000 up, and 0 all
    // fall back to the default width.
    const auto width = static_cast<std::int32_t>(stored);
    return width > 0 ? width : DefaultColumnWidth;
}

std::wstring JoinFolderAndName(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty())
        return name;
    const wchar_t last = folder.back();
    // An empty folder gives the bare name, and a folder ending in either slash gets no added
    // backslash.
    return last == L'\\' || last == L'/' ? folder + name : folder + L"\\" + name;
}

bool FitsPathLimit(const std::wstring& folder, const std::wstring& name) {
    return JoinFolderAndName(folder, name).size() <= MaxPathLength;
}

std::wstring UnrolledFileName(const std::wstring& name) {
    // The name is cut to MaxPathLength first, then the last dot and everything after it are
    // dropped: "rec.rng" becomes "rec.wav", "a.b.rng" becomes "a.b.wav" and "rec" becomes
    // "rec.wav".
    std::wstring stem = name.substr(0, MaxPathLength);
    const std::size_t dot = stem.find_last_of(L'.');
    if (dot != std::wstring::npos)
        stem.erase(dot);
    return stem + UnrolledExtension;
}

} // namespace rovik
