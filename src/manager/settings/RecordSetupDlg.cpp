/*
 * Runs the recording setup dialog on top of a RecordSetupSession that holds the settings read from
 * the recorder. OnInitDialog reads the session, attaches the custom controls and fills every group
 * from session_.Current(). From then on each user change is pushed into the session, and the
 * affected labels, enabling and ring maximum are redrawn. A 100 ms timer polls the session for
 * input levels. OK validates the typed numbers and commits, while Cancel reverts.
 */
#include "manager/settings/RecordSetupDlg.h"

#include "RecordSetupDlgIds.h"
#include "base/Errors.h"
#include "device/RecordSetup.h"
#include "device/RecorderLink.h"
#include "ui/Dialog.h"
#include "ui/Messages.h"
#include "ui/Profile.h"
#include "ui/controls/CountdownLabel.h"
#include "ui/controls/LevelMeter.h"
#include "ui/controls/SliderScale.h"
#include "ui/controls/TextLabel.h"
#include "ui/controls/ThresholdMeter.h"
#include "ui/controls/TrackSlider.h"

#include <commctrl.h>

#include <array>
#include <iterator>
#include <span>
#include <utility>

namespace rovik {

namespace {

// Ten polls a second feed the level meters and the acoustic countdown.
constexpr UINT_PTR PollTimer = 1;
constexpr UINT PollPeriod = 100; // ms
// The dialog's result when the recorder failed at opening or in a tick.
constexpr INT_PTR RecorderFailed = 3;

// The separate-gain check box is kept in the profile under this section and value. It is read when
// the dialog opens and written only on OK.
constexpr const wchar_t* ProfileSection = L"RecordSetupDlg";
constexpr const wchar_t* GainDiffValue = L"GainDiff";

// The wide marks serve a scale whose minimum equals WideGainScale.min, and the plain ones serve
// any other scale. Entries whose text is nullptr carry no label text.
constexpr ScaleMark WideGainMarks[] = {{-18, L"-18"}, {-12, nullptr}, {-6, L"-6"}, {0, L"0"},
                                       {6, L"6"},     {12, nullptr},  {18, L"18"}, {24, nullptr},
                                       {30, L"30"},   {36, nullptr},  {41, L"41"}};
constexpr ScaleMark PlainGainMarks[] = {{0, L"0"},   {6, nullptr},  {12, L"12"}, {18, nullptr},
                                        {24, L"24"}, {30, nullptr}, {36, L"36"}, {42, nullptr},
                                        {48, L"48"}, {54, nullptr}, {59, L"59"}};
// Mark positions are threshold slider positions, and the texts are their labels.
constexpr ScaleMark ThresholdMarks[] = {{0, L"-31"},    {128, nullptr}, {256, L"-24"},
                                        {384, nullptr}, {512, L"-16"},  {640, nullptr},
                                        {768, L"-8"},   {896, nullptr}, {1023, L"0"}};

// These are the line and page steps for SetSteps: the gain sliders move by 1, the threshold slider
// by 8.
constexpr int GainLineStep = 1;
constexpr int GainPageStep = 6;
constexpr int ThresholdLineStep = 8;
constexpr int ThresholdPageStep = 64;
// The input meters show 42 to 90 dB and turn over above 84.
constexpr int LevelMinimum = 42;
constexpr int LevelMaximum = 90;
constexpr int LevelMarker = 84;
constexpr Colour ThresholdBackground = 0x3F3F3F;
constexpr Colour ThresholdBelow = 0xA0A0A0;
constexpr Colour ThresholdAbove = 0x3FFF3F;
// These are the ranges of the ring duration spins: 0 to 100 hours and 0 to 59 minutes.
constexpr int RingHoursMaximum = 100;
constexpr int RingMinutesMaximum = 59;

// The source check boxes of each channel, in the order of the mask's bits.
constexpr SourceMask SourceBits[] = {SourceInternalMic, SourceExternalMic1, SourceExternalMic2,
                                     SourceLineIn1, SourceLineIn2};
// Index i of LeftSources, RightSources and SourceBits must name the same source, since the loops
// below pair them by index.
constexpr int LeftSources[] = {IDC_LEFT_INTERNAL_MIC, IDC_LEFT_EXTERNAL_MIC1,
                               IDC_LEFT_EXTERNAL_MIC2, IDC_LEFT_LINE_IN1, IDC_LEFT_LINE_IN2};
constexpr int RightSources[] = {IDC_RIGHT_INTERNAL_MIC, IDC_RIGHT_EXTERNAL_MIC1,
                                IDC_RIGHT_EXTERNAL_MIC2, IDC_RIGHT_LINE_IN1, IDC_RIGHT_LINE_IN2};

// Each of these lists is enabled or disabled as one group by ApplyEnabling.
constexpr int GainControls[] = {IDC_LEFT_GAIN, IDC_RIGHT_GAIN, IDC_LEFT_GAIN_DB, IDC_RIGHT_GAIN_DB,
                                IDC_SEPARATE_GAIN};
constexpr int AcousticControls[] = {IDC_THRESHOLD, IDC_THRESHOLD_DB, IDC_ACOUSTIC_LEVEL,
                                    IDC_COUNTDOWN, IDC_OFF_DELAY,    IDC_OFF_DELAY_SPIN};
constexpr int RingControls[] = {IDC_RING_HOURS, IDC_RING_MINUTES, IDC_RING_HOURS_SPIN,
                                IDC_RING_MINUTES_SPIN};

class RecordSetupDlg : public Dialog {
public:
    explicit RecordSetupDlg(RecorderLink& link)
        : Dialog(IDD_RECORD_SETUP), link_(link), session_(link) {}

protected:
    bool OnInitDialog() override;
    bool OnButtonClicked(int id) override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnTimer(UINT_PTR timerId) override;
    void OnOK() override;
    void OnCancel() override;

private:
    void AttachControls();
    void ShowGainGroup();
    void ShowSourcesGroup();
    void ShowAcousticGroup();
    void ShowRingGroup();
    void ShowFormatGroup();
    void ShowOptional(int id, bool present, bool value);
    void ApplyEnabling();
    void ShowGains();
    void ShowMaximum();
    void OnSlider(HWND slider);
    void OnSourceClicked();
    int ItemNumber(int id) const;
    void Poll();

    RecorderLink& link_;
    RecordSetupSession session_;
    TrackSlider leftGain_, rightGain_, threshold_;
    TextLabel leftGainDb_, rightGainDb_, thresholdDb_;
    SliderScale leftScale_, rightScale_, thresholdScale_;
    LevelMeter leftLevel_, rightLevel_;
    ThresholdMeter acousticLevel_;
    CountdownLabel countdown_;
    // Set once the controls show the settings: their change notices are the user's from then on.
    bool ready_ = false;
};

bool RecordSetupDlg::OnInitDialog() {
    try {
        // The settings are read before any control is attached. If the read throws, the dialog
        // ends without filling a single control.
        session_.Read();
    } catch (const Exception&) {
        // The main window's next check finds out what became of the recorder.
        EndDialog(RecorderFailed);
        return true;
    }
    // AttachControls must come before the Show calls, which drive the control wrappers.
    AttachControls();
    ShowGainGroup();
    ShowSourcesGroup();
    ShowAcousticGroup();
    ShowRingGroup();
    ShowFormatGroup();
    CheckItem(IDC_SEPARATE_GAIN, GetProfileBool(ProfileSection, GainDiffValue, false));
    ApplyEnabling();
    // ready_ is set only after all groups are filled, so OnCommand ignores any EN_CHANGE the
    // off-delay edit raises during the filling.
    ready_ = true;
    // Polling starts last, once the controls it updates are attached and ranged.
    SetTimer(Handle(), PollTimer, PollPeriod, nullptr);
    return true;
}

void RecordSetupDlg::AttachControls() {
    const std::pair<SubclassedWindow*, int> controls[] = {{&leftGain_, IDC_LEFT_GAIN},
                                                          {&rightGain_, IDC_RIGHT_GAIN},
                                                          {&threshold_, IDC_THRESHOLD},
                                                          {&leftGainDb_, IDC_LEFT_GAIN_DB},
                                                          {&rightGainDb_, IDC_RIGHT_GAIN_DB},
                                                          {&thresholdDb_, IDC_THRESHOLD_DB},
                                                          {&leftScale_, IDC_LEFT_GAIN_SCALE},
                                                          {&rightScale_, IDC_RIGHT_GAIN_SCALE},
                                                          {&thresholdScale_, IDC_THRESHOLD_SCALE},
                                                          {&leftLevel_, IDC_LEFT_LEVEL},
                                                          {&rightLevel_, IDC_RIGHT_LEVEL},
                                                          {&acousticLevel_, IDC_ACOUSTIC_LEVEL},
                                                          {&countdown_, IDC_COUNTDOWN}};
    for (const auto& [control, id] : controls) {
        // Each wrapper is attached to its dialog item by id; the list pairs every wrapper member
        // with its control.
        control->Attach(Handle(), id);
    }
}

void RecordSetupDlg::ShowGainGroup() {
    // The gain range comes from the hardware variant, so both sliders and scales are set up from
    // it before the positions are shown.
    const GainScale scale = GainScaleFor(link_.HardwareVariant());
    const bool wide = scale.min == WideGainScale.min;
    const ScaleMark* marks = wide ? WideGainMarks : PlainGainMarks;
    // count follows the chosen array, so the scale gets exactly the marks of that array.
    const int count = static_cast<int>(wide ? std::size(WideGainMarks) : std::size(PlainGainMarks));
    for (TrackSlider* slider : {&leftGain_, &rightGain_}) {
        slider->SetRange(scale.min, scale.max);
        slider->SetSteps(GainLineStep, GainPageStep);
    }
    leftScale_.Bind(&leftGain_, marks, count, false);
    rightScale_.Bind(&rightGain_, marks, count, true);
    for (LevelMeter* meter : {&leftLevel_, &rightLevel_}) {
        meter->SetRange(LevelMinimum, LevelMaximum);
        meter->SetMarker(LevelMarker);
    }
    leftGainDb_.SetFlags(TextLabel::CentredFlags);
    rightGainDb_.SetFlags(TextLabel::CentredFlags);
    CheckItem(IDC_MANUAL_GAIN, session_.Current().gain.manual);
    ShowGains();
}

void RecordSetupDlg::ShowGains() {
    // Both sides are redrawn from the session after any gain move, so the controls show whatever
    // MoveLeftGain or MoveRightGain left in it.
    const GainSettings& gain = session_.Current().gain;
    leftGain_.SetPosition(gain.left);
    leftGainDb_.SetText(L"%d", gain.left);
    rightGain_.SetPosition(gain.right);
    rightGainDb_.SetText(L"%d", gain.right);
}

void RecordSetupDlg::ShowSourcesGroup() {
    const SourceSettings& sources = session_.Current().sources;
    CheckItem(IDC_MONO, sources.mono);
    // Bit i of each channel's mask sets check box i. For example, a left mask of SourceInternalMic
    // | SourceLineIn1 checks the left internal mic and line-in 1 boxes.
    for (size_t i = 0; i < std::size(SourceBits); ++i) {
        CheckItem(LeftSources[i], (sources.left & SourceBits[i]) != 0);
        CheckItem(RightSources[i], (sources.right & SourceBits[i]) != 0);
    }
}

void RecordSetupDlg::ShowAcousticGroup() {
    const AcousticStart& start = session_.Current().acousticStart;
    thresholdScale_.Bind(&threshold_, ThresholdMarks, static_cast<int>(std::size(ThresholdMarks)),
                         false);
    threshold_.SetRange(0, static_cast<int>(ThresholdMax));
    threshold_.SetSteps(ThresholdLineStep, ThresholdPageStep);
    // The acoustic meter shares the slider's 0 to ThresholdMax range, so a marker set from a
    // slider position sits at the same place on the meter.
    acousticLevel_.SetRange(0, static_cast<int>(ThresholdMax));
    acousticLevel_.SetColours(ThresholdBackground, ThresholdBelow, ThresholdAbove);
    SendItemMessage(IDC_OFF_DELAY_SPIN, UDM_SETRANGE32, OffDelayMin, OffDelayMax);
    SendItemMessage(IDC_OFF_DELAY_SPIN, UDM_SETPOS32, 0, static_cast<LPARAM>(start.offDelay));
    threshold_.SetPosition(static_cast<int>(start.threshold));
    thresholdDb_.SetFlags(TextLabel::CentredFlags);
    thresholdDb_.SetText(L"%d", ThresholdDb(start.threshold));
    acousticLevel_.SetMarker(static_cast<int>(start.threshold));
    CheckItem(IDC_ACOUSTIC_START, start.enabled);
}

void RecordSetupDlg::ShowRingGroup() {
    const RingSettings& ring = session_.Current().ring;
    SendItemMessage(IDC_RING_HOURS_SPIN, UDM_SETRANGE32, 0, RingHoursMaximum);
    SendItemMessage(IDC_RING_MINUTES_SPIN, UDM_SETRANGE32, 0, RingMinutesMaximum);
    // The stored duration is in seconds and is split into whole hours and the remaining whole
    // minutes. For example, 5430 s shows 1 h and 30 min, and the leftover 30 s are dropped.
    SendItemMessage(IDC_RING_HOURS_SPIN, UDM_SETPOS32, 0,
                    static_cast<LPARAM>(ring.duration / 3600));
    SendItemMessage(IDC_RING_MINUTES_SPIN, UDM_SETPOS32, 0,
                    static_cast<LPARAM>((ring.duration % 3600) / 60));
    CheckItem(IDC_RING, ring.enabled);
    ShowMaximum();
}

void RecordSetupDlg::ShowFormatGroup() {
    const RecordingSettings& current = session_.Current();
    // Entries are added in table order, so a combo box index is an index into EncodingTable; the
    // same holds for SampleRateTable below.
    for (const EncodingInfo& encoding : EncodingTable) {
        SendItemMessage(IDC_ENCODING, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(encoding.text));
    }
    // current.encoding and current.sampleRate are used directly as combo box indexes.
    SendItemMessage(IDC_ENCODING, CB_SETCURSEL, current.encoding);
    for (std::uint32_t rate : SampleRateTable) {
        const std::wstring text = FormatText(L"%u Гц", static_cast<unsigned>(rate));
        SendItemMessage(IDC_SAMPLE_RATE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendItemMessage(IDC_SAMPLE_RATE, CB_SETCURSEL, current.sampleRate);
    ShowOptional(IDC_AUTO_DETECT, session_.HasAutoDetect(), current.autoDetect);
    ShowOptional(IDC_WATERMARKS, session_.HasWatermarks(), current.watermarks);
}

// A feature the recorder lacks is hidden, disabled and unchecked, whatever its stored value.
void RecordSetupDlg::ShowOptional(int id, bool present, bool value) {
    EnableItem(id, present);
    ShowItem(id, present);
    CheckItem(id, present && value);
}

void RecordSetupDlg::ApplyEnabling() {
    const SetupEnabling enabling = EnablingFor(session_.Current());
    // Only these four groups change with the settings; the left sources, mono and format controls
    // are never disabled here.
    const std::pair<std::span<const int>, bool> groups[] = {
        {GainControls, enabling.gain},
        {RightSources, enabling.rightSources},
        {AcousticControls, enabling.acousticStart},
        {RingControls, enabling.ring}};
    for (const auto& [ids, enable] : groups) {
        for (int id : ids) {
            EnableItem(id, enable);
        }
    }
}

// The text is derived from the current settings, so it is recomputed whenever mono, the encoding
// or the sample rate changes.
void RecordSetupDlg::ShowMaximum() {
    SetItemText(IDC_RING_MAXIMUM, MaxRingText(session_.Current()));
}

bool RecordSetupDlg::OnButtonClicked(int id) {
    switch (id) {
    // Only the check boxes that change what is enabled re-run ApplyEnabling, and mono also affects
    // the ring maximum.
    case IDC_MANUAL_GAIN:
        session_.SetManualGain(IsItemChecked(id));
        ApplyEnabling();
        return true;
    case IDC_MONO:
        session_.SetMono(IsItemChecked(id));
        ApplyEnabling();
        ShowMaximum();
        return true;
    case IDC_ACOUSTIC_START:
        session_.SetAcousticStartEnabled(IsItemChecked(id));
        ApplyEnabling();
        return true;
    case IDC_RING:
        session_.SetRingEnabled(IsItemChecked(id));
        ApplyEnabling();
        return true;
    case IDC_AUTO_DETECT:
        session_.SetAutoDetect(IsItemChecked(id));
        return true;
    case IDC_WATERMARKS:
        session_.SetWatermarks(IsItemChecked(id));
        return true;
    default:
        break;
    }
    // Any other id is matched against the ten source boxes, and an id that matches none returns
    // false.
    for (size_t i = 0; i < std::size(SourceBits); ++i) {
        if (id == LeftSources[i] || id == RightSources[i]) {
            OnSourceClicked();
            return true;
        }
    }
    return false;
}

void RecordSetupDlg::OnSourceClicked() {
    SourceMask left = 0;
    SourceMask right = 0;
    // Both masks are rebuilt from every box rather than toggling one bit, so the session always
    // gets the boxes' complete state.
    for (size_t i = 0; i < std::size(SourceBits); ++i) {
        left |= IsItemChecked(LeftSources[i]) ? SourceBits[i] : 0;
        right |= IsItemChecked(RightSources[i]) ? SourceBits[i] : 0;
    }
    session_.SetSources(left, right);
}

int RecordSetupDlg::ItemNumber(int id) const {
    BOOL ok = FALSE;
    // GetDlgItemInt reads a signed number. Empty text, non-digits or a value out of int range make
    // it fail, giving 0.
    const int value = static_cast<int>(GetDlgItemInt(Handle(), id, &ok, TRUE));
    return ok ? value : 0;
}

bool RecordSetupDlg::OnCommand(int id, int code, HWND control) {
    if (id == IDC_ENCODING && code == CBN_SELCHANGE) {
        const int selection = static_cast<int>(SendItemMessage(IDC_ENCODING, CB_GETCURSEL));
        // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected, and the encoding then stays as
        // it was.
        session_.SetEncoding(selection < 0 ? session_.Current().encoding
                                           : static_cast<unsigned>(selection));
        ShowMaximum();
        return true;
    }
    if (id == IDC_SAMPLE_RATE && code == CBN_SELCHANGE) {
        // The raw selection, -1 included, goes to SampleRateFromSelection.
        session_.SetSampleRate(SampleRateFromSelection(
            static_cast<int>(SendItemMessage(IDC_SAMPLE_RATE, CB_GETCURSEL))));
        ShowMaximum();
        return true;
    }
    if (id == IDC_OFF_DELAY && code == EN_CHANGE) {
        // Typed changes count only once ready_ is set. A change the session accepts restarts the
        // countdown from the new delay.
        if (ready_ && session_.SetOffDelay(ItemNumber(IDC_OFF_DELAY))) {
            countdown_.Start(session_.Current().acousticStart.offDelay);
        }
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

bool RecordSetupDlg::OnMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    HWND from = reinterpret_cast<HWND>(lParam);
    // A trackbar reports moves with WM_HSCROLL and its handle in lParam. lParam is null for the
    // dialog's own scroll bar, and OnSlider ignores any handle that is not one of its sliders.
    if (message == WM_HSCROLL && from) {
        OnSlider(from);
        result = 0;
        return true;
    }
    // The up-down control sends WM_VSCROLL with its handle when its arrows are used, and its
    // position, not the edit's text, is taken here.
    if (message == WM_VSCROLL && from == Item(IDC_OFF_DELAY_SPIN)) {
        const int position = static_cast<int>(SendItemMessage(IDC_OFF_DELAY_SPIN, UDM_GETPOS32));
        if (session_.SetOffDelay(position)) {
            countdown_.Start(session_.Current().acousticStart.offDelay);
        }
        result = 0;
        return true;
    }
    return false;
}

void RecordSetupDlg::OnSlider(HWND slider) {
    // The separate-gain box is read at every move, so ticking it takes effect on the next drag.
    const bool separate = IsItemChecked(IDC_SEPARATE_GAIN);
    if (slider == leftGain_.Handle()) {
        session_.MoveLeftGain(leftGain_.Position(), separate);
        ShowGains();
    } else if (slider == rightGain_.Handle()) {
        session_.MoveRightGain(rightGain_.Position(), separate);
        ShowGains();
    } else if (slider == threshold_.Handle()) {
        const int position = threshold_.Position();
        // The session, the dB label and the acoustic meter's marker all take the same slider
        // position.
        session_.SetThreshold(static_cast<std::uint32_t>(position));
        thresholdDb_.SetText(L"%d", ThresholdDb(static_cast<std::uint32_t>(position)));
        acousticLevel_.SetMarker(position);
    }
}

void RecordSetupDlg::OnTimer(UINT_PTR timerId) {
    if (timerId != PollTimer) {
        return;
    }
    try {
        Poll();
    } catch (const Exception&) {
        // The recorder is gone or failing: the main window's next check says which.
        KillTimer(Handle(), PollTimer);
        // EndDialog follows KillTimer, so no further tick reaches Poll while the dialog closes.
        EndDialog(RecorderFailed);
    }
}

void RecordSetupDlg::Poll() {
    const TickReadings readings = session_.Tick();
    // aboveThreshold is looked at only when the tick has an acoustic level, and Start is then
    // called on every tick above the threshold.
    if (readings.acousticLevel) {
        acousticLevel_.SetValue(*readings.acousticLevel);
        if (readings.aboveThreshold) {
            countdown_.Start(session_.Current().acousticStart.offDelay);
        }
    }
    leftLevel_.SetValue(readings.levels.left);
    rightLevel_.SetValue(readings.levels.right);
}

void RecordSetupDlg::OnOK() {
    // The numbers are taken from the edits' text as typed, each 0 if unreadable, and checked
    // together before anything is committed.
    const SetupEntry entry{ItemNumber(IDC_OFF_DELAY), ItemNumber(IDC_RING_HOURS),
                           ItemNumber(IDC_RING_MINUTES)};
    // A fault shows its message, focuses the field at fault and leaves the dialog open with
    // nothing committed.
    switch (session_.Check(entry)) {
    case SetupFault::OffDelay:
        MessageBoxFormat(MB_OK | MB_ICONEXCLAMATION, OffDelayRangeFormat, OffDelayMin, OffDelayMax);
        FocusItem(IDC_OFF_DELAY);
        return;
    case SetupFault::RingDuration:
        AppMessageBox(WrongRingDurationText, MB_OK | MB_ICONEXCLAMATION);
        FocusItem(IDC_RING_HOURS);
        return;
    case SetupFault::None:
        break;
    }
    // The settings are committed and the separate-gain choice saved only after the check passes.
    // The timer is killed before the dialog ends.
    session_.Commit();
    WriteProfileBool(ProfileSection, GainDiffValue, IsItemChecked(IDC_SEPARATE_GAIN));
    KillTimer(Handle(), PollTimer);
    EndDialog(IDOK);
}

void RecordSetupDlg::OnCancel() {
    // The timer is killed first so no Poll runs during or after Revert.
    KillTimer(Handle(), PollTimer);
    try {
        session_.Revert();
    } catch (const Exception&) {
        // The window closes whatever the recorder does.
    }
    EndDialog(IDCANCEL);
}

} // namespace

void ShowRecordSetupDialog(HWND owner, RecorderLink& link) {
    RecordSetupDlg dialog(link);
    // The dialog's result, RecorderFailed included, is discarded.
    dialog.DoModal(owner);
}

} // namespace rovik
