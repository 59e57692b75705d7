/*
 * Runs the PIN dialog. It shows the recorder's serial number and checks each entered PIN with the
 * recorder, ending with IDOK only when CheckPin succeeds.
 */
#include "manager/settings/PinDlg.h"

#include "PinDlgIds.h"
#include "device/Pin.h"
#include "device/RecorderLink.h"
#include "ui/Dialog.h"
#include "ui/Messages.h"

namespace rovik {

namespace {

class PinDlg : public Dialog {
public:
    explicit PinDlg(RecorderLink& link) : Dialog(IDD_PIN), link_(link) {}

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    RecorderLink& link_;
};

bool PinDlg::OnInitDialog() {
    SendItemMessage(IDC_PIN, EM_LIMITTEXT, PinMaxLength);
    SetItemTextFormat(IDC_PIN_SERIAL_NUMBER, L"%u", static_cast<unsigned>(link_.SerialNumber()));
    FocusItem(IDC_PIN);
    // Returns false because FocusItem has already placed the focus.
    return false;
}

void PinDlg::OnOK() {
    // A rejected PIN leaves the dialog open with the field emptied and focused for another try.
    if (link_.CheckPin(PinValue::FromText(GetItemText(IDC_PIN)))) {
        EndDialog(IDOK);
        return;
    }
    AppMessageBox(WrongPinText, MB_OK | MB_ICONEXCLAMATION);
    ClearItemText(IDC_PIN);
    FocusItem(IDC_PIN);
}

} // namespace

bool ShowPinDialog(HWND owner, RecorderLink& link) {
    PinDlg dialog(link);
    return dialog.DoModal(owner) == IDOK;
}

} // namespace rovik
