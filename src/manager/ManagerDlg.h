#pragma once

// The main window: watches for the recorder, connects through the one link,
// passes the PIN gate, shows the recorder's status and opens every workflow.

#include "base/TextFormat.h"
#include "ui/Dialog.h"
#include "ui/Dpi.h"
#include "ui/controls/TextLabel.h"
#include "ui/controls/TextProgressBar.h"

namespace rovik {

class RecorderLink;

// The main window's own messages.
constexpr UINT UM_CLOSE_POPUPS = WM_USER + 100;
constexpr UINT UM_RESUME_CONNECT = WM_USER + 101;

class ManagerDlg : public Dialog {
public:
    ManagerDlg(RecorderLink& link, UINT instanceMessage, bool serviceMode);

protected:
    bool OnInitDialog() override;
    bool OnButtonClicked(int id) override;
    void OnTimer(UINT_PTR timerId) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnDpiChanged(UINT dpi) override;
    // Enter does not close the program: the window has no OK button.
    void OnOK() override {}

private:
    void PollDevice();
    void Connect();
    bool PinGate();
    void ShowConnected();
    void ShowDisconnected();
    void CloseAllPopups();
    void UpdateBattery();
    void UpdateClockDisplay();
    void Disconnect();
    void RestartPollTimer(UINT period);
    void OnPowerEvent(WPARAM event);

    RecorderLink& link_;
    UINT instanceMessage_;
    bool serviceMode_;
    TextLabel serialNumber_;
    TextLabel firmwareVersion_;
    TextProgressBar battery_;
    TextLabel date_;
    TextLabel time_;
    WindowIcons icons_;
    RecorderTime lastShown_ = NothingShown;
    // The button whose workflow runs now, 0 when none.
    int runningWorkflow_ = 0;

    static constexpr RecorderTime NothingShown = 0xFFFFFFFF;
};

} // namespace rovik
