#pragma once

// The clock dialog: shows the recorder's clock running on from the time the
// main window shows, lets the user change it or take the PC's time, and sets
// the recorder's clock on OK.

#include "base/TextFormat.h"
#include "ui/Dialog.h"

namespace rovik {

class RecorderLink;

class ClockDlg : public Dialog {
public:
    ClockDlg(RecorderLink& link, RecorderTime shownTime);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnNotify(const NMHDR& header, LRESULT& result) override;
    void OnTimer(UINT_PTR timerId) override;
    void OnOK() override;

private:
    void ShowClock();
    // The date of the date picker with the time of day of the time picker.
    RecorderTime PickersTime() const;

    RecorderLink& link_;
    // CurrentRecorderTime minus the time shown (mod 2^32).
    RecorderTime offset_;
    RecorderTime lastShown_;
    // Set while ShowClock writes the pickers: their change notices are not the user's.
    bool showing_ = false;
};

} // namespace rovik
