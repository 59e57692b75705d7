/*
 * Lists the recorder's timers in a list view whose rows hold no text of their own and writes back
 * the changed ones on OK. OnInitDialog reads every timer into read_ and copies them to working_.
 * The list asks for each cell and ball image through LVN_GETDISPINFOW, answered from working_ and
 * the link's estimated recorder time, and a one-second timer invalidates the list so those cells
 * follow the clock. Editing runs the timer setup dialog on a copy of the selected row, and OK
 * writes only the timers that differ from read_.
 */
#include "manager/settings/TimersDlg.h"

#include "TimersDlgIds.h"
#include "base/Errors.h"
#include "device/RecorderLink.h"
#include "device/TimerView.h"
#include "manager/settings/TimerSetupDlg.h"
#include "ui/Dialog.h"
#include "ui/Dpi.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

namespace rovik {

namespace {

// The rows follow the recorder's clock while the window is open.
constexpr UINT_PTR RefreshTimer = 1;
// Each tick repaints the list, and each repaint rebuilds its cells from a fresh estimate of the
// recorder's time.
constexpr UINT RefreshPeriod = 1000; // ms
// Room beside a column's header text (at 96 DPI).
constexpr int HeaderPadding = 16;
// The dialog's result when the recorder failed while the timers were read.
constexpr INT_PTR RecorderFailed = 3;

struct ColumnLook {
    const wchar_t* header;
    int format;
};
// One entry per TimerColumn, in the order of its values, since SupplyRow casts iSubItem straight
// to TimerColumn.
constexpr ColumnLook Columns[TimerColumnCount] = {
    {L"Таймер", LVCFMT_LEFT},    {L"Приоритет", LVCFMT_CENTER},
    {L"Включение", LVCFMT_LEFT}, {L"Длительность", LVCFMT_LEFT},
    {L"Период", LVCFMT_LEFT},    {L"Очередное включение", LVCFMT_LEFT},
};

class TimersDlg : public Dialog {
public:
    explicit TimersDlg(RecorderLink& link) : Dialog(IDD_TIMERS), link_(link) {}

protected:
    bool OnInitDialog() override;
    bool OnButtonClicked(int id) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    void OnTimer(UINT_PTR timerId) override;
    void OnOK() override;
    void OnDpiChanged(UINT dpi) override;

private:
    void SetUpList();
    void UseImagesForDpi(UINT dpi);
    void FitColumns() const;
    void SupplyRow(NMLVDISPINFOW& info) const;
    void EditSelected();

    RecorderLink& link_;
    // What the recorder is known to hold; compared against working_ at OK to pick the timers to
    // write.
    std::array<TimerRecord, TimerCount> read_{};
    // The edited timers that the list shows.
    std::array<TimerRecord, TimerCount> working_{};
    ImageList images_;
};

bool TimersDlg::OnInitDialog() {
    try {
        // Every timer is read before the list is built; one failure ends the dialog with no
        // partial list.
        for (unsigned i = 0; i < TimerCount; ++i) {
            read_[i] = link_.ReadTimer(i);
        }
    } catch (const Exception&) {
        // The main window finds out why; the user sees the dialog just not open.
        EndDialog(RecorderFailed);
        // Returning here skips the list setup and the refresh timer.
        return true;
    }
    working_ = read_;
    SetUpList();
    // Started last, so a refresh never comes before the list has its rows.
    SetTimer(Handle(), RefreshTimer, RefreshPeriod, nullptr);
    return true;
}

void TimersDlg::SetUpList() {
    SendItemMessage(IDC_TIMER_LIST, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                    LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    UseImagesForDpi(WindowDpi(Handle()));
    for (int i = 0; i < TimerColumnCount; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = Columns[i].format;
        column.pszText = const_cast<wchar_t*>(Columns[i].header);
        column.iSubItem = i;
        SendItemMessage(IDC_TIMER_LIST, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
    }
    for (unsigned i = 0; i < TimerCount; ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        // Callback text and image make the list ask through LVN_GETDISPINFOW at every draw, so the
        // control keeps no copy that could go stale.
        item.pszText = LPSTR_TEXTCALLBACKW;
        item.iImage = I_IMAGECALLBACK;
        item.lParam = static_cast<LPARAM>(i);
        SendItemMessage(IDC_TIMER_LIST, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    FitColumns();
    // Value-initialised, so iItem is 0: the first row starts selected and focused, and the setup
    // button works without a click.
    LVITEMW selected{};
    selected.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    selected.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendItemMessage(IDC_TIMER_LIST, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected));
}

void TimersDlg::UseImagesForDpi(UINT dpi) {
    ImageList images = LoadImageStripForDpi(ResourceModule(), IDB_TIMER_BALLS, dpi);
    // The list shares the images (its own style keeps it from destroying them).
    SendItemMessage(IDC_TIMER_LIST, LVM_SETIMAGELIST, LVSIL_SMALL,
                    reinterpret_cast<LPARAM>(images.Get()));
    // Kept in the member so the strip lives as long as the list draws with it; the member is
    // replaced only after the list points at the new strip.
    images_ = std::move(images);
}

void TimersDlg::OnDpiChanged(UINT dpi) {
    UseImagesForDpi(dpi);
    // New images and a new font size change the cell widths, so the columns are fitted again.
    FitColumns();
}

void TimersDlg::FitColumns() const {
    // The wider of the contents and the header text (the list's own header fit
    // leaves some headers cut).
    const int headerPadding = ScaleToWindow(Handle(), HeaderPadding);
    for (int i = 0; i < TimerColumnCount; ++i) {
        // LVSCW_AUTOSIZE fits the widest cell, whose text comes through the display callback; the
        // header is measured separately below.
        SendItemMessage(IDC_TIMER_LIST, LVM_SETCOLUMNWIDTH, i, LVSCW_AUTOSIZE);
        const int contents =
            static_cast<int>(SendItemMessage(IDC_TIMER_LIST, LVM_GETCOLUMNWIDTH, i));
        const int header =
            static_cast<int>(SendItemMessage(IDC_TIMER_LIST, LVM_GETSTRINGWIDTHW, 0,
                                             reinterpret_cast<LPARAM>(Columns[i].header))) +
            headerPadding;
        // For example, cells 60 px wide under a header text of 90 px with 16 px padding give a 106
        // px column.
        SendItemMessage(IDC_TIMER_LIST, LVM_SETCOLUMNWIDTH, i, std::max(contents, header));
    }
}

void TimersDlg::SupplyRow(NMLVDISPINFOW& info) const {
    LVITEMW& item = info.item;
    const unsigned index = static_cast<unsigned>(item.iItem);
    // Ignores a request for a row beyond the timer array.
    if (index >= TimerCount) {
        return;
    }
    const TimerRecord& timer = working_[index];
    // One clock reading per request, so the image and the text given in one call agree.
    const RecorderTime now = link_.EstimatedRecorderTime();
    if (item.mask & LVIF_IMAGE) {
        item.iImage = static_cast<int>(TimerBallAt(timer, now));
    }
    // Text is written only when the list asked for it and gave a buffer, and CopyToBuffer gets the
    // buffer's size.
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0 && item.iSubItem >= 0 &&
        item.iSubItem < TimerColumnCount) {
        const std::wstring text =
            TimerCellText(timer, index, static_cast<TimerColumn>(item.iSubItem), now);
        CopyToBuffer(text, item.pszText, item.cchTextMax);
    }
}

bool TimersDlg::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.idFrom != IDC_TIMER_LIST) {
        return false;
    }
    switch (header.code) {
    case LVN_GETDISPINFOW:
        // The notification header is the first member of NMLVDISPINFOW, so the cast reaches the
        // item; the const_cast lets SupplyRow fill it in.
        SupplyRow(*reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header)));
        result = 0;
        return true;
    case NM_DBLCLK:
        EditSelected();
        result = 0;
        return true;
    default:
        return false;
    }
}

void TimersDlg::OnTimer(UINT_PTR timerId) {
    if (timerId == RefreshTimer) {
        // FALSE: no background erase; the list redraws and asks for every visible cell again.
        InvalidateRect(Item(IDC_TIMER_LIST), nullptr, FALSE);
    }
}

bool TimersDlg::OnButtonClicked(int id) {
    if (id == IDC_TIMER_SETUP) {
        EditSelected();
        return true;
    }
    return false;
}

void TimersDlg::EditSelected() {
    const int row = static_cast<int>(
        SendItemMessage(IDC_TIMER_LIST, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (row < 0 || row >= static_cast<int>(TimerCount)) {
        return;
    }
    TimerRecord edited = working_[row];
    // The setup dialog works on a copy; working_ changes only when it returns true.
    if (ShowTimerSetupDialog(Handle(), link_, edited)) {
        working_[row] = edited;
        // Only the edited row is redrawn, then the columns are refitted since its new text may be
        // wider.
        SendItemMessage(IDC_TIMER_LIST, LVM_REDRAWITEMS, row, row);
        FitColumns();
    }
}

void TimersDlg::OnOK() {
    for (unsigned i = 0; i < TimerCount; ++i) {
        // Unchanged timers cost no write to the recorder.
        if (working_[i] != read_[i]) {
            link_.WriteTimer(i, working_[i]);
            // Written: a failure further on leaves it out of the next try.
            read_[i] = working_[i];
        }
    }
    // Reached only after every write that was needed returned.
    EndDialog(IDOK);
}

} // namespace

void ShowTimersDialog(HWND owner, RecorderLink& link) {
    TimersDlg dialog(link);
    dialog.DoModal(owner);
}

} // namespace rovik
