/*
 * Checks one recording's watermark in a resizable modal window. The dialog object opens the
 * detector and starts the scan in its constructor, so a file that cannot be checked fails before
 * the window exists; the worker then runs Work while ShowProgress draws the percentage. When the
 * worker ends, OnWorkerEnded swaps Cancel for OK, and FillReport turns the detector's report into
 * table rows and timeline stretches with matching indexes, so a click on either one selects the
 * same fragment in the other.
 */
#include "manager/files/IntegrityCheckDlg.h"

#include "IntegrityCheckDlgIds.h"
#include "base/Errors.h"
#include "ui/Messages.h"
#include "ui/ProgressWindow.h"
#include "ui/controls/LayoutResizer.h"
#include "ui/controls/TimelineStrip.h"
#include "watermark/WatermarkDetector.h"

#include <commctrl.h>

#include <memory>
#include <vector>

namespace rovik {

namespace {

constexpr int FullPercent = 100;
// The first three columns take this share of the list's width each; the text the rest.
constexpr int TimeColumnPercent = 15;
constexpr int TimeColumns = 3;
constexpr const wchar_t* ColumnTitles[] = {L"Начало", L"Окончание", L"Длительность", L"Информация"};

// Rows that have a fragment are intact. Gaps labelled with either cycle text are the ring
// recording's wrap-around, and every other gap is a missing stretch.
StretchKind KindOf(const ReportRow& row) {
    if (row.fragment) {
        return StretchKind::Intact;
    }
    if (row.text == CycleStartText || row.text == CycleContinueText) {
        return StretchKind::RingGap;
    }
    return StretchKind::Missing;
}

class IntegrityCheckDlg : public ProgressWindow {
public:
    // Opens the file and starts the scan; throws when the file cannot be checked.
    explicit IntegrityCheckDlg(const std::wstring& path)
        : ProgressWindow(IDD_INTEGRITY_CHECK, Variant::Resident, IDC_INTEGRITY_PROGRESS),
          path_(path), detector_(path) {
        if (!StartWorker()) {
            throw TextException(L"Не удалось начать проверку.");
        }
    }
    // Members are destroyed after this body and the base destructor runs later still, so this is
    // the last point at which stopping the worker still comes before the detector's destruction.
    ~IntegrityCheckDlg() override {
        // The worker reads the detector: it must be gone before the detector is.
        StopWorker();
    }

protected:
    bool Work() override {
        detector_.ScanWatermarks(JobProgress());
        // Succeeds only when the scan left no error text in the progress.
        return JobProgress().ErrorText().empty();
    }

    bool OnInitDialog() override;
    void ShowProgress() override;
    void OnWorkerEnded() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    std::wstring Time(std::uint32_t position) const {
        return FormatPosition(position, detector_.Input().bytesPerSecond);
    }
    void SetUpList();
    void FitColumns();
    void FillReport();
    void SelectRow(int row);

    std::wstring path_;
    WatermarkDetector detector_;
    std::vector<ReportRow> rows_;
    TimelineStrip timeline_;
    LayoutResizer resizer_;
    // -1 is never a real percentage, so the first ShowProgress always draws.
    int shownPercent_ = -1;
};

bool IntegrityCheckDlg::OnInitDialog() {
    ProgressWindow::OnInitDialog();
    // The bar runs 0 to 100 to take the percentage that ShowProgress computes.
    SendItemMessage(IDC_INTEGRITY_PROGRESS, PBM_SETRANGE, 0, MAKELPARAM(0, FullPercent));
    SetUpList();
    const WatermarkInput& input = detector_.Input();
    SetItemText(IDC_INTEGRITY_PATH, path_);
    SetItemText(IDC_INTEGRITY_LENGTH, Time(input.dataSize));
    timeline_.Attach(Handle(), IDC_INTEGRITY_TIMELINE);
    timeline_.SetExtent(input.dataSize, Time(0), Time(input.dataSize));

    resizer_.Init(Handle());
    resizer_.Add(IDC_INTEGRITY_PATH, 0, 0, 100, 0);
    resizer_.Add(IDC_INTEGRITY_PROGRESS, 0, 0, 100, 0);
    resizer_.Add(IDC_INTEGRITY_TIMELINE, 0, 0, 100, 0);
    resizer_.Add(IDC_INTEGRITY_LIST, 0, 0, 100, 100);
    resizer_.Add(IDOK, 100, 100, 0, 0);
    resizer_.Add(IDCANCEL, 100, 100, 0, 0);
    resizer_.AddSizeGrip();
    // Draws the current percentage at once instead of waiting for the first tick.
    ShowProgress();
    return true;
}

void IntegrityCheckDlg::SetUpList() {
    const DWORD extra = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
    SendItemMessage(IDC_INTEGRITY_LIST, LVM_SETEXTENDEDLISTVIEWSTYLE, extra, extra);
    // i runs through TimeColumns inclusive, inserting the three time columns and then the text
    // column.
    for (int i = 0; i <= TimeColumns; ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = LVCFMT_LEFT;
        column.pszText = const_cast<wchar_t*>(ColumnTitles[i]);
        column.iSubItem = i;
        SendItemMessage(IDC_INTEGRITY_LIST, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(&column));
    }
    FitColumns();
}

void IntegrityCheckDlg::FitColumns() {
    RECT client{};
    GetClientRect(Item(IDC_INTEGRITY_LIST), &client);
    const int width = client.right - client.left;
    // Example: a 600-pixel list gives 90 pixels to each time column and 600 - 270 = 330 to the
    // text, so the columns fill the width exactly, remainder included.
    const int timeWidth = width * TimeColumnPercent / 100;
    for (int i = 0; i < TimeColumns; ++i) {
        SendItemMessage(IDC_INTEGRITY_LIST, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), timeWidth);
    }
    SendItemMessage(IDC_INTEGRITY_LIST, LVM_SETCOLUMNWIDTH, TimeColumns,
                    width - TimeColumns * timeWidth);
}

void IntegrityCheckDlg::ShowProgress() {
    const std::uint32_t total = detector_.Input().dataSize;
    const auto done = static_cast<double>(JobProgress().Done());
    // Worked in double, so done times 100 is not computed in integer arithmetic; for example,
    // 1,500 of 6,000 bytes gives 25. An empty recording shows 0 instead of dividing by zero.
    const int percent = total == 0 ? 0 : static_cast<int>(done * FullPercent / total);
    // An unchanged percentage is skipped, so the ticks do not redraw the same text and bar.
    if (percent == shownPercent_) {
        return;
    }
    shownPercent_ = percent;
    SetItemTextFormat(IDC_INTEGRITY_PERCENT, L"%d%%", percent);
    SendItemMessage(IDC_INTEGRITY_PROGRESS, PBM_SETPOS, static_cast<WPARAM>(percent));
}

void IntegrityCheckDlg::OnWorkerEnded() {
    // The tick that collects the worker shows the final value too.
    ShowProgress();
    // The scan is over, so OK becomes the visible, default and focused button and Enter closes the
    // window.
    ShowItem(IDOK, true);
    ShowItem(IDCANCEL, false);
    SendMessageW(Handle(), DM_SETDEFID, IDOK, 0);
    FocusItem(IDOK);
    FillReport();
}

void IntegrityCheckDlg::FillReport() {
    rows_ = detector_.BuildFragmentReport();
    std::vector<TimelineStretch> stretches;
    for (const ReportRow& row : rows_) {
        const std::wstring cells[] = {Time(row.begin), Time(row.end), Time(row.end - row.begin),
                                      row.text};
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        // Each row is appended at the end, and the index that the insert returns addresses its
        // sub-items.
        item.iItem = static_cast<int>(SendItemMessage(IDC_INTEGRITY_LIST, LVM_GETITEMCOUNT));
        item.pszText = const_cast<wchar_t*>(cells[0].c_str());
        const int index = static_cast<int>(SendItemMessage(IDC_INTEGRITY_LIST, LVM_INSERTITEMW, 0,
                                                           reinterpret_cast<LPARAM>(&item)));
        for (int column = 1; column <= TimeColumns; ++column) {
            LVITEMW cell{};
            cell.iSubItem = column;
            cell.pszText = const_cast<wchar_t*>(cells[column].c_str());
            SendItemMessage(IDC_INTEGRITY_LIST, LVM_SETITEMTEXTW, static_cast<WPARAM>(index),
                            reinterpret_cast<LPARAM>(&cell));
        }
        // stretches grows in step with rows_ and the list, so stretch n is list row n; SelectRow
        // and OnNotify rely on this.
        stretches.push_back({row.begin, row.end, KindOf(row)});
    }
    std::vector<std::uint32_t> seams;
    const WatermarkInput& input = detector_.Input();
    // A seam is marked only where the ring wraps inside the data: not when there is no ring start,
    // and not at 0 or at or past the end.
    if (input.ringStart != NoRingStart && input.ringStart > 0 && input.ringStart < input.dataSize) {
        seams.push_back(input.ringStart);
    }
    timeline_.SetStretches(std::move(stretches), std::move(seams));
}

void IntegrityCheckDlg::SelectRow(int row) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    // Selecting the row raises LVN_ITEMCHANGED, so OnNotify also highlights the stretch on the
    // timeline.
    SendItemMessage(IDC_INTEGRITY_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                    reinterpret_cast<LPARAM>(&state));
    SendItemMessage(IDC_INTEGRITY_LIST, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    FocusItem(IDC_INTEGRITY_LIST);
}

bool IntegrityCheckDlg::OnCommand(int id, int code, HWND control) {
    if (id == IDC_INTEGRITY_TIMELINE && code == TimelineStrip::StretchClicked) {
        SelectRow(timeline_.ClickedStretch());
        return true;
    }
    return ProgressWindow::OnCommand(id, code, control);
}

bool IntegrityCheckDlg::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.idFrom == IDC_INTEGRITY_LIST && header.code == LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
        // Only a row gaining the selection counts; a row losing it leaves the timeline as it is.
        if ((change.uChanged & LVIF_STATE) && (change.uNewState & LVIS_SELECTED)) {
            timeline_.Select(change.iItem);
        }
        result = 0;
        return true;
    }
    return ProgressWindow::OnNotify(header, result);
}

bool IntegrityCheckDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    case WM_SIZE:
        // Once the layout has moved the controls, the list has its new width, which FitColumns
        // then shares out again.
        resizer_.Apply();
        FitColumns();
        result = 0;
        return true;
    case WM_GETMINMAXINFO:
        resizer_.Limit(*reinterpret_cast<MINMAXINFO*>(lParam));
        result = 0;
        return true;
    default:
        return ProgressWindow::OnMessage(message, wParam, lParam, result);
    }
}

} // namespace

void ShowIntegrityCheckDialog(HWND owner, const std::wstring& path) {
    // The dialog is held in a pointer so that only construction failures are caught here; those
    // are shown, and no window opens.
    std::unique_ptr<IntegrityCheckDlg> dialog;
    try {
        dialog = std::make_unique<IntegrityCheckDlg>(path);
    } catch (const Exception& e) {
        Show(e);
        return;
    }
    dialog->DoModal(owner);
}

} // namespace rovik
