#pragma once

// The clock dialog: shows the recorder's clock running on from the time the
// main window shows, lets the user change it or take the PC's time, and sets
// the recorder's clock on OK.
//
// The class is public for its test, which runs it on a recorder time of its own.

#include "base/TextFormat.h"
#include "ui/Dialog.h"

namespace rovik {

class RecorderLink;

// Shows the clock dialog starting from shownTime, the recorder time the owner
// shows; true when the user set the recorder's clock.
bool ShowClockDialog(HWND owner, RecorderLink& link, RecorderTime shownTime);

class ClockDlg : public Dialog {
public:
    ClockDlg(RecorderLink& link, RecorderTime shownTime);

protected:
    bool OnInitDialog() override;
    bool OnButtonClicked(int id) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    void OnTimer(UINT_PTR timerId) override;
    void OnOK() override;

private:
    void ShowClock();

    RecorderLink& link_;
    // CurrentRecorderTime minus the time shown (mod 2^32).
    RecorderTime offset_;
    RecorderTime lastShown_;
    // Set while ShowClock writes the pickers: their change notices are not the user's.
    bool showing_ = false;
};

} // namespace rovik
