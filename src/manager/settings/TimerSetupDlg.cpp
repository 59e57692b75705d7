/*
 * Edits a copy of one timer in a modal dialog. OnInitDialog splits the copy's lengths into
 * spin-boxed number fields and shows its start. The enabled and repeat boxes change the copy at
 * once and decide which control groups are usable. OK reads the start pickers and the five number
 * fields and lets ApplyTimerLengths judge them, closing only when it reports no fault.
 * ShowTimerSetupDialog hands the copy back only on IDOK, so Cancel leaves the caller's timer as it
 * was.
 */
#include "manager/settings/TimerSetupDlg.h"

#include "TimerSetupDlgIds.h"
#include "device/RecorderLink.h"
#include "device/TimerView.h"
#include "ui/DateTimePickers.h"
#include "ui/Dialog.h"
#include "ui/Messages.h"

#include <commctrl.h>

namespace rovik {

namespace {

// Typing limit of each number edit; the spin's range, not this limit, bounds what the arrows
// reach.
constexpr int EditDigits = 5;

// An edit, its buddy spin and the highest value the spin steps to; SetupField always makes the
// lowest 0.
struct NumberField {
    int edit;
    int spin;
    int maximum;
};
// Duration hours reach 999; the other fields stop one below the next larger unit (59 minutes, 23
// hours), and days stop at 365.
constexpr NumberField DurationHours{IDC_TIMER_DURATION_HOURS, IDC_TIMER_DURATION_HOURS_SPIN, 999};
constexpr NumberField DurationMinutes{IDC_TIMER_DURATION_MINUTES, IDC_TIMER_DURATION_MINUTES_SPIN,
                                      59};
constexpr NumberField PeriodDays{IDC_TIMER_PERIOD_DAYS, IDC_TIMER_PERIOD_DAYS_SPIN, 365};
constexpr NumberField PeriodHours{IDC_TIMER_PERIOD_HOURS, IDC_TIMER_PERIOD_HOURS_SPIN, 23};
constexpr NumberField PeriodMinutes{IDC_TIMER_PERIOD_MINUTES, IDC_TIMER_PERIOD_MINUTES_SPIN, 59};

// Enabled with the timer.
constexpr int StartControls[] = {IDC_TIMER_START_GROUP,
                                 IDC_TIMER_DATE,
                                 IDC_TIMER_TIME,
                                 IDC_TIMER_RECORDER_NOW,
                                 IDC_TIMER_DURATION_GROUP,
                                 IDC_TIMER_DURATION_HOURS,
                                 IDC_TIMER_DURATION_HOURS_SPIN,
                                 IDC_TIMER_DURATION_MINUTES,
                                 IDC_TIMER_DURATION_MINUTES_SPIN,
                                 IDC_TIMER_REPEAT,
                                 IDC_TIMER_PRIORITY};
// Enabled with a repeating timer.
constexpr int PeriodControls[] = {IDC_TIMER_PERIOD_GROUP,       IDC_TIMER_PERIOD_DAYS,
                                  IDC_TIMER_PERIOD_DAYS_SPIN,   IDC_TIMER_PERIOD_HOURS,
                                  IDC_TIMER_PERIOD_HOURS_SPIN,  IDC_TIMER_PERIOD_MINUTES,
                                  IDC_TIMER_PERIOD_MINUTES_SPIN};

class TimerSetupDlg : public Dialog {
public:
    TimerSetupDlg(const RecorderLink& link, const TimerRecord& timer)
        : Dialog(IDD_TIMER_SETUP), link_(link), timer_(timer) {}
    const TimerRecord& Timer() const { return timer_; }

protected:
    bool OnInitDialog() override;
    bool OnButtonClicked(int id) override;
    void OnOK() override;

private:
    void SetupField(const NumberField& field, int position) const;
    // The edit's number as typed, signed; 0 when it holds none.
    int FieldNumber(const NumberField& field) const;
    void ShowStart() const;
    void ApplyEnabling() const;

    const RecorderLink& link_;
    // Working copy: the checkboxes change it immediately, the pickers and number fields only at
    // OK.
    TimerRecord timer_;
};

void TimerSetupDlg::SetupField(const NumberField& field, int position) const {
    // UDM_SETRANGE32 takes the low bound in wParam and the high one in lParam, so the arrows run
    // from 0 to maximum.
    SendItemMessage(field.spin, UDM_SETRANGE32, 0, field.maximum);
    SendItemMessage(field.spin, UDM_SETPOS32, 0, position);
    SendItemMessage(field.edit, EM_LIMITTEXT, EditDigits);
}

int TimerSetupDlg::FieldNumber(const NumberField& field) const {
    BOOL ok = FALSE;
    // A typed value above the spin's maximum or below 0 comes back as typed, since the spin range
    // binds only the arrows.
    const int value = static_cast<int>(GetDlgItemInt(Handle(), field.edit, &ok, TRUE));
    return ok ? value : 0;
}

bool TimerSetupDlg::OnInitDialog() {
    // A timer starts on a date the recorder's clock can hold.
    SetPickerRange(Item(IDC_TIMER_DATE), EarliestClockTime, LatestClockTime);
    // TimerLengthsOf splits the timer's stored lengths into the five field values set up below.
    const TimerLengthsEntry lengths = TimerLengthsOf(timer_);
    SetupField(DurationHours, lengths.durationHours);
    SetupField(DurationMinutes, lengths.durationMinutes);
    SetupField(PeriodDays, lengths.periodDays);
    SetupField(PeriodHours, lengths.periodHours);
    SetupField(PeriodMinutes, lengths.periodMinutes);
    CheckItem(IDC_TIMER_ENABLED, timer_.enabled);
    CheckItem(IDC_TIMER_REPEAT, timer_.repeat);
    CheckItem(IDC_TIMER_PRIORITY, timer_.priority);
    ShowStart();
    // Enabling follows timer_.enabled and timer_.repeat, which the boxes just checked already
    // match.
    ApplyEnabling();
    return true;
}

void TimerSetupDlg::ShowStart() const {
    // A start outside the picker's range is refused by the picker, which keeps
    // its date.
    ShowInPicker(Item(IDC_TIMER_DATE), timer_.start);
    ShowInPicker(Item(IDC_TIMER_TIME), timer_.start);
}

void TimerSetupDlg::ApplyEnabling() const {
    for (int id : StartControls) {
        EnableItem(id, timer_.enabled);
    }
    for (int id : PeriodControls) {
        // The period group needs both flags: turning the timer off greys the period fields even
        // while repeat stays checked.
        EnableItem(id, timer_.enabled && timer_.repeat);
    }
}

bool TimerSetupDlg::OnButtonClicked(int id) {
    switch (id) {
    case IDC_TIMER_ENABLED:
        timer_.enabled = IsItemChecked(IDC_TIMER_ENABLED);
        ApplyEnabling();
        return true;
    case IDC_TIMER_REPEAT:
        timer_.repeat = IsItemChecked(IDC_TIMER_REPEAT);
        ApplyEnabling();
        return true;
    case IDC_TIMER_RECORDER_NOW:
        // Replaces the start with the link's estimate of the recorder's clock, dropping whatever
        // the pickers held.
        timer_.start = link_.EstimatedRecorderTime();
        ShowStart();
        return true;
    default:
        return false;
    }
}

void TimerSetupDlg::OnOK() {
    // The start is read from the pickers only here: the date picker gives the day, the time picker
    // the time of day.
    timer_.start = PickersTime(Item(IDC_TIMER_DATE), Item(IDC_TIMER_TIME));
    const TimerLengthsEntry entry{FieldNumber(DurationHours), FieldNumber(DurationMinutes),
                                  FieldNumber(PeriodDays), FieldNumber(PeriodHours),
                                  FieldNumber(PeriodMinutes)};
    // On a fault the dialog stays open with focus on the first field of the group at fault.
    switch (ApplyTimerLengths(entry, timer_)) {
    case TimerEntryFault::Duration:
        AppMessageBox(WrongTimerDurationText, MB_OK | MB_ICONEXCLAMATION);
        FocusItem(DurationHours.edit);
        return;
    case TimerEntryFault::Period:
        AppMessageBox(WrongTimerPeriodText, MB_OK | MB_ICONEXCLAMATION);
        FocusItem(PeriodDays.edit);
        return;
    case TimerEntryFault::None:
        break;
    }
    // Priority is taken from its box only at OK, unlike enabled and repeat.
    timer_.priority = IsItemChecked(IDC_TIMER_PRIORITY);
    EndDialog(IDOK);
}

} // namespace

bool ShowTimerSetupDialog(HWND owner, const RecorderLink& link, TimerRecord& timer) {
    TimerSetupDlg dialog(link, timer);
    if (dialog.DoModal(owner) != IDOK) {
        return false;
    }
    // The caller's timer changes only here, after IDOK.
    timer = dialog.Timer();
    return true;
}

} // namespace rovik
