/*
 * Runs the service menu's serial number dialog modally: the edit starts with the link's current
 * number, and OK parses the text and writes a valid number through the link before closing, while
 * text that does not parse leaves the dialog open with a warning.
 */
#include "manager/settings/SerialNumberDlg.h"

#include "SerialNumberDlgIds.h"
#include "device/RecorderLink.h"
#include "device/SerialNumber.h"
#include "ui/Dialog.h"
#include "ui/Messages.h"

namespace rovik {

namespace {

constexpr const wchar_t* WrongSerialNumberText = L"Неправильный серийный номер";

class SerialNumberDlg : public Dialog {
public:
    explicit SerialNumberDlg(RecorderLink& link) : Dialog(IDD_SERIAL_NUMBER), link_(link) {}

protected:
    bool OnInitDialog() override {
        // Caps typing at SerialNumberMaxLength characters, so the parser never sees longer text.
        SendItemMessage(IDC_SERIAL_NUMBER_EDIT, EM_LIMITTEXT, SerialNumberMaxLength);
        SetItemTextFormat(IDC_SERIAL_NUMBER_EDIT, L"%u", unsigned{link_.SerialNumber()});
        return true;
    }

    // A failed write is shown by the dialog layer and leaves the dialog open.
    void OnOK() override {
        const auto number = SerialNumberFromText(GetItemText(IDC_SERIAL_NUMBER_EDIT));
        // Text that does not parse keeps the dialog open and selects the whole edit, so the next
        // typing replaces it.
        if (!number) {
            AppMessageBox(WrongSerialNumberText, MB_OK | MB_ICONEXCLAMATION);
            FocusItem(IDC_SERIAL_NUMBER_EDIT);
            SendItemMessage(IDC_SERIAL_NUMBER_EDIT, EM_SETSEL, 0, -1);
            return;
        }
        link_.WriteSerialNumber(*number);
        // Reached only after WriteSerialNumber returned, so IDOK means the number was written.
        EndDialog(IDOK);
    }

private:
    RecorderLink& link_;
};

} // namespace

bool ShowSerialNumberDialog(HWND owner, RecorderLink& link) {
    SerialNumberDlg dialog(link);
    return dialog.DoModal(owner) == IDOK;
}

} // namespace rovik
