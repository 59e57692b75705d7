#include "manager/settings/ClockDlg.h"

#include "ClockDlgIds.h"
#include "base/win32/SystemTime.h"
#include "device/RecorderLink.h"

#include <commctrl.h>

namespace rovik {

namespace {

constexpr UINT_PTR ShowTimer = 1;
constexpr UINT ShowPeriod = 500; // ms
constexpr RecorderTime NothingShown = 0xFFFFFFFF;

} // namespace

ClockDlg::ClockDlg(RecorderLink& link, RecorderTime shownTime)
    : Dialog(IDD_CLOCK), link_(link), offset_(CurrentRecorderTime() - shownTime),
      lastShown_(NothingShown) {}

bool ClockDlg::OnInitDialog() {
    SYSTEMTIME range[2] = {ToSystemTime(EarliestClockTime), ToSystemTime(LatestClockTime)};
    SendItemMessage(IDC_CLOCK_DATE, DTM_SETRANGE, GDTR_MIN | GDTR_MAX,
                    reinterpret_cast<LPARAM>(range));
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
    SYSTEMTIME st = ToSystemTime(RecorderTimeToSystemTime(t));
    showing_ = true;
    if (t % SecondsPerDay != lastShown_ % SecondsPerDay) {
        SendItemMessage(IDC_CLOCK_TIME, DTM_SETSYSTEMTIME, GDT_VALID,
                        reinterpret_cast<LPARAM>(&st));
    }
    if (t / SecondsPerDay != lastShown_ / SecondsPerDay) {
        SendItemMessage(IDC_CLOCK_DATE, DTM_SETSYSTEMTIME, GDT_VALID,
                        reinterpret_cast<LPARAM>(&st));
    }
    showing_ = false;
    lastShown_ = t;
}

RecorderTime ClockDlg::PickersTime() const {
    SYSTEMTIME date{};
    SYSTEMTIME time{};
    SendItemMessage(IDC_CLOCK_DATE, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date));
    SendItemMessage(IDC_CLOCK_TIME, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&time));
    // The date from the date picker, the time of day from the time picker.
    SYSTEMTIME combined = date;
    combined.wHour = time.wHour;
    combined.wMinute = time.wMinute;
    combined.wSecond = time.wSecond;
    return SystemTimeToRecorderTime(FromSystemTime(combined));
}

bool ClockDlg::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.code == DTN_DATETIMECHANGE && !showing_ &&
        (header.idFrom == IDC_CLOCK_DATE || header.idFrom == IDC_CLOCK_TIME)) {
        offset_ = CurrentRecorderTime() - PickersTime();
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
    link_.WriteClock(PickersTime());
    EndDialog(IDOK);
}

bool ShowClockDialog(HWND owner, RecorderLink& link, RecorderTime shownTime) {
    ClockDlg dialog(link, shownTime);
    return dialog.DoModal(owner) == IDOK;
}

} // namespace rovik
