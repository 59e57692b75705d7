/*
 * Runs the modal file manager: a list view of one folder whose rows each carry, as item data, the
 * address of a FileEntry owned by chain_. Navigate lists the folder and inserts the rows at once.
 * A timer then fills in each entry's details in time-limited steps, and the list asks
 * FillDisplayInfo for text and icons whenever it paints. Selection changes post one coalesced
 * status update. Toolbar and menu commands come in as clicks and go through RunCommand to the
 * FileCommands functions, after which DropVanished or RefreshChanged brings the list back in line
 * with the disk. Sort settings are read in the constructor and written in the destructor; widths,
 * placement and folder are read in OnInitDialog and written at WM_DESTROY, all under one profile
 * section.
 */
#include "manager/files/FileManagerDlg.h"

#include "CommonIds.h"
#include "FileManagerDlgIds.h"
#include "manager/files/FileCommands.h"
#include "manager/files/FileToolbar.h"
#include "manager/files/IntegrityCheckDlg.h"
#include "manager/files/SignFilesDlg.h"
#include "recordings/EntryChain.h"
#include "recordings/EntrySort.h"
#include "recordings/FileManagerRules.h"
#include "ui/Dialog.h"
#include "ui/Dpi.h"
#include "ui/FileDialogs.h"
#include "ui/Messages.h"
#include "ui/Profile.h"
#include "ui/controls/LayoutResizer.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <map>
#include <vector>

namespace rovik {

namespace {

// Every setting this dialog keeps is read and written under this one profile section; the names
// below are values within it.
constexpr const wchar_t* Section = L"StorageDlg";
// A format taking a column number: ValueName turns it into a name such as "flcw3" for column 3.
constexpr const wchar_t* ColumnWidthValue = L"flcw%u";
constexpr const wchar_t* SortColumnValue = L"flsc";
constexpr const wchar_t* SortOrderValue = L"flso";
constexpr const wchar_t* ShowCommandValue = L"cmd";
constexpr const wchar_t* LeftValue = L"left";
constexpr const wchar_t* TopValue = L"top";
constexpr const wchar_t* RightValue = L"rigth"; // sic: the name the settings have always had
constexpr const wchar_t* BottomValue = L"bottom";
constexpr const wchar_t* FolderValue = L"dir";

// Given as the fallback when reading column widths, so ColumnWidthFromStored receives this number
// wherever no width was stored.
constexpr std::uint32_t NoStoredValue = 0xFFFFFFFF;
// The two timer ids must differ, since OnTimer tells them apart by id alone.
constexpr UINT_PTR ReadTimer = 1;
constexpr UINT_PTR MaximizeTimer = 2;
constexpr UINT MaximizeDelay = 250; // ms after the first activation
constexpr UINT ReadPeriod = 100;    // ms between reading steps
// The first step comes as soon as the rows are painted: a timer's message is
// delivered only once the window has painted, and the rows of a big folder would
// otherwise wait for a whole step of reading.
constexpr UINT FirstReadDelay = USER_TIMER_MINIMUM;
constexpr DWORD ReadBudget = 100; // ms one step may spend
constexpr int PathFieldGap = 8;   // pixels between the toolbar and the path field
constexpr UINT ShowMaximized = 3; // SW_SHOWMAXIMIZED as stored
// LVN_ITEMCHANGED comes once per row; the status is recomputed once per burst.
constexpr UINT UM_UPDATE_STATUS = WM_APP + 1;

// One alignment per column, indexed by column number in CreateColumns; the array is sized by
// EntryColumnCount, so a new column needs an entry here.
constexpr int ColumnAlignments[EntryColumnCount] = {
    LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_LEFT, LVCFMT_LEFT, LVCFMT_RIGHT,
    LVCFMT_LEFT, LVCFMT_LEFT,  LVCFMT_LEFT, LVCFMT_LEFT,
};

// The menu's commands that depend on the selection, with the rule's command.
struct SelectionCommand {
    int id;
    FileCommand command;
};
// Drives ShowContextMenu: each id listed here is first grayed, then enabled if MenuCommandEnabled
// allows it; menu items not listed keep the state the menu already has.
constexpr SelectionCommand MenuSelectionCommands[] = {
    {ID_FILES_REPAIR, FileCommand::Repair},
    {ID_FILES_MOVE, FileCommand::Move},
    {ID_FILES_COPY, FileCommand::Copy},
    {ID_FILES_SIGN, FileCommand::Sign},
    {ID_FILES_DELETE, FileCommand::Delete},
    {ID_FILES_UNROLL, FileCommand::Unroll},
    {ID_FILES_UNROLL_AND_SIGN, FileCommand::UnrollAndSign},
    {ID_FILES_CHECK_INTEGRITY, FileCommand::CheckIntegrity},
};

// The buffer holds 15 characters and a terminator, and swprintf cuts anything longer; column
// indexes stay well inside that.
std::wstring ValueName(const wchar_t* format, unsigned number) {
    wchar_t name[16];
    swprintf(name, 16, format, number);
    return name;
}

// The root of the current directory, where a missing folder leads.
std::wstring CurrentRoot() {
    // Starts empty, so a failed GetCurrentDirectoryW leaves an empty string rather than garbage in
    // the buffer.
    wchar_t path[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, path);
    // For example, "C:\\work\\rec" becomes "C:\\".
    PathStripToRootW(path);
    return path;
}

// Treats the volume as writable when its information cannot be read. For "D:\\data", PathSkipRootW
// points at "data", so the root becomes "D:\\".
bool IsReadOnlyVolume(const std::wstring& folder) {
    std::wstring root = folder;
    if (const wchar_t* rest = PathSkipRootW(folder.c_str())) {
        root = folder.substr(0, static_cast<size_t>(rest - folder.c_str()));
    }
    // GetVolumeInformationW expects the root with a trailing backslash. When PathSkipRootW finds
    // no root, the whole folder string is used.
    if (root.empty() || root.back() != L'\\') {
        root += L'\\';
    }
    DWORD flags = 0;
    if (!GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
        return false;
    }
    return (flags & FILE_READ_ONLY_VOLUME) != 0;
}

// Owns a loaded menu.
class MenuHandle {
public:
    MenuHandle() = default;
    ~MenuHandle() {
        if (menu_) {
            DestroyMenu(menu_);
        }
    }
    MenuHandle(const MenuHandle&) = delete;
    MenuHandle& operator=(const MenuHandle&) = delete;
    // Loads the menu on the first call only. Later calls return the same handle whatever id they
    // pass, and the handle lives until the destructor.
    HMENU Get(int id) {
        if (!menu_) {
            menu_ = LoadMenuW(Dialog::ResourceModule(), MAKEINTRESOURCEW(id));
        }
        return menu_;
    }

private:
    HMENU menu_ = nullptr;
};

// Each row holds a raw pointer into chain_, so every removal deletes the row first and drops the
// entry from chain_ only afterwards.
class FileManagerDlg : public Dialog {
public:
    // An out-of-range stored column, for example 12 with nine columns, falls back to the name
    // column. Any stored order other than descending becomes ascending.
    FileManagerDlg()
        : Dialog(IDD_FILE_MANAGER),
          sortColumn_(static_cast<int>(GetProfileNumber(Section, SortColumnValue, 0))),
          sortOrder_(static_cast<int>(GetProfileNumber(Section, SortOrderValue, 0))) {
        if (sortColumn_ < 0 || sortColumn_ >= EntryColumnCount) {
            sortColumn_ = ColumnName;
        }
        if (sortOrder_ != SortDescending) {
            sortOrder_ = SortAscending;
        }
    }
    // Only the sort is saved here. The other settings need the window and are written by
    // SavePlacement during WM_DESTROY.
    ~FileManagerDlg() override {
        WriteProfileNumber(Section, SortColumnValue, static_cast<std::uint32_t>(sortColumn_));
        WriteProfileNumber(Section, SortOrderValue, static_cast<std::uint32_t>(sortOrder_));
    }

protected:
    bool OnInitDialog() override;
    // The toolbar's and the menu's commands arrive as clicks.
    bool OnButtonClicked(int id) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    void OnTimer(UINT_PTR timerId) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override;

private:
    // The list is asked for on every row and notice: its handle is kept, since
    // finding a dialog's item by id is a round trip to the window server under
    // Wine, which made filling ten thousand rows take seconds on an idle machine.
    HWND List() const { return list_; }
    // Goes through the kept handle, so it is only usable once OnInitDialog has set list_.
    LRESULT SendToList(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return SendMessageW(list_, message, wParam, lParam);
    }
    void StretchToRightEdge();
    void CreateColumns();
    void RestorePlacement();
    void SavePlacement();

    void Navigate(const std::wstring& folder);
    void Refresh() { Navigate(folder_); }
    void InsertRow(FileEntry& entry, int index);
    void ReadStep();
    void LookUpIcon(FileEntry& entry);
    // After signing: the new signature files join the list without a reload.
    void RefreshChanged();
    void DropVanished();
    void UpdateStatus();
    void SortEntries();
    void ShowSortInHeader();
    // A click on a column's heading: sorts by it, or the other way round.
    void SortByColumn(int column);
    bool OnListNotify(const NMHDR& header);
    bool FillDisplayInfo(NMLVDISPINFOW& info);
    void OnListKey(WORD key);
    void GoUp();
    void FocusRow(int row);
    void EnterRow(int row);

    FileEntry* EntryAt(int row) const;
    int RowOf(const FileEntry* entry) const;
    std::vector<int> SelectedRows() const;
    std::vector<const FileEntry*> SelectedEntries() const;
    SelectionState Selection() const;
    // Full paths of the selected rows (files only when asked); empty, after a
    // message, when one of them is too long for the system calls.
    std::vector<std::wstring> SelectedPaths(bool filesOnly) const;

    void RunCommand(int id);
    void ShowContextMenu(POINT at);
    void ChooseFolder();
    void MoveSelection();
    void CopySelection();
    void DeleteSelection();
    void SignSelection();
    void CheckSelection();
    void UnrollSelection(bool sign);
    void RepairSelection();

    // Null until OnInitDialog, which must set it before any message is sent to the list.
    HWND list_ = nullptr;
    std::map<std::wstring, int> iconByKind_; // lower-case extension, or "\\" for folders
    WindowIcons icons_;
    LayoutResizer layout_;
    FileToolbar toolbar_;
    MenuHandle menu_;
    // Owns the FileEntry objects whose addresses the rows carry; it must outlive every row that
    // points into it.
    EntryChain chain_;
    std::wstring folder_;
    int sortColumn_;
    int sortOrder_;
    // Recomputed on each Navigate. It feeds DescribeSelection and makes the Delete key do nothing.
    bool readOnlyVolume_ = false;
    // WM_SIZE and WM_GETMINMAXINFO arrive before layout_ is set up; until this is set they get
    // default handling.
    bool layoutReady_ = false;
    // Set when an update message has been posted and not yet handled, so a burst of row changes
    // posts only one.
    bool statusPending_ = false;
    // Set by RestorePlacement when the stored show command was maximized. The first activation
    // clears it and starts the delay timer.
    bool maximizePending_ = false;
    bool readPeriodPending_ = false; // the reading timer still has its first delay
};

// LVM_SORTITEMS hands each row's item data, which InsertRow set to a FileEntry address. The
// parameter carries column and order packed by PackSortParameter.
int CALLBACK CompareRows(LPARAM first, LPARAM second, LPARAM parameter) {
    const auto packed = static_cast<std::uint32_t>(parameter);
    return CompareEntries(*reinterpret_cast<const FileEntry*>(first),
                          *reinterpret_cast<const FileEntry*>(second), SortColumnOf(packed),
                          SortOrderOf(packed));
}

// The order matters: list_ is set before anything is sent to the list, columns exist before
// ShowSortInHeader marks one, layoutReady_ is set only once the layout is configured, and Navigate
// runs last. It returns false because the focus has already been set here.
bool FileManagerDlg::OnInitDialog() {
    HWND window = Handle();
    list_ = Item(IDC_FILE_LIST);
    icons_.Apply(window, ResourceModule(), IDI_MANAGER);
    StretchToRightEdge();

    // The toolbar takes the path field's corner; the field moves to its right.
    RECT field = GetItemRect(IDC_FOLDER_PATH);
    // The toolbar sits at the field's top-left corner and the field shrinks by the toolbar width
    // plus the gap. A field spanning 10 to 400 with a 120-pixel toolbar ends up starting at 138
    // and 262 pixels wide.
    SIZE toolbarSize = toolbar_.Create(window, field.left, field.top);
    int fieldLeft = field.left + toolbarSize.cx + PathFieldGap;
    MoveItem(IDC_FOLDER_PATH, fieldLeft, field.top, field.right - fieldLeft,
             field.bottom - field.top);

    // Asking about an empty name with SHGFI_USEFILEATTRIBUTES returns the shell's small system
    // image list, into which every index stored by LookUpIcon points.
    SHFILEINFOW info{};
    auto icons = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP | LVS_EX_DOUBLEBUFFER;
    SendToList(LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
    SendToList(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(icons));
    CreateColumns();

    layout_.Init(window);
    layout_.Add(IDC_FOLDER_PATH, 0, 0, 100, 0);
    layout_.Add(IDC_FILE_LIST, 0, 0, 100, 100);
    layout_.Add(IDC_ALL_FILES, 0, 100, 50, 0);
    layout_.Add(IDC_SELECTED_FILES, 50, 100, 50, 0);
    layout_.AddSizeGrip();
    layoutReady_ = true;

    // Runs after the layout is ready, so resizing the window also moves its items.
    RestorePlacement();
    ShowSortInHeader();
    FocusItem(IDC_FILE_LIST);
    // Starts in the folder saved last time. Navigate replaces an empty, missing or too long one
    // with the root of the current directory.
    Navigate(GetProfileText(Section, FolderValue));
    return false;
}

// Widens the three items so their right edges meet the client area's right edge, keeping each
// one's left, top and height.
void FileManagerDlg::StretchToRightEdge() {
    RECT client{};
    GetClientRect(Handle(), &client);
    for (int id : {IDC_FOLDER_PATH, IDC_FILE_LIST, IDC_SELECTED_FILES}) {
        RECT r = GetItemRect(id);
        MoveItem(id, r.left, r.top, client.right - r.left, r.bottom - r.top);
    }
    ModifyItemStyle(IDC_SELECTED_FILES, 0, WS_CLIPSIBLINGS);
}

// Each width comes from the stored value for that column, or from ColumnWidthFromStored given
// NoStoredValue when none was saved.
void FileManagerDlg::CreateColumns() {
    for (int column = 0; column < EntryColumnCount; ++column) {
        LVCOLUMNW lvc{};
        lvc.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        lvc.fmt = ColumnAlignments[column];
        lvc.pszText = const_cast<wchar_t*>(EntryColumnHeading(column));
        lvc.cx = ColumnWidthFromStored(GetProfileNumber(
            Section, ValueName(ColumnWidthValue, static_cast<unsigned>(column)).c_str(),
            NoStoredValue));
        lvc.iSubItem = column;
        SendToList(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&lvc));
    }
}

// The stored rectangle replaces the template's normal position only when IsStoredRectUsable
// accepts it for the current screen size. SW_HIDE applies the rectangle without showing the
// window.
void FileManagerDlg::RestorePlacement() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    GetWindowPlacement(Handle(), &placement);
    RECT& normal = placement.rcNormalPosition;
    StoredRect stored;
    // The fallback is the current edge, so a missing value keeps it. The int32 cast lets negative
    // coordinates round-trip through unsigned storage: -8 is written as 0xFFFFFFF8 and read back
    // as -8.
    auto number = [](const wchar_t* name, LONG fallback) {
        return static_cast<std::int32_t>(
            GetProfileNumber(Section, name, static_cast<std::uint32_t>(fallback)));
    };
    stored.left = number(LeftValue, normal.left);
    stored.top = number(TopValue, normal.top);
    stored.right = number(RightValue, normal.right);
    stored.bottom = number(BottomValue, normal.bottom);
    if (IsStoredRectUsable(stored, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN))) {
        normal = RECT{stored.left, stored.top, stored.right, stored.bottom};
    }
    placement.showCmd = SW_HIDE;
    SetWindowPlacement(Handle(), &placement);
    // Under Wine a window maximized before it is first shown comes back in its
    // normal state when the display answers the first mapping of the window:
    // maximizing waits until a while after the first activation.
    maximizePending_ = GetProfileNumber(Section, ShowCommandValue, 1) == ShowMaximized;
}

// Called from WM_DESTROY, while the list still exists, so the column widths can still be read from
// it. The normal rectangle is stored even when the window is maximized, so un-maximizing after a
// restart gives the earlier size back.
void FileManagerDlg::SavePlacement() {
    for (int column = 0; column < EntryColumnCount; ++column) {
        auto width =
            static_cast<std::uint32_t>(SendToList(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
        WriteProfileNumber(
            Section, ValueName(ColumnWidthValue, static_cast<unsigned>(column)).c_str(), width);
    }
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (GetWindowPlacement(Handle(), &placement)) {
        const RECT& r = placement.rcNormalPosition;
        // The show command is stored as it is, but RestorePlacement acts only on ShowMaximized. A
        // minimized window, for example, reopens in its normal state.
        WriteProfileNumber(Section, ShowCommandValue, placement.showCmd);
        WriteProfileNumber(Section, LeftValue, static_cast<std::uint32_t>(r.left));
        WriteProfileNumber(Section, TopValue, static_cast<std::uint32_t>(r.top));
        WriteProfileNumber(Section, RightValue, static_cast<std::uint32_t>(r.right));
        WriteProfileNumber(Section, BottomValue, static_cast<std::uint32_t>(r.bottom));
    }
    WriteProfileText(Section, FolderValue, folder_);
}

// ---- the list ----

void FileManagerDlg::Navigate(const std::wstring& folder) {
    folder_ = folder;
    // A folder deleted since the last run, a blank path field, or a path longer than MaxPathLength
    // all lead to the current directory's root.
    if (folder_.empty() || folder_.size() > MaxPathLength || !PathIsDirectoryW(folder_.c_str())) {
        folder_ = CurrentRoot();
    }
    readOnlyVolume_ = IsReadOnlyVolume(folder_);
    SetItemText(IDC_FOLDER_PATH, folder_);

    // Stops the previous folder's reading before its entries are cleared, so no timer step runs
    // against a cleared chain.
    KillTimer(Handle(), ReadTimer);
    {
        RedrawPause pause(list_);
        SendToList(LVM_DELETEALLITEMS, 0, 0);
        // The entries are cleared only after every row is deleted, so no row is left pointing at a
        // freed entry.
        chain_.Clear();
        const std::vector<FoundEntry> listing = ListFolder(folder_);
        // Tells the list how many rows are coming, so it can size its storage once instead of
        // growing row by row.
        SendToList(LVM_SETITEMCOUNT, static_cast<WPARAM>(listing.size()), 0);
        int index = 0;
        for (const FoundEntry& found : listing) {
            // Rows go in listing order at increasing indexes, and each one carries the address of
            // the entry PushFront just stored.
            InsertRow(chain_.PushFront(FileEntry::FromFound(found)), index++);
        }
        // Columns known from the listing alone are sorted at once. A sort by any other column
        // waits until ReadStep has read every entry.
        if (IsListingColumn(sortColumn_)) {
            SortEntries();
            FocusRow(0);
        }
    }

    // The first step comes after FirstReadDelay. OnTimer then switches the same timer to
    // ReadPeriod, which readPeriodPending_ marks as still to do.
    chain_.StartReading();
    SetTimer(Handle(), ReadTimer, FirstReadDelay, nullptr);
    readPeriodPending_ = true;
    UpdateStatus();
}

// Text and image are callbacks, so the list asks FillDisplayInfo each time it paints the row. The
// entry's address must therefore stay valid as long as the row exists.
void FileManagerDlg::InsertRow(FileEntry& entry, int index) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = index;
    item.pszText = LPSTR_TEXTCALLBACKW;
    item.iImage = I_IMAGECALLBACK;
    item.lParam = reinterpret_cast<LPARAM>(&entry);
    SendToList(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

// Reads pending entries until none are left or the step has run past ReadBudget. At least one
// entry is read per step. For example, if the 40th entry takes the step past 100 ms, the rest wait
// for the next tick. The unsigned subtraction also holds across a tick-count wrap.
void FileManagerDlg::ReadStep() {
    const DWORD start = GetTickCount();
    bool shown = false;
    while (FileEntry* entry = chain_.TakePending()) {
        ReadEntryInfo(*entry, folder_);
        constexpr std::uint8_t Details =
            FileEntry::FormatValid | FileEntry::DurationKnown | FileEntry::MetadataPresent;
        // The list is repainted only when some entry read in this step gained details to show.
        shown = shown || (entry->flags & Details) != 0;
        if (!entry->Has(FileEntry::IconKnown)) {
            LookUpIcon(*entry);
        }
        if (GetTickCount() - start > ReadBudget) {
            break;
        }
    }
    // Finding each row by its data costs a search of the whole list; one redraw
    // of the visible rows per step shows the same.
    if (shown) {
        InvalidateRect(List(), nullptr, FALSE);
    }
    // Once everything is read, the timer stops, a sort by a detail column is done now that its
    // values are known, and the focused row is kept in view, or the first row gets the focus.
    if (!chain_.ReadingDone()) {
        return;
    }
    KillTimer(Handle(), ReadTimer);
    int rows = static_cast<int>(SendToList(LVM_GETITEMCOUNT));
    if (rows > 1 && !IsListingColumn(sortColumn_)) {
        SortEntries();
    }
    int focused =
        static_cast<int>(SendToList(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (focused >= 0) {
        SendToList(LVM_ENSUREVISIBLE, static_cast<WPARAM>(focused), FALSE);
    } else {
        FocusRow(0);
    }
}

// IconKnown is set before any check, so an entry whose path is too long or whose lookup fails is
// not asked again and keeps the icon it had.
void FileManagerDlg::LookUpIcon(FileEntry& entry) {
    entry.flags |= FileEntry::IconKnown;
    if (!FitsPathLimit(folder_, entry.name)) {
        return;
    }
    // The shell is not asked to open the file, so the icon follows from the
    // name's extension and whether it is a folder alone; asking once per kind
    // spares a registry walk per row.
    std::wstring kind = entry.IsDirectory() ? L"\\" : PathFindExtensionW(entry.name.c_str());
    CharLowerBuffW(kind.data(), static_cast<DWORD>(kind.size()));
    if (const auto known = iconByKind_.find(kind); known != iconByKind_.end()) {
        entry.icon = known->second;
        return;
    }
    SHFILEINFOW info{};
    const std::wstring path = JoinFolderAndName(folder_, entry.name);
    // Only a successful lookup is cached, so a kind that failed is asked again for the next entry
    // of that kind.
    if (SHGetFileInfoW(path.c_str(), entry.attributes, &info, sizeof(info),
                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES)) {
        entry.icon = info.iIcon;
        iconByKind_.emplace(std::move(kind), info.iIcon);
    }
}

// Returns null for a row that does not exist.
FileEntry* FileManagerDlg::EntryAt(int row) const {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    if (!SendToList(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) {
        return nullptr;
    }
    return reinterpret_cast<FileEntry*>(item.lParam);
}

// A linear search over all rows by item data; returns -1 when no row carries this entry.
int FileManagerDlg::RowOf(const FileEntry* entry) const {
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = reinterpret_cast<LPARAM>(entry);
    return static_cast<int>(
        SendToList(LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

// Does nothing outside the row range, including row 0 of an empty list. It sets the focus only and
// leaves the selection as it is.
void FileManagerDlg::FocusRow(int row) {
    if (row < 0 || row >= static_cast<int>(SendToList(LVM_GETITEMCOUNT))) {
        return;
    }
    LVITEMW item{};
    item.stateMask = LVIS_FOCUSED;
    item.state = LVIS_FOCUSED;
    SendToList(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    SendToList(LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
}

// PlanRefresh compares chain_ with a fresh listing. Changed entries lose their row and then their
// entry. Added ones are read at once rather than through the timer, and are appended at the end
// without re-sorting.
void FileManagerDlg::RefreshChanged() {
    const RefreshPlan plan = PlanRefresh(chain_, ListFolder(folder_));
    for (const FileEntry* changed : plan.changed) {
        int row = RowOf(changed);
        if (row >= 0) {
            SendToList(LVM_DELETEITEM, static_cast<WPARAM>(row));
        }
        chain_.Remove(changed);
    }
    for (const FoundEntry& found : plan.added) {
        FileEntry& entry = chain_.PushFront(FileEntry::FromFound(found));
        ReadEntryInfo(entry, folder_);
        LookUpIcon(entry);
        InsertRow(entry, static_cast<int>(SendToList(LVM_GETITEMCOUNT)));
    }
}

// Checks only the selected rows. For example, with rows 2 and 3 selected and row 2's file gone,
// row 2 is deleted, the search restarts after row 1 and finds the old row 3, now at index 2.
void FileManagerDlg::DropVanished() {
    int row = static_cast<int>(SendToList(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    while (row >= 0) {
        FileEntry* entry = EntryAt(row);
        if (entry && !PathFileExistsW(JoinFolderAndName(folder_, entry->name).c_str())) {
            SendToList(LVM_DELETEITEM, static_cast<WPARAM>(row));
            chain_.Remove(entry);
            row -= 1; // the next row took this one's place
        }
        row =
            static_cast<int>(SendToList(LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED));
    }
}

std::vector<int> FileManagerDlg::SelectedRows() const {
    std::vector<int> rows;
    int row = -1;
    while ((row = static_cast<int>(
                SendToList(LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0) {
        rows.push_back(row);
    }
    return rows;
}

std::vector<const FileEntry*> FileManagerDlg::SelectedEntries() const {
    std::vector<const FileEntry*> entries;
    for (int row : SelectedRows()) {
        if (const FileEntry* entry = EntryAt(row)) {
            entries.push_back(entry);
        }
    }
    return entries;
}

SelectionState FileManagerDlg::Selection() const {
    return DescribeSelection(SelectedEntries(), readOnlyVolume_);
}

// One path that is too long discards all of them, so a command never runs on only part of the
// selection.
std::vector<std::wstring> FileManagerDlg::SelectedPaths(bool filesOnly) const {
    std::vector<std::wstring> paths;
    for (const FileEntry* entry : SelectedEntries()) {
        if (filesOnly && entry->IsDirectory()) {
            continue;
        }
        std::wstring path = JoinFolderAndName(folder_, entry->name);
        if (path.size() > MaxPathLength) {
            MessageBoxFormat(MB_OK | MB_ICONEXCLAMATION, PathTooLongText, path.c_str());
            return {};
        }
        paths.push_back(std::move(path));
    }
    return paths;
}

// Clears statusPending_ first, so a posted update that arrives after this call does nothing.
// Directories count in neither total, and the toolbar is enabled from the same selection the
// totals describe.
void FileManagerDlg::UpdateStatus() {
    statusPending_ = false;
    FileTotals all;
    for (const FileEntry& entry : chain_) {
        if (!entry.IsDirectory()) {
            all.Add(entry);
        }
    }
    FileTotals selected;
    const std::vector<const FileEntry*> entries = SelectedEntries();
    for (const FileEntry* entry : entries) {
        if (!entry->IsDirectory()) {
            selected.Add(*entry);
        }
    }
    SetItemText(IDC_ALL_FILES, AllFilesText(all));
    SetItemText(IDC_SELECTED_FILES, SelectedFilesText(selected));
    const SelectionState state = DescribeSelection(entries, readOnlyVolume_);
    toolbar_.Enable([&](FileCommand command) { return ToolbarCommandEnabled(command, state); });
}

// Sorts the rows in place through CompareRows; the chain's order is untouched.
void FileManagerDlg::SortEntries() {
    SendToList(LVM_SORTITEMS, static_cast<WPARAM>(PackSortParameter(sortColumn_, sortOrder_)),
               reinterpret_cast<LPARAM>(CompareRows));
}

// Clears the arrow on every heading and then marks only the sort column. The selected column is
// highlighted and the list repainted.
void FileManagerDlg::ShowSortInHeader() {
    HWND header = reinterpret_cast<HWND>(SendToList(LVM_GETHEADER));
    for (int column = 0; column < EntryColumnCount; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == sortColumn_) {
            item.fmt |= sortOrder_ == SortAscending ? HDF_SORTUP : HDF_SORTDOWN;
        }
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&item));
    }
    SendToList(LVM_SETSELECTEDCOLUMN, static_cast<WPARAM>(sortColumn_));
    InvalidateRect(List(), nullptr, FALSE);
}

// The copy is padded to at least MAX_PATH because PathRemoveFileSpecW edits a fixed-size buffer.
// The pushed terminator keeps one present even when folder_ is that long already. At a root such
// as "C:\\" nothing is removed and nothing happens.
void FileManagerDlg::GoUp() {
    std::wstring parent = folder_;
    parent.push_back(L'\0');
    parent.resize(std::max<size_t>(parent.size(), MAX_PATH));
    if (!PathRemoveFileSpecW(parent.data())) {
        return;
    }
    parent.resize(wcslen(parent.c_str()));
    // The name of the folder being left, with trailing backslashes stripped first. From
    // "D:\\rec\\day1\\" this gives "day1", whose row is focused once "D:\\rec" has been listed.
    std::wstring left = folder_;
    while (left.size() > 1 && left.back() == L'\\') {
        left.pop_back();
    }
    left = PathFindFileNameW(left.c_str());
    Navigate(parent);
    if (const FileEntry* entry = chain_.FindByName(left)) {
        FocusRow(RowOf(entry));
    }
}

// A folder is entered in this window, and a file is opened by its associated program; either way
// the full path must fit MaxPathLength first.
void FileManagerDlg::EnterRow(int row) {
    const FileEntry* entry = EntryAt(row);
    if (!entry) {
        return;
    }
    const std::wstring path = JoinFolderAndName(folder_, entry->name);
    if (path.size() > MaxPathLength) {
        MessageBoxFormat(MB_OK | MB_ICONEXCLAMATION, PathTooLongText, path.c_str());
        return;
    }
    if (entry->IsDirectory()) {
        Navigate(path);
    } else {
        OpenWithAssociatedProgram(Handle(), folder_, entry->name);
    }
}

// Enter in the dialog: on the list it enters the focused row, in the path field it goes to the
// typed folder, and anywhere else it does nothing. A typed path that is too long is shown cut to
// MaxPathLength.
void FileManagerDlg::OnOK() {
    HWND focus = GetFocus();
    if (focus == List()) {
        int row =
            static_cast<int>(SendToList(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
        if (row >= 0) {
            EnterRow(row);
        }
    } else if (focus == Item(IDC_FOLDER_PATH)) {
        const std::wstring typed = GetItemText(IDC_FOLDER_PATH);
        if (typed.size() > MaxPathLength) {
            MessageBoxFormat(MB_OK | MB_ICONEXCLAMATION, PathTooLongText,
                             typed.substr(0, MaxPathLength).c_str());
            return;
        }
        Navigate(typed);
    }
}

// ---- messages ----

bool FileManagerDlg::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.hwndFrom == List()) {
        if (header.code == LVN_DELETEALLITEMS) {
            // No notice per row: leaving a folder of ten thousand files would
            // otherwise take a message for each.
            result = TRUE;
            return true;
        }
        return OnListNotify(header);
    }
    // Tooltips for the toolbar buttons: the text comes from FileCommandText for the button's id.
    // The notice is writable, hence the const_cast.
    if (header.code == TTN_GETDISPINFOW) {
        auto& info = const_cast<NMTTDISPINFOW&>(reinterpret_cast<const NMTTDISPINFOW&>(header));
        if (const wchar_t* text = FileCommandText(static_cast<int>(header.idFrom))) {
            info.lpszText = const_cast<wchar_t*>(text);
            return true;
        }
    }
    return false;
}

// Returning false leaves the notice to the dialog's default handling.
bool FileManagerDlg::OnListNotify(const NMHDR& header) {
    switch (header.code) {
    case LVN_GETDISPINFOW:
        return FillDisplayInfo(
            const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header)));
    case LVN_COLUMNCLICK:
        SortByColumn(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem);
        return true;
    // The first change of a burst posts UM_UPDATE_STATUS; later ones are dropped until that
    // message has been handled.
    case LVN_ITEMCHANGED:
        if (!statusPending_) {
            statusPending_ = true;
            PostMessageW(Handle(), UM_UPDATE_STATUS, 0, 0);
        }
        return true;
    case LVN_ITEMACTIVATE:
        // iItem is negative when the activation is not on a row.
        if (int row = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem; row >= 0) {
            EnterRow(row);
        }
        return true;
    case LVN_KEYDOWN:
        OnListKey(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey);
        return true;
    case NM_RCLICK: {
        // ptAction is in the list's client coordinates, while TrackPopupMenu needs screen
        // coordinates.
        POINT at = reinterpret_cast<const NMITEMACTIVATE&>(header).ptAction;
        ClientToScreen(List(), &at);
        ShowContextMenu(at);
        return true;
    }
    default:
        return false;
    }
}

// Without an entry it returns false so the list gets default handling. An icon that ReadStep has
// not reached yet is looked up on the row's first paint.
bool FileManagerDlg::FillDisplayInfo(NMLVDISPINFOW& info) {
    auto* entry = reinterpret_cast<FileEntry*>(info.item.lParam);
    if (!entry) {
        return false;
    }
    if (info.item.mask & LVIF_IMAGE) {
        if (!entry->Has(FileEntry::IconKnown)) {
            LookUpIcon(*entry);
        }
        info.item.iImage = entry->icon;
    }
    if ((info.item.mask & LVIF_TEXT) && info.item.pszText) {
        // DescribeEntry writes into the list's own buffer, given its capacity cchTextMax.
        DescribeEntry(*entry, info.item.iSubItem, info.item.pszText, info.item.cchTextMax);
    }
    return true;
}

// Clicking the current column flips the order; another column starts ascending. The sort runs at
// once even while reading is still going, and ReadStep sorts again when reading ends for columns
// that need details.
void FileManagerDlg::SortByColumn(int column) {
    if (column == sortColumn_) {
        sortOrder_ = sortOrder_ == SortAscending ? SortDescending : SortAscending;
    } else {
        sortColumn_ = column;
        sortOrder_ = SortAscending;
    }
    SortEntries();
    ShowSortInHeader();
}

// Ctrl+A selects every row, using index -1, and updates the status directly. F6 moves to the path
// field with all its text selected and scrolled into view.
void FileManagerDlg::OnListKey(WORD key) {
    switch (key) {
    case VK_BACK:
        GoUp();
        break;
    case VK_DELETE:
        if (!readOnlyVolume_) {
            DeleteSelection();
        }
        break;
    case 'A':
        if (GetKeyState(VK_CONTROL) < 0) {
            LVITEMW item{};
            item.stateMask = LVIS_SELECTED;
            item.state = LVIS_SELECTED;
            SendToList(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
            UpdateStatus();
        }
        break;
    case VK_F5:
        Refresh();
        break;
    case VK_F6:
        FocusItem(IDC_FOLDER_PATH);
        SendItemMessage(IDC_FOLDER_PATH, EM_SETSEL, 0, -1);
        SendItemMessage(IDC_FOLDER_PATH, EM_SCROLLCARET);
        break;
    default:
        break;
    }
}

// The first tick resets the same timer id to ReadPeriod, since SetTimer on an existing id replaces
// its interval. The maximize timer fires once and is killed before maximizing.
void FileManagerDlg::OnTimer(UINT_PTR timerId) {
    if (timerId == ReadTimer) {
        if (readPeriodPending_) {
            readPeriodPending_ = false;
            SetTimer(Handle(), ReadTimer, ReadPeriod, nullptr);
        }
        ReadStep();
    } else if (timerId == MaximizeTimer) {
        KillTimer(Handle(), MaximizeTimer);
        ShowWindow(Handle(), SW_SHOWMAXIMIZED);
    }
}

// WM_DESTROY reaches the dialog before its child controls are destroyed, so SavePlacement can
// still read column widths. The read timer is stopped first so no reading step runs during
// teardown.
bool FileManagerDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && layoutReady_) {
            layout_.Apply();
        }
        return false;
    case WM_GETMINMAXINFO:
        if (layoutReady_) {
            layout_.Limit(*reinterpret_cast<MINMAXINFO*>(lParam));
            result = 0;
            return true;
        }
        return false;
    case WM_DESTROY:
        KillTimer(Handle(), ReadTimer);
        SavePlacement();
        return false;
    case WM_ACTIVATE:
        // Only the first activation starts the maximize delay, since the flag is cleared here.
        if (LOWORD(wParam) != WA_INACTIVE && maximizePending_) {
            maximizePending_ = false;
            SetTimer(Handle(), MaximizeTimer, MaximizeDelay, nullptr);
        }
        return false;
    // An update already done by UpdateStatus clears the flag, which makes the posted message a
    // no-op.
    case UM_UPDATE_STATUS:
        if (statusPending_) {
            UpdateStatus();
        }
        result = 0;
        return true;
    default:
        return false;
    }
}

// ---- commands ----

bool FileManagerDlg::OnButtonClicked(int id) {
    // Ids without command text are not file commands and fall through to the dialog's default
    // handling.
    if (FileCommandText(id) == nullptr) {
        return false;
    }
    RunCommand(id);
    return true;
}

void FileManagerDlg::RunCommand(int id) {
    switch (id) {
    case ID_FILES_UP:
        GoUp();
        break;
    case ID_FILES_REFRESH:
        Refresh();
        break;
    case ID_FILES_CHOOSE_FOLDER:
        ChooseFolder();
        break;
    case ID_FILES_MOVE:
        MoveSelection();
        break;
    case ID_FILES_COPY:
        CopySelection();
        break;
    case ID_FILES_DELETE:
        DeleteSelection();
        break;
    case ID_FILES_SIGN:
        SignSelection();
        break;
    case ID_FILES_CHECK_INTEGRITY:
        CheckSelection();
        break;
    case ID_FILES_REPAIR:
        RepairSelection();
        break;
    case ID_FILES_UNROLL:
        UnrollSelection(false);
        break;
    case ID_FILES_UNROLL_AND_SIGN:
        UnrollSelection(true);
        break;
    default:
        break;
    }
}

// The menu is loaded once and kept, so its item states carry over between showings; that is why
// every selection command is grayed before its rule is applied. The chosen command is sent to the
// dialog and arrives through OnButtonClicked.
void FileManagerDlg::ShowContextMenu(POINT at) {
    HMENU menu = GetSubMenu(menu_.Get(IDR_FILE_MENU), 0);
    if (!menu) {
        return;
    }
    const SelectionState state = Selection();
    for (const SelectionCommand& command : MenuSelectionCommands) {
        EnableMenuItem(menu, static_cast<UINT>(command.id), MF_BYCOMMAND | MF_GRAYED);
    }
    for (const SelectionCommand& command : MenuSelectionCommands) {
        if (MenuCommandEnabled(command.command, state)) {
            EnableMenuItem(menu, static_cast<UINT>(command.id), MF_BYCOMMAND | MF_ENABLED);
        }
    }
    TrackPopupMenu(menu, TPM_LEFTALIGN, at.x, at.y, 0, Handle(), nullptr);
}

void FileManagerDlg::ChooseFolder() {
    std::wstring chosen;
    if (BrowseForFolder(Handle(), ChooseFolderTitle, folder_, chosen)) {
        Navigate(chosen);
    }
}

// A move makes the moved files vanish here, so only the selected rows whose files no longer exist
// are dropped.
void FileManagerDlg::MoveSelection() {
    const std::vector<std::wstring> paths = SelectedPaths(false);
    if (MoveToChosenFolder(Handle(), folder_, paths)) {
        DropVanished();
        UpdateStatus();
    }
}

// A copy leaves this folder as it was, so the list is not touched.
void FileManagerDlg::CopySelection() {
    CopyToChosenFolder(Handle(), folder_, SelectedPaths(false));
}

// An empty result, either an empty selection or a path that is too long, means the shell is never
// called.
void FileManagerDlg::DeleteSelection() {
    const std::vector<std::wstring> paths = SelectedPaths(false);
    if (paths.empty()) {
        return;
    }
    DeleteThroughShell(Handle(), paths);
    DropVanished();
    UpdateStatus();
}

// Only files are passed, and the list is reconciled with the folder after the dialog closes.
void FileManagerDlg::SignSelection() {
    const std::vector<std::wstring> paths = SelectedPaths(true);
    if (paths.empty()) {
        return;
    }
    ShowSignFilesDialog(Handle(), paths);
    RefreshChanged();
    UpdateStatus();
}

// Runs only when DescribeSelection reports exactly one file, and then only if its path fits.
void FileManagerDlg::CheckSelection() {
    const SelectionState state = Selection();
    if (!state.singleFile) {
        return;
    }
    const std::vector<std::wstring> paths = SelectedPaths(true);
    if (paths.size() == 1) {
        ShowIntegrityCheckDialog(Handle(), paths.front());
    }
}

// Needs exactly one selected entry. SelectedPaths is called only so a path that is too long is
// reported and stops the unroll.
void FileManagerDlg::UnrollSelection(bool sign) {
    const std::vector<const FileEntry*> entries = SelectedEntries();
    if (entries.size() != 1) {
        return;
    }
    const std::vector<std::wstring> paths = SelectedPaths(false);
    if (paths.empty()) {
        return;
    }
    UnrollWithSaveDialog(Handle(), folder_, entries.front()->name, sign);
}

// Acts on the first selected row only. When sorted by duration the rows are sorted again, as the
// repaired entry's place may change; otherwise only its row is redrawn. The status is updated
// whether or not the repair changed anything.
void FileManagerDlg::RepairSelection() {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        return;
    }
    FileEntry* entry = EntryAt(rows.front());
    if (!entry || !IsRepairable(*entry)) {
        return;
    }
    if (!FitsPathLimit(folder_, entry->name)) {
        MessageBoxFormat(MB_OK | MB_ICONEXCLAMATION, PathTooLongText,
                         JoinFolderAndName(folder_, entry->name).c_str());
        return;
    }
    if (RepairShowingErrors(*entry, folder_)) {
        if (sortColumn_ == ColumnDuration) {
            SortEntries();
        } else {
            SendToList(LVM_UPDATE, static_cast<WPARAM>(rows.front()));
        }
    }
    UpdateStatus();
}

} // namespace

// Blocks until the dialog closes; the dialog's destructor then writes the sort settings.
void ShowFileManagerDialog(HWND owner) {
    FileManagerDlg dialog;
    dialog.DoModal(owner);
}

} // namespace rovik
