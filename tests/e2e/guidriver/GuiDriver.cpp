// guidriver: drives the manager's windows from a second process in the same
// Wine prefix, for the GUI end-to-end tests and `make run`.
//
//   guidriver.exe --out FILE COMMAND ARGS... [";" COMMAND ARGS...]...
//
// The answer goes to FILE (UTF-8), never to standard output, so that scripts
// need not read wine's output through a pipe. Exit status 0 when the command
// succeeded, 1 when it failed or timed out, 2 on a usage error. Windows are
// named by their caption (top-level dialogs of class "#32770"); "@box" names
// the message box on top (a dialog with a static text of id 0xFFFF). Every
// wait polls every 20 ms until its time-out in milliseconds.
//
// Commands (ID is a control id, decimal or 0x hex; MS a time-out):
//   wait-window W [MS] | wait-gone W [MS] | caption W [MS] | rect W [MS]
//   text W ID | wait-text W ID TEXT [MS] | wait-not-text W ID TEXT [MS]
//   wait-enabled W ID 0|1 [MS] | wait-visible W ID 0|1 [MS] | state W ID
//   click W ID (posted BM_CLICK) | command W ID (posted WM_COMMAND) | key W ID VK
//   settext W ID TEXT | close W [MS] | minimize W | iconic W | zoomed W | foreground | windows
//   progress W ID ("POSITION RRGGBB CAPTION") | picker W ID ("YYYY-MM-DD hh:mm:ss")
//   listview W ID | listview-any W (rows: "S" or "-", then the cells, tab-separated)
//   devicechange | power W EVENT | write-line PATH TEXT | hold-mutex NAME MS
//   focus W (the control id that has the keyboard focus in the window's thread)
//   lines W ID (the line count of a multi-line edit)
//   client-size W ID ("WIDTH HEIGHT") | click-at W ID X Y (client pixels, posted)
//   item-place W ID ("X Y WIDTH HEIGHT": the control on the screen)
//   slider W ID ("POSITION MIN MAX") | set-slider W ID POSITION (as a drag would)
// List views, toolbars and menus (ROW and COLUMN count from 0):
//   lv-select W ID all|none|ROW[,ROW...] (the first row also gets the focus mark)
//   lv-focused W ID (the focused row's index and name, "-1" for none)
//   lv-header W ID (per column "TEXT<tab>up|down|-", then "selected COLUMN")
//   lv-click-header W ID COLUMN | lv-rclick W ID ROW | lv-dblclick W ID ROW (ROW -1: below
//   the rows)
//   keys W ID [ctrl+]VK (real key presses through the input queue, window to the front)
//   tb-enabled W ID... (one "ID 0|1" line per toolbar command) | menu (the open pop-up
//   menu's items: "TEXT<tab>0|1" for disabled or enabled, "-" for separators)
//   menu-pick ID (chooses a command of the open pop-up menu) | menu-close
//   menu-rect (the open pop-up menu's rectangle: left top width height; Wine keeps
//   menus inside their process, so `menu` can read only this process's menus)
//   key-class W CLASS VK (posts a key press to the window's first child of that class,
//   e.g. the folder tree of the shell's folder browser)
//   volume ROOT (the file system flags GetVolumeInformationW reports, hex)
//   lv-bench W LIST_ID EDIT_ID FOLDER COUNT DETAIL_COLUMN NAME (types FOLDER and Enter,
//   then "rows MS details MS longest-answer MS": until COUNT rows, until row 0 is NAME
//   with its detail column filled (the list sorted by that column once every detail is
//   read), and the longest the window took to answer meanwhile)
//   listview-images W ID (each row's image index, space-separated)
//   select-row W ID ROW | dblclick-row W ID ROW (a list view's row)
//   select-combo W ID INDEX (selects and tells the dialog, as the user's choice does)
//   checked W ID (a check box's state: 1 or 0)

#include "base/Unicode.h"

#include <windows.h>

#include <commctrl.h>
#include <dbt.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using rovik::ToUtf8;

constexpr int MessageBoxTextId = 0xFFFF;
constexpr DWORD PollPeriod = 20;
constexpr DWORD DefaultTimeout = 5000;
constexpr UINT SendTimeout = 2000;

std::wstring outPath;
std::wstring answer;

void Say(const std::wstring& line) {
    answer += line;
    answer += L"\n";
}

void WriteAnswer() {
    if (outPath.empty()) {
        return;
    }
    HANDLE file = CreateFileW(outPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    std::string bytes = ToUtf8(answer);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    wchar_t buffer[4096] = L"";
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, SendTimeout, &length)) {
        return L"";
    }
    return std::wstring(buffer, length);
}

bool IsMessageBox(HWND window) {
    return ClassOf(window) == L"#32770" && GetDlgItem(window, MessageBoxTextId) != nullptr &&
           IsWindowVisible(window);
}

struct Search {
    std::wstring caption;
    HWND found = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (IsMessageBox(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (ClassOf(window) == L"#32770" && IsWindowVisible(window) &&
        TextOf(window) == search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindNamed(const std::wstring& name) {
    Search search;
    search.caption = name;
    EnumWindows(name == L"@box" ? FindBox : FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

template <typename Condition> bool WaitFor(DWORD timeout, Condition condition) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount() - start >= timeout) {
            return false;
        }
        Sleep(PollPeriod);
    }
}

HWND WaitWindow(const std::wstring& name, DWORD timeout) {
    HWND window = nullptr;
    WaitFor(timeout, [&] { return (window = FindNamed(name)) != nullptr; });
    return window;
}

HWND ItemOf(const std::wstring& name, int id, DWORD timeout) {
    HWND window = WaitWindow(name, timeout);
    if (!window) {
        Say(L"no window " + name);
        return nullptr;
    }
    HWND item = GetDlgItem(window, id);
    if (!item) {
        Say(L"no item " + std::to_wstring(id) + L" in " + name);
    }
    return item;
}

DWORD Timeout(const std::vector<std::wstring>& args, size_t index) {
    return index < args.size() ? static_cast<DWORD>(std::wcstoul(args[index].c_str(), nullptr, 10))
                               : DefaultTimeout;
}

int Id(const std::wstring& text) {
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 0));
}

// Reads a SYSTEMTIME from a date and time picker of another process.
bool ReadPicker(HWND picker, SYSTEMTIME& time) {
    DWORD pid = 0;
    GetWindowThreadProcessId(picker, &pid);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) {
        return false;
    }
    void* remote = VirtualAllocEx(process, nullptr, sizeof(SYSTEMTIME), MEM_COMMIT, PAGE_READWRITE);
    bool ok = false;
    if (remote) {
        DWORD_PTR result = 0;
        SIZE_T got = 0;
        ok = SendMessageTimeoutW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(remote),
                                 SMTO_ABORTIFHUNG, SendTimeout, &result) &&
             result == GDT_VALID && ReadProcessMemory(process, remote, &time, sizeof(time), &got) &&
             got == sizeof(time);
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return ok;
}

// Memory in another process, freed on destruction.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, SIZE_T size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process_ =
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) {
            address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
        }
    }
    ~RemoteBuffer() {
        if (address_) {
            VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        }
        if (process_) {
            CloseHandle(process_);
        }
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;

    bool Ok() const { return address_ != nullptr; }
    char* At(SIZE_T offset) const { return static_cast<char*>(address_) + offset; }
    bool Write(SIZE_T offset, const void* data, SIZE_T size) const {
        SIZE_T done = 0;
        return WriteProcessMemory(process_, At(offset), data, size, &done) && done == size;
    }
    bool Read(SIZE_T offset, void* data, SIZE_T size) const {
        SIZE_T done = 0;
        return ReadProcessMemory(process_, At(offset), data, size, &done) && done == size;
    }

private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
};

// Every row of a list view: "S" or "-" for its selection, then its cells, tab-separated.
bool ReadListView(HWND list) {
    constexpr int TextCapacity = 1024;
    RemoteBuffer remote(list, sizeof(LVITEMW) + TextCapacity * sizeof(wchar_t));
    if (!remote.Ok()) {
        return false;
    }
    DWORD_PTR rows = 0;
    DWORD_PTR columns = 0;
    DWORD_PTR header = 0;
    SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, SendTimeout, &rows);
    SendMessageTimeoutW(list, LVM_GETHEADER, 0, 0, SMTO_ABORTIFHUNG, SendTimeout, &header);
    if (header) {
        SendMessageTimeoutW(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0,
                            SMTO_ABORTIFHUNG, SendTimeout, &columns);
    }
    if (columns == 0) {
        columns = 1;
    }
    for (DWORD_PTR row = 0; row < rows; ++row) {
        DWORD_PTR state = 0;
        SendMessageTimeoutW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED, SMTO_ABORTIFHUNG,
                            SendTimeout, &state);
        std::wstring line = (state & LVIS_SELECTED) ? L"S" : L"-";
        for (DWORD_PTR column = 0; column < columns; ++column) {
            LVITEMW item{};
            item.iSubItem = static_cast<int>(column);
            item.pszText = reinterpret_cast<wchar_t*>(remote.At(sizeof(LVITEMW)));
            item.cchTextMax = TextCapacity;
            wchar_t text[TextCapacity] = L"";
            DWORD_PTR length = 0;
            if (!remote.Write(0, &item, sizeof(item)) ||
                !SendMessageTimeoutW(list, LVM_GETITEMTEXTW, row,
                                     reinterpret_cast<LPARAM>(remote.At(0)), SMTO_ABORTIFHUNG,
                                     SendTimeout, &length) ||
                !remote.Read(sizeof(LVITEMW), text, sizeof(text))) {
                return false;
            }
            text[TextCapacity - 1] = L'\0';
            line += L"\t";
            line += text;
        }
        Say(line);
    }
    return true;
}

// ---- list views, toolbars and menus ----

HWND ListViewOf(const std::vector<std::wstring>& args) {
    return ItemOf(args[1], Id(args[2]), DefaultTimeout);
}

LRESULT SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, SendTimeout, &result);
    return static_cast<LRESULT>(result);
}

bool SetRowState(HWND list, int row, UINT state, UINT mask) {
    RemoteBuffer remote(list, sizeof(LVITEMW));
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    return remote.Ok() && remote.Write(0, &item, sizeof(item)) &&
           SendTo(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                  reinterpret_cast<LPARAM>(remote.At(0))) != 0;
}

std::wstring RowText(HWND list, int row, int column) {
    constexpr int TextCapacity = 1024;
    RemoteBuffer remote(list, sizeof(LVITEMW) + TextCapacity * sizeof(wchar_t));
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = reinterpret_cast<wchar_t*>(remote.At(sizeof(LVITEMW)));
    item.cchTextMax = TextCapacity;
    wchar_t text[TextCapacity] = L"";
    if (!remote.Ok() || !remote.Write(0, &item, sizeof(item))) {
        return L"";
    }
    SendTo(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
           reinterpret_cast<LPARAM>(remote.At(0)));
    remote.Read(sizeof(LVITEMW), text, sizeof(text));
    text[TextCapacity - 1] = L'\0';
    return text;
}

int SelectRows(const std::vector<std::wstring>& args) {
    HWND list = ListViewOf(args);
    if (!list || args.size() < 4) {
        return 1;
    }
    SetRowState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (args[3] == L"none") {
        return 0;
    }
    if (args[3] == L"all") {
        return SetRowState(list, -1, LVIS_SELECTED, LVIS_SELECTED) ? 0 : 1;
    }
    bool first = true;
    for (const wchar_t* p = args[3].c_str(); *p;) {
        wchar_t* end = nullptr;
        int row = static_cast<int>(std::wcstol(p, &end, 10));
        if (end == p) {
            return 2;
        }
        UINT state = LVIS_SELECTED | (first ? LVIS_FOCUSED : 0);
        if (!SetRowState(list, row, state, state)) {
            return 1;
        }
        first = false;
        p = *end == L',' ? end + 1 : end;
    }
    return 0;
}

int FocusedRow(const std::vector<std::wstring>& args) {
    HWND list = ListViewOf(args);
    if (!list) {
        return 1;
    }
    int row =
        static_cast<int>(SendTo(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    Say(std::to_wstring(row) + (row >= 0 ? L"\t" + RowText(list, row, 0) : L""));
    return 0;
}

int HeaderState(const std::vector<std::wstring>& args) {
    HWND list = ListViewOf(args);
    HWND header = list ? reinterpret_cast<HWND>(SendTo(list, LVM_GETHEADER, 0, 0)) : nullptr;
    if (!header) {
        return 1;
    }
    constexpr int TextCapacity = 256;
    RemoteBuffer remote(header, sizeof(HDITEMW) + TextCapacity * sizeof(wchar_t));
    if (!remote.Ok()) {
        return 1;
    }
    int columns = static_cast<int>(SendTo(header, HDM_GETITEMCOUNT, 0, 0));
    for (int column = 0; column < columns; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT | HDI_TEXT;
        item.pszText = reinterpret_cast<wchar_t*>(remote.At(sizeof(HDITEMW)));
        item.cchTextMax = TextCapacity;
        wchar_t text[TextCapacity] = L"";
        if (!remote.Write(0, &item, sizeof(item)) ||
            !SendTo(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                    reinterpret_cast<LPARAM>(remote.At(0))) ||
            !remote.Read(0, &item, sizeof(item)) ||
            !remote.Read(sizeof(HDITEMW), text, sizeof(text))) {
            return 1;
        }
        text[TextCapacity - 1] = L'\0';
        const wchar_t* arrow =
            (item.fmt & HDF_SORTUP) ? L"up" : ((item.fmt & HDF_SORTDOWN) ? L"down" : L"-");
        Say(std::wstring(text) + L"\t" + arrow);
    }
    Say(L"selected " + std::to_wstring(SendTo(list, LVM_GETSELECTEDCOLUMN, 0, 0)));
    return 0;
}

// A posted click (down and up) at a point of a window's client area.
void PostClick(HWND window, POINT at, bool right, bool twice) {
    LPARAM where = MAKELPARAM(at.x, at.y);
    UINT down = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    UINT up = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    WPARAM keys = right ? MK_RBUTTON : MK_LBUTTON;
    PostMessageW(window, down, keys, where);
    PostMessageW(window, up, 0, where);
    if (twice) {
        PostMessageW(window, WM_LBUTTONDBLCLK, keys, where);
        PostMessageW(window, up, 0, where);
    }
}

// The centre of a rectangle that a message fills in another process.
bool RemoteRectCentre(HWND window, UINT message, WPARAM index, LONG left, POINT& centre) {
    RemoteBuffer remote(window, sizeof(RECT));
    RECT rect{};
    rect.left = left;
    if (!remote.Ok() || !remote.Write(0, &rect, sizeof(rect)) ||
        !SendTo(window, message, index, reinterpret_cast<LPARAM>(remote.At(0))) ||
        !remote.Read(0, &rect, sizeof(rect))) {
        return false;
    }
    centre.x = (rect.left + rect.right) / 2;
    centre.y = (rect.top + rect.bottom) / 2;
    return true;
}

int ClickHeader(const std::vector<std::wstring>& args) {
    HWND list = ListViewOf(args);
    HWND header = list ? reinterpret_cast<HWND>(SendTo(list, LVM_GETHEADER, 0, 0)) : nullptr;
    POINT centre{};
    if (!header || args.size() < 4 ||
        !RemoteRectCentre(header, HDM_GETITEMRECT, static_cast<WPARAM>(Id(args[3])), 0, centre)) {
        return 1;
    }
    PostClick(header, centre, false, false);
    return 0;
}

int ClickRow(const std::vector<std::wstring>& args, bool right, bool twice) {
    HWND list = ListViewOf(args);
    POINT centre{};
    if (!list || args.size() < 4) {
        return 1;
    }
    if (Id(args[3]) < 0) {
        // Below the rows: the empty part of the list.
        RECT client{};
        GetClientRect(list, &client);
        centre = POINT{client.right / 2, client.bottom - 30};
    } else if (!RemoteRectCentre(list, LVM_GETITEMRECT, static_cast<WPARAM>(Id(args[3])),
                                 LVIR_LABEL, centre)) {
        return 1;
    }
    PostClick(list, centre, right, twice);
    return 0;
}

// Presses keys through the system's input queue, so that the target sees the
// key state (GetKeyState) as a user's presses give it.
int PressKeys(const std::vector<std::wstring>& args) {
    HWND item = ListViewOf(args);
    if (!item || args.size() < 4) {
        return 1;
    }
    HWND top = GetAncestor(item, GA_ROOT);
    std::wstring keyName = args[3];
    bool ctrl = keyName.rfind(L"ctrl+", 0) == 0;
    if (ctrl) {
        keyName = keyName.substr(5);
    }
    WORD key = static_cast<WORD>(Id(keyName));
    DWORD target = GetWindowThreadProcessId(item, nullptr);
    DWORD self = GetCurrentThreadId();
    // The keys go where the focus is: wait until the window is in front and the
    // control has the focus.
    bool ready = WaitFor(3000, [&] {
        AttachThreadInput(self, target, TRUE);
        SetForegroundWindow(top);
        SetFocus(item);
        AttachThreadInput(self, target, FALSE);
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        return GetForegroundWindow() == top && GetGUIThreadInfo(target, &info) &&
               info.hwndFocus == item;
    });
    if (!ready) {
        Say(L"the control did not get the focus");
        return 1;
    }
    std::vector<INPUT> inputs;
    auto press = [&](WORD vk, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = vk;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    if (ctrl) {
        press(VK_CONTROL, false);
    }
    press(key, false);
    press(key, true);
    if (ctrl) {
        press(VK_CONTROL, true);
    }
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size() ? 0 : 1;
}

HWND FindToolbar(HWND window) {
    HWND toolbar = nullptr;
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            if (ClassOf(child) == L"ToolbarWindow32") {
                *reinterpret_cast<HWND*>(data) = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&toolbar));
    return toolbar;
}

int ToolbarEnabled(const std::vector<std::wstring>& args) {
    HWND window = WaitWindow(args[1], DefaultTimeout);
    HWND toolbar = window ? FindToolbar(window) : nullptr;
    if (!toolbar) {
        return 1;
    }
    for (size_t i = 2; i < args.size(); ++i) {
        LRESULT enabled = SendTo(toolbar, TB_ISBUTTONENABLED, static_cast<WPARAM>(Id(args[i])), 0);
        Say(args[i] + (enabled ? L" 1" : L" 0"));
    }
    return 0;
}

HWND OpenMenuWindow() {
    HWND found = nullptr;
    WaitFor(DefaultTimeout, [&] {
        found = FindWindowW(L"#32768", nullptr);
        return found != nullptr && IsWindowVisible(found);
    });
    return found;
}

int ReadMenu() {
    HWND window = OpenMenuWindow();
    HMENU menu = window ? reinterpret_cast<HMENU>(SendTo(window, MN_GETHMENU, 0, 0)) : nullptr;
    if (!menu) {
        Say(L"no menu");
        return 1;
    }
    int count = GetMenuItemCount(menu);
    if (count <= 0) {
        Say(L"menu unreadable");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR) {
            Say(L"-");
            continue;
        }
        wchar_t text[128] = L"";
        GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        Say(std::wstring(text) + ((state & (MF_GRAYED | MF_DISABLED)) ? L"\t0" : L"\t1"));
    }
    return 0;
}

int PickMenu(const std::vector<std::wstring>& args, bool close) {
    HWND window = OpenMenuWindow();
    if (!window) {
        return 1;
    }
    HWND owner = GetForegroundWindow();
    // Closing the menu first ends its modal loop; the command follows as a menu's would.
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    WaitFor(2000, [] {
        HWND menu = FindWindowW(L"#32768", nullptr);
        return menu == nullptr || !IsWindowVisible(menu);
    });
    if (!close && owner) {
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(Id(args[1]), 0), 0);
    }
    return 0;
}

// Times a navigation: the rows, the details, and how long the window took at
// most to answer a message while it read them.
int BenchNavigation(const std::vector<std::wstring>& args) {
    HWND window = WaitWindow(args[1], DefaultTimeout);
    HWND list = window ? GetDlgItem(window, Id(args[2])) : nullptr;
    HWND edit = window ? GetDlgItem(window, Id(args[3])) : nullptr;
    if (!list || !edit) {
        return 1;
    }
    const auto count = static_cast<LRESULT>(std::wcstol(args[5].c_str(), nullptr, 10));
    const int column = Id(args[6]);
    SendTo(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[4].c_str()));
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    auto elapsed = [&] {
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
               static_cast<double>(frequency.QuadPart);
    };
    DWORD target = GetWindowThreadProcessId(window, nullptr);
    DWORD self = GetCurrentThreadId();
    AttachThreadInput(self, target, TRUE);
    SetFocus(edit);
    AttachThreadInput(self, target, FALSE);
    QueryPerformanceCounter(&start);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    double rows = -1, details = -1, longest = 0;
    while (elapsed() < 60000 && details < 0) {
        const double asked = elapsed();
        DWORD_PTR result = 0;
        SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, 10000, &result);
        const double answered = elapsed();
        if (answered - asked > longest && rows >= 0) {
            longest = answered - asked;
        }
        if (rows < 0 && static_cast<LRESULT>(result) == count) {
            rows = answered;
        }
        if (rows >= 0) {
            // Sorted by a detail column, the list is sorted once every detail is read.
            if (RowText(list, 0, 0) == args[7] && !RowText(list, 0, column).empty()) {
                details = elapsed();
            }
        }
        Sleep(10);
    }
    wchar_t line[128];
    swprintf(line, 128, L"rows %.0f details %.0f longest-answer %.0f", rows, details, longest);
    Say(line);
    return details >= 0 ? 0 : 1;
}

// Each row's image index of a list view, space-separated on one line.
bool ReadListViewImages(HWND list) {
    RemoteBuffer remote(list, sizeof(LVITEMW));
    if (!remote.Ok()) {
        return false;
    }
    DWORD_PTR rows = 0;
    SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG, SendTimeout, &rows);
    std::wstring line;
    for (DWORD_PTR row = 0; row < rows; ++row) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = static_cast<int>(row);
        DWORD_PTR ok = 0;
        if (!remote.Write(0, &item, sizeof(item)) ||
            !SendMessageTimeoutW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.At(0)),
                                 SMTO_ABORTIFHUNG, SendTimeout, &ok) ||
            !ok || !remote.Read(0, &item, sizeof(item))) {
            return false;
        }
        line += (row ? L" " : L"") + std::to_wstring(item.iImage);
    }
    Say(line);
    return true;
}

// Selects and focuses one row of a list view, as a click on it does.
bool SelectListViewRow(HWND list, int row) {
    RemoteBuffer remote(list, sizeof(LVITEMW));
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    DWORD_PTR ok = 0;
    return remote.Ok() && remote.Write(0, &item, sizeof(item)) &&
           SendMessageTimeoutW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(remote.At(0)),
                               SMTO_ABORTIFHUNG, SendTimeout, &ok) &&
           ok;
}

// Double-clicks the middle of a list view row's first cell.
bool DoubleClickListViewRow(HWND list, int row) {
    RemoteBuffer remote(list, sizeof(RECT));
    RECT rect{};
    rect.left = LVIR_LABEL;
    DWORD_PTR ok = 0;
    if (!remote.Ok() || !remote.Write(0, &rect, sizeof(rect)) ||
        !SendMessageTimeoutW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(remote.At(0)),
                             SMTO_ABORTIFHUNG, SendTimeout, &ok) ||
        !ok || !remote.Read(0, &rect, sizeof(rect))) {
        return false;
    }
    const LPARAM point = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, point);
    PostMessageW(list, WM_LBUTTONUP, 0, point);
    PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    PostMessageW(list, WM_LBUTTONUP, 0, point);
    return true;
}

BOOL CALLBACK BroadcastDeviceChange(HWND window, LPARAM) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0, SMTO_ABORTIFHUNG,
                        SendTimeout, &result);
    return TRUE;
}

// ---- the commands ----

using Args = std::vector<std::wstring>;

// Runs action(item) on control ID (args[2]) of window W (args[1]); 1 when either is missing.
template <typename Action> int OnItem(const Args& args, Action action) {
    HWND item = ItemOf(args[1], Id(args[2]), DefaultTimeout);
    return item ? action(item) : 1;
}

// Runs action(window) on window W (args[1]) once it is there; 1 when it does not come.
template <typename Action> int OnWindow(const Args& args, DWORD timeout, Action action) {
    HWND window = WaitWindow(args[1], timeout);
    return window ? action(window) : 1;
}

int Status(bool ok) {
    return ok ? 0 : 1;
}

void SayRect(const RECT& r) {
    Say(std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " +
        std::to_wstring(r.right - r.left) + L" " + std::to_wstring(r.bottom - r.top));
}

// A key press, down and up, with the virtual-key code.
void PostKeyPress(HWND window, WPARAM key) {
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

// The first child anywhere inside window of the class; nullptr when none.
HWND FirstChildOfClass(HWND window, const std::wstring& className) {
    struct Wanted {
        std::wstring name;
        HWND found = nullptr;
    } wanted{className};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM data) -> BOOL {
            auto* w = reinterpret_cast<Wanted*>(data);
            if (ClassOf(child) == w->name) {
                w->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&wanted));
    return wanted.found;
}

// -- windows --

int WaitWindowCommand(const Args& args) {
    HWND window = WaitWindow(args[1], Timeout(args, 2));
    if (window) {
        Say(L"found");
    }
    return Status(window != nullptr);
}

int WaitGone(const Args& args) {
    return Status(WaitFor(Timeout(args, 2), [&] { return FindNamed(args[1]) == nullptr; }));
}

int Caption(const Args& args) {
    return OnWindow(args, Timeout(args, 2), [](HWND window) {
        Say(TextOf(window));
        return 0;
    });
}

int Rect(const Args& args) {
    // The window's rectangle on the screen: left top width height.
    return OnWindow(args, Timeout(args, 2), [](HWND window) {
        RECT r{};
        if (!GetWindowRect(window, &r)) {
            return 1;
        }
        SayRect(r);
        return 0;
    });
}

int Close(const Args& args) {
    return OnWindow(args, Timeout(args, 2), [](HWND window) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    });
}

int Minimize(const Args& args) {
    return OnWindow(args, DefaultTimeout, [](HWND window) {
        ShowWindow(window, SW_MINIMIZE);
        return Status(WaitFor(DefaultTimeout, [&] { return IsIconic(window) != FALSE; }));
    });
}

int Iconic(const Args& args) {
    return OnWindow(args, DefaultTimeout, [](HWND window) {
        Say(IsIconic(window) ? L"1" : L"0");
        return 0;
    });
}

int Zoomed(const Args& args) {
    return OnWindow(args, DefaultTimeout, [](HWND window) {
        Say(IsZoomed(window) ? L"1" : L"0");
        return 0;
    });
}

int Foreground(const Args&) {
    HWND window = GetForegroundWindow();
    Say(window ? TextOf(window) : L"");
    return 0;
}

int Windows(const Args&) {
    // Every visible dialog's caption, one a line.
    EnumWindows(
        [](HWND window, LPARAM) -> BOOL {
            if (ClassOf(window) == L"#32770" && IsWindowVisible(window)) {
                Say(TextOf(window));
            }
            return TRUE;
        },
        0);
    return 0;
}

// The id of the control with the keyboard focus in the window's thread.
int Focus(const Args& args) {
    return OnWindow(args, Timeout(args, 2), [](HWND window) {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) {
            return 1;
        }
        Say(std::to_wstring(info.hwndFocus ? GetDlgCtrlID(info.hwndFocus) : 0));
        return 0;
    });
}

int Command(const Args& args) {
    return OnWindow(args, DefaultTimeout, [&](HWND window) {
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(Id(args[2]), BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, Id(args[2]))));
        return 0;
    });
}

int Power(const Args& args) {
    return OnWindow(args, DefaultTimeout, [&](HWND window) {
        PostMessageW(window, WM_POWERBROADCAST, Id(args[2]), 0);
        return 0;
    });
}

// -- controls --

int Text(const Args& args) {
    return OnItem(args, [](HWND item) {
        Say(TextOf(item));
        return 0;
    });
}

int WaitText(const Args& args) {
    const bool equal = args[0] == L"wait-text";
    std::wstring last;
    const bool ok = WaitFor(Timeout(args, 4), [&] {
        HWND window = FindNamed(args[1]);
        HWND item = window ? GetDlgItem(window, Id(args[2])) : nullptr;
        if (!item) {
            return false;
        }
        last = TextOf(item);
        return (last == args[3]) == equal;
    });
    Say(last);
    return Status(ok);
}

int WaitState(const Args& args) {
    const bool enabled = args[0] == L"wait-enabled";
    const bool wanted = args[3] == L"1";
    return Status(WaitFor(Timeout(args, 4), [&] {
        HWND window = FindNamed(args[1]);
        HWND item = window ? GetDlgItem(window, Id(args[2])) : nullptr;
        if (!item) {
            return false;
        }
        const bool state =
            enabled ? IsWindowEnabled(item) != FALSE : IsWindowVisible(item) != FALSE;
        return state == wanted;
    }));
}

int State(const Args& args) {
    return OnItem(args, [](HWND item) {
        Say(std::wstring(L"enabled ") + (IsWindowEnabled(item) ? L"1" : L"0"));
        Say(std::wstring(L"visible ") + (IsWindowVisible(item) ? L"1" : L"0"));
        return 0;
    });
}

int Click(const Args& args) {
    return OnItem(args, [](HWND item) {
        // Posted: the click may open a modal window that would block a send.
        PostMessageW(item, BM_CLICK, 0, 0);
        return 0;
    });
}

int SetText(const Args& args) {
    return OnItem(args, [&](HWND item) {
        SendTo(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[3].c_str()));
        return 0;
    });
}

int Key(const Args& args) {
    return OnItem(args, [&](HWND item) {
        PostKeyPress(item, static_cast<WPARAM>(Id(args[3])));
        return 0;
    });
}

int KeyToClass(const Args& args) {
    HWND window = WaitWindow(args[1], DefaultTimeout);
    HWND child = window ? FirstChildOfClass(window, args[2]) : nullptr;
    if (!child) {
        return 1;
    }
    PostKeyPress(child, static_cast<WPARAM>(Id(args[3])));
    return 0;
}

int ProgressCommand(const Args& args) {
    return OnItem(args, [](HWND item) {
        const auto position = static_cast<unsigned>(SendTo(item, PBM_GETPOS, 0, 0));
        const auto colour = static_cast<COLORREF>(SendTo(item, PBM_GETBARCOLOR, 0, 0));
        wchar_t line[128];
        swprintf(line, 128, L"%u %02X%02X%02X %ls", position,
                 static_cast<unsigned>(GetRValue(colour)), static_cast<unsigned>(GetGValue(colour)),
                 static_cast<unsigned>(GetBValue(colour)), TextOf(item).c_str());
        Say(line);
        return 0;
    });
}

int Picker(const Args& args) {
    return OnItem(args, [](HWND item) {
        SYSTEMTIME t{};
        if (!ReadPicker(item, t)) {
            return 1;
        }
        wchar_t line[64];
        swprintf(line, 64, L"%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour,
                 t.wMinute, t.wSecond);
        Say(line);
        return 0;
    });
}

int Checked(const Args& args) {
    return OnItem(args, [](HWND item) {
        Say(SendTo(item, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"1" : L"0");
        return 0;
    });
}

int SelectCombo(const Args& args) {
    return OnItem(args, [&](HWND item) {
        SendTo(item, CB_SETCURSEL, static_cast<WPARAM>(Id(args[3])), 0);
        PostMessageW(GetParent(item), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(item), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(item));
        return 0;
    });
}

int Lines(const Args& args) {
    // The number of lines a multi-line edit shows: a bare line feed breaks none.
    return OnItem(args, [](HWND item) {
        DWORD_PTR lines = 0;
        if (!SendMessageTimeoutW(item, EM_GETLINECOUNT, 0, 0, SMTO_ABORTIFHUNG, SendTimeout,
                                 &lines)) {
            return 1;
        }
        Say(std::to_wstring(lines));
        return 0;
    });
}

// -- painted controls and sliders --

int ClientSize(const Args& args) {
    return OnItem(args, [](HWND item) {
        RECT client{};
        if (!GetClientRect(item, &client)) {
            return 1;
        }
        Say(std::to_wstring(client.right) + L" " + std::to_wstring(client.bottom));
        return 0;
    });
}

// A control's rectangle on the screen.
int ItemPlace(const Args& args) {
    return OnItem(args, [](HWND item) {
        RECT rect{};
        if (!GetWindowRect(item, &rect)) {
            return 1;
        }
        Say(std::to_wstring(rect.left) + L" " + std::to_wstring(rect.top) + L" " +
            std::to_wstring(rect.right - rect.left) + L" " +
            std::to_wstring(rect.bottom - rect.top));
        return 0;
    });
}

int ClickAt(const Args& args) {
    return OnItem(args, [&](HWND item) {
        LPARAM point = MAKELPARAM(Id(args[3]), Id(args[4]));
        PostMessageW(item, WM_LBUTTONDOWN, MK_LBUTTON, point);
        PostMessageW(item, WM_LBUTTONUP, 0, point);
        return 0;
    });
}

int Slider(const Args& args) {
    return OnItem(args, [](HWND item) {
        Say(std::to_wstring(SendTo(item, TBM_GETPOS, 0, 0)) + L" " +
            std::to_wstring(SendTo(item, TBM_GETRANGEMIN, 0, 0)) + L" " +
            std::to_wstring(SendTo(item, TBM_GETRANGEMAX, 0, 0)));
        return 0;
    });
}

int SetSlider(const Args& args) {
    return OnItem(args, [&](HWND item) {
        const int position = Id(args[3]);
        SendTo(item, TBM_SETPOS, TRUE, position);
        HWND parent = GetParent(item);
        PostMessageW(parent, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                     reinterpret_cast<LPARAM>(item));
        PostMessageW(parent, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
                     reinterpret_cast<LPARAM>(item));
        return 0;
    });
}

// -- list views --

int ListView(const Args& args) {
    return OnItem(args, [](HWND item) { return Status(ReadListView(item)); });
}

int ListViewAny(const Args& args) {
    // The first list view anywhere inside the window (the common dialogs nest theirs).
    HWND window = WaitWindow(args[1], Timeout(args, 2));
    HWND list = window ? FirstChildOfClass(window, L"SysListView32") : nullptr;
    return Status(list && ReadListView(list));
}

int ListViewImages(const Args& args) {
    return OnItem(args, [](HWND item) { return Status(ReadListViewImages(item)); });
}

int RowCommand(const Args& args) {
    return OnItem(args, [&](HWND item) {
        const int row = Id(args[3]);
        return Status(args[0] == L"select-row" ? SelectListViewRow(item, row)
                                               : DoubleClickListViewRow(item, row));
    });
}

int ClickRowCommand(const Args& args) {
    return ClickRow(args, args[0] == L"lv-rclick", args[0] == L"lv-dblclick");
}

// -- menus --

int MenuRect(const Args&) {
    HWND menu = OpenMenuWindow();
    RECT r{};
    if (!menu || !GetWindowRect(menu, &r)) {
        return 1;
    }
    SayRect(r);
    return 0;
}

int Menu(const Args&) {
    return ReadMenu();
}

int MenuPickOrClose(const Args& args) {
    return PickMenu(args, args[0] == L"menu-close");
}

// -- the system --

int WriteLine(const Args& args) {
    // Writes TEXT and a line break to a file or device (the simulator's control
    // channel as Z:\...): lets a test change the recorder and act on a window
    // within the same millisecond.
    HANDLE file = CreateFileW(args[1].c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Say(L"cannot open " + args[1]);
        return 1;
    }
    std::string line = ToUtf8(args[2]) + "\n";
    DWORD written = 0;
    BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return Status(ok && written == line.size());
}

int HoldMutex(const Args& args) {
    // Holds a named mutex for a while, as a copy of the program whose window
    // cannot be found would.
    std::string name = ToUtf8(args[1]);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (!mutex) {
        return 1;
    }
    Sleep(static_cast<DWORD>(std::wcstoul(args[2].c_str(), nullptr, 10)));
    CloseHandle(mutex);
    return 0;
}

int DeviceChange(const Args&) {
    EnumWindows(BroadcastDeviceChange, 0);
    return 0;
}

int Volume(const Args& args) {
    DWORD flags = 0;
    if (!GetVolumeInformationW(args[1].c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
        Say(L"failed " + std::to_wstring(GetLastError()));
        return 1;
    }
    wchar_t line[32];
    swprintf(line, 32, L"%08lX", static_cast<unsigned long>(flags));
    Say(line);
    return 0;
}

// Each command's name, the fewest arguments it takes, and what it does.
struct CommandEntry {
    const wchar_t* name;
    size_t arguments;
    int (*run)(const Args& args);
};

constexpr CommandEntry Commands[] = {
    {L"wait-window", 1, WaitWindowCommand},
    {L"wait-gone", 1, WaitGone},
    {L"caption", 1, Caption},
    {L"rect", 1, Rect},
    {L"close", 1, Close},
    {L"minimize", 1, Minimize},
    {L"iconic", 1, Iconic},
    {L"zoomed", 1, Zoomed},
    {L"foreground", 0, Foreground},
    {L"windows", 0, Windows},
    {L"focus", 1, Focus},
    {L"command", 2, Command},
    {L"power", 2, Power},
    {L"text", 2, Text},
    {L"wait-text", 3, WaitText},
    {L"wait-not-text", 3, WaitText},
    {L"wait-enabled", 3, WaitState},
    {L"wait-visible", 3, WaitState},
    {L"state", 2, State},
    {L"click", 2, Click},
    {L"settext", 3, SetText},
    {L"key", 3, Key},
    {L"key-class", 3, KeyToClass},
    {L"progress", 2, ProgressCommand},
    {L"picker", 2, Picker},
    {L"checked", 2, Checked},
    {L"select-combo", 3, SelectCombo},
    {L"lines", 2, Lines},
    {L"client-size", 2, ClientSize},
    {L"item-place", 2, ItemPlace},
    {L"click-at", 4, ClickAt},
    {L"slider", 2, Slider},
    {L"set-slider", 3, SetSlider},
    {L"listview", 2, ListView},
    {L"listview-any", 1, ListViewAny},
    {L"listview-images", 2, ListViewImages},
    {L"select-row", 3, RowCommand},
    {L"dblclick-row", 3, RowCommand},
    {L"lv-select", 3, SelectRows},
    {L"lv-focused", 2, FocusedRow},
    {L"lv-header", 2, HeaderState},
    {L"lv-click-header", 3, ClickHeader},
    {L"lv-rclick", 3, ClickRowCommand},
    {L"lv-dblclick", 3, ClickRowCommand},
    {L"lv-bench", 7, BenchNavigation},
    {L"keys", 3, PressKeys},
    {L"tb-enabled", 2, ToolbarEnabled},
    {L"menu", 0, Menu},
    {L"menu-rect", 0, MenuRect},
    {L"menu-pick", 1, MenuPickOrClose},
    {L"menu-close", 0, MenuPickOrClose},
    {L"write-line", 2, WriteLine},
    {L"hold-mutex", 2, HoldMutex},
    {L"devicechange", 0, DeviceChange},
    {L"volume", 1, Volume},
};

// One command; 2 when it is unknown or lacks arguments.
int Run(const Args& args) {
    if (args.empty()) {
        return 2;
    }
    for (const CommandEntry& command : Commands) {
        if (args[0] == command.name) {
            return args.size() > command.arguments ? command.run(args) : 2;
        }
    }
    return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> args;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg == L"--out" && i + 1 < argc) {
            outPath = argv[++i];
            continue;
        }
        args.push_back(arg);
    }
    // Commands separated by ";" run one after another in this process; the
    // first that fails ends the run with its status.
    int status = 0;
    std::vector<std::wstring> command;
    for (size_t i = 0; i <= args.size() && status == 0; ++i) {
        if (i == args.size() || args[i] == L";") {
            if (!command.empty()) {
                status = Run(command);
            }
            command.clear();
        } else {
            command.push_back(args[i]);
        }
    }
    if (status == 2) {
        Say(L"usage: guidriver.exe --out FILE COMMAND ARGS...");
    }
    WriteAnswer();
    return status;
}
