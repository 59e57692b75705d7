/*
 * Runs the main window as the recorder's monitor and launcher. A one-shot poll timer drives the
 * connection: a poll on a closed link tries Connect (open, then the PIN gate, then the first
 * reads), and a poll on an open link pings it and disconnects on failure. While connected,
 * repeating battery and clock timers refresh the status, and device changes, power events and
 * failed battery reads re-arm the poll. Each button click is looked up in the Workflows table and
 * runs with runningWorkflow_ set, which Disconnect checks before it sweeps away the popups.
 */
#include "manager/ManagerDlg.h"

#include "CommonIds.h"
#include "ManagerDlgIds.h"
#include "base/Errors.h"
#include "base/win32/SystemTime.h"
#include "device/RecorderLink.h"
#include "manager/AboutDlg.h"
#include "manager/files/ChooseRecording.h"
#include "manager/files/EncodeAudioDlg.h"
#include "manager/files/IntegrityCheckDlg.h"
#include "manager/files/SignFile.h"
#include "manager/files/VerifySignatureDlg.h"
#include "manager/keys/KeyFiles.h"
#include "manager/files/FileManagerDlg.h"
#include "manager/settings/ChangePinDlg.h"
#include "manager/settings/ClockDlg.h"
#include "manager/settings/PinDlg.h"
#include "manager/settings/RecordSetupDlg.h"
#include "manager/settings/ServiceMenuDlg.h"
#include "manager/settings/TimersDlg.h"
#include "manager/settings/UpdateFirmware.h"
#include "ui/ControlGeometry.h"

#include <commctrl.h>

#include <functional>

namespace rovik {

namespace {

// The poll timer is one-shot: OnTimer kills it before polling, and only RestartPollTimer or
// OnInitDialog arm it again. The battery and clock timers repeat and run only while connected.
enum TimerId : UINT_PTR {
    PollTimer = 1,
    BatteryTimer = 2,
    ClockTimer = 3,
};

constexpr UINT FirstPollPeriod = 100; // ms after the window opens
constexpr UINT PollAfterChange = 250; // ms after a device change or failed battery read
constexpr UINT BatteryPeriod = 1000;  // ms
constexpr UINT ClockPeriod = 500;     // ms
constexpr int BatteryMaximum = 100;
constexpr int LocaleTextCapacity = 80;

constexpr const wchar_t* ChooseSoundTitle = L"Выберите звуковой файл";
constexpr const wchar_t* ChooseFileTitle = L"Выберите файл";

// The buttons that need a connected recorder.
constexpr int RecorderButtons[] = {IDC_RECORDING_SETTINGS, IDC_TIMERS,          IDC_SET_CLOCK,
                                   IDC_CHANGE_PIN,         IDC_UPDATE_FIRMWARE, IDC_SERVICE_MENU};

// What a workflow started from the main window gets from it.
struct WorkflowOwner {
    HWND window;
    RecorderLink& link;
    // A copy of lastShown_ taken when the button was clicked.
    RecorderTime shownTime; // the recorder time the window shows
    // Shows the link's serial number at once (after the service menu changed it).
    const std::function<void()>& showSerialNumber;
};

struct Workflow {
    int id;
    // Each workflow gets the window as owner for its dialogs and the shared link; the main window
    // itself stays usable only through what the workflow's own dialogs allow.
    void (*start)(const WorkflowOwner& owner); // nullptr: not built yet, the click does nothing
};

// The workflow each button of the main window starts.
constexpr Workflow Workflows[] = {
    {IDC_SET_CLOCK, [](const WorkflowOwner& o) { ShowClockDialog(o.window, o.link, o.shownTime); }},
    {IDC_CHANGE_PIN, [](const WorkflowOwner& o) { ShowChangePinDialog(o.window, o.link); }},
    {IDC_RECORDING_SETTINGS,
     [](const WorkflowOwner& o) { ShowRecordSetupDialog(o.window, o.link); }},
    {IDC_TIMERS, [](const WorkflowOwner& o) { ShowTimersDialog(o.window, o.link); }},
    {IDC_ABOUT, [](const WorkflowOwner& o) { ShowAboutDialog(o.window); }},
    {IDC_CONVERT_MP3,
     [](const WorkflowOwner& o) {
         // ChooseRecording gives an empty path on cancel, so a cancelled choice opens nothing.
         const std::wstring path = ChooseRecording(o.window, ChooseSoundTitle, L"wav");
         if (!path.empty()) {
             ShowEncodeAudioDialog(o.window, path);
         }
     }},
    {IDC_SIGN_FILE,
     [](const WorkflowOwner& o) {
         // No default extension here: any recording file may be signed.
         const std::wstring path = ChooseRecording(o.window, ChooseFileTitle, nullptr);
         if (!path.empty())
             SignOneFile(o.window, path);
     }},
    {IDC_VERIFY_SIGNATURE, [](const WorkflowOwner& o) { ShowVerifySignatureDialog(o.window); }},
    {IDC_EXPORT_PUBLIC_KEY, [](const WorkflowOwner& o) { ExportPublicKeyFile(o.window); }},
    {IDC_EXPORT_PRIVATE_KEY, [](const WorkflowOwner& o) { ExportPrivateKeyFile(o.window); }},
    {IDC_IMPORT_PRIVATE_KEY, [](const WorkflowOwner& o) { ImportPrivateKeyFile(o.window); }},
    {IDC_CHECK_INTEGRITY,
     [](const WorkflowOwner& o) {
         const std::wstring path = ChooseRecording(o.window, ChooseFileTitle, nullptr);
         if (!path.empty()) {
             ShowIntegrityCheckDialog(o.window, path);
         }
     }},
    {IDC_UPDATE_FIRMWARE, [](const WorkflowOwner& o) { UpdateFirmware(o.window, o.link); }},
    {IDC_FILE_MANAGER, [](const WorkflowOwner& o) { ShowFileManagerDialog(o.window); }},
    {IDC_SERVICE_MENU,
     [](const WorkflowOwner& o) { ShowServiceMenu(o.window, o.link, o.showSerialNumber); }},
};

// The charging animation's step lives as long as the process: a new
// connection goes on where the last one stopped.
int chargingAnimationStep = ChargingStep;

} // namespace

// The link is held by reference and must outlive the dialog; instanceMessage may be 0, which turns
// off the running-copy reply.
ManagerDlg::ManagerDlg(RecorderLink& link, UINT instanceMessage, bool serviceMode)
    : Dialog(IDD_MANAGER), link_(link), instanceMessage_(instanceMessage),
      serviceMode_(serviceMode) {}

bool ManagerDlg::OnInitDialog() {
    HWND window = Handle();
    serialNumber_.Attach(window, IDC_SERIAL_NUMBER);
    firmwareVersion_.Attach(window, IDC_FIRMWARE_VERSION);
    battery_.Attach(window, IDC_BATTERY);
    date_.Attach(window, IDC_RECORDER_DATE);
    time_.Attach(window, IDC_RECORDER_TIME);

    // The icons are applied again on each DPI change.
    icons_.Apply(window, ResourceModule(), IDI_MANAGER);

    battery_.SetRange(0, BatteryMaximum);
    if (serviceMode_) {
        // The service menu button is revealed only in service mode.
        ShowItem(IDC_SERVICE_MENU, true);
    }
    // The first connection attempt comes 100 ms after the window opens, not from inside
    // WM_INITDIALOG.
    SetTimer(window, PollTimer, FirstPollPeriod, nullptr);
    return true;
}

void ManagerDlg::OnDpiChanged(UINT) {
    icons_.Apply(Handle(), ResourceModule(), IDI_MANAGER);
}

// SetTimer with an existing id replaces that timer, so a burst of calls gives one poll: three
// device changes 100 ms apart poll once, 250 ms after the last.
void ManagerDlg::RestartPollTimer(UINT period) {
    SetTimer(Handle(), PollTimer, period, nullptr);
}

void ManagerDlg::OnTimer(UINT_PTR timerId) {
    switch (timerId) {
    case PollTimer:
        // Killed first so that a modal PIN dialog opened by Connect, whose message loop still
        // delivers WM_TIMER, cannot start a second poll inside this one.
        KillTimer(Handle(), PollTimer);
        PollDevice();
        break;
    case BatteryTimer:
        // The link may have closed since the tick was queued.
        if (link_.IsOpen()) {
            UpdateBattery();
        }
        break;
    case ClockTimer:
        if (link_.IsOpen()) {
            UpdateClockDisplay();
        }
        break;
    default:
        break;
    }
}

bool ManagerDlg::OnMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    // The reply equals the message number, which tells the sender that this window handles it; the
    // check on 0 keeps WM_NULL from being answered when no message was registered.
    if (message == instanceMessage_ && instanceMessage_ != 0) {
        result = instanceMessage_;
        return true;
    }
    switch (message) {
    case WM_DEVICECHANGE:
        // The new device set is looked at after a 250 ms pause; TRUE grants any device change
        // request.
        RestartPollTimer(PollAfterChange);
        result = TRUE;
        return true;
    case UM_CLOSE_POPUPS:
        // Closes one popup per round and posts itself again until none is left.
        CloseAllPopups();
        result = 0;
        return true;
    case UM_RESUME_CONNECT:
        if (!link_.IsOpen()) {
            // Posted by OnPowerEvent after resume; a link opened in the meantime by a poll is left
            // alone.
            Connect();
        }
        result = 0;
        return true;
    case WM_POWERBROADCAST:
        OnPowerEvent(wParam);
        result = TRUE;
        return true;
    default:
        return false;
    }
}

void ManagerDlg::OnPowerEvent(WPARAM event) {
    // On suspend the link is closed and the window shows the disconnected state.
    if (event == PBT_APMSUSPEND) {
        if (link_.IsOpen()) {
            Disconnect();
        }
    } else if (event == PBT_APMRESUMESUSPEND) {
        // The connection is posted rather than made here, so Connect, which may open the modal PIN
        // dialog, runs after the broadcast has been answered.
        PostMessageW(Handle(), UM_RESUME_CONNECT, PBT_APMRESUMESUSPEND, 0);
    }
}

// The poll timer is not re-armed here: after a failed Connect the next attempt waits for a device
// change or a resume.
void ManagerDlg::PollDevice() {
    if (!link_.IsOpen()) {
        Connect();
        return;
    }
    if (!link_.Ping()) {
        Disconnect();
    }
}

void ManagerDlg::Disconnect() {
    link_.Close();
    ShowDisconnected();
    // A firmware update's window cannot be closed, and the message that follows
    // it tells the user whether the recorder still holds a whole firmware: closing
    // popups then would only spin on the one window and sweep that message away.
    if (runningWorkflow_ != IDC_UPDATE_FIRMWARE) {
        CloseAllPopups();
    }
}

void ManagerDlg::Connect() {
    if (!link_.Open()) {
        return;
    }
    // A refused PIN closes the link, so the next poll starts again with Open.
    if (!PinGate()) {
        link_.Close();
        return;
    }
    try {
        ShowConnected();
    } catch (...) {
        // The recorder went away right after the gate: as a failed ping.
        Disconnect();
    }
}

// The recorder is first asked with no PIN; the dialog appears only when that is refused. The link
// must still be open after the dialog, since a disconnect can happen while it runs. Any exception
// counts as a refusal.
bool ManagerDlg::PinGate() {
    try {
        if (link_.CheckPin(PinValue::None())) {
            return true;
        }
        return ShowPinDialog(Handle(), link_) && link_.IsOpen();
    } catch (...) {
        return false;
    }
}

void ManagerDlg::ShowConnected() {
    // The clock is read first so that EstimatedRecorderTime has a base for the display below.
    link_.ReadClock();
    // The next UpdateClockDisplay compares against NothingShown rather than a time left from an
    // earlier connection.
    lastShown_ = NothingShown;
    serialNumber_.SetText(L"%u", static_cast<unsigned>(link_.SerialNumber()));
    firmwareVersion_.SetText(L"%ls", link_.FirmwareVersionText().c_str());
    EnableItem(IDC_BATTERY, true);
    for (int id : RecorderButtons) {
        EnableItem(id, true);
    }
    // The bar starts empty until the first power reading below fills it.
    battery_.SetPosition(0);
    battery_.SetText(L"");
    UpdateBattery();
    UpdateClockDisplay();
    // These timers are started only after the first reads returned without throwing.
    SetTimer(Handle(), BatteryTimer, BatteryPeriod, nullptr);
    SetTimer(Handle(), ClockTimer, ClockPeriod, nullptr);
}

// Clears the recorder fields and disables every recorder button; the date and time timers stop so
// nothing reads a closed link.
void ManagerDlg::ShowDisconnected() {
    serialNumber_.SetText(L"");
    firmwareVersion_.SetText(L"");
    date_.SetText(L"");
    time_.SetText(L"");
    EnableItem(IDC_BATTERY, false);
    for (int id : RecorderButtons) {
        EnableItem(id, false);
    }
    FocusItemIfNone(IDC_FILE_MANAGER);
    KillTimer(Handle(), BatteryTimer);
    KillTimer(Handle(), ClockTimer);
}

void ManagerDlg::CloseAllPopups() {
    // GetLastActivePopup returns the main window itself when it owns no popup, which ends the
    // rounds.
    HWND popup = GetLastActivePopup(Handle());
    if (popup && popup != Handle()) {
        PostMessageW(popup, WM_CLOSE, 0, 0);
        // Posting the next round lets the WM_CLOSE above be handled first, so the following round
        // finds the popup beneath it; a popup that does not close keeps the rounds going.
        PostMessageW(Handle(), UM_CLOSE_POPUPS, 0, 0);
    }
}

void ManagerDlg::UpdateBattery() {
    try {
        PowerState state = link_.ReadPowerState();
        // The animation step is passed along so that the look for a charging battery can move on
        // at each one-second read.
        BatteryLook look = BatteryLookFor(state.chargeLevel, state.charging, chargingAnimationStep);
        battery_.SetFillColour(look.colour);
        battery_.SetPosition(look.value);
        battery_.SetText(look.caption);
    } catch (...) {
        // A connection check follows shortly and finds out what happened.
        RestartPollTimer(PollAfterChange);
    }
}

// Returns at once when the estimated time has not changed, so the 500 ms timer does no work in
// half its ticks.
void ManagerDlg::UpdateClockDisplay() {
    RecorderTime t = link_.EstimatedRecorderTime();
    if (t == lastShown_) {
        return;
    }
    const CalendarTime calendar = RecorderTimeToSystemTime(t);
    // The time text is redrawn when the second of the day differs and the date when the day number
    // differs: from 86399 to 86400 both change (second 86399 to 0, day 0 to 1), from 86400 to
    // 86401 only the time does.
    if (t % SecondsPerDay != lastShown_ % SecondsPerDay) {
        const SYSTEMTIME st = ToSystemTime(calendar);
        wchar_t text[LocaleTextCapacity] = L"";
        // A failed formatting leaves the old text shown.
        if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, LocaleTextCapacity) > 0) {
            time_.SetText(L"%ls", text);
        }
    }
    if (t / SecondsPerDay != lastShown_ / SecondsPerDay) {
        const std::wstring date = LocaleShortDate(calendar);
        if (!date.empty()) {
            date_.SetText(L"%ls", date.c_str());
        }
    }
    lastShown_ = t;
}

bool ManagerDlg::OnButtonClicked(int id) {
    // A button not in the table returns false so the base dialog handles it.
    for (const Workflow& workflow : Workflows) {
        if (workflow.id != id) {
            continue;
        }
        // A table entry with no start still counts as handled and only refreshes the clock.
        if (workflow.start) {
            // Lives on this stack frame for the whole workflow, since WorkflowOwner keeps only a
            // reference to it.
            const std::function<void()> showSerialNumber = [this] {
                serialNumber_.SetText(L"%u", static_cast<unsigned>(link_.SerialNumber()));
            };
            // Cleared however the workflow ends.
            struct Running {
                int& slot;
                ~Running() { slot = 0; }
            } running{runningWorkflow_};
            runningWorkflow_ = id;
            workflow.start({Handle(), link_, lastShown_, showSerialNumber});
        }
        // A workflow may have set the recorder's clock: the display follows at once.
        if (link_.IsOpen()) {
            UpdateClockDisplay();
        }
        return true;
    }
    return false;
}

} // namespace rovik
