#pragma once

// The PIN entry dialog shown before the main window works with a recorder that
// has a PIN, and the change-PIN dialog.

#include "ui/Dialog.h"

namespace rovik {

class RecorderLink;

class PinDlg : public Dialog {
public:
    explicit PinDlg(RecorderLink& link);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    RecorderLink& link_;
};

class ChangePinDlg : public Dialog {
public:
    explicit ChangePinDlg(RecorderLink& link);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void ClearAll();
    RecorderLink& link_;
};

} // namespace rovik
