/*
 * Runs the clock dialog as a running display. offset_ is the difference between
 * CurrentRecorderTime and the time shown, and a 500 ms timer redraws the pickers from it. A user
 * edit in either picker resets offset_ so the clock runs on from the edited value. The sync button
 * zeroes offset_, and OK writes the pickers' time to the recorder.
 */
#include "manager/settings/ClockDlg.h"

#include "ClockDlgIds.h"
#include "device/RecorderLink.h"
#include "ui/DateTimePickers.h"

#include <commctrl.h>

namespace rovik {

namespace {

constexpr UINT_PTR ShowTimer = 1;
constexpr UINT ShowPeriod = 500; // ms
constexpr RecorderTime NothingShown = 0xFFFFFFFF;

} // namespace

// Example: with CurrentRecorderTime at 1000 and shownTime at 400, offset_ is 600, so five seconds
// later the dialog shows 405.
ClockDlg::ClockDlg(RecorderLink& link, RecorderTime shownTime)
    : Dialog(IDD_CLOCK), link_(link), offset_(CurrentRecorderTime() - shownTime),
      lastShown_(NothingShown) {}

bool ClockDlg::OnInitDialog() {
    SetPickerRange(Item(IDC_CLOCK_DATE), EarliestClockTime, LatestClockTime);
    ShowClock();
    SetTimer(Handle(), ShowTimer, ShowPeriod, nullptr);
    return true;
}

void ClockDlg::OnTimer(UINT_PTR timerId) {
    if (timerId == ShowTimer) {
        ShowClock();
    }
}

void ClockDlg::ShowClock() {
    RecorderTime t = CurrentRecorderTime() - offset_;
    if (t == lastShown_) {
        return;
    }
    showing_ = true;
    // Only the part that changed is rewritten: the time picker when t % SecondsPerDay moved, and
    // the date picker only when t crossed into another day.
    if (t % SecondsPerDay != lastShown_ % SecondsPerDay) {
        ShowInPicker(Item(IDC_CLOCK_TIME), t);
    }
    if (t / SecondsPerDay != lastShown_ / SecondsPerDay) {
        ShowInPicker(Item(IDC_CLOCK_DATE), t);
    }
    showing_ = false;
    lastShown_ = t;
}

bool ClockDlg::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.code == DTN_DATETIMECHANGE && !showing_ &&
        (header.idFrom == IDC_CLOCK_DATE || header.idFrom == IDC_CLOCK_TIME)) {
        // The offset is taken from both pickers together, so editing either one keeps the other's
        // part of the time.
        offset_ = CurrentRecorderTime() - PickersTime(Item(IDC_CLOCK_DATE), Item(IDC_CLOCK_TIME));
        result = 0;
        return true;
    }
    return false;
}

bool ClockDlg::OnButtonClicked(int id) {
    if (id == IDC_SYNC_WITH_PC) {
        offset_ = 0;
        // Both pickers take the PC's time, whatever the user typed into them.
        lastShown_ = NothingShown;
        ShowClock();
        return true;
    }
    return false;
}

void ClockDlg::OnOK() {
    link_.WriteClock(PickersTime(Item(IDC_CLOCK_DATE), Item(IDC_CLOCK_TIME)));
    EndDialog(IDOK);
}

bool ShowClockDialog(HWND owner, RecorderLink& link, RecorderTime shownTime) {
    ClockDlg dialog(link, shownTime);
    return dialog.DoModal(owner) == IDOK;
}

} // namespace rovik
