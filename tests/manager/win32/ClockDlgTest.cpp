// The clock dialog without a recorder: it shows the time it was given running
// on, keeps running from a date the user picks, takes the PC's time on
// request, limits its dates, and Cancel writes nothing.

#include "manager/settings/ClockDlg.h"
#include "device/RecorderLink.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <chrono>
#include <thread>

namespace rovik {
namespace {

using namespace std::chrono_literals;
// Title by which the helper thread finds the dialog among windows of the standard dialog class
// "#32770".
constexpr const wchar_t* Caption = L"Установка времени";
// Control IDs that must match the dialog's own controls for the messages below to reach them.
constexpr int DatePicker = 1005;
constexpr int TimePicker = 1008;
constexpr int SyncButton = 1154;

// A transport with no ports to find or open, so the link never reaches a recorder.
class NoPorts : public LinkTransport {
public:
    std::vector<std::wstring> FindPorts() override { return {}; }
    std::unique_ptr<SerialPort> OpenPort(const std::wstring&) override { return nullptr; }
};

// A failed query leaves the value all zeros, which the checks then reject.
SYSTEMTIME Picker(HWND dialog, int id) {
    SYSTEMTIME t{};
    SendDlgItemMessageW(dialog, id, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t));
    return t;
}

// For example, 15:30:01 gives 55801.
unsigned SecondsOfDay(const SYSTEMTIME& t) {
    return t.wHour * 3600u + t.wMinute * 60u + t.wSecond;
}

TEST(ClockDlg, ShowsRunsOnFollowsTheUserAndSynchronises) {
    RecorderLink link(std::make_unique<NoPorts>());
    // According to the checks below, it shows as 2030-05-05 10:00:00.
    CalendarTime shown{2030, 5, 0, 5, 10, 0, 0, 0};
    ClockDlg dialog(link, SystemTimeToRecorderTime(shown));

    SYSTEMTIME firstDate{}, firstTime{}, range[2]{}, userDate{}, laterDate{}, laterTime{},
        syncedDate{};
    DWORD rangeFlags = 0;
    // DoModal blocks this thread in the dialog's message loop, so a second thread drives the
    // dialog through messages.
    std::thread helper([&] {
        HWND window = nullptr;
        // Polls for up to 500 rounds of 10 ms, about 5 seconds, until the dialog exists.
        for (int i = 0; i < 500 && !window; ++i) {
            window = FindWindowW(L"#32770", Caption);
            std::this_thread::sleep_for(10ms);
        }
        if (!window) {
            return;
        }
        // Gives the dialog time to fill its pickers before they are read.
        std::this_thread::sleep_for(100ms);
        firstDate = Picker(window, DatePicker);
        firstTime = Picker(window, TimePicker);
        // The returned flags say which of the two limits in range are set.
        rangeFlags = static_cast<DWORD>(SendDlgItemMessageW(window, DatePicker, DTM_GETRANGE, 0,
                                                            reinterpret_cast<LPARAM>(range)));
        // The user picks 2031-01-02 in the date picker, then 15:30:00 in the time picker.
        auto pick = [&](int id, const SYSTEMTIME& value) {
            HWND picker = GetDlgItem(window, id);
            SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&value));
            // Setting a picker's value from code sends no change notification, so the dialog gets
            // the DTN_DATETIMECHANGE a user edit would produce.
            NMDATETIMECHANGE change{};
            change.nmhdr.hwndFrom = picker;
            change.nmhdr.idFrom = static_cast<UINT_PTR>(id);
            change.nmhdr.code = DTN_DATETIMECHANGE;
            change.dwFlags = GDT_VALID;
            change.st = value;
            SendMessageW(window, WM_NOTIFY, static_cast<WPARAM>(id),
                         reinterpret_cast<LPARAM>(&change));
        };
        // Starts from the shown date so that fields other than year, month and day keep their
        // values.
        SYSTEMTIME picked = firstDate;
        picked.wYear = 2031;
        picked.wMonth = 1;
        picked.wDay = 2;
        pick(DatePicker, picked);
        SYSTEMTIME pickedTime = Picker(window, TimePicker);
        pickedTime.wHour = 15;
        pickedTime.wMinute = 30;
        pickedTime.wSecond = 0;
        pick(TimePicker, pickedTime);
        userDate = Picker(window, DatePicker);
        // The shown time moves once a second, polled every 500 ms.
        std::this_thread::sleep_for(2200ms);
        laterDate = Picker(window, DatePicker);
        laterTime = Picker(window, TimePicker);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(SyncButton, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, SyncButton)));
        syncedDate = Picker(window, DatePicker);
        // Posted rather than sent, so the helper can finish and DoModal returns IDCANCEL.
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    helper.join();

    EXPECT_EQ(firstDate.wYear, 2030);
    EXPECT_EQ(firstDate.wMonth, 5);
    EXPECT_EQ(firstDate.wDay, 5);
    EXPECT_EQ(firstTime.wHour, 10);
    EXPECT_EQ(firstTime.wMinute, 0);
    // Allows for up to two seconds of running between opening and the first read.
    EXPECT_LE(firstTime.wSecond, 2);

    EXPECT_EQ(rangeFlags, static_cast<DWORD>(GDTR_MIN | GDTR_MAX));
    EXPECT_EQ(range[0].wYear, 2000);
    EXPECT_EQ(range[0].wMonth, 1);
    EXPECT_EQ(range[0].wDay, 1);
    EXPECT_EQ(range[1].wYear, 2035);
    EXPECT_EQ(range[1].wMonth, 12);
    EXPECT_EQ(range[1].wDay, 31);

    // The clock runs on from the user's date and time.
    EXPECT_EQ(userDate.wYear, 2031);
    EXPECT_EQ(laterDate.wYear, 2031);
    EXPECT_EQ(laterDate.wMonth, 1);
    EXPECT_EQ(laterDate.wDay, 2);
    // Reading 2.2 s after 15:30:00, with one tick a second, gives 55801 to 55803.
    EXPECT_GE(SecondsOfDay(laterTime), 15 * 3600u + 30 * 60u + 1);
    EXPECT_LE(SecondsOfDay(laterTime), 15 * 3600u + 30 * 60u + 3);

    SYSTEMTIME today{};
    GetLocalTime(&today);
    // After Sync, the date picker holds the PC's local date.
    EXPECT_EQ(syncedDate.wYear, today.wYear);
    EXPECT_EQ(syncedDate.wMonth, today.wMonth);
    EXPECT_EQ(syncedDate.wDay, today.wDay);
}

} // namespace
} // namespace rovik
